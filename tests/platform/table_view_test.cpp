#include <gtest/gtest.h>

#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Rows by section, each row's height (44 unless given), and a record of what was asked.
class Rows : public Object, public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<int> counts{0};
  std::map<IndexPath, double> heights;
  std::map<int, double> headers, footers;
  std::map<int, std::string> titles;
  // Each row's accessory: a 28 x 28 check box whose taps are counted by row.
  bool checkBoxes = false;
  std::map<IndexPath, int> boxTaps;
  int cellsMade = 0;
  std::vector<IndexPath> selected;
  bool reloadFromCell = false;  // the next cell asked for reloads the table first

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int section) override { return counts[section]; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
    if (std::exchange(reloadFromCell, false)) t.reloadData();
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
      ++cellsMade;
    }
    cell->textLabel()->setText(std::to_string(p.section) + ":" + std::to_string(p.row));
    if (checkBoxes) {
      auto box = std::make_shared<Button>(Rect{30, 0, 28, 28});
      box->setBackgroundColor(Color::rgb255(0, 122, 255));
      box->addTarget({}, [this, p](Control&) { ++boxTaps[p]; }, ControlEvent::TouchUpInside);
      cell->setAccessoryView(box);
    }
    return cell;
  }
  std::optional<std::string> tableViewTitleForHeaderInSection(TableView&, int s) override {
    auto it = titles.find(s);
    return it == titles.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, IndexPath p) override {
    auto it = heights.find(p);
    return it == heights.end() ? std::nullopt : std::optional(it->second);
  }
  std::optional<double> tableViewHeightForHeaderInSection(TableView&, int s) override {
    return headers.count(s) ? std::optional(headers[s]) : std::nullopt;
  }
  std::optional<double> tableViewHeightForFooterInSection(TableView&, int s) override {
    return footers.count(s) ? std::optional(footers[s]) : std::nullopt;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
  // Header and footer views when asked for, tagged with their section (footers + 100000).
  bool sectionViews = false;
  std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int s) override { return sectionView(s); }
  std::shared_ptr<View> tableViewViewForFooterInSection(TableView&, int s) override {
    return sectionView(s + kFooterTag);
  }
  static constexpr int kFooterTag = 100000;

 private:
  std::shared_ptr<View> sectionView(int tag) {
    if (!sectionViews) return nullptr;
    auto v = std::make_shared<View>(Rect{});
    v->setTag(tag);
    return v;
  }
};

struct Table {
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  std::shared_ptr<TableView> table;
  explicit Table(fstest::Harness& h, std::vector<int> counts, TableViewStyle style = TableViewStyle::Plain,
                 std::map<int, std::string> titles = {}, bool checkBoxes = false)
      : table(std::make_shared<TableView>(Rect{0, 64, 320, 440}, style)) {
    rows->counts = std::move(counts);
    rows->titles = std::move(titles);
    rows->checkBoxes = checkBoxes;
    table->setDataSource(rows);
    table->setDelegate(rows);
    h.window()->addSubview(table);
    h.window()->layoutIfNeeded();
  }
  // Every cell shows its own row, and the cells are exactly the rows in view.
  void expectCellsMatchRows() const {
    const Rect seen = table->bounds();
    for (const auto& path : table->indexPathsForVisibleRows()) {
      auto cell = table->cellForRowAtIndexPath(path);
      EXPECT_EQ(cell->textLabel()->text(), std::to_string(path.section) + ":" + std::to_string(path.row));
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(path));
      EXPECT_TRUE(cell->frame().intersects(seen));
      EXPECT_EQ(cell->superview(), table);
    }
    for (double y = seen.minY(); y < seen.maxY(); y += 5) {
      auto path = table->indexPathForRowAtPoint({10, y});
      if (path) EXPECT_NE(table->cellForRowAtIndexPath(*path), nullptr) << "no cell at y " << y;
    }
  }
};

}  // namespace

TEST(TableView, TenThousandRowsScrolledEndToEndKeepOnlyTheVisibleCellsAlive) {
  fstest::Harness h;
  Table t(h, {10000});
  ASSERT_EQ(t.table->contentSize().height, 10000 * 44.0);
  const std::size_t visibleRows = 440 / 44 + 1;  // a partly shown row at each end
  std::size_t most = 0;
  // Down in uneven steps (rows half in view at the edges), then back up in big jumps.
  for (double y = 0; y <= t.table->maximumContentOffset().y; y += 37) {
    t.table->setContentOffset({0, y});
    most = std::max(most, t.table->cellsAlive());
  }
  t.expectCellsMatchRows();
  EXPECT_EQ(t.table->indexPathsForVisibleRows().back(), (IndexPath{0, 9999}));
  for (double y = t.table->maximumContentOffset().y; y >= 0; y -= 1000) {
    t.table->setContentOffset({0, y});
    most = std::max(most, t.table->cellsAlive());
    t.expectCellsMatchRows();
  }
  EXPECT_LE(most, visibleRows + 2);
  EXPECT_LE(static_cast<std::size_t>(t.rows->cellsMade), visibleRows + 2);
}

TEST(TableView, RowGeometryAndRowAtPointFollowHeightsHeadersAndFooters) {
  fstest::Harness h;
  Table t(h, {3, 0, 2});
  // Section 0: header 20, rows 44, 100, 0 (a zero-height row), footer 10.
  // Section 1: no rows, header 30. Section 2: rows 44, 60.
  t.rows->headers = {{0, 20}, {1, 30}};
  t.rows->footers = {{0, 10}};
  t.rows->heights = {{{0, 1}, 100}, {{0, 2}, 0}, {{2, 1}, 60}};
  t.table->reloadData();

  struct Case {
    double y;
    std::optional<IndexPath> row;
  };
  const Case cases[] = {
      {0, std::nullopt},      {19.9, std::nullopt},   // the header
      {20, IndexPath{0, 0}},  {63.9, IndexPath{0, 0}}, {64, IndexPath{0, 1}},
      {163.9, IndexPath{0, 1}},                       // the zero-height row takes no point
      {164, std::nullopt},    {173.9, std::nullopt},  // the footer
      {174, std::nullopt},    {203.9, std::nullopt},  // the empty section's header
      {204, IndexPath{2, 0}}, {248, IndexPath{2, 1}}, {307.9, IndexPath{2, 1}},
      {308, std::nullopt},    {-5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(t.table->indexPathForRowAtPoint({5, c.y}), c.row) << "y " << c.y;

  EXPECT_EQ(t.table->rectForRowAtIndexPath({0, 1}), (Rect{0, 64, 320, 100}));
  EXPECT_EQ(t.table->rectForRowAtIndexPath({2, 1}), (Rect{0, 248, 320, 60}));
  EXPECT_EQ(t.table->rectForRowAtIndexPath({1, 0}), Rect{});
  EXPECT_EQ(t.table->rectForRowAtIndexPath({3, 0}), Rect{});
  EXPECT_EQ(t.table->rectForHeaderInSection(1), (Rect{0, 174, 320, 30}));
  EXPECT_EQ(t.table->rectForFooterInSection(0), (Rect{0, 164, 320, 10}));
  EXPECT_EQ(t.table->contentSize().height, 308);
  // The zero-height row gets no cell; every other row on screen has its own.
  EXPECT_EQ(t.table->cellForRowAtIndexPath({0, 2}), nullptr);
  t.expectCellsMatchRows();
  EXPECT_EQ(t.table->visibleCells().size(), 4u);
}

TEST(TableView, OnlyHeadersAndFootersInViewArePlacedAmongManySections) {
  fstest::Harness h;
  // 3,000 sections of 0 to 3 rows; headers of 0 or 20 points, footers of 10 every fifth.
  std::vector<int> counts;
  for (int s = 0; s < 3000; ++s) counts.push_back(s % 4);
  Table t(h, counts);
  t.rows->sectionViews = true;
  for (int s = 0; s < 3000; ++s) {
    t.rows->headers[s] = s % 3 == 0 ? 0 : 20;
    if (s % 5 == 0) t.rows->footers[s] = 10;
  }
  t.table->reloadData();
  const double end = t.table->maximumContentOffset().y;
  for (double y : {0.0, 13.0, 5000.0, 77777.0, end / 2, end - 1, end, 300.0}) {
    t.table->setContentOffset({0, y});
    const Rect seen = t.table->bounds();
    std::map<int, Rect> placed;
    for (const auto& v : t.table->subviews())
      if (!dynamic_cast<TableViewCell*>(v.get())) placed[v->tag()] = v->frame();
    std::map<int, Rect> expected;
    for (int s = 0; s < t.table->numberOfSections(); ++s) {
      const Rect header = t.table->rectForHeaderInSection(s), footer = t.table->rectForFooterInSection(s);
      if (!header.isEmpty() && header.intersects(seen)) expected[s] = header;
      if (!footer.isEmpty() && footer.intersects(seen)) expected[s + Rows::kFooterTag] = footer;
    }
    placed.erase(0);  // the scroll indicator (section 0 has no header)
    EXPECT_FALSE(expected.empty()) << "offset " << y;
    EXPECT_EQ(placed, expected) << "offset " << y;
    t.expectCellsMatchRows();
  }
}

TEST(TableView, ReloadAsksAfreshAndClearsTheSelection) {
  fstest::Harness h;
  Table t(h, {30});
  t.table->setContentOffset({0, 600});
  t.table->selectRowAtIndexPath(IndexPath{0, 15}, false, TableViewScrollPosition::None);
  ASSERT_TRUE(t.table->cellForRowAtIndexPath({0, 15})->isSelected());

  // Fewer rows than before: the offset comes back within the content, the cells follow.
  t.rows->counts = {5, 3};
  t.table->reloadData();
  EXPECT_EQ(t.table->numberOfSections(), 2);
  EXPECT_EQ(t.table->numberOfRowsInSection(1), 3);
  EXPECT_EQ(t.table->contentSize().height, 8 * 44);
  EXPECT_EQ(t.table->indexPathForSelectedRow(), std::nullopt);
  for (auto& cell : t.table->visibleCells()) EXPECT_FALSE(cell->isSelected());
  t.table->setContentOffset({0, 0});
  EXPECT_EQ(t.table->visibleCells().size(), 8u);
  t.expectCellsMatchRows();
  EXPECT_LE(t.table->cellsAlive(), 12u);

  // A reload asked for while a cell is being made comes at the next layout.
  t.rows->counts = {12};
  t.rows->reloadFromCell = true;
  t.table->reloadData();
  h.window()->layoutIfNeeded();
  EXPECT_EQ(t.table->visibleCells().size(), 10u);
  t.expectCellsMatchRows();

  // No rows at all: no cells show, the pooled ones wait.
  t.rows->counts = {};
  t.table->reloadData();
  EXPECT_TRUE(t.table->visibleCells().empty());
  EXPECT_EQ(t.table->indexPathForRowAtPoint({5, 5}), std::nullopt);
}

TEST(TableView, ScrollToRowPlacesItAtTopMiddleBottomOrJustInView) {
  fstest::Harness h;
  Table t(h, {100});  // 4400 points of rows in a 440-point view
  struct Case {
    double from;
    int row;
    TableViewScrollPosition at;
    double offset;
  };
  const Case cases[] = {
      {0, 50, TableViewScrollPosition::Top, 2200},
      {0, 50, TableViewScrollPosition::Middle, 2200 + 22 - 220},
      {0, 50, TableViewScrollPosition::Bottom, 2244 - 440},
      {0, 99, TableViewScrollPosition::Top, 4400 - 440},  // not past the end
      {500, 0, TableViewScrollPosition::Bottom, 0},        // nor before the start
      {0, 5, TableViewScrollPosition::None, 0},            // already in view: stays
      {0, 20, TableViewScrollPosition::None, 20 * 44 + 44 - 440},
      {2000, 20, TableViewScrollPosition::None, 20 * 44},
  };
  for (const auto& c : cases) {
    t.table->setContentOffset({0, c.from});
    t.table->scrollToRowAtIndexPath({0, c.row}, c.at, false);
    EXPECT_EQ(t.table->contentOffset().y, c.offset) << "row " << c.row << " from " << c.from;
    EXPECT_NE(t.table->cellForRowAtIndexPath({0, c.row}), nullptr);
  }
  // Animated: there after the animation, with the row's cell made.
  t.table->setContentOffset({0, 0});
  t.table->scrollToRowAtIndexPath({0, 80}, TableViewScrollPosition::Top, true);
  h.advance(ScrollView::kAnimationDuration + 0.1);
  EXPECT_EQ(t.table->contentOffset().y, 80 * 44);
  t.expectCellsMatchRows();
}

TEST(TableView, TapSelectsTheRowAndADragDoesNot) {
  fstest::Harness h;
  Table t(h, {40});
  ASSERT_TRUE(h.tap(t.table->cellForRowAtIndexPath({0, 3})));
  EXPECT_EQ(t.rows->selected, (std::vector<IndexPath>{{0, 3}}));
  EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 3}));
  EXPECT_TRUE(t.table->cellForRowAtIndexPath({0, 3})->isSelected());

  // Another row: the old one is no longer selected.
  ASSERT_TRUE(h.tap(t.table->cellForRowAtIndexPath({0, 5})));
  EXPECT_FALSE(t.table->cellForRowAtIndexPath({0, 3})->isSelected());

  ASSERT_TRUE(h.pan(t.table, {100, 300}, {100, 100}));
  h.advance(3);
  EXPECT_EQ(t.rows->selected.size(), 2u);
  EXPECT_GT(t.table->contentOffset().y, 0);

  t.table->setAllowsSelection(false);
  ASSERT_TRUE(h.tap(t.table->visibleCells().front()));
  EXPECT_EQ(t.rows->selected.size(), 2u);
}

TEST(TableView, FlashedIndicatorShowsWhereTheViewIsThenHides) {
  fstest::Harness h;
  Table t(h, {100});
  t.table->setContentOffset({0, t.table->maximumContentOffset().y});
  t.table->flashScrollIndicators();
  auto indicator = t.table->verticalScrollIndicator();
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->isHidden());
  // At the end of the content the indicator sits at the bottom of the view.
  EXPECT_NEAR(indicator->frame().maxY(), t.table->bounds().maxY() - 3, 0.01);
  EXPECT_EQ(indicator->superview(), t.table);
  h.advance(ScrollView::kIndicatorFlashDuration + 0.01);
  EXPECT_TRUE(indicator->isHidden());

  // Content no taller than the view has nothing to show.
  Table shortList(h, {3});
  shortList.table->flashScrollIndicators();
  EXPECT_EQ(shortList.table->verticalScrollIndicator(), nullptr);
}

TEST(TableView, PlainCellsLayOutImageTextDetailAndAccessory) {
  fstest::Harness h;
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1, "plain");
  cell->setFrame({0, 0, 320, 44});
  cell->imageView()->setImage(Image::named("nonexistent-picture"));
  cell->textLabel()->setText("Name");
  cell->detailTextLabel()->setText("Detail");
  cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
  cell->layoutIfNeeded();
  // No picture: the text starts at the margin; the detail ends before the accessory.
  EXPECT_EQ(cell->textLabel()->frame().x(), TableViewCell::kMargin);
  EXPECT_NEAR(cell->detailTextLabel()->frame().maxX(), 320 - TableViewCell::kAccessoryWidth - TableViewCell::kMargin,
              0.01);
  EXPECT_LT(cell->textLabel()->frame().maxX(), cell->detailTextLabel()->frame().x());
  EXPECT_EQ(std::make_shared<TableViewCell>()->detailTextLabel(), nullptr);
}

TEST(TableView, TurnedOnItsSideItScrollsAndSelectsAlongTheFinger) {
  // A strip 272 x 75 at (0, 100): the table, 75 wide and 272 tall, turned a quarter
  // anticlockwise about the strip's centre, so its rows run left to right.
  fstest::Harness h;
  auto rows = std::make_shared<Rows>();
  rows->counts = {20};
  for (int r = 0; r < 20; ++r) rows->heights[{0, r}] = 60;
  auto table = std::make_shared<TableView>(Rect{98.5, 1.5, 75, 272});
  table->setDataSource(rows);
  table->setDelegate(rows);
  table->setTransform(AffineTransform::rotation(-std::numbers::pi / 2));
  h.window()->addSubview(table);
  h.window()->layoutIfNeeded();
  EXPECT_NEAR(table->frame().x(), 0, 1e-9);
  EXPECT_NEAR(table->frame().width(), 272, 1e-9);

  // The first row is at the left end.
  const Rect first = table->convertRect(table->rectForRowAtIndexPath({0, 0}), nullptr);
  EXPECT_NEAR(first.x(), 0, 1e-9);
  EXPECT_NEAR(first.width(), 60, 1e-9);

  // A finger moving left 200 points scrolls the rows left by as much, less the 10 points
  // the pan takes to begin.
  h.touchDown({250, 137});
  for (double x = 240; x >= 50; x -= 10) {
    h.touchMove({x, 137});
    h.advance(1.0 / 60);
  }
  EXPECT_NEAR(table->contentOffset().y, 190, 1e-6);
  EXPECT_NEAR(table->contentOffset().x, 0, 1e-9);
  h.touchUp({50, 137});
  h.advance(3);
  const double offset = table->contentOffset().y;
  ASSERT_GT(offset, 0);

  // A tap selects the row under the finger: at x 10 of the strip, the row at 10 + offset.
  h.touchDown({10, 137});
  h.touchUp({10, 137});
  ASSERT_EQ(rows->selected.size(), 1u);
  EXPECT_EQ(rows->selected.back(), (IndexPath{0, static_cast<int>((10 + offset) / 60)}));
}

// Header heights the delegate leaves to the table follow the style and whether the section
// has a title; a title shows in a header of its own unless the delegate gives a view.
TEST(TableView, SectionTitlesAndHeightsByStyle) {
  const struct {
    TableViewStyle style;
    double titled, untitled, footer;
  } cases[] = {
      {TableViewStyle::Plain, TableView::kTitledHeaderHeight, 0, 0},
      {TableViewStyle::Grouped, TableView::kGroupedTitledHeaderHeight, TableView::kGroupedSectionGap,
       TableView::kGroupedSectionGap},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style == TableViewStyle::Plain ? "plain" : "grouped");
    fstest::Harness h;
    // Section 1 has an empty title, which is none.
    Table t(h, {2, 1, 1}, c.style, {{0, "A"}, {1, ""}, {2, "曾"}});
    EXPECT_EQ(t.table->rectForHeaderInSection(0).height(), c.titled);
    EXPECT_EQ(t.table->rectForHeaderInSection(1).height(), c.untitled);
    EXPECT_EQ(t.table->rectForHeaderInSection(2).height(), c.titled);
    EXPECT_EQ(t.table->rectForFooterInSection(0).height(), c.footer);
    EXPECT_EQ(t.table->rectForRowAtIndexPath({0, 0}).y(), c.titled);
    EXPECT_EQ(t.table->rectForRowAtIndexPath({1, 0}).y(), c.titled + 88 + c.footer + c.untitled);

    // The title's text lies inside its header, above the section's first row.
    auto header = t.table->headerViewForSection(0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->frame(), t.table->rectForHeaderInSection(0));
    auto label = h.labelWithText("A");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->superview(), header);
    EXPECT_GE(label->frame().y(), 0);
    EXPECT_LE(label->frame().maxY(), header->bounds().height());
    EXPECT_EQ(label->frame().x(), TableViewCell::kMargin);
    EXPECT_EQ(t.table->headerViewForSection(1), nullptr);
    ASSERT_NE(h.labelWithText("曾"), nullptr);
    h.screenshot(c.style == TableViewStyle::Plain ? "table_plain_titles" : "table_grouped_titles");

    // An explicit height and the delegate's own view win over the title's.
    t.table->setSectionHeaderHeight(30);
    EXPECT_EQ(t.table->rectForHeaderInSection(0).height(), 30);
    EXPECT_EQ(t.table->rectForHeaderInSection(1).height(), 30);
    t.rows->sectionViews = true;
    t.table->reloadData();
    EXPECT_EQ(t.table->headerViewForSection(0)->tag(), 0);
    EXPECT_EQ(h.labelWithText("A"), nullptr);
  }
}

// A custom accessory keeps its size, sits at the right edge, centred, and takes its own
// taps: a tap on it is the accessory's, not the row's, and a tap beside it selects the row.
TEST(TableView, CustomAccessoryViewTakesItsPlaceAndItsTaps) {
  fstest::Harness h;
  Table t(h, {3, 2}, TableViewStyle::Grouped, {{0, "A"}, {1, "B"}}, true);
  t.table->setRowHeight(34);
  h.window()->layoutIfNeeded();
  auto cell = t.table->cellForRowAtIndexPath({0, 1});
  ASSERT_NE(cell, nullptr);
  auto box = cell->accessoryView();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->frame(), (Rect{320 - TableViewCell::kMargin - 28, 3, 28, 28}));
  EXPECT_EQ(cell->contentView()->frame().width(), box->frame().x());
  EXPECT_LE(cell->textLabel()->frame().maxX(), box->frame().x());

  ASSERT_TRUE(h.tap(box));
  EXPECT_EQ(t.rows->boxTaps, (std::map<IndexPath, int>{{{0, 1}, 1}}));
  EXPECT_TRUE(t.rows->selected.empty());
  ASSERT_TRUE(h.tap(cell->contentView()));
  EXPECT_EQ(t.rows->selected, (std::vector<IndexPath>{{0, 1}}));

  // A reused cell keeps no stale accessory once it is given a new one or none.
  cell->setAccessoryView(nullptr);
  EXPECT_EQ(box->superview(), nullptr);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->contentView()->frame().width(), 320);
  cell->setAccessoryView(box);
  h.screenshot("table_grouped_titles_check_boxes");
}
