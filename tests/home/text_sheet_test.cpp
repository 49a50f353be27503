// The text entry sheet: layout, showing and closing over the dimmed window, the delayed
// focus, and sending.
#include <gtest/gtest.h>

#include "Home/E_TextView.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Keeps every text handed over and every failure message in call order, so a test can check both
// how many calls came and what each one carried.
class Owner : public Object, public E_TextViewDelegate {
 public:
  std::vector<std::string> sent, failures;
  void sendTextMessage(const std::string& text) override { sent.push_back(text); }
  void requestFailed(const std::string& text) override { failures.push_back(text); }
};

// Shows the screen as the harness root before the delegate is set. The sheet is built at the same
// 280 by 200 size the layout test checks.
struct Fixture {
  std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
  std::shared_ptr<E_TextView> sheet = E_TextView::initWithFrame({0, 0, 280, 200});

  explicit Fixture(fstest::Harness& h) {
    h.showRoot(screen);
    sheet->setDelegate(owner);
  }
  // Being attached to a window counts as shown. A dismiss clears this only once its animation has
  // run.
  bool shown() const { return sheet->window() != nullptr; }
};

}  // namespace

// The expected frames follow from the 280 by 200 sheet. The close button takes the right 40 points
// (240 = 280 - 40). The text area is inset 4 points on each side (272 = 280 - 8). The send button
// starts at 25 and is 230 wide, leaving 25 on the right (25 + 230 + 25 = 280), so it sits centred.
TEST(TextSheet, IsLaidOutForItsSize) {
  fstest::Harness h;
  auto sheet = E_TextView::initWithFrame({0, 0, 280, 200});
  EXPECT_EQ(sheet->titleName()->frame(), (Rect{0, 0, 280, 30}));
  EXPECT_EQ(sheet->closeButton()->frame(), (Rect{240, 0, 40, 30}));
  EXPECT_EQ(sheet->closeButton()->imageEdgeInsets(), (EdgeInsets{6.5, 11, 6.5, 11}));
  EXPECT_EQ(sheet->textView()->frame(), (Rect{4, 34, 272, 123}));
  EXPECT_EQ(sheet->textView()->font(), Font::named("Verdana", 13));
  EXPECT_EQ(sheet->sendButton()->frame(), (Rect{25, 163, 230, 29}));
  EXPECT_EQ(sheet->sendButton()->currentTitle(), "确认发送");
  EXPECT_FALSE(sheet->sendButton()->currentBackgroundImage().isNull());
  EXPECT_FALSE(sheet->closeButton()->currentImage().isNull());
  EXPECT_EQ(sheet->borderWidth(), 1.0);
}

// The dimming control covers the whole 320 by 568 window. The sheet is centred at x 160 and at y
// 284 - 110 = 174, which is 110 points above the window's middle.
TEST(TextSheet, ShowsOverTheDimmedWindowAndTakesTheKeyboardASecondLater) {
  fstest::Harness h;
  Fixture f(h);
  f.sheet->show();
  ASSERT_TRUE(f.shown());
  ASSERT_TRUE(f.sheet->controlForDismiss());
  EXPECT_EQ(f.sheet->controlForDismiss()->window(), h.window());
  EXPECT_EQ(f.sheet->controlForDismiss()->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(f.sheet->center(), (Point{160, 284 - 110}));
  EXPECT_EQ(f.sheet->alpha(), 1);
  EXPECT_TRUE(f.sheet->transform().isIdentity());
  EXPECT_FALSE(f.sheet->textView()->isFirstResponder());
  // The delay is stepped in two parts to pin its edge: at 0.99 s the keyboard is still down, and
  // it comes up at exactly 1.0 s.
  h.advance(0.99);
  EXPECT_FALSE(Keyboard::shared().isVisible());
  h.advance(0.01);
  EXPECT_TRUE(f.sheet->textView()->isFirstResponder());
  EXPECT_TRUE(Keyboard::shared().isVisible());
  h.screenshot("text-sheet");
}

// An empty area sends one failure message and leaves the button enabled for a retry. Real text
// goes out once and disables the button, and the sheet stays up.
TEST(TextSheet, SendingHandsTheTextOverOnceAndAnEmptyAreaIsRefused) {
  fstest::Harness h;
  Fixture f(h);
  f.sheet->show();
  h.advance(1);
  ASSERT_TRUE(h.tap(f.sheet->sendButton()));
  EXPECT_EQ(f.owner->failures, std::vector<std::string>{"请输入内容"});
  EXPECT_TRUE(f.sheet->sendButton()->isEnabled());
  EXPECT_FALSE(f.sheet->textView()->isFirstResponder()) << "sending ends editing";

  h.tap(f.sheet->textView());
  h.type("今天拜访了三家客户");
  h.tap(f.sheet->sendButton());
  EXPECT_EQ(f.owner->sent, std::vector<std::string>{"今天拜访了三家客户"});
  EXPECT_FALSE(f.sheet->sendButton()->isEnabled());
  // A finger on the disabled button sends nothing more.
  const Rect b = f.sheet->sendButton()->bounds();
  // The button's centre is converted to window coordinates and pressed with raw touches, so the
  // press lands by position rather than through the tap helper.
  const Point p = f.sheet->sendButton()->convertPoint({b.midX(), b.midY()}, nullptr);
  h.touchDown(p);
  h.touchUp(p);
  EXPECT_EQ(f.owner->sent.size(), 1u) << "a second tap does nothing";
  EXPECT_TRUE(f.shown()) << "the owner closes the sheet after the send";
}

// A send in flight keeps the button disabled across dismiss and show. Only sendDidFail or
// sendDidEnd lets a later send through.
TEST(TextSheet, ShownAgainDuringItsSendItStaysDisabledUntilTheSendFails) {
  fstest::Harness h;
  Fixture f(h);
  f.sheet->show();
  h.advance(1);
  h.type("第一条");
  h.tap(f.sheet->sendButton());
  ASSERT_FALSE(f.sheet->sendButton()->isEnabled());
  // Closed and shown again while the send is in flight: still nothing to tap.
  f.sheet->dismiss();
  // The full animation is waited out so the dismiss completes before the next show.
  h.advance(E_TextView::kAnimationDuration);
  f.sheet->show();
  EXPECT_FALSE(f.sheet->sendButton()->isEnabled());
  const Rect b = f.sheet->sendButton()->bounds();
  const Point p = f.sheet->sendButton()->convertPoint({b.midX(), b.midY()}, nullptr);
  h.touchDown(p);
  h.touchUp(p);
  EXPECT_EQ(f.owner->sent.size(), 1u);
  // The server refused the text: the owner says so and the user may try again.
  f.sheet->sendDidFail();
  EXPECT_TRUE(f.sheet->sendButton()->isEnabled());
  h.tap(f.sheet->sendButton());
  EXPECT_EQ(f.owner->sent.size(), 2u);
  // A send that went through, for an owner that keeps its sheet: shown again, it may send.
  f.sheet->sendDidEnd();
  f.sheet->dismiss();
  h.advance(E_TextView::kAnimationDuration);
  f.sheet->show();
  EXPECT_TRUE(f.sheet->sendButton()->isEnabled());
}

// The point (160, 500) is on the dimming below the sheet, whose lower edge is at 174 + 100 = 274.
// The zoom to 1.3 is set at once, and the detaching waits for the animation.
TEST(TextSheet, ATapOnTheDimmingClosesWithoutSendingAndKeepsTheText) {
  fstest::Harness h;
  Fixture f(h);
  f.sheet->show();
  h.advance(1);
  h.type("草稿");
  h.touchDown({160, 500});
  h.touchUp({160, 500});
  EXPECT_TRUE(f.owner->sent.empty());
  // It zooms out while it fades, and comes back at its own size.
  EXPECT_DOUBLE_EQ(f.sheet->transform().a, 1.3);
  h.advance(E_TextView::kAnimationDuration);
  EXPECT_FALSE(f.shown());
  EXPECT_FALSE(f.sheet->controlForDismiss()->window());
  EXPECT_FALSE(Keyboard::shared().isVisible());
  f.sheet->show();
  EXPECT_EQ(f.sheet->textView()->text(), "草稿");
  EXPECT_TRUE(f.sheet->transform().isIdentity());
  EXPECT_EQ(f.sheet->center(), (Point{160, 284 - 110}));
}

// A close at 0.5 s cancels the pending focus, so passing the old 1.0 s mark does not raise the
// keyboard. A new show schedules its own focus.
TEST(TextSheet, ClosedBeforeTheFocusComesDueItDoesNotTakeTheKeyboard) {
  fstest::Harness h;
  Fixture f(h);
  f.sheet->show();
  h.advance(0.5);
  ASSERT_TRUE(h.tap(f.sheet->closeButton()));
  h.advance(1);
  EXPECT_FALSE(f.shown());
  EXPECT_FALSE(f.sheet->textView()->isFirstResponder());
  EXPECT_FALSE(Keyboard::shared().isVisible());
  // Shown again, the new showing's own focus comes one second after it.
  f.sheet->show();
  h.advance(1);
  EXPECT_TRUE(f.sheet->textView()->isFirstResponder());
}
