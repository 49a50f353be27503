// The status-bar overlay on virtual time: its parts, the shows and hides of both animation
// types, the timed forms, progress, the close button and rotation.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

#include "Core/Utility.h"
#include "Toolkit/QNStatusBarOverlay.h"
#include "platform/foundation/sandbox.h"
#include "platform/qt/render.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// This is also the length of the fades that replace the text and that hide the timed forms.
constexpr double kHalf = 0.3;  // one show or hide animation

// Members are initialised in declaration order, so the harness and its window exist before the
// window and the shared overlay are taken.
struct Overlay {
  fstest::Harness h;
  std::shared_ptr<Window> key = h.window();
  std::shared_ptr<QNStatusBarOverlay> o = QNStatusBarOverlay::shared();
};

TEST(StatusBarOverlay, MadeHiddenOverTheStatusBarWithItsPartsInPlace) {
  Overlay s;
  auto& o = *s.o;
  EXPECT_EQ(QNStatusBarOverlay::shared(), s.o);
  EXPECT_TRUE(o.isHidden());
  EXPECT_EQ(o.windowLevel(), kWindowLevelStatusBar + 1);
  // The overlay is a window one level above the status bar and covers the 320 by 20 strip at the
  // top.
  EXPECT_EQ(o.frame(), (Rect{0, 0, 320, 20}));
  EXPECT_EQ(o.animation(), QNStatusBarOverlay::kAnimationFade);
  // The indicator keeps its 12-point place (drawn at 0.7 of it); text and close button
  // are laid out from that place.
  EXPECT_EQ(o.activityView()->center(), (Point{10, 10}));
  EXPECT_EQ(o.activityView()->bounds().size, (Size{12, 12}));
  // The status label is 12 points wide and centred on the indicator's centre: 10 - 6 = 4. The text
  // starts at 22 and is 276 wide.
  EXPECT_EQ(o.statusLabel()->frame(), (Rect{4, 4, 12, 12}));
  EXPECT_EQ(o.textLabel()->frame(), (Rect{22, 0, 276, 20}));
  EXPECT_EQ(o.deleteBtu()->frame(), (Rect{286, 0, 40, 20}));
  EXPECT_EQ(o.deleteBtu()->titleForState(ControlState::Normal), "X");
  // The progress strip starts with zero width and the full 20-point height.
  EXPECT_EQ(o.progressView()->frame(), (Rect{0, 0, 0, 20}));
}

TEST(StatusBarOverlay, ShowFadesTheContentInWithTheStripEmptyAndTheIndicatorAsAsked) {
  Overlay s;
  auto& o = *s.o;
  // The progress is set before the show, and the show still leaves the strip at width 0.
  o.setProgress(0.4f);
  QNStatusBarOverlay::Shared::showWithMessage("同步中", false, true);
  EXPECT_FALSE(o.isHidden());
  EXPECT_EQ(o.textLabel()->text(), "同步中");
  EXPECT_EQ(o.progressView()->frame().width(), 0);
  EXPECT_FALSE(o.activityView()->isAnimating());
  EXPECT_TRUE(o.activityView()->isHidden());
  EXPECT_FALSE(o.contentView()->isHidden());
  EXPECT_EQ(o.contentView()->alpha(), 1);

  // The loading form starts the indicator and shows it.
  QNStatusBarOverlay::Shared::showLoadingWithMessage("上传中", false);
  EXPECT_TRUE(o.activityView()->isAnimating());
  EXPECT_FALSE(o.activityView()->isHidden());
}

// The success and error forms look alike; animated, the text and the indicator fade out
// and the text comes back new; either way the strip fades out and the overlay goes after
// the time.
TEST(StatusBarOverlay, TimedFormsWhileVisible) {
  struct Case {
    bool error;
    bool animated;
  };
  // Each case gets its own harness and overlay state. The loading form with progress comes first,
  // so the timed form has to stop the indicator and hide the strip.
  for (const Case c : {Case{false, true}, Case{true, true}, Case{false, false}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "error " << c.error << " animated " << c.animated);
    Overlay s;
    auto& o = *s.o;
    o.showLoadingWithMessage("上传中", false);
    o.setProgress(0.5f);
    if (c.error) o.showErrorWithMessage("上传失败", 2, c.animated);
    else o.showSuccessWithMessage("上传成功", 2, c.animated);
    const std::string text = c.error ? "上传失败" : "上传成功";
    // When animated, the old text fades to alpha 0 first. The new text replaces it after kHalf and
    // comes back at alpha 1.
    if (c.animated) {
      EXPECT_EQ(o.textLabel()->text(), "上传中");
      EXPECT_EQ(o.textLabel()->alpha(), 0);
      EXPECT_TRUE(o.activityView()->isAnimating());
      s.h.advance(kHalf);
      EXPECT_EQ(o.textLabel()->text(), text);
      EXPECT_EQ(o.textLabel()->alpha(), 1);
      EXPECT_FALSE(o.textLabel()->isHidden());
    } else {
      // Without animation the text is replaced at once, but the strip stays visible until kHalf
      // has passed.
      EXPECT_EQ(o.textLabel()->text(), text);
      EXPECT_TRUE(o.activityView()->isHidden());
      EXPECT_FALSE(o.progressView()->isHidden());
      s.h.advance(kHalf);
    }
    EXPECT_FALSE(o.activityView()->isAnimating());
    EXPECT_TRUE(o.activityView()->isHidden());
    EXPECT_TRUE(o.progressView()->isHidden());
    // The strip is hidden with its alpha restored to 1, so a later show can display it again.
    EXPECT_EQ(o.progressView()->alpha(), 1);
    // The total elapsed time is kHalf + (2 - kHalf - 0.01) = 1.99 seconds. The overlay is still up
    // 0.01 seconds before the 2-second time.
    s.h.advance(2 - kHalf - 0.01);
    EXPECT_FALSE(o.isHidden());
    s.h.advance(0.01);
    // The animated form starts fading the content at 2 seconds and only hides the overlay kHalf
    // later.
    if (c.animated) {
      EXPECT_FALSE(o.isHidden());
      EXPECT_EQ(o.contentView()->alpha(), 0);
      s.h.advance(kHalf);
    }
    EXPECT_TRUE(o.isHidden());
  }
}

// The first message, at t 0, is set to go at t 3. The second, at t 1, is set to go at t 4. Neither
// schedule replaces the other.
TEST(StatusBarOverlay, APendingDismissalIsNeverCancelled) {
  Overlay s;
  auto& o = *s.o;
  o.showSuccessWithMessage("第一条", 3, false);
  s.h.advance(1);
  o.showSuccessWithMessage("第二条", 3, false);
  EXPECT_EQ(o.textLabel()->text(), "第二条");
  s.h.advance(2 - 0.01);
  EXPECT_FALSE(o.isHidden());
  s.h.advance(0.01);
  EXPECT_TRUE(o.isHidden());  // the first message's time, 2 s after the second
  // A show in between is dismissed by the second message's time all the same.
  o.showWithMessage("又一条", false);
  // At t 4 the second message's time hides the show made at t 3.
  s.h.advance(1);
  EXPECT_TRUE(o.isHidden());
}

// Width = 320 × value, with no clamping: 0.5 gives 160, 1.5 gives 480, and 1 gives the full 320.
TEST(StatusBarOverlay, ProgressStripIsTheOverlaysWidthTimesTheValueUnclamped) {
  struct Case {
    float progress;
    double width;
  };
  for (const Case c : {Case{0.5f, 160}, Case{1.5f, 480}, Case{0, 0}, Case{1, 320}}) {
    Overlay s;
    s.o->setProgress(c.progress, true);
    // 0.33 seconds covers the animated change of the strip's width.
    s.h.advance(0.33);
    EXPECT_EQ(s.o->progress(), c.progress);
    EXPECT_EQ(s.o->progressView()->frame(), (Rect{0, 0, c.width, 20}));
  }
}

TEST(StatusBarOverlay, SlideFromTheTopShowsAndHides) {
  Overlay s;
  auto& o = *s.o;
  // The animation type is shared state of the overlay and stays set for every later show and hide.
  QNStatusBarOverlay::Shared::setAnimation(QNStatusBarOverlay::kAnimationFromTop);
  o.showWithMessage("下载中", true);
  EXPECT_EQ(o.contentView()->frame().y(), 0);  // from -20
  EXPECT_EQ(o.contentView()->alpha(), 1);
  o.dismissAnimated();
  // The content is already at its end values, y -20 and alpha 0, while the overlay stays visible
  // until kHalf ends.
  EXPECT_EQ(o.contentView()->frame().y(), -20);
  EXPECT_EQ(o.contentView()->alpha(), 0);
  EXPECT_FALSE(o.isHidden());
  s.h.advance(kHalf);
  // After the hide, the content goes back to y 0 and alpha 1 but stays hidden. A later show has to
  // unhide it.
  EXPECT_EQ(o.contentView()->frame().y(), 0);
  EXPECT_TRUE(o.contentView()->isHidden());
  EXPECT_EQ(o.contentView()->alpha(), 1);
  EXPECT_TRUE(o.isHidden());
  // Shown again without animation, the content is there.
  o.showWithMessage("再次", false);
  EXPECT_FALSE(o.contentView()->isHidden());
}

TEST(StatusBarOverlay, AnimationTypeZeroMakesTheAnimatedFormsDoNothing) {
  Overlay s;
  auto& o = *s.o;
  o.showWithMessage("旧文字", false);
  // With animation type 0, every call below that asks for animation leaves the overlay, its text
  // and its indicator as they were. Only the plain dismiss still hides it.
  o.setAnimation(0);
  o.dismissAnimated();
  o.setMessage("新文字", true);
  o.showActivity(true, false);
  o.showActivity(false, true);
  s.h.advance(1);
  EXPECT_FALSE(o.isHidden());
  EXPECT_EQ(o.textLabel()->text(), "旧文字");
  EXPECT_TRUE(o.activityView()->isAnimating());
  o.dismiss();
  EXPECT_TRUE(o.isHidden());
}

TEST(StatusBarOverlay, CloseButtonRunsTheActionBlockWhenThereIsOne) {
  Overlay s;
  auto& o = *s.o;
  o.showWithMessage("可关闭", false);
  // With no action block set, tapping the close button changes nothing.
  ASSERT_TRUE(s.h.tap(o.deleteBtu()));  // nothing set: nothing happens
  EXPECT_FALSE(o.isHidden());
  int pressed = 0;
  // The block is stored on the shared overlay. This one closes the overlay itself, which is why it
  // is hidden after the tap.
  QNStatusBarOverlay::Shared::setActionBlock([&] {
    ++pressed;
    QNStatusBarOverlay::Shared::dismiss();
  });
  ASSERT_TRUE(s.h.tap(o.deleteBtu()));
  EXPECT_EQ(pressed, 1);
  s.h.screenshot("status-bar-overlay-landscape");
  EXPECT_TRUE(o.isHidden());
}

TEST(StatusBarOverlay, LooksByStyleAndIdiom) {
  struct Case {
    UserInterfaceIdiom idiom;
    int style;
    bool dark;
  };
  // Styles 1 and 2 are dark on a phone, styles 0 and 3 are light, and style 0 is dark on a pad.
  const Case cases[] = {{UserInterfaceIdiom::Phone, 0, false},
                        {UserInterfaceIdiom::Phone, 1, true},
                        {UserInterfaceIdiom::Phone, 2, true},
                        {UserInterfaceIdiom::Phone, 3, false},
                        {UserInterfaceIdiom::Pad, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    fstest::Harness h;
    // The idiom is set before make(), so the overlay is built for that idiom.
    Device::current().setUserInterfaceIdiom(c.idiom);
    auto o = QNStatusBarOverlay::make();
    o->setStatusBarStyle(c.style);
    // The text, the status label and the close button's title all share one colour: white when
    // dark, otherwise 17, 17, 17.
    EXPECT_EQ(o->textLabel()->textColor(), c.dark ? Color::white() : Color::rgb255(17, 17, 17));
    EXPECT_EQ(o->statusLabel()->textColor(), o->textLabel()->textColor());
    EXPECT_EQ(o->deleteBtu()->titleColorForState(ControlState::Normal), o->textLabel()->textColor());
    EXPECT_EQ(o->activityView()->style(), c.dark ? ActivityIndicatorStyle::White : ActivityIndicatorStyle::Gray);
    EXPECT_EQ(o->contentView()->backgroundPattern(),
              Image::named(c.dark ? "status-bar-pattern-black.jpg" : "status-bar-pattern-default.jpg"));
    EXPECT_FALSE(o->contentView()->backgroundPattern().isNull());
    // The progress colour and pattern are the same for every style.
    EXPECT_EQ(o->progressBackgroundColor(), Color::rgb255(48, 159, 211));
    EXPECT_EQ(o->progressView()->backgroundPattern(), Image::named("status-bar-progress.png"));
  }
  // A colour of one's own replaces the patterns.
  fstest::Harness h;
  auto o = QNStatusBarOverlay::make();
  o->setBackgroundColor(Color::hex(0x336699));
  // The hex string and the hex number give the same colour.
  o->setProgressBackgroundColor(Utility::colorWithHexString("ff0000"));
  EXPECT_TRUE(o->contentView()->backgroundPattern().isNull());
  EXPECT_EQ(o->contentView()->backgroundColor(), Color::hex(0x336699));
  EXPECT_TRUE(o->progressView()->backgroundPattern().isNull());
  EXPECT_EQ(o->progressBackgroundColor(), Color::hex(0xff0000));
  EXPECT_TRUE(o->backgroundColor().isClear());  // the window itself stays clear
}

TEST(StatusBarOverlay, FollowsTheStatusBarWhenItTurns) {
  Overlay s;
  auto& o = *s.o;
  auto& app = Application::sharedApplication();
  o.setProgress(0.5f);
  // Hidden: at once.
  app.setStatusBarOrientation(InterfaceOrientation::LandscapeLeft);
  EXPECT_EQ(o.frame(), (Rect{0, 0, 20, 568}));
  EXPECT_EQ(o.bounds().size, (Size{568, 20}));
  EXPECT_EQ(o.transform(), (AffineTransform{0, -1, 1, 0, 0, 0}));
  EXPECT_EQ(o.progressView()->frame().width(), 284);
  EXPECT_EQ(o.contentView()->frame().width(), 568);
  // Visible: fades out, turns, fades back in.
  o.showWithMessage("横屏", false);
  // The show resets the strip to zero, so the progress is set again.
  o.setProgress(0.5f);
  EXPECT_EQ(o.frame(), (Rect{0, 0, 20, 568}));
  // Turned, its close button still takes the finger where it shows.
  int pressed = 0;
  o.setActionBlock([&] { ++pressed; });
  // The middle of the 40 by 20 button is at x 306 along the 568-point side. Turned, that point
  // lands at y 568 - 306 = 262, and the button's middle height of 10 becomes x 10.
  const Point close = o.deleteBtu()->convertPoint({20, 10}, nullptr);
  EXPECT_EQ(o.pointToSuperview(close), (Point{10, 568 - 306}));
  ASSERT_TRUE(s.h.tap(o.deleteBtu()));
  EXPECT_EQ(pressed, 1);
  s.h.screenshot("status-bar-overlay-landscape");
  app.setStatusBarOrientation(InterfaceOrientation::Portrait);
  // A visible overlay first fades to alpha 0. The frame keeps its landscape value until the 0.3
  // seconds have passed.
  EXPECT_EQ(o.alpha(), 0);
  EXPECT_EQ(o.frame(), (Rect{0, 0, 20, 568}));
  s.h.advance(0.3);
  EXPECT_EQ(o.frame(), (Rect{0, 0, 320, 20}));
  EXPECT_TRUE(o.transform().isIdentity());
  EXPECT_EQ(o.alpha(), 1);
  // Back upright, the strip is 0.5 × 320 = 160 wide.
  EXPECT_EQ(o.progressView()->frame().width(), 160);
}

// Drawn over the status bar, then the picture for docs/screens/widgets.
TEST(StatusBarOverlay, DrawnOverTheStatusBar) {
  Overlay s;
  s.key->setBackgroundColor(Color::hex(0xefefef));
  auto& o = *s.o;
  auto topOfScreen = [&] {
    const std::vector<unsigned char> png = qt::renderWindow(*s.key).pngData();
    const QImage full = QImage::fromData(png.data(), static_cast<int>(png.size()));
    // The top 56 pixel rows are 28 points at a scale of 2, which covers the 20-point overlay with
    // some window below it.
    return full.copy(0, 0, 640, 56).convertToFormat(QImage::Format_RGB32);
  };
  const QImage plain = topOfScreen();
  o.showLoadingWithMessage("正在上传 3 张照片…", false);
  o.setProgress(0.6f);
  const QImage loading = topOfScreen();
  EXPECT_NE(loading.pixel(320, 20), plain.pixel(320, 20));
  // Light look: the pale pattern, the blue strip over its first 60 %.
  EXPECT_GT(qGray(loading.pixel(500, 2)), 230);
  EXPECT_GT(qBlue(loading.pixel(100, 2)), qRed(loading.pixel(100, 2)) + 60);
  o.setStatusBarStyle(1);
  o.setProgress(0);
  o.showSuccessWithMessage("上传成功", 2, false);
  const QImage dark = topOfScreen();
  EXPECT_LT(qGray(dark.pixel(500, 2)), 80);
  // The form is not animated, so after exactly 2 seconds the overlay is gone and the top of the
  // screen matches the plain capture again.
  s.h.advance(2);
  EXPECT_EQ(topOfScreen(), plain);

  // Three 56-row captures with 8-row gaps, placed at rows 0, 64 and 128, for a total of 184 rows.
  QImage picture(640, 3 * 56 + 2 * 8, QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter p(&picture);
    p.drawImage(0, 0, plain);
    p.drawImage(0, 64, loading);
    p.drawImage(0, 128, dark);
  }
  const std::string dir = fstest::Harness::outputDir() + "/widgets";
  // The folder is created before saving, so the save has somewhere to write.
  Sandbox::makeFolders(dir);
  EXPECT_TRUE(picture.save(QString::fromStdString(dir + "/status-bar-overlay.png")));
}

}  // namespace
