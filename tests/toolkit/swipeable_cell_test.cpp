// The swipe layer of a row: strips of utility buttons, where a drag leaves the row, taps.
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "Toolkit/HBSwipeableCell.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A table of swipeable rows: each row with the right buttons it is given, recording what
// the rows and the table report.
class SwipeRows : public Object, public TableViewDataSource, public TableViewDelegate, public HBTableViewCellDelegate {
 public:
  int rows = 3;
  int rightButtons = 2;
  std::weak_ptr<TableView> table;
  std::vector<IndexPath> selected;
  std::vector<int> rightTouched;
  std::vector<HBCellState> states;

  int tableViewNumberOfRowsInSection(TableView&, int) override { return rows; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = std::dynamic_pointer_cast<HBSwipeableCell>(t.dequeueReusableCellWithIdentifier("swipe"));
    if (!cell) {
      HBUtilityButtons right;
      if (rightButtons > 0) addUtilityButtonWithColor(right, Color::rgb255(199, 199, 204), "详情");
      if (rightButtons > 1) addUtilityButtonWithColor(right, Color(1.0, 0.231, 0.188, 1), "删除");
      cell = HBSwipeableCell::initWithStyle(TableViewCellStyle::Subtitle, "swipe", table.lock(), {}, right);
      cell->setDelegate(weakAs<HBTableViewCellDelegate>());
      cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    }
    cell->textLabel()->setText("第" + std::to_string(p.row + 1) + "份资料.pdf");
    cell->detailTextLabel()->setText("1.2M/未下载");
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath p) override { selected.push_back(p); }
  void swippableTableViewCellDidTriggerRightUtilityButtonWithIndex(HBSwipeableCell&, int index) override {
    rightTouched.push_back(index);
  }
  void swippableTableViewCellScrollingToState(HBSwipeableCell&, HBCellState s) override { states.push_back(s); }
};

struct SwipeTable {
  std::shared_ptr<SwipeRows> rows = std::make_shared<SwipeRows>();
  std::shared_ptr<TableView> table;
  // On a screen of its own, filling it below the navigation bar.
  SwipeTable(fstest::Harness& h, int rightButtons) {
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("共享资料");
    h.showRoot(std::make_shared<NavigationController>(screen));
    table = std::make_shared<TableView>(screen->view()->bounds());
    table->setSeparatorColor(Color::rgb255(235, 235, 235));
    rows->rightButtons = rightButtons;
    rows->table = table;
    table->setRowHeight(50);
    table->setDataSource(rows);
    table->setDelegate(rows);
    screen->view()->addSubview(table);
    h.window()->layoutIfNeeded();
  }
  std::shared_ptr<HBSwipeableCell> cell(int row) const {
    return std::dynamic_pointer_cast<HBSwipeableCell>(table->cellForRowAtIndexPath({0, row}));
  }
};

}  // namespace

TEST(HBSwipeableCell, ADragEndsOpenOrShutByVelocityAndDistance) {
  using S = HBCellState;
  struct Case {
    S state;
    double velocity;  // points per millisecond, towards the right strip
    double target;
    double left, right;
    std::optional<HBSwipeableCell::Snap> snap;  // nothing: stays as it is
  };
  using Snap = HBSwipeableCell::Snap;
  const Case cases[] = {
      // Shut, two right buttons: a flick opens whatever the distance; a slow drag past half.
      {S::Center, 0.5, 0, 0, 180, Snap{180, S::Right}},
      {S::Center, 0.49, 89, 0, 180, Snap{0, S::Center}},
      {S::Center, 0.49, 91, 0, 180, Snap{180, S::Right}},
      // Open on the right: a flick further right changes nothing, one back shuts it.
      {S::Right, 0.5, 180, 0, 180, std::nullopt},
      {S::Right, -0.5, 170, 0, 180, Snap{0, S::Center}},
      {S::Right, 0, 89, 0, 180, Snap{0, S::Center}},
      {S::Right, 0, 90, 0, 180, Snap{180, S::Right}},
      // Both sides: 90 left, 180 right (threshold 180).
      {S::Center, 0, 44, 90, 180, Snap{0, S::Left}},
      {S::Center, 0, 45, 90, 180, Snap{90, S::Center}},
      {S::Center, -0.5, 90, 90, 180, Snap{0, S::Left}},
      {S::Left, 0.5, 0, 90, 180, Snap{90, S::Center}},
      {S::Left, -0.5, 0, 90, 180, std::nullopt},
      {S::Left, 0, 180, 90, 180, Snap{270, S::Right}},
      {S::Left, 0, 45, 90, 180, Snap{0, S::Left}},
      {S::Left, 0, 100, 90, 180, Snap{90, S::Center}},
      {S::Right, 0, 45, 90, 180, Snap{0, S::Left}},
      // A side without buttons never stays open, however quick the flick.
      {S::Center, -0.5, 0, 0, 180, Snap{0, S::Center}},
      {S::Center, 2, 30, 0, 0, Snap{0, S::Center}},
      {S::Center, -2, 0, 0, 0, Snap{0, S::Center}},
      {S::Right, 0, 10, 0, 0, Snap{0, S::Center}},
  };
  for (const auto& c : cases) {
    auto got = HBSwipeableCell::snapTarget(c.state, c.velocity, c.target, c.left, c.right);
    ASSERT_EQ(got.has_value(), c.snap.has_value())
        << "state " << static_cast<int>(c.state) << " v " << c.velocity << " t " << c.target;
    if (!got) continue;
    EXPECT_EQ(got->offset, c.snap->offset) << "state " << static_cast<int>(c.state) << " t " << c.target;
    EXPECT_EQ(got->state, c.snap->state) << "state " << static_cast<int>(c.state) << " t " << c.target;
  }
  // Strip widths: 90 a button up to 260 in all, then a share of 260.
  EXPECT_FLOAT_EQ(HBUtilityButtonView::calculateUtilityButtonWidth(1), 90);
  EXPECT_FLOAT_EQ(HBUtilityButtonView::calculateUtilityButtonWidth(2), 90);
  EXPECT_FLOAT_EQ(HBUtilityButtonView::calculateUtilityButtonWidth(3), 260.0f / 3);
}

TEST(HBSwipeableCell, AFingerSwipeOpensTwoButtonsThatReportOnTouchDownAndATapShutsWithoutSelecting) {
  fstest::Harness h;
  SwipeTable t(h, 2);
  auto cell = t.cell(0);
  ASSERT_TRUE(cell);
  auto scroll = cell->cellScrollView();
  EXPECT_EQ(scroll->contentSize().width, 500);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_EQ(cell->scrollViewContentView()->superview(), scroll);

  // A swipe to the left opens the right buttons.
  ASSERT_TRUE(h.pan(cell, {250, 25}, {200, 25}));
  h.advance(ScrollView::kMaxDecelerationDuration);
  EXPECT_EQ(cell->state(), HBCellState::Right);
  EXPECT_EQ(scroll->contentOffset().x, 180);
  EXPECT_EQ(t.rows->states, std::vector<HBCellState>{HBCellState::Right});
  const Rect strip = cell->scrollViewButtonViewRight()->convertRect(cell->scrollViewButtonViewRight()->bounds(), cell.get());
  EXPECT_EQ(strip, (Rect{140, 0, 180, 50 - 0.5}));  // the row's hairline stays in view
  // Content, strips and buttons are all where a finger finds them.
  const auto& buttons = cell->rightUtilityButtons();
  ASSERT_EQ(buttons.size(), 2u);
  h.touchDown(buttons[1]->convertPoint({45, 25}, nullptr));
  EXPECT_EQ(t.rows->rightTouched, std::vector<int>{1});  // on touch-down
  h.touchUp(buttons[1]->convertPoint({45, 25}, nullptr));
  h.advance(ScrollView::kMaxDecelerationDuration);

  // A tap on the open row shuts it and selects nothing.
  const Point onContent = cell->convertPoint({60, 25}, nullptr);
  h.touchDown(onContent);
  h.touchUp(onContent);
  h.advance(ScrollView::kMaxDecelerationDuration);
  EXPECT_EQ(cell->state(), HBCellState::Center);
  EXPECT_EQ(scroll->contentOffset().x, 0);
  EXPECT_TRUE(t.rows->selected.empty());
  // Shut, a tap selects the row once, flashing it for a moment.
  ASSERT_TRUE(h.tap(cell->scrollViewContentView()));
  EXPECT_EQ(t.rows->selected, std::vector<IndexPath>{(IndexPath{0, 0})});
  EXPECT_TRUE(cell->isHighlighted());
  EXPECT_TRUE(cell->scrollViewButtonViewRight()->isHidden());
  h.advance(HBSwipeableCell::kHighlightDuration);
  EXPECT_FALSE(cell->isHighlighted());
  EXPECT_FALSE(cell->scrollViewButtonViewRight()->isHidden());

  // A slow drag falls back shut short of half the strip and opens past it.
  for (auto [drag, state, offset] : {std::tuple{-80.0, HBCellState::Center, 0.0}, {-100.0, HBCellState::Right, 180.0}}) {
    scroll->beginDragging();
    scroll->dragBy(drag, 0);
    scroll->endDragging({0, 0});
    h.advance(ScrollView::kMaxDecelerationDuration);
    EXPECT_EQ(cell->state(), state) << drag;
    EXPECT_EQ(scroll->contentOffset().x, offset) << drag;
  }

  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("swipe-cell").empty());

  // Handed out again for another row, an open row comes shut and a tap selects it.
  t.table->reloadData();
  h.window()->layoutIfNeeded();
  auto reused = t.cell(0);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->state(), HBCellState::Center);
  EXPECT_EQ(reused->cellScrollView()->contentOffset().x, 0);
  t.rows->selected.clear();
  ASSERT_TRUE(h.tap(reused->scrollViewContentView()));
  EXPECT_EQ(t.rows->selected.size(), 1u);
}

TEST(HBSwipeableCell, ARowWithoutButtonsDoesNotSlideAndATapSelectsIt) {
  fstest::Harness h;
  SwipeTable t(h, 0);
  auto cell = t.cell(1);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(h.pan(cell, {250, 25}, {100, 25}));
  h.advance(ScrollView::kMaxDecelerationDuration);
  EXPECT_EQ(cell->state(), HBCellState::Center);
  EXPECT_EQ(cell->cellScrollView()->contentOffset().x, 0);
  ASSERT_TRUE(h.tap(cell->scrollViewContentView()));
  EXPECT_EQ(t.rows->selected, std::vector<IndexPath>{(IndexPath{0, 1})});
}
