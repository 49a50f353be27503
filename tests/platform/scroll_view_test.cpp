/*
 * Exercises the scroll view, page control, picker view and action sheet through a test harness
 * that delivers touches, pans and taps and moves time forward with advance, which is what lets
 * decelerations and animations finish. Events turns every scroll delegate call into a word, so a
 * test can compare the exact order of calls. Pages builds the common five-page strip on the
 * harness's window. Each test makes its own Harness before any view, and a view has to be in that
 * harness's window before touches can reach it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/page_control.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Every delegate event as a word, with the offset at did-scroll time kept aside.
class Events : public Object, public ScrollViewDelegate {
 public:
  // Consecutive did-scroll calls collapse into one "scroll" word, so the expected order does not
  // depend on how many frames a drag or deceleration took.
  std::vector<std::string> log;
  // Unlike log, this gets an entry on every did-scroll call, which is how the deceleration test
  // can count frames and check each one.
  std::vector<Point> offsets;
  bool lastDecelerate = false;
  Point lastVelocity;

  void scrollViewDidScroll(ScrollView& s) override {
    if (log.empty() || log.back() != "scroll") log.push_back("scroll");
    offsets.push_back(s.contentOffset());
  }
  void scrollViewWillBeginDragging(ScrollView&) override { log.push_back("willBeginDragging"); }
  // The proposed target offset is left untouched and only the velocity is kept; the free-scrolling
  // test expects a finger velocity of -1000 to arrive here as +1000.
  void scrollViewWillEndDragging(ScrollView&, Point velocity, Point&) override {
    lastVelocity = velocity;
    log.push_back("willEndDragging");
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    lastDecelerate = decelerate;
    log.push_back(decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { log.push_back("willBeginDecelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { log.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { log.push_back("didEndScrollingAnimation"); }
};

using Words = std::vector<std::string>;

// A 320-wide paged strip of five pages in the window.
struct Pages {
  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<Events> events = std::make_shared<Events>();
  // Paging is on unless a test passes false. The strip is 320 by 200 and its content is five pages
  // wide, so the largest offset is 4 * 320 = 1280.
  explicit Pages(fstest::Harness& h, bool paging = true) {
    scroll = std::make_shared<ScrollView>(Rect{0, 100, 320, 200});
    scroll->setContentSize({5 * 320, 200});
    scroll->setPagingEnabled(paging);
    scroll->setDelegate(events);
    h.window()->addSubview(scroll);
  }
};

}  // namespace

TEST(ScrollView, DirectDragReportsInThePlatformOrderAndSnapsToThePage) {
  fstest::Harness h;
  Pages p(h);
  // Dragged a little past the middle of page 0 and let go slowly: page 1.
  p.scroll->beginDragging();
  p.scroll->dragBy(-100, 0);
  p.scroll->dragBy(-80, 0);
  // Content moves against the finger: drags of -100 and -80 give an offset of 180, which is past
  // page 0's middle at 160.
  EXPECT_EQ(p.scroll->contentOffset(), (Point{180, 0}));
  EXPECT_TRUE(p.scroll->isDragging());
  p.scroll->endDragging();
  EXPECT_FALSE(p.scroll->isDragging());
  EXPECT_TRUE(p.scroll->isDecelerating());
  h.advance(1.0);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{320, 0}));
  EXPECT_FALSE(p.scroll->isDecelerating());
  // The two drag steps show as one "scroll" and the frames of the snap as another, because Events
  // collapses them.
  EXPECT_EQ(p.events->log, (Words{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging(decelerate)",
                                  "willBeginDecelerating", "scroll", "didEndDecelerating"}));
  // The deceleration moved in frames, never past the page.
  EXPECT_GT(p.events->offsets.size(), 5u);
  // Every recorded offset stays at or below page 1's 320, so the snap never overshoots.
  for (const auto& o : p.events->offsets) EXPECT_LE(o.x, 320);
}

TEST(ScrollView, PagingChoosesThePageByPositionAndFlick) {
  struct Case {
    double dx;
    double fingerVelocity;
    double page;
  };
  // Each case is a horizontal drag, the finger's velocity at release and the page expected to
  // settle. For example, a drag of -100 leaves offset 100, under the 160 middle.
  const Case cases[] = {
      {-100, 0, 0},     // less than half a page, slowly: back
      {-100, -800, 1},  // the same with a flick: on
      {-170, 0, 1},     // past the middle: on
      {-700, -900, 1},  // a long drag still turns only one page
      {+60, 0, 0},      // pulled past the start: springs back
  };
  for (const auto& c : cases) {
    // A new harness and strip per case, so no offset or delegate state carries over from one case
    // into the next.
    fstest::Harness h;
    Pages p(h);
    p.scroll->dragAndRelease(c.dx, 0, {c.fingerVelocity, 0});
    h.advance(1.0);
    EXPECT_EQ(p.scroll->contentOffset().x, c.page * 320) << "drag " << c.dx << " at " << c.fingerVelocity;
  }
}

TEST(ScrollView, ReleaseOnAPageDoesNotDecelerate) {
  fstest::Harness h;
  Pages p(h);
  // A drag of exactly -320 ends on page 1's edge, so nothing is left to decelerate: didEndDragging
  // reports false and no deceleration words follow.
  p.scroll->dragAndRelease(-320, 0);
  EXPECT_FALSE(p.events->lastDecelerate);
  EXPECT_EQ(p.events->log, (Words{"willBeginDragging", "scroll", "willEndDragging", "didEndDragging"}));
}

TEST(ScrollView, RubberBandsPastTheEndsAndSpringsBack) {
  fstest::Harness h;
  Pages p(h, false);
  p.scroll->beginDragging();
  p.scroll->dragBy(100, 0);  // pulling the start to the right
  const double x = p.scroll->contentOffset().x;
  // Dragging right at offset 0 goes below the minimum, but by less than the 100 points the finger
  // moved.
  EXPECT_LT(x, 0);
  EXPECT_GT(x, -100);  // resisted
  p.scroll->endDragging();
  h.advance(1.0);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{0, 0}));

  // With bouncing off, the same pull is clamped at the start and nothing has to spring back.
  p.scroll->setBounces(false);
  p.scroll->dragAndRelease(100, 0);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{0, 0}));
}

TEST(ScrollView, FreeScrollingDeceleratesWithinTheContent) {
  fstest::Harness h;
  Pages p(h, false);
  // The drag alone moves 50 points; the flick must carry the deceleration further, yet it stops
  // within the 1280 maximum.
  p.scroll->dragAndRelease(-50, 0, {-1000, 0});
  EXPECT_EQ(p.events->lastVelocity, (Point{1000, 0}));
  h.advance(2.0);
  const double x = p.scroll->contentOffset().x;
  EXPECT_GT(x, 50);
  EXPECT_LE(x, 4 * 320);
  EXPECT_EQ(p.events->log.back(), "didEndDecelerating");
}

TEST(ScrollView, ContentOffsetInsetAndScrollRectToVisible) {
  fstest::Harness h;
  Pages p(h);
  // Setting the offset the view already has reports nothing, while a real change reports a single
  // scroll.
  p.scroll->setContentOffset({0, 0});
  EXPECT_TRUE(p.events->log.empty());  // no change, no report

  p.scroll->setContentOffset({10, 0});
  EXPECT_EQ(p.events->log, (Words{"scroll"}));

  p.events->log.clear();
  p.scroll->scrollRectToVisible({2 * 320, 0, 320, 200}, true);
  EXPECT_TRUE(p.scroll->isAnimating());
  h.advance(ScrollView::kAnimationDuration + 0.05);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{640, 0}));
  EXPECT_EQ(p.events->log, (Words{"scroll", "didEndScrollingAnimation"}));

  // Already visible: nothing moves.
  p.events->log.clear();
  // This rect, x 700 to 750, lies inside the visible 640 to 960, so no scroll and no event follow
  // even after a second.
  p.scroll->scrollRectToVisible({700, 10, 50, 50}, true);
  h.advance(1);
  EXPECT_TRUE(p.events->log.empty());
  // Beyond the content: as far as the content goes.
  p.scroll->scrollRectToVisible({9 * 320, 0, 320, 200}, false);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{4 * 320, 0}));

  // The expectations read the inset as top, left, bottom, right: left 20 lowers the minimum x to
  // -20, and right 30 raises the maximum to 1600 - 320 + 30 = 1310.
  p.scroll->setContentInset({0, 20, 0, 30});
  EXPECT_EQ(p.scroll->minimumContentOffset(), (Point{-20, 0}));
  EXPECT_EQ(p.scroll->maximumContentOffset(), (Point{4 * 320 + 30, 0}));
}

TEST(ScrollView, ADragStopsAnAnimationWithoutItsEndEvent) {
  fstest::Harness h;
  Pages p(h);
  // The test animates toward 640, then grabs the strip 0.1 s into the animation.
  p.scroll->setContentOffset({640, 0}, true);
  h.advance(0.1);
  p.scroll->beginDragging();
  EXPECT_FALSE(p.scroll->isAnimating());
  p.scroll->endDragging();
  h.advance(1);
  for (const auto& w : p.events->log) EXPECT_NE(w, "didEndScrollingAnimation");
}

TEST(ScrollView, FingerDragTakesTheTouchFromAButtonAndPages) {
  fstest::Harness h;
  Pages p(h);
  // The button lies in the strip's content at x 100 to 220, so the swipe starting at 200 begins on
  // it.
  auto button = std::make_shared<Button>(Rect{100, 50, 120, 100});
  int ups = 0, cancels = 0;
  button->addTarget({}, [&](Control&) { ++ups; }, ControlEvent::TouchUpInside);
  button->addTarget({}, [&](Control&) { ++cancels; }, ControlEvent::TouchCancel);
  p.scroll->addSubview(button);

  // A quick swipe leftwards starting on the button.
  ASSERT_TRUE(h.pan(p.scroll, {200, 100}, {60, 100}));
  EXPECT_EQ(ups, 0);
  // The pan takes the touch over: the button hears a cancel and no touch-up.
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(p.events->log.front(), "willBeginDragging");
  h.advance(1);
  EXPECT_EQ(p.scroll->contentOffset(), (Point{0, 0}));  // 140 points at the harness's slow pace: back
  EXPECT_EQ(p.events->log.back(), "didEndDecelerating");

  // A tap still reaches the button.
  ASSERT_TRUE(h.tap(button));
  EXPECT_EQ(ups, 1);
}

TEST(ScrollView, AMovementAcrossItsAxisIsLeftToAnOuterPan) {
  fstest::Harness h;
  auto outer = std::make_shared<View>(Rect{0, 0, 320, 568});
  h.window()->addSubview(outer);
  std::vector<GestureState> outerStates;
  auto outerPan = std::make_shared<PanGestureRecognizer>();
  outerPan->addTarget({}, [&](GestureRecognizer& g) { outerStates.push_back(g.state()); });
  outer->addGestureRecognizer(outerPan);
  auto scroll = std::make_shared<ScrollView>(Rect{0, 100, 320, 200});
  // The content height equals the frame's 200, so there is nothing to scroll vertically.
  scroll->setContentSize({3 * 320, 200});  // horizontal only
  outer->addSubview(scroll);

  ASSERT_TRUE(h.pan(scroll, {160, 20}, {160, 180}));  // vertical
  ASSERT_FALSE(outerStates.empty());
  EXPECT_EQ(outerStates.front(), GestureState::Began);
  EXPECT_EQ(scroll->contentOffset(), (Point{0, 0}));

  outerStates.clear();
  // A horizontal pan is taken by the scroll view, and the outer recognizer then reports no state
  // at all.
  ASSERT_TRUE(h.pan(scroll, {300, 100}, {100, 100}));  // horizontal: the scroll view's
  EXPECT_TRUE(outerStates.empty());
  EXPECT_GT(scroll->contentOffset().x, 0);
}

TEST(ScrollView, ATouchCatchesADeceleration) {
  fstest::Harness h;
  Pages p(h, false);
  // A hard flick, so the strip is still decelerating 0.1 s later.
  p.scroll->dragAndRelease(-50, 0, {-1500, 0});
  h.advance(0.1);
  ASSERT_TRUE(p.scroll->isDecelerating());
  // The window point (160, 200) lies in the strip, whose frame spans y 100 to 300.
  h.touchDown({160, 200});
  EXPECT_FALSE(p.scroll->isDecelerating());
  EXPECT_TRUE(p.scroll->isTracking());
  const Point caught = p.scroll->contentOffset();
  h.advance(1);
  EXPECT_EQ(p.scroll->contentOffset(), caught);
  h.touchUp({160, 200});
  EXPECT_FALSE(p.scroll->isTracking());
}

TEST(PageControl, TapsTurnOnePageAndReportTheChange) {
  fstest::Harness h;
  // The control spans x 60 to 260, so the taps at 250 and 70 land on its right and left ends:
  // forward and back one page.
  auto pc = std::make_shared<PageControl>(Rect{60, 300, 200, 20});
  pc->setNumberOfPages(3);
  h.window()->addSubview(pc);
  int changes = 0;
  pc->addTarget({}, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);

  h.touchDown({250, 310});
  h.touchUp({250, 310});
  EXPECT_EQ(pc->currentPage(), 1);
  h.touchDown({70, 310});
  h.touchUp({70, 310});
  EXPECT_EQ(pc->currentPage(), 0);
  // At page 0 a left tap changes nothing and sends no ValueChanged, so three taps count as two
  // changes.
  h.touchDown({70, 310});  // already the first page
  h.touchUp({70, 310});
  EXPECT_EQ(pc->currentPage(), 0);
  EXPECT_EQ(changes, 2);

  // An out-of-range page clamps to the last one, 2, and fewer pages pull the current page down to
  // 0.
  pc->setCurrentPage(7);
  EXPECT_EQ(pc->currentPage(), 2);
  pc->setNumberOfPages(1);
  EXPECT_EQ(pc->currentPage(), 0);
}

namespace {

// A one-component data source and delegate whose rows a test may replace before reloading;
// selected records every row the delegate is told of.
class Fruits : public Object, public PickerViewDataSource, public PickerViewDelegate {
 public:
  std::vector<std::string> rows{"apple", "pear", "plum", "fig"};
  std::vector<int> selected;
  int numberOfComponentsInPickerView(PickerView&) override { return 1; }
  int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return static_cast<int>(rows.size()); }
  std::optional<std::string> pickerViewTitleForRow(PickerView&, int row, int) override {
    return rows[static_cast<std::size_t>(row)];
  }
  void pickerViewDidSelectRow(PickerView&, int row, int) override { selected.push_back(row); }
};

}  // namespace

TEST(PickerView, KeepsAStandardHeightAndSelectsWithoutTellingFromCode) {
  fstest::Harness h;
  auto picker = std::make_shared<PickerView>(Rect{0, 50, 320, 20});
  // The frame's height is not kept as asked: 20 becomes 162 and 300 becomes 216.
  EXPECT_EQ(picker->frame().height(), 162);
  picker->setFrame({0, 0, 320, 300});
  EXPECT_EQ(picker->frame().height(), 216);

  auto fruits = std::make_shared<Fruits>();
  picker->setDataSource(fruits);
  picker->setDelegate(fruits);
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 4);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  picker->selectRow(2, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  // Row 99 clamps to the last row, 3, and a selection made from code never reaches
  // pickerViewDidSelectRow.
  picker->selectRow(99, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 3);
  EXPECT_TRUE(fruits->selected.empty());

  // After a reload the selection falls back to row 0 when one row is left, and to -1 when there
  // are no rows.
  fruits->rows = {"kiwi"};
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  fruits->rows.clear();
  picker->reloadAllComponents();
  EXPECT_EQ(picker->selectedRowInComponent(0), -1);
}

TEST(PickerView, TurningTheWheelOrTappingARowSettlesAndTells) {
  fstest::Harness h;
  auto picker = std::make_shared<PickerView>(Rect{0, 300, 320, 216});
  auto fruits = std::make_shared<Fruits>();
  picker->setDataSource(fruits);
  picker->setDelegate(fruits);
  h.window()->addSubview(picker);

  // Two rows up (the wheel turns against the finger).
  ASSERT_TRUE(h.pan(picker, {160, 140}, {160, 140 - 2 * PickerView::kRowHeight}));
  EXPECT_EQ(picker->selectedRowInComponent(0), 2);
  EXPECT_EQ(fruits->selected, (std::vector<int>{2}));

  // A tap on the row just below the band brings it in.
  h.touchDown({160, 300 + 108 + PickerView::kRowHeight});
  h.touchUp({160, 300 + 108 + PickerView::kRowHeight});
  EXPECT_EQ(picker->selectedRowInComponent(0), 3);
  EXPECT_EQ(fruits->selected, (std::vector<int>{2, 3}));
}

namespace {
class SheetEvents : public Object, public ActionSheetDelegate {
 public:
  std::vector<std::string> log;
  void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { log.push_back("clicked " + std::to_string(i)); }
  void actionSheetWillDismissWithButtonIndex(ActionSheet&, int i) override {
    log.push_back("will " + std::to_string(i));
  }
  void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override { log.push_back("did " + std::to_string(i)); }
};
}  // namespace

TEST(ActionSheet, SlidesUpOverADimmedWindowAndReportsTheButton) {
  fstest::Harness h;
  auto under = std::make_shared<Button>(Rect{0, 0, 320, 568});
  int underTaps = 0;
  under->addTarget({}, [&](Control&) { ++underTaps; }, ControlEvent::TouchUpInside);
  h.window()->addSubview(under);

  auto events = std::make_shared<SheetEvents>();
  auto sheet = std::make_shared<ActionSheet>("选择", events, "取消", "删除", std::vector<std::string>{"拍照", "相册"});
  // Buttons are indexed destructive first (0), then the other titles (1, 2), then cancel last (3).
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  sheet->showInView(h.window());
  ASSERT_EQ(ActionSheet::visibleSheets().size(), 1u);
  EXPECT_EQ(sheet->frame().maxY(), 568);
  EXPECT_EQ(sheet->frame().height(), sheet->sheetHeight());
  // The cancel button is the lowest.
  h.window()->layoutIfNeeded();
  for (int i = 0; i < 3; ++i) EXPECT_LT(sheet->buttonAtIndex(i)->frame().y(), sheet->buttonAtIndex(3)->frame().y());

  // The backdrop keeps the screen under it from being used.
  h.touchDown({160, 50});
  h.touchUp({160, 50});
  EXPECT_EQ(underTaps, 0);
  EXPECT_TRUE(sheet->isVisible());

  // Tapping index 2 reports the click, the will-dismiss and the did-dismiss in that order. It also
  // removes the sheet and its backdrop, so the button underneath takes taps again.
  ASSERT_TRUE(h.tap(sheet->buttonAtIndex(2)));
  EXPECT_EQ(events->log, (std::vector<std::string>{"clicked 2", "will 2", "did 2"}));
  EXPECT_TRUE(ActionSheet::visibleSheets().empty());
  EXPECT_FALSE(sheet->backdrop()->superview());
  ASSERT_TRUE(h.tap(under));
  EXPECT_EQ(underTaps, 1);
}

TEST(ActionSheet, TitleLinesReserveTheHeight) {
  fstest::Harness h;
  const struct {
    std::string title;
    int lines;
    double height;
  } cases[] = {{"", 0, 0}, {"\n", 1, 30}, {std::string(12, '\n'), 12, 250}, {"a\nb", 2, 50}};
  for (const auto& c : cases) {
    ActionSheet sheet(c.title);
    EXPECT_EQ(sheet.titleLineCount(), c.lines) << c.lines;
    EXPECT_EQ(sheet.sheetHeight(), c.height) << c.lines;
  }
}
