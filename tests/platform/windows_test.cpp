// Windows raised over the key window (above or below the status bar), the status bar's
// frame and orientation, and timers whose next firing moves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/qt/render.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/pixels.h"

using namespace platform;
using namespace platform::ui;

namespace {

bool near(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02 && std::abs(a.a - b.a) < 0.02;
}

TEST(MovableTimer, MovingTheFiringAndParkingIt) {
  fstest::Harness h;
  int fired = 0;
  Timer t = MainLoop::main().after(5, [&] { ++fired; });
  EXPECT_TRUE(t.isValid());
  EXPECT_DOUBLE_EQ(t.fireDate(), Clock::monotonic() + 5);

  // Earlier than planned.
  t.setFireDate(Clock::monotonic() + 1);
  h.advance(1);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(t.isValid());
  // A fired one-shot timer cannot be moved back to life.
  t.setFireDate(Clock::monotonic() + 1);
  h.advance(2);
  EXPECT_EQ(fired, 1);

  // Parked in the distant future, it keeps nobody waiting and fires once moved back.
  Timer parked = MainLoop::main().after(1, [&] { ++fired; });
  parked.setFireDate(Timer::kDistantFuture);
  EXPECT_LT(MainLoop::main().secondsUntilNextTimer(), 0);
  h.advance(100);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(parked.isValid());
  parked.setFireDate(Clock::monotonic() + 2);
  h.advance(2);
  EXPECT_EQ(fired, 2);
}

TEST(MovableTimer, RepeatingTimerStaysValidUntilInvalidated) {
  fstest::Harness h;
  auto owner = std::make_shared<int>(0);
  std::vector<double> at;
  const double start = Clock::monotonic();
  Timer t = MainLoop::main().every(1, owner, [&] { at.push_back(Clock::monotonic() - start); });
  h.advance(3.5);
  EXPECT_EQ(at, (std::vector<double>{1, 2, 3}));
  EXPECT_TRUE(t.isValid());
  // Moved: the next firing at 5, then one interval after that.
  t.setFireDate(start + 5);
  h.advance(2);
  EXPECT_EQ(at, (std::vector<double>{1, 2, 3, 5}));
  t.invalidate();
  EXPECT_FALSE(t.isValid());
  h.advance(5);
  EXPECT_EQ(at.size(), 4u);
  // A dead owner stops it too.
  int ticks = 0;
  Timer owned = MainLoop::main().every(1, owner, [&] { ++ticks; });
  owner.reset();
  h.advance(3);
  EXPECT_EQ(ticks, 0);
  EXPECT_FALSE(owned.isValid());
}

TEST(StatusBar, FrameFollowsOrientationAndObserversHearTheNewFrameFirst) {
  fstest::Harness h;
  auto& app = Application::sharedApplication();
  EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
  EXPECT_EQ(app.statusBarFrame(), (Rect{0, 0, 320, 20}));

  std::vector<Rect> heard;
  auto observer = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(observer, kApplicationWillChangeStatusBarFrameNotification,
                                                  [&](const Notification& n) {
                                                    auto f = Application::statusBarFrameFrom(n);
                                                    ASSERT_TRUE(f);
                                                    heard.push_back(*f);
                                                  });
  struct Case {
    int orientation;
    Rect frame;
  };
  const Case cases[] = {
      {InterfaceOrientation::LandscapeLeft, {0, 0, 20, 568}},
      {InterfaceOrientation::LandscapeRight, {300, 0, 20, 568}},
      {InterfaceOrientation::PortraitUpsideDown, {0, 548, 320, 20}},
      {InterfaceOrientation::Portrait, {0, 0, 320, 20}},
  };
  for (const auto& c : cases) {
    app.setStatusBarOrientation(c.orientation);
    EXPECT_EQ(app.statusBarOrientation(), c.orientation);
    EXPECT_EQ(app.statusBarFrame(), c.frame);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), c.frame);
  }
  EXPECT_EQ(heard.size(), 4u);
  // The same orientation again, or no orientation at all, tells nobody.
  app.setStatusBarOrientation(InterfaceOrientation::Portrait);
  app.setStatusBarOrientation(7);
  EXPECT_EQ(heard.size(), 4u);
  app.setStatusBarHidden(true);
  EXPECT_TRUE(app.statusBarFrame().isEmpty());
}

TEST(StatusBar, DrawnAlongTheInterfacesTopInLandscape) {
  fstest::Harness h;
  auto w = h.window();
  w->setBackgroundColor(Color::white());
  auto& app = Application::sharedApplication();
  app.setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
  const Image shot = qt::renderWindow(*w);
  // Ink in the left strip (the bar turned onto that edge), none across the old top.
  auto inkIn = [&](const Rect& r) {
    int n = 0;
    for (int y = static_cast<int>(r.minY() * 2); y < r.maxY() * 2; ++y)
      for (int x = static_cast<int>(r.minX() * 2); x < r.maxX() * 2; ++x)
        if (shot.pixelAt(x, y).r < 0.5) ++n;
    return n;
  };
  EXPECT_GT(inkIn({0, 0, 20, 568}), 100);
  EXPECT_EQ(inkIn({40, 0, 280, 20}), 0);
}

// A window raised over the key window: drawn over the status bar (by its level) and given
// the touches that land on it, while the rest still reach the key window.
TEST(RaisedWindow, DrawnAboveTheStatusBarAndTouchedFirst) {
  fstest::Harness h;
  auto key = h.window();
  key->setBackgroundColor(Color::white());
  int keyTaps = 0, raisedTaps = 0;
  auto under = std::make_shared<Button>(Rect{0, 0, 320, 100});
  under->addTarget({}, [&](Control&) { ++keyTaps; }, ControlEvent::TouchUpInside);
  key->addSubview(under);

  auto raised = std::make_shared<Window>(Rect{0, 0, 320, 20});
  raised->setBackgroundColor(Color::rgb255(0, 200, 0));
  auto button = std::make_shared<Button>(Rect{280, 0, 40, 20});
  button->addTarget({}, [&](Control&) { ++raisedTaps; }, ControlEvent::TouchUpInside);
  raised->addSubview(button);

  // At the normal level a window other than the key window is not on screen.
  EXPECT_FALSE(raised->isOnScreen());
  EXPECT_EQ(Application::sharedApplication().windowAt({300, 10}), key);
  raised->setWindowLevel(kWindowLevelStatusBar + 1);
  EXPECT_TRUE(raised->isOnScreen());
  EXPECT_EQ(Application::sharedApplication().windowsOnScreen(), (std::vector<std::shared_ptr<Window>>{key, raised}));

  Image shot = qt::renderWindow(*key);
  EXPECT_TRUE(near(shot.pixelAt(320, 20), Color::rgb255(0, 200, 0)));  // over the status bar's clock
  EXPECT_TRUE(near(shot.pixelAt(320, 60), Color::white()));

  ASSERT_TRUE(h.tap(button));
  EXPECT_EQ(raisedTaps, 1);
  EXPECT_EQ(keyTaps, 0);
  h.touchDown({100, 50});
  h.touchUp({100, 50});
  EXPECT_EQ(keyTaps, 1);

  // Below the status bar's level, the bar is drawn over it.
  raised->setWindowLevel(kWindowLevelStatusBar - 1);
  shot = qt::renderWindow(*key);
  int dark = 0;
  for (int x = 0; x < 640; ++x)
    if (shot.pixelAt(x, 20).g < 0.5) ++dark;
  EXPECT_GT(dark, 0);

  raised->setHidden(true);
  EXPECT_FALSE(raised->isOnScreen());
  shot = qt::renderWindow(*key);
  EXPECT_TRUE(near(shot.pixelAt(2, 38), Color::white()));
}

// A raised window turned onto the left edge reports what changes in it where it shows on
// the screen, so a frame that repaints only that much equals one painted whole.
TEST(RaisedWindow, ChangesInsideATurnedWindowRepaintWhereItShows) {
  fstest::Harness h;
  auto key = h.window();
  key->setBackgroundColor(Color::white());
  qt::FrameCanvas canvas(2);
  auto raised = std::make_shared<Window>(Rect{0, 0, 320, 20});
  raised->setWindowLevel(kWindowLevelStatusBar + 1);
  raised->setTransform({0, -1, 1, 0, 0, 0});
  raised->setBounds({0, 0, 568, 20});
  raised->setCenter({10, 284});
  ASSERT_EQ(raised->frame(), (Rect{0, 0, 20, 568}));
  auto patch = std::make_shared<View>(Rect{400, 2, 60, 16});
  patch->setBackgroundColor(Color::hex(0x2266aa));
  raised->addSubview(patch);
  canvas.paint(*key);
  EXPECT_EQ(fstest::differingPixels(canvas.image(), qt::renderWindow(*key)), 0);

  const std::pair<const char*, std::function<void()>> steps[] = {
      {"recoloured", [&] { patch->setBackgroundColor(Color::hex(0xcc3300)); }},
      {"moved", [&] { patch->setFrame({100, 4, 30, 12}); }},
      {"window hidden", [&] { raised->setHidden(true); }},
      {"window shown", [&] { raised->setHidden(false); }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    const double share = canvas.paint(*key);
    EXPECT_GT(share, 0);
    EXPECT_LT(share, 0.2);
    EXPECT_EQ(fstest::differingPixels(canvas.image(), qt::renderWindow(*key)), 0);
  }
}

}  // namespace
