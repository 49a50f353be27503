/*
 * Tests alert views, the progress overlay and the activity indicator through the test harness,
 * which shows the window, delivers taps and touches, reports what alert or overlays are visible
 * and moves a simulated clock forward. AlertJournal turns each alert delegate call into one string
 * carrying the call's kind, the button index and the alert's tag, so a single vector comparison
 * checks all three and their order. HideJournal only counts hide notifications, so a test can see
 * whether the overlay's delegate is told when the box vanishes or after a further animation time.
 */
#include <gtest/gtest.h>

#include "platform/ui/activity_indicator.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Entries read like "clicked 1 tag 1000"; the tag comes from the alert passed in, so two alerts
// sharing one journal stay apart.
class AlertJournal : public AlertViewDelegate {
 public:
  std::vector<std::string> calls;
  void alertViewClickedButtonAtIndex(AlertView& a, int i) override { note("clicked", a, i); }
  void alertViewWillDismissWithButtonIndex(AlertView& a, int i) override { note("will", a, i); }
  void alertViewDidDismissWithButtonIndex(AlertView& a, int i) override { note("did", a, i); }

 private:
  void note(const char* what, AlertView& a, int i) {
    calls.push_back(std::string(what) + " " + std::to_string(i) + " tag " + std::to_string(a.tag()));
  }
};

// The count lets the test place the notification in time against clock advances.
class HideJournal : public ProgressOverlayDelegate {
 public:
  int hidden = 0;
  void hudWasHidden(ProgressOverlay&) override { ++hidden; }
};

}  // namespace

TEST(Alert, ButtonIndicesAndTheDelegateHearTheDismissingIndex) {
  fstest::Harness h;
  h.window();
  auto journal = std::make_shared<AlertJournal>();
  auto alert = std::make_shared<AlertView>("注销当前用户？", "", journal, "取消", std::vector<std::string>{"注销"});
  alert->setTag(1000);
  // The cancel title takes index 0 and the other titles follow it, so the next title added gets
  // index 2.
  EXPECT_EQ(alert->cancelButtonIndex(), 0);
  EXPECT_EQ(alert->numberOfButtons(), 2);
  EXPECT_EQ(alert->addButtonWithTitle("更多"), 2);
  alert->show();
  EXPECT_EQ(h.visibleAlert(), alert);
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"取消", "注销", "更多"}));
  ASSERT_TRUE(h.tapAlertButton("注销"));
  // One tap gives all three calls, in this order, each with the tapped index 1.
  EXPECT_EQ(journal->calls, (std::vector<std::string>{"clicked 1 tag 1000", "will 1 tag 1000", "did 1 tag 1000"}));
  EXPECT_EQ(h.visibleAlert(), nullptr);

  // Without a cancel button the first button has index 0; a closed alert says no more.
  journal->calls.clear();
  auto plain = std::make_shared<AlertView>("网络好像有点问题", "", journal);
  plain->addButtonWithTitle("确定");
  // With no cancel title the index is -1 and "确定" becomes index 0.
  EXPECT_EQ(plain->cancelButtonIndex(), -1);
  plain->show();
  ASSERT_TRUE(h.tapAlertButton("确定"));
  // The tag was never set on this alert, so it reads 0.
  EXPECT_EQ(journal->calls.back(), "did 0 tag 0");
  // The alert is already closed, so dismissing it again adds nothing to the three calls from the
  // tap.
  plain->dismissWithClickedButtonIndex(0, false);
  EXPECT_EQ(journal->calls.size(), 3u);
}

TEST(Alert, TwoButtonsSitSideBySideWithCancelOnTheLeftAndBlockTheScreen) {
  fstest::Harness h;
  auto window = h.window();
  auto under = std::make_shared<Button>(Rect{0, 0, 320, 568});
  window->addSubview(under);
  int underTaps = 0;
  under->addTarget({}, [&](Control&) { ++underTaps; }, ControlEvent::TouchUpInside);

  auto alert = std::make_shared<AlertView>("需要重新登录才能继续操作", "", std::weak_ptr<AlertViewDelegate>{}, "现在登录",
                                           std::vector<std::string>{"确定"});
  alert->show();
  auto cancel = alert->buttonAtIndex(0), other = alert->buttonAtIndex(1);
  // Both frames are converted with a null target so the two buttons are compared in one coordinate
  // space.
  const Rect c = cancel->convertRect(cancel->bounds(), nullptr);
  const Rect o = other->convertRect(other->bounds(), nullptr);
  EXPECT_LT(c.x(), o.x());
  EXPECT_EQ(c.y(), o.y());
  // Midpoints summing to 320 put their average at 160, the middle of the 320-point-wide screen.
  EXPECT_NEAR(c.midX() + o.midX(), 320, 1) << "the pair is centred";

  // (10, 10) lies on `under`, which covers the whole 320x568 screen, so a tap reaching it would be
  // counted.
  h.touchDown({10, 10});
  h.touchUp({10, 10});
  EXPECT_EQ(underTaps, 0) << "an alert takes every touch";
  EXPECT_EQ(h.visibleAlert(), alert);

  // A newer alert shows over the older one.
  auto newer = std::make_shared<AlertView>("A", "", std::weak_ptr<AlertViewDelegate>{}, "OK");
  newer->show();
  EXPECT_EQ(h.visibleAlert(), newer);
  ASSERT_TRUE(h.tapAlertButton("OK"));
  // Closing the newer alert makes the older one, still open, visible again.
  EXPECT_EQ(h.visibleAlert(), alert);
}

TEST(ProgressOverlay, BoxGeometryMinimumSizeAndTexts) {
  fstest::Harness h;
  auto host = std::make_shared<View>(Rect{0, 64, 320, 504});
  h.window()->addSubview(host);
  auto overlay = std::make_shared<ProgressOverlay>(Rect{0, 88, 320, 416});
  overlay->setMinSize({100, 100});
  overlay->setLabelText("登录...");
  host->addSubview(overlay);
  overlay->show(true);
  Rect box = overlay->boxFrame();
  // The spinner and the short label need less than the minimum, so the box is exactly 100x100.
  EXPECT_EQ(box.size, (Size{100, 100}));
  // The box is centred in the overlay's own 320x416 frame: 320/2 = 160 and 416/2 = 208, whatever
  // the host's y of 64 and the overlay's y of 88.
  EXPECT_EQ(box.midX(), 160);
  EXPECT_EQ(box.midY(), 208);
  EXPECT_TRUE(overlay->indicator()->isAnimating());
  EXPECT_EQ(h.promptText(), "登录...");

  overlay->setDetailsLabelText("正在上传第一张图片，请稍候再进行其他操作");
  box = overlay->boxFrame();
  // Long details widen the box past the minimum but never past the overlay's 320 points; the
  // vertical centre stays at 208.
  EXPECT_GT(box.width(), 100) << "long details widen the box";
  EXPECT_LE(box.width(), 320);
  EXPECT_EQ(box.midY(), 208);
  overlay->setYOffset(-20);
  // A y offset of -20 moves the centre up from 208 to 188.
  EXPECT_EQ(overlay->boxFrame().midY(), 188);

  // A custom view replaces the spinner.
  auto check = std::make_shared<ImageView>(Rect{0, 0, 37, 37});
  // The custom view is set before the mode is switched; the switch puts it in the overlay and
  // takes the spinner out.
  overlay->setCustomView(check);
  overlay->setMode(ProgressOverlayMode::CustomView);
  EXPECT_EQ(check->superview(), overlay);
  EXPECT_EQ(overlay->indicator()->superview(), nullptr);
}

TEST(ProgressOverlay, InterceptsTouchesOnlyOnItsFrameWhileShown) {
  fstest::Harness h;
  auto window = h.window();
  auto top = std::make_shared<Button>(Rect{0, 0, 320, 80});
  auto below = std::make_shared<Button>(Rect{0, 200, 320, 80});
  window->addSubview(top);
  window->addSubview(below);
  int topTaps = 0, belowTaps = 0;
  top->addTarget({}, [&](Control&) { ++topTaps; }, ControlEvent::TouchUpInside);
  below->addTarget({}, [&](Control&) { ++belowTaps; }, ControlEvent::TouchUpInside);

  // The frame spans y 88 to 568: it covers (160, 240) and the lower button at y 200 to 280, but
  // not the upper button at y 0 to 80.
  auto overlay = std::make_shared<ProgressOverlay>(Rect{0, 88, 320, 480});
  window->addSubview(overlay);
  h.touchDown({160, 240});
  h.touchUp({160, 240});
  // An overlay that has not been shown lets touches through.
  EXPECT_EQ(belowTaps, 1) << "not shown yet: touches pass";
  overlay->show(false);
  h.touchDown({160, 240});
  h.touchUp({160, 240});
  EXPECT_EQ(belowTaps, 1) << "shown: intercepted";
  ASSERT_TRUE(h.tap(top));
  EXPECT_EQ(topTaps, 1) << "the strip above the overlay stays usable";
  // Even while shown, turning interception off lets the touch reach the lower button again.
  overlay->setInterceptsTouches(false);
  h.touchDown({160, 240});
  h.touchUp({160, 240});
  EXPECT_EQ(belowTaps, 2);
}

TEST(ProgressOverlay, GraceTimeDelayedHideAndTheDelegateAfterTheAnimation) {
  fstest::Harness h;
  auto window = h.window();
  auto journal = std::make_shared<HideJournal>();
  auto overlay = ProgressOverlay::makeOverView(window);
  overlay->setDelegate(journal);
  window->addSubview(overlay);
  // With a 0.5 s grace time, show only takes effect once the clock has advanced that far.
  overlay->setGraceTime(0.5);
  overlay->show(true);
  EXPECT_TRUE(h.visibleOverlays().empty());
  h.advance(0.5);
  EXPECT_EQ(h.visibleOverlays().size(), 1u);

  // The hide is put off 2 s: still visible at 1.9 s, gone at 2.0 s.
  overlay->hide(true, 2.0);
  h.advance(1.9);
  EXPECT_EQ(h.visibleOverlays().size(), 1u);
  h.advance(0.1);
  EXPECT_TRUE(h.visibleOverlays().empty());
  EXPECT_EQ(overlay->superview(), nullptr) << "it leaves its host once hidden";
  // The delegate hears nothing when the box vanishes, only after a further kAnimationDuration.
  EXPECT_EQ(journal->hidden, 0);
  h.advance(ProgressOverlay::kAnimationDuration);
  EXPECT_EQ(journal->hidden, 1);

  // Hidden within its grace time: never seen.
  auto quick = ProgressOverlay::makeOverView(window);
  window->addSubview(quick);
  quick->setGraceTime(0.5);
  quick->show(true);
  // Hidden before its 0.5 s grace time ran out, this overlay never becomes visible, even a second
  // later.
  quick->hide(false);
  h.advance(1);
  EXPECT_TRUE(h.visibleOverlays().empty());
}

TEST(ActivityIndicator, SpinsOnlyInAWindowAndHidesWhenStopped) {
  fstest::Harness h;
  // The WhiteLarge style gives a 37x37 frame, and the spinner starts hidden.
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
  EXPECT_EQ(spinner->frame().size, (Size{37, 37}));
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_FALSE(spinner->isHidden());
  // spinningCount counts across all indicators and includes only those in a window, so starting
  // one off-window leaves it at 0.
  EXPECT_EQ(ActivityIndicatorView::spinningCount(), 0) << "not in a window";
  h.window()->addSubview(spinner);
  EXPECT_EQ(ActivityIndicatorView::spinningCount(), 1);
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_EQ(ActivityIndicatorView::spinningCount(), 0);
  // With hidesWhenStopped off, the stopped spinner shows at once.
  spinner->setHidesWhenStopped(false);
  EXPECT_FALSE(spinner->isHidden());
}
