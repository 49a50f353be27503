/*
 * Tests the search bar and its search display controller over a sectioned list of names, along
 * with the list's side index. SearchListScreen is data source and delegate for both the main table
 * and the controller's results table, telling them apart with results. It refilters whenever the
 * controller asks to reload for new text. showSearchList puts the screen in a navigation
 * controller and lays the window out, so viewDidLoad has built the bar, table and controller
 * before a test touches them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/collation.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"
#include "support/harness.h"

namespace {

using namespace platform;
using namespace platform::ui;

// A list of names in sections with the side index and a search bar above it, filtering by
// prefix as a contacts list does.
class SearchListScreen : public ViewController,
                         public TableViewDataSource,
                         public TableViewDelegate,
                         public SearchDisplayDelegate {
 public:
  // Mixed scripts, accented letters, digits and a blank name give the collation something to sort
  // and the "No Name" cell something to show.
  std::vector<std::string> names = {"张三", "Zoe",  "anna", "Ångström", "李四", "bob",
                                    "Émile", "   ", "Ann",  "王五",     "赵六", "123"};
  // For each collation section, the indexes into names that it holds. This is built once in
  // viewDidLoad, so later edits to names are not seen.
  std::vector<std::vector<std::size_t>> sections;
  // The result rows, rebuilt from scratch for each search string.
  std::vector<std::string> filtered;
  std::shared_ptr<SearchBar> bar;
  std::shared_ptr<TableView> table;
  std::shared_ptr<SearchDisplayController> display;
  std::vector<std::string> events;
  const IndexedCollation& collation = IndexedCollation::current();

  void viewDidLoad() override {
    sections = collation.arrange(names);
    const Rect b = view()->bounds();
    bar = SearchBar::make({0, 0, b.width(), SearchBar::kHeight});
    bar->setPlaceholder("搜索");
    view()->addSubview(bar);
    table = std::make_shared<TableView>(Rect{0, SearchBar::kHeight, b.width(), b.height() - SearchBar::kHeight});
    table->setDataSource(weakAs<TableViewDataSource>());
    table->setDelegate(weakAs<TableViewDelegate>());
    view()->addSubview(table);
    // shared_from_this needs the screen to be held by a shared_ptr already, as showSearchList
    // does.
    display = SearchDisplayController::make(bar, std::static_pointer_cast<ViewController>(shared_from_this()));
    display->setDelegate(weakAs<SearchDisplayDelegate>());
    // The same object serves the results table; results tells the two tables apart by identity.
    display->setSearchResultsDataSource(weakAs<TableViewDataSource>());
    display->setSearchResultsDelegate(weakAs<TableViewDelegate>());
  }
  bool results(TableView& t) const { return &t == display->searchResultsTableView().get(); }
  int numberOfSectionsInTableView(TableView& t) override {
    // Results are one flat section; the main table has one section per collation section, empty
    // ones included.
    return results(t) ? 1 : static_cast<int>(sections.size());
  }
  int tableViewNumberOfRowsInSection(TableView& t, int s) override {
    return static_cast<int>(results(t) ? filtered.size() : sections[static_cast<std::size_t>(s)].size());
  }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("name");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "name");
    const std::string name =
        results(t) ? filtered[static_cast<std::size_t>(p.row)]
                   : names[sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)]];
    // A name of only spaces trims to empty and is shown as "No Name" in italics. Every other name
    // is bold, and both keep the label's size.
    const bool blank = text::trim(name).empty();
    cell->textLabel()->setText(blank ? "No Name" : name);
    const double size = cell->textLabel()->font().pointSize();
    cell->textLabel()->setFont(blank ? Font::italicSystemFont(size) : Font::boldSystemFont(size));
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView& t, int s) override {
    // Empty sections get no header.
    if (results(t) || sections[static_cast<std::size_t>(s)].empty()) return std::nullopt;
    return collation.sectionTitles()[static_cast<std::size_t>(s)];
  }
  std::vector<std::string> sectionIndexTitlesForTableView(TableView& t) override {
    if (results(t)) return {};
    // The search symbol goes in front, shifting every collation title one place. The mapping below
    // subtracts 1 to undo this, so entry 1 is collation index 0.
    std::vector<std::string> titles{TableView::kIndexSearch};
    for (const auto& title : collation.sectionIndexTitles()) titles.push_back(title);
    return titles;
  }
  std::optional<int> tableViewSectionForSectionIndexTitle(TableView&, const std::string& title, int index) override {
    // The search symbol maps to no section; the test expects it to take the table to the top.
    if (title == TableView::kIndexSearch) return std::nullopt;
    return collation.sectionForSectionIndexTitleAtIndex(index - 1);
  }
  bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                               const std::string& text) override {
    filtered.clear();
    // Walking the sections rather than names keeps results in collation order: "an" gives
    // Ångström, Ann, anna, not the order of names.
    for (const auto& s : sections)
      for (auto i : s)
        if (IndexedCollation::hasPrefix(names[i], text)) filtered.push_back(names[i]);
    // Returning true asks the controller to reload the results table.
    return true;
  }
  void searchBarTextDidBeginEditing(SearchBar&) override { events.push_back("begin"); }
  void searchBarSearchButtonClicked(SearchBar&) override {
    events.push_back("search");
    // Both buttons end the search the same way, after which the test expects the results hidden
    // and the text cleared.
    display->setActive(false, true);
  }
  void searchBarCancelButtonClicked(SearchBar&) override {
    events.push_back("cancel");
    display->setActive(false, true);
  }
};

// The list in a bar of its own, as the contacts picker shows it.
std::shared_ptr<SearchListScreen> showSearchList(fstest::Harness& h) {
  auto screen = std::make_shared<SearchListScreen>();
  screen->navigationItem()->setTitle("导入手机通讯录");
  h.showRoot(std::make_shared<NavigationController>(screen));
  h.window()->layoutIfNeeded();
  return screen;
}

TEST(SearchBar, FiltersByPrefixIntoTheResultsTableAndEndsByEitherButton) {
  fstest::Harness h;
  auto screen = showSearchList(h);
  auto results = screen->display->searchResultsTableView();
  EXPECT_FALSE(screen->display->isActive());
  EXPECT_TRUE(results->isHidden());

  // A tap on the bar's field begins the search; typed text filters in section order.
  ASSERT_TRUE(h.tap(screen->bar->textField()));
  EXPECT_EQ(screen->events, std::vector<std::string>{"begin"});
  EXPECT_TRUE(screen->display->isActive());
  EXPECT_FALSE(results->isHidden());
  EXPECT_GE(results->frame().minY(), screen->bar->frame().maxY());
  ASSERT_TRUE(h.type("an"));
  EXPECT_EQ(screen->filtered, (std::vector<std::string>{"Ångström", "Ann", "anna"}));
  EXPECT_EQ(results->numberOfRowsInSection(0), 3);
  // Typing "na" after "an" narrows the string to "anna".
  ASSERT_TRUE(h.type("na"));
  EXPECT_EQ(screen->filtered, (std::vector<std::string>{"anna"}));
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("search-bar-results").empty());

  // The keyboard's search key ends it: the full list is back, the text cleared.
  ASSERT_TRUE(h.pressReturn());
  EXPECT_EQ(screen->events, (std::vector<std::string>{"begin", "search"}));
  EXPECT_FALSE(screen->display->isActive());
  EXPECT_TRUE(results->isHidden());
  EXPECT_EQ(screen->bar->text(), "");

  // The cancel button, when the screen shows it, ends it too.
  screen->bar->setShowsCancelButton(true);
  h.window()->layoutIfNeeded();
  // Once shown, the cancel button sits to the right of the text field.
  EXPECT_LE(screen->bar->textField()->frame().maxX(), screen->bar->cancelButton()->frame().minX());
  ASSERT_TRUE(h.tap(screen->bar->textField()));
  ASSERT_TRUE(h.type("z"));
  EXPECT_EQ(screen->filtered, (std::vector<std::string>{"Zoe"}));  // by the name's own letters
  ASSERT_TRUE(h.tap(screen->bar->cancelButton()));
  EXPECT_EQ(screen->events.back(), "cancel");
  EXPECT_FALSE(screen->display->isActive());
}

TEST(SearchBar, SideIndexLeadsWithTheSearchSymbol) {
  fstest::Harness h;
  auto screen = showSearchList(h);
  auto table = screen->table;
  auto index = table->sectionIndexView();
  ASSERT_TRUE(index);
  const auto& titles = IndexedCollation::current().sectionTitles();
  // A letter's entry jumps to its section; the search symbol back to the top.
  const auto zSection = static_cast<int>(std::find(titles.begin(), titles.end(), "Z") - titles.begin());
  // Entry 0 is the search symbol, so the Z section's entry is one past its section number.
  table->jumpToSectionIndex(zSection + 1);
  // The jump cannot go past the end of the content, so the expected offset is the smaller of the
  // section's top and the largest offset.
  EXPECT_EQ(table->contentOffset().y,
            std::min(table->rectForSection(zSection).minY(), table->contentSize().height - table->bounds().height()));
  EXPECT_GT(table->contentOffset().y, 0);
  table->jumpToSectionIndex(0);
  EXPECT_EQ(table->contentOffset().y, 0);
  // "No Name" stands in italics for the blank name, in the last section.
  table->jumpToSectionIndex(static_cast<int>(titles.size()));
  h.window()->layoutIfNeeded();
  auto noName = h.labelWithText("No Name");
  ASSERT_TRUE(noName);
  EXPECT_TRUE(noName->font().isItalic());
  EXPECT_FALSE(Font::systemFont(12).isItalic());
  // Drawn slanted: the same text in the two faces covers different pixels.
  auto drawnIn = [](const Font& f) {
    return Image::drawn({40, 24}, 1, true, [&](Painter& p) {
      p.fillRect({0, 0, 40, 24}, Color::white());
      p.drawTextAt("lll", {4, 2}, f, Color::black());
    });
  };
  const Image upright = drawnIn(Font::systemFont(17)), slanted = drawnIn(Font::italicSystemFont(17));
  int differing = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 40; ++x) differing += upright.pixelAt(x, y) != slanted.pixelAt(x, y);
  EXPECT_GT(differing, 10);
  EXPECT_FALSE(h.screenshot("search-bar").empty());
}

}  // namespace
