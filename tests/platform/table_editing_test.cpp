// Table views: rows deleted with a fade, the delete action, the side index.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Sections of named rows; rows may be deleted through the delete action; an index of
// titles when given.
class EditRows : public Object, public TableViewDataSource, public TableViewDelegate {
 public:
  std::vector<std::vector<std::string>> sections;
  std::vector<std::string> indexTitles;
  std::map<std::string, int> indexTarget;  // title -> section, when it differs from its place
  bool editable = true;
  std::vector<IndexPath> selected, committed;
  std::weak_ptr<TableView> table;

  int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
  int tableViewNumberOfRowsInSection(TableView&, int s) override { return static_cast<int>(sections[s].size()); }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
    cell->textLabel()->setText(sections[p.section][p.row]);
    return cell;
  }
  std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }
  std::optional<int> tableViewSectionForSectionIndexTitle(TableView&, const std::string& title, int) override {
    auto it = indexTarget.find(title);
    return it == indexTarget.end() ? std::nullopt : std::optional(it->second);
  }
  bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) override { return editable; }
  void tableViewCommitEditingStyle(TableView& t, TableViewCellEditingStyle style, IndexPath p) override {
    ASSERT_EQ(style, TableViewCellEditingStyle::Delete);
    committed.push_back(p);
    sections[p.section].erase(sections[p.section].begin() + p.row);
    t.deleteRowsAtIndexPaths({p}, TableViewRowAnimation::Fade);
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
};

struct EditTable {
  std::shared_ptr<EditRows> rows = std::make_shared<EditRows>();
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 64, 320, 440});
  EditTable(fstest::Harness& h, std::vector<std::vector<std::string>> sections) {
    rows->sections = std::move(sections);
    rows->table = table;
    table->setDataSource(rows);
    table->setDelegate(rows);
    h.window()->addSubview(table);
    h.window()->layoutIfNeeded();
  }
  // Every visible row's cell shows that row's record where the row is.
  void expectCellsMatchRecords() const {
    for (const auto& p : table->indexPathsForVisibleRows()) {
      auto cell = table->cellForRowAtIndexPath(p);
      EXPECT_EQ(cell->textLabel()->text(), rows->sections[p.section][p.row]);
      EXPECT_EQ(cell->frame(), table->rectForRowAtIndexPath(p));
      EXPECT_EQ(cell->alpha(), 1);
    }
  }
};

std::vector<std::string> editRowNames(const std::string& prefix, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

}  // namespace

TEST(TableViewEditing, DeletedRowsFadeWhereTheyStoodWhileTheRowsBelowCloseUp) {
  fstest::Harness h;
  EditTable t(h, {editRowNames("a", 5), editRowNames("b", 20)});
  auto gone = t.table->cellForRowAtIndexPath({0, 1});
  auto below = t.table->cellForRowAtIndexPath({0, 3});
  const Rect goneFrame = gone->frame();
  t.table->selectRowAtIndexPath(IndexPath{0, 4}, false, TableViewScrollPosition::None);

  t.rows->sections[0].erase(t.rows->sections[0].begin() + 1);
  t.rows->sections[0].erase(t.rows->sections[0].begin() + 1);  // a1 and a2
  t.table->deleteRowsAtIndexPaths({{0, 1}, {0, 2}}, TableViewRowAnimation::Fade);
  // The deleted cell fades out in its old place, above nothing of the table's rows.
  EXPECT_EQ(gone->superview(), t.table);
  EXPECT_EQ(gone->alpha(), 0);
  EXPECT_EQ(gone->frame(), goneFrame);
  EXPECT_EQ(t.table->cellForRowAtIndexPath({0, 1}), below);  // a3 moved up two rows
  EXPECT_EQ(t.table->indexPathForSelectedRow(), (IndexPath{0, 2}));  // a4 stays selected
  EXPECT_EQ(t.table->contentSize().height, 23 * 44.0);
  t.expectCellsMatchRecords();
  h.advance(TableView::kRowAnimationDuration);
  EXPECT_EQ(gone->superview(), nullptr);
  EXPECT_EQ(gone->alpha(), 1);  // ready for another row

  // Counts that do not match the deletion reload the table instead.
  t.rows->sections[1].clear();
  t.table->deleteRowsAtIndexPaths({{1, 0}}, TableViewRowAnimation::Fade);
  EXPECT_EQ(t.table->numberOfRowsInSection(1), 0);
  t.expectCellsMatchRecords();
}

TEST(TableViewEditing, ASwipeToTheLeftOffersTheDeleteActionOnEditableRowsOnly) {
  fstest::Harness h;
  EditTable t(h, {editRowNames("a", 6)});
  auto row = [&](int r) { return t.table->cellForRowAtIndexPath({0, r}); };
  // A short movement is no swipe but a touch that selects the row.
  ASSERT_TRUE(h.pan(row(2), {200, 22}, {180, 22}));
  EXPECT_FALSE(t.table->rowShowingDeleteConfirmation());
  EXPECT_EQ(t.rows->selected, std::vector<IndexPath>{(IndexPath{0, 2})});
  t.rows->selected.clear();
  ASSERT_TRUE(h.pan(row(2), {250, 22}, {150, 22}));
  ASSERT_EQ(t.table->rowShowingDeleteConfirmation(), (IndexPath{0, 2}));
  auto button = t.table->deleteConfirmationButton();
  EXPECT_EQ(button->frame(), (Rect{320 - TableView::kDeleteButtonWidth, 88, TableView::kDeleteButtonWidth, 44}));
  // Any other touch takes the button away and selects nothing.
  ASSERT_TRUE(h.tap(row(4)));
  EXPECT_FALSE(t.table->rowShowingDeleteConfirmation());
  EXPECT_TRUE(t.rows->selected.empty());
  EXPECT_EQ(button->superview(), nullptr);

  ASSERT_TRUE(h.pan(row(2), {250, 22}, {150, 22}));
  ASSERT_TRUE(h.tap(t.table->deleteConfirmationButton()));
  EXPECT_EQ(t.rows->committed, std::vector<IndexPath>{(IndexPath{0, 2})});
  EXPECT_EQ(t.rows->sections[0], (std::vector<std::string>{"a0", "a1", "a3", "a4", "a5"}));
  h.advance(TableView::kRowAnimationDuration);
  t.expectCellsMatchRecords();
  EXPECT_TRUE(t.rows->selected.empty());

  // Rows that cannot be edited offer nothing.
  t.rows->editable = false;
  ASSERT_TRUE(h.pan(row(1), {250, 22}, {100, 22}));
  EXPECT_FALSE(t.table->rowShowingDeleteConfirmation());
  ASSERT_TRUE(h.tap(row(1)));
  EXPECT_EQ(t.rows->selected, std::vector<IndexPath>{(IndexPath{0, 1})});
}

TEST(TableViewEditing, TheSideIndexStaysAtTheRightEdgeAndATouchJumpsToItsSection) {
  fstest::Harness h;
  EditTable t(h, {editRowNames("#", 3), editRowNames("A", 12), editRowNames("B", 1), editRowNames("C", 30), editRowNames("D", 8)});
  EXPECT_EQ(t.table->sectionIndexView(), nullptr);
  t.rows->indexTitles = {"#", "A", "B", "C", "D"};
  t.rows->indexTarget = {{"D", 3}};  // the data source sends D's entry to section 3
  t.table->reloadData();
  auto index = t.table->sectionIndexView();
  ASSERT_TRUE(index);
  EXPECT_EQ(index->frame(), (Rect{320 - TableView::kSectionIndexWidth, 0, TableView::kSectionIndexWidth, 440}));

  // Five entries of 14 points centred in 440: entry i spans 185 + 14 i .. 199 + 14 i.
  auto entry = [&](int i) { return index->convertPoint({8, 185 + 14.0 * i + 7}, nullptr); };
  struct Case {
    int entry;
    int section;
  };
  const Case cases[] = {{3, 3}, {1, 1}, {0, 0}, {4, 3}, {2, 2}};
  for (const auto& c : cases) {
    h.touchDown(entry(c.entry));
    h.touchUp(entry(c.entry));
    const double top = std::min(t.table->rectForSection(c.section).minY(), t.table->maximumContentOffset().y);
    EXPECT_EQ(t.table->contentOffset().y, top) << "entry " << c.entry;
    // The index moved with the content, still at the right edge of what shows.
    EXPECT_EQ(index->frame().minY(), t.table->contentOffset().y);
  }
  EXPECT_TRUE(t.rows->selected.empty());
  // A finger dragged down the index jumps from section to section, not scrolling the table.
  h.touchDown(entry(0));
  h.touchMove(entry(1));
  EXPECT_EQ(t.table->contentOffset().y, t.table->rectForSection(1).minY());
  h.touchMove(entry(2));
  EXPECT_EQ(t.table->contentOffset().y, t.table->rectForSection(2).minY());
  h.touchUp(entry(2));
  EXPECT_FALSE(t.table->isDragging());
  EXPECT_TRUE(t.rows->selected.empty());

  t.rows->indexTitles.clear();
  t.table->reloadData();
  EXPECT_EQ(t.table->sectionIndexView(), nullptr);
}
