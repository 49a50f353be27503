// The popup list: button sizes from its items, choosing, hiding and cancelling through the
// popover, and where the popover goes for the arrow directions allowed.
#include <gtest/gtest.h>

#include <cmath>

#include "Toolkit/PopupListComponent.h"
#include "platform/ui/button.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Listener keeps each chosen item id in the order it arrives and counts cancels, so a test can
// check which delegate calls came and how many.
class Listener : public Object, public PopupListComponentDelegate {
 public:
  std::vector<int> chosen;
  int cancels = 0;
  void popupListcomponentChoseItemWithId(PopupListComponent&, std::int32_t itemId) override { chosen.push_back(itemId); }
  void popupListcompoentDidCancel(PopupListComponent&) override { ++cancels; }
};

using Item = PopupListComponentItem;

// Builds an item with text, no picture and the given id. The last argument is true here; the
// hidden item further down passes false and measures 0 x 0.
std::shared_ptr<Item> caption(const std::string& text, int id) { return Item::initWithCaption(text, {}, id, true); }

// PopupScreen shows a root view controller with an anchor button at (20, 80, 80, 36) inside it.
// show anchors the list to that button. buttonWithId finds a button in the popover's content by
// its tag, which is the item's id (the first test checks tags 1 to 3 for ids 1 to 3).
struct PopupScreen {
  std::shared_ptr<ViewController> vc = std::make_shared<ViewController>();
  std::shared_ptr<Button> anchor = std::make_shared<Button>(Rect{20, 80, 80, 36});
  std::shared_ptr<PopupListComponent> list = std::make_shared<PopupListComponent>();
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();

  explicit PopupScreen(fstest::Harness& h) {
    // The controller is shown as root before the anchor is added, so the anchor is in a window by
    // the time a popover is anchored to it.
    h.showRoot(vc);
    vc->view()->addSubview(anchor);
  }
  void show(const PopupListComponent::Items& items, std::weak_ptr<PopupListComponentDelegate> d) {
    list->showAnchoredTo(anchor, vc->view(), items, std::move(d));
  }
  // The cast gives null when no view has that tag or the view is not a Button; the tests use that
  // null to show a button was never built.
  std::shared_ptr<Button> buttonWithId(int id) const {
    return std::dynamic_pointer_cast<Button>(list->myPopover()->contentViewController()->view()->viewWithTag(id));
  }
};

// The ids 3, 7 and 9 are not consecutive, so a reported id cannot be mistaken for an item's
// position.
PopupListComponent::Items threeChoices() { return {caption("编辑", 3), caption("删除", 7), caption("转发给同事", 9)}; }

}  // namespace

TEST(PopupList, ButtonsShareTheSizeOfTheLargestItem) {
  fstest::Harness h;
  auto list = std::make_shared<PopupListComponent>();
  const Font font = Font::boldSystemFont(20);
  EXPECT_EQ(list->font(), font);
  const Size stand = font.measure("MM.");
  const Size own = font.measure("abc");
  // Every button gets the larger of the "MM." measure and the widest caption's measure, plus 20
  // across and 10 down, truncated. If "MM." measures 41.6 wide and "abc" 33.2, w = trunc(61.6) =
  // 61.
  const double w = std::trunc(std::max(stand.width, own.width) + 20);
  const double ht = std::trunc(std::max(stand.height, own.height) + 10);

  // Captions of one and two characters are measured as "MM.", the third by itself.
  auto contents = list->_makeContentsFromItemList({caption("a", 1), caption("ab", 2), caption("abc", 3)});
  ASSERT_EQ(contents->subviews().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Buttons stack at x 0 with a 10-point gap, so button i starts at i * (ht + 10). With ht = 34
    // the third button sits at y 88.
    EXPECT_EQ(contents->subviews()[i]->frame(), (Rect{0, i * (ht + 10), w, ht}));
    EXPECT_EQ(contents->subviews()[i]->tag(), static_cast<int>(i + 1));
  }
  // No spacing after the last button.
  EXPECT_EQ(contents->frame(), (Rect{0, 0, w, 3 * ht + 20}));

  // A picture of 30 x 30 beside a caption: the title starts past the picture's padding.
  const Image picture = Image::named("add.png");
  // The width arithmetic below depends on the picture being 30 x 30.
  ASSERT_EQ(picture.size(), (Size{30, 30}));
  auto both = Item::initWithCaption("分享给同事", picture, 4, true);
  const Size c = font.measure("分享给同事");
  const Size needed = list->_calculateNeededButtonSize({both});
  // A picture adds 50 to the width: 30 for the picture and its insets of 10 on each side. The
  // height is at least 40, which is 30 plus 5 above and below. A caption measuring 100.4 x 24.3
  // gives 50 + 120 = 170 wide and max(40, 34) = 40 high.
  EXPECT_EQ(needed, (Size{50 + std::trunc(c.width + 20), std::max(40.0, std::trunc(c.height + 10))}));
  auto button = list->_makeButtonForItem(*both, 0, 0, needed);
  // The title's left inset equals the picture's width of 30, so the title starts past the picture.
  EXPECT_EQ(button->titleEdgeInsets(), (EdgeInsets{5, 30, 5, 10}));
  EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{5, 10, 5, 10}));
  EXPECT_EQ(button->currentTitle(), "分享给同事");
  EXPECT_EQ(button->titleColorForState(ControlState::Highlighted), Color::gray(0.5));

  // Neither caption shown nor picture: 0 x 0, yet a button of the common size.
  auto blank = Item::initWithCaption("隐藏", {}, 5, false);
  // An item with its caption hidden and no picture needs no room of its own.
  EXPECT_EQ(list->_calculateNeededButtonSize({blank}), (Size{0, 0}));
  auto mixed = list->_makeContentsFromItemList({blank, caption("abc", 6)});
  // Even so, its button gets the common size taken from the largest item.
  EXPECT_EQ(mixed->subviews()[0]->frame().size, mixed->subviews()[1]->frame().size);
}

TEST(PopupList, ChoosingLeavesItUpHideClosesItSilentlyAndAnOutsideTouchCancels) {
  fstest::Harness h;
  PopupScreen s(h);
  s.show(threeChoices(), s.listener);
  ASSERT_TRUE(s.list->myPopover());
  ASSERT_TRUE(s.list->myPopover()->isPopoverVisible());

  // Choosing reports the id but does not close the popover.
  ASSERT_TRUE(h.tap(s.buttonWithId(7)));
  EXPECT_EQ(s.listener->chosen, std::vector<int>{7});
  EXPECT_TRUE(s.list->myPopover()->isPopoverVisible());

  // Showing again while up changes nothing, not even the delegate.
  auto other = std::make_shared<Listener>();
  // The old popover is kept so the test can check that it stays the same and that hide takes it
  // off screen.
  auto popover = s.list->myPopover();
  s.show({caption("别的", 1)}, other);
  EXPECT_EQ(s.list->myPopover(), popover);
  EXPECT_EQ(s.list->delegate(), s.listener);
  // The new item's button is never built, because the visible popover keeps its old contents.
  EXPECT_FALSE(s.buttonWithId(1));

  // hide clears myPopover and removes the panel from its window without any cancel call.
  s.list->hide();
  EXPECT_FALSE(s.list->myPopover());
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_FALSE(popover->panel()->window());
  EXPECT_EQ(s.listener->cancels, 0);

  // Opened anew with fresh contents; a touch far from the panel closes it and cancels.
  s.show({caption("新的", 11)}, s.listener);
  ASSERT_TRUE(s.buttonWithId(11));
  // The point (300, 540) is far below the anchor at y 80 to 116 and the panel under it, so the
  // touch lands on the backdrop.
  h.touchDown({300, 540});
  h.touchUp({300, 540});
  EXPECT_EQ(s.listener->cancels, 1);
  EXPECT_FALSE(s.list->myPopover());
  // The touch went to the backdrop: the screen under it saw nothing.
  EXPECT_EQ(s.listener->chosen, std::vector<int>{7});
}

TEST(PopupList, WithoutADelegateChoicesAndCancelsAreSilent) {
  fstest::Harness h;
  PopupScreen s(h);
  {
    // This listener dies at the end of the block, and the list holds its delegate only weakly, so
    // delegate() reads null afterwards.
    auto gone = std::make_shared<Listener>();
    s.show(threeChoices(), gone);
  }
  EXPECT_FALSE(s.list->delegate());
  // With no delegate, the choice and the outside touch report to nobody, yet the outside touch
  // still closes the popover.
  ASSERT_TRUE(h.tap(s.buttonWithId(3)));
  h.touchDown({300, 540});
  h.touchUp({300, 540});
  EXPECT_FALSE(s.list->myPopover());
}

namespace {
// Stubborn refuses the first dismissal request and allows every later one, counting requests and
// dismissal notices.
class Stubborn : public Object, public PopoverControllerDelegate {
 public:
  int asked = 0, told = 0;
  // The first call makes asked 1 and returns false; the second makes it 2 and returns true.
  bool popoverControllerShouldDismissPopover(PopoverController&) override { return ++asked > 1; }
  void popoverControllerDidDismissPopover(PopoverController&) override { ++told; }
};
}  // namespace

TEST(Popover, StaysWhenItsDelegateSaysNoAndCodeDismissalTellsNobody) {
  fstest::Harness h;
  auto vc = std::make_shared<ViewController>();
  h.showRoot(vc);
  auto content = std::make_shared<ViewController>();
  content->view()->setFrame({0, 0, 120, 60});
  auto popover = std::make_shared<PopoverController>(content);
  auto d = std::make_shared<Stubborn>();
  popover->setDelegate(d);
  popover->presentPopoverFromRect({100, 200, 40, 40}, vc->view(), PopoverArrowDirection::Any, false);
  EXPECT_TRUE(content->isVisible());
  // The anchor spans y 200 to 240, and there is room below it for content 60 tall, so Any resolves
  // to Up.
  EXPECT_EQ(popover->popoverArrowDirection(), PopoverArrowDirection::Up);
  h.touchDown({10, 500});
  h.touchUp({10, 500});
  // The first outside touch is refused by the delegate, so the popover stays visible.
  EXPECT_TRUE(popover->isPopoverVisible());
  h.touchDown({10, 500});
  h.touchUp({10, 500});
  EXPECT_FALSE(popover->isPopoverVisible());
  EXPECT_FALSE(content->isVisible());
  EXPECT_EQ(d->told, 1);

  popover->presentPopoverFromRect({100, 200, 40, 40}, vc->view(), PopoverArrowDirection::Any, false);
  // A dismissal made in code does not call the delegate, so told stays at 1.
  popover->dismissPopoverAnimated(true);
  EXPECT_EQ(d->told, 1);
}

TEST(Popover, GoesOnTheFirstAllowedSideWhereItFits) {
  using namespace PopoverArrowDirection;
  // The area spans x 5 to 315 and y 25 to 563.
  const Rect area{5, 25, 310, 538};
  const Size content{100, 80};  // 112 x 92 with the frame
  struct Case {
    const char* name;
    Rect anchor;
    unsigned permitted;
    unsigned direction;
    Rect body;
  };
  // The body is 12 points from the anchor. "room below": its centre x is 160, so the body x is 160
  // - 56 = 104, and its y is 60 + 30 + 12 = 102. "no room below": 530 + 12 + 92 = 634 overflows
  // 563, so the body goes above at 500 - 12 - 92 = 396. At the left edge, 15 - 56 = -41 is clamped
  // to 5. In "fits nowhere", -44 is clamped to 25.
  const Case cases[] = {
      {"room below", {140, 60, 40, 30}, Any, Up, {104, 102, 112, 92}},
      {"no room below", {140, 500, 40, 30}, Any, Down, {104, 396, 112, 92}},
      {"only sideways", {20, 300, 40, 30}, Left | Right, Left, {72, 269, 112, 92}},
      {"right edge, left only", {270, 300, 40, 30}, Right, Right, {146, 269, 112, 92}},
      {"kept inside at the left edge", {0, 60, 30, 30}, Up, Up, {5, 102, 112, 92}},
      {"none allowed counts as any", {140, 60, 40, 30}, 0, Up, {104, 102, 112, 92}},
      // Fits nowhere allowed: the side with most room, pushed back onto the screen.
      {"fits nowhere", {140, 60, 40, 30}, Down, Down, {104, 25, 112, 92}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // place only computes: it takes the anchor, the content size, the permitted directions and the
    // area, and returns a direction and a body rectangle.
    const auto p = PopoverController::place(c.anchor, content, c.permitted, area);
    EXPECT_EQ(p.direction, c.direction);
    EXPECT_EQ(p.body, c.body);
  }
}

// docs/screens/widgets/popup-list.png is a copy of this picture.
TEST(PopupList, Screenshot) {
  fstest::Harness h;
  PopupScreen s(h);
  s.vc->view()->setBackgroundColor(Color::hex(0xf4f5f7));
  s.anchor->setTitle("更多", ControlState::Normal);
  s.anchor->setTitleColor(Color::white(), ControlState::Normal);
  s.anchor->setBackgroundColor(Color::hex(0x2d8cf0));
  s.anchor->setCornerRadius(5);
  s.list->setAlignment(1);
  s.show({Item::initWithCaption("拍照", Image::named("menu_camera"), 1, true),
          Item::initWithCaption("相册", Image::named("menu_picture"), 2, true),
          Item::initWithCaption("语音", Image::named("menu_audio"), 3, true), caption("取消", 4)},
         s.listener);
  // Half a second of harness time passes before the capture.
  h.advance(0.5);
  const Image shot = Image::fromFile(h.screenshot("popup-list"));
  EXPECT_EQ(shot.pixelWidth(), 640);
}
