/*
 * Builds the status-bar overlay window and drives its shows, hides, messages, progress and
 * rotation. build() lays out a content view that holds the progress strip, the indicator, a status
 * label, the text label and the close button, then calls initializeToDefaultState(), which
 * re-reads the status bar's frame, orientation and style. showWithMessage() always runs that reset
 * again, and showMessage() does so when the overlay is hidden, so such a show starts from progress
 * 0 and the current style. Every animated step goes through animatateview(), which picks the fade
 * or from-top form by animation_. Delayed work holds the overlay only weakly, so a pending
 * animation or dismissal does not keep a released overlay alive.
 */
#include "Toolkit/QNStatusBarOverlay.h"

#include <cmath>
#include <numbers>

#include "Toolkit/Palette.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// The overlay's sizes, colours and pictures; H is the status bar's height.
namespace StatusBarOverlayLook {
// The indicator: 4 points in from the top left, H - 8 square, drawn at 0.7 of that.
constexpr double kIndicatorInset = 4;
constexpr double kIndicatorScale = 0.7;
// The text starts 10 points after the indicator and leaves as much room at the right.
constexpr double kTextGap = 10;
constexpr double kTextFontSize = 12;
constexpr double kCloseGap = 10;
constexpr double kCloseWidth = 40;
constexpr const char* kCloseTitle = "X";
constexpr Color kProgress = Palette::kSelectedBlue;
constexpr Color kLightText = Color::hex(0x111111);
constexpr Color kDarkText = Color::white();
constexpr Color kProgressUnderPattern = Color::hex(0x309fd3);
constexpr const char* kDarkPattern = "status-bar-pattern-black.jpg";
constexpr const char* kLightPattern = "status-bar-pattern-default.jpg";
constexpr const char* kProgressPattern = "status-bar-progress.png";
constexpr double kAnimationSeconds = 0.3;
constexpr double kProgressSeconds = 0.33;
}  // namespace StatusBarOverlayLook

using namespace StatusBarOverlayLook;

namespace {
// Holds the overlay that shared() makes; the reset hook below clears it, so the next shared() call
// builds a new one.
std::shared_ptr<QNStatusBarOverlay> g_shared;
const bool g_sharedResets = [] {
  // Each test starts without the overlay of the one before.
  Resettable::add([] { g_shared.reset(); });
  return true;
}();

// A rotation by a multiple of a quarter turn, exact (no rounding of the sine and cosine),
// so that the turned window's frame is the status bar's to the point.
AffineTransform quarterTurn(double angle) {
  const AffineTransform t = AffineTransform::rotation(angle);
  // Each entry rounds to exactly 0, 1 or -1; for example, a cosine of about 6e-17 at a quarter
  // turn becomes 0. The translation is set to 0, and only multiples of a quarter turn are ever
  // passed in.
  return {std::round(t.a), std::round(t.b), std::round(t.c), std::round(t.d), 0, 0};
}
}  // namespace

// Starts with an empty frame; build() then gives it the status bar's frame.
QNStatusBarOverlay::QNStatusBarOverlay(platform::ConstructionKey<QNStatusBarOverlay>) : Window(Rect{}) {}

std::shared_ptr<QNStatusBarOverlay> QNStatusBarOverlay::make() {
  auto overlay = std::make_shared<QNStatusBarOverlay>(platform::ConstructionKey<QNStatusBarOverlay>{});
  // build() runs here rather than in the constructor because it hands out weak_from_this(), which
  // stays empty until a shared_ptr owns the object.
  overlay->build();
  return overlay;
}

std::shared_ptr<QNStatusBarOverlay> QNStatusBarOverlay::shared() {
  // Made on the first call; later calls return the same overlay until the reset hook clears it.
  if (!g_shared) g_shared = make();
  return g_shared;
}

// Drops the status-bar-frame observer that build() added, which is keyed by this.
QNStatusBarOverlay::~QNStatusBarOverlay() { NotificationCenter::defaultCenter().removeObserver(this); }

void QNStatusBarOverlay::build() {
  (void)g_sharedResets;
  auto& app = Application::sharedApplication();
  // A window shows nothing of its own: only the content view is seen.
  View::setBackgroundColor(Color::clear());
  // Stays hidden until one of the show methods unhides it.
  setHidden(true);
  // Sits one level above the status bar, so the overlay is drawn over it.
  setWindowLevel(kWindowLevelStatusBar + 1);
  const Rect bar = app.statusBarFrame();
  setFrame(bar);
  const double W = bar.width(), H = bar.height();
  // Fade is the type animatateview() uses until setAnimation() changes it.
  animation_ = kAnimationFade;

  // Every visible part is a subview of contentView_, so hiding or fading the content view moves
  // all of them at once; the content view follows the window's width.
  contentView_ = std::make_shared<View>(bar);
  contentView_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  addSubview(contentView_);

  // The progress strip starts 0 wide and full height, and setProgress() sets its width.
  progressView_ = std::make_shared<View>(Rect{0, 0, 0, H});
  progressView_->setBackgroundColor(kProgress);
  contentView_->addSubview(progressView_);

  // With H = 20 the indicator's frame is {4, 4, 12, 12}.
  const Rect indicator{kIndicatorInset, kIndicatorInset, H - 2 * kIndicatorInset, H - 2 * kIndicatorInset};
  activityView_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::White);
  activityView_->setFrame(indicator);
  activityView_->setBackgroundColor(Color::clear());
  activityView_->setHidesWhenStopped(true);
  // The indicator takes a colour of its own here, so it is drawn smaller, as on a status bar.
  activityView_->setTransform(AffineTransform::scale(kIndicatorScale, kIndicatorScale));
  contentView_->addSubview(activityView_);

  // The status label takes the same frame as the indicator.
  statusLabel_ = std::make_shared<Label>(indicator);
  statusLabel_->setBackgroundColor(Color::clear());
  statusLabel_->setTextAlignment(TextAlignment::Center);
  contentView_->addSubview(statusLabel_);

  const double aw = indicator.width();
  // With W = 320 and H = 20, aw is 12, so the text starts at x 22 and runs for 320 - 24 - 20 = 276
  // points.
  textLabel_ = std::make_shared<Label>(Rect{aw + kTextGap, 0, W - 2 * aw - 2 * kTextGap, H});
  textLabel_->setFont(Font::boldSystemFont(kTextFontSize));
  textLabel_->setBackgroundColor(Color::clear());
  textLabel_->setTextAlignment(TextAlignment::Center);
  textLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  contentView_->addSubview(textLabel_);

  // Its x is the text label's width plus kCloseGap, read once here at build time.
  deleteBtu_ = std::make_shared<Button>(Rect{textLabel_->frame().width() + kCloseGap, 0, kCloseWidth, H});
  deleteBtu_->setBackgroundColor(Color::clear());
  deleteBtu_->setTitle(kCloseTitle, ControlState::Normal);
  // Releasing the button runs didPressOnView(), which calls actionBlock_ if one is set.
  deleteBtu_->addTarget(weak_from_this(), [this](Control& sender) { didPressOnView(sender); },
                        ControlEvent::TouchUpInside);
  contentView_->addSubview(deleteBtu_);

  // A change of the status bar's frame moves and turns the overlay through willRotateScreen().
  NotificationCenter::defaultCenter().addObserver(weak_from_this(), kApplicationWillChangeStatusBarFrameNotification,
                                                  [this](const Notification& n) { willRotateScreen(n); });
  // Applies the current orientation, zero progress and the application's style, all without
  // animation.
  initializeToDefaultState();
}

void QNStatusBarOverlay::initializeToDefaultState() {
  auto& app = Application::sharedApplication();
  rotateStatusBarWithFrame(app.statusBarFrame());
  setProgress(0);
  // Brings back the strip that showMessage() fades out.
  progressView_->setHidden(false);
  // This runs without animation. Because it also runs at the start of a show, it replaces any
  // colour set by setBackgroundColor() or setProgressBackgroundColor() with the style's patterns.
  setStatusBarStyle(static_cast<int>(app.statusBarStyle()), false);
}

void QNStatusBarOverlay::revealContent() {
  // An animated dismissal leaves contentView_ hidden; this undoes that for a show made without
  // animation.
  contentView_->setHidden(false);
  contentView_->setAlpha(1);
}

void QNStatusBarOverlay::showWithMessage(const std::string& message, bool loading, bool animated) {
  // Each show resets progress to 0 and re-reads the status bar's frame and style before the new
  // text goes in.
  initializeToDefaultState();
  textLabel_->setText(message);
  // The window is unhidden before its content animates in.
  setHidden(false);
  if (loading) activityView_->startAnimating();
  else activityView_->stopAnimating();
  if (animated) animatateview(contentView_, true, nullptr);
  else revealContent();
}

void QNStatusBarOverlay::showWithMessage(const std::string& message, bool animated) {
  showWithMessage(message, false, animated);
}

void QNStatusBarOverlay::showLoadingWithMessage(const std::string& message, bool animated) {
  showWithMessage(message, true, animated);
}

void QNStatusBarOverlay::setMessage(const std::string& message, bool animated) {
  // Without animation, the text changes at once.
  if (!animated) return textLabel_->setText(message);
  std::weak_ptr<QNStatusBarOverlay> weak = std::static_pointer_cast<QNStatusBarOverlay>(shared_from_this());
  // Animated, the label hides first, takes the new text in the completion and is then shown again,
  // so the old text leaves and the new one arrives with the chosen animation.
  animatateview(textLabel_, false, [weak, message] {
    auto self = weak.lock();
    if (!self) return;
    self->textLabel_->setText(message);
    self->animatateview(self->textLabel_, true, nullptr);
  });
}

void QNStatusBarOverlay::setProgress(float progress, bool animated) {
  progress_ = progress;
  Rect f = progressView_->frame();
  // The strip's width is progress times the overlay's width: 0.5 on 320 points gives 160. The
  // value is not clamped, and it is kept in progress_ so that a rotation can apply it again.
  f.size.width = bounds().width() * progress;
  if (animated) View::animate(kProgressSeconds, [&] { progressView_->setFrame(f); });
  else progressView_->setFrame(f);
}

void QNStatusBarOverlay::setProgress(float progress) { setProgress(progress, false); }

void QNStatusBarOverlay::showActivity(bool show, bool animated) {
  if (show) {
    // The indicator starts turning before it appears.
    activityView_->startAnimating();
    if (animated) animatateview(activityView_, true, nullptr);
    else activityView_->setHidden(false);
    return;
  }
  if (!animated) {
    activityView_->stopAnimating();
    activityView_->setHidden(true);
    return;
  }
  // A hide with animation stops the turning only once the hide is done, so the indicator keeps
  // turning while it fades.
  std::weak_ptr<ActivityIndicatorView> indicator = activityView_;
  animatateview(activityView_, false, [indicator] {
    if (auto a = indicator.lock()) a->stopAnimating();
  });
}

void QNStatusBarOverlay::showSuccessWithMessage(const std::string& message, double duration, bool animated) {
  showMessage(message, 0, duration, animated);
}

void QNStatusBarOverlay::showErrorWithMessage(const std::string& message, double duration, bool animated) {
  showMessage(message, 1, duration, animated);
}

void QNStatusBarOverlay::showMessage(const std::string& message, int, double duration, bool animated) {
  // From hidden, the text is set first, then the overlay is reset and shown without a turning
  // indicator. When it is already shown, the text, indicator and progress strip change in place.
  if (isHidden()) {
    setMessage(message, false);
    initializeToDefaultState();
    activityView_->stopAnimating();
    setHidden(false);
    if (animated) animatateview(contentView_, true, nullptr);
    else revealContent();
  } else {
    setMessage(message, animated);
    showActivity(false, animated);
    // The strip always fades here, whatever animation_ and animated say;
    // initializeToDefaultState() shows it again on the next show.
    fadeAnimatateview(progressView_, false, nullptr);
  }
  std::weak_ptr<QNStatusBarOverlay> weak = std::static_pointer_cast<QNStatusBarOverlay>(shared_from_this());
  // After duration seconds on the main loop, dismissAnimated() or dismiss() is called as animated
  // chose; nothing happens if the overlay is gone by then.
  MainLoop::main().after(duration, weak, [weak, animated] {
    auto self = weak.lock();
    if (!self) return;
    if (animated) self->dismissAnimated();
    else self->dismiss();
  });
}

void QNStatusBarOverlay::dismissAnimated(bool animated) {
  // Without animation only the window hides, and contentView_ keeps its state.
  if (!animated) return setHidden(true);
  std::weak_ptr<QNStatusBarOverlay> weak = std::static_pointer_cast<QNStatusBarOverlay>(shared_from_this());
  // The content view hides first, then the window. The content view stays hidden until the next
  // show reveals it.
  animatateview(contentView_, false, [weak] {
    if (auto self = weak.lock()) self->setHidden(true);
  });
}

void QNStatusBarOverlay::dismissAnimated() { dismissAnimated(true); }

void QNStatusBarOverlay::dismiss() { dismissAnimated(false); }

void QNStatusBarOverlay::setBackgroundColor(const Color& color) {
  // The pattern put there by setStatusBarStyle() is cleared when a plain colour is set, and the
  // next style change puts a pattern back.
  contentView_->setBackgroundPattern({});
  contentView_->setBackgroundColor(color);
}

void QNStatusBarOverlay::setStatusBarStyle(int style, bool animated) {
  // Animated, the content hides, the style changes while it is hidden, and the content shows
  // again.
  if (!animated) return setStatusBarStyle(style);
  std::weak_ptr<QNStatusBarOverlay> weak = std::static_pointer_cast<QNStatusBarOverlay>(shared_from_this());
  animatateview(contentView_, false, [weak, style] {
    auto self = weak.lock();
    if (!self) return;
    self->setStatusBarStyle(style);
    self->animatateview(self->contentView_, true, nullptr);
  });
}

void QNStatusBarOverlay::setStatusBarStyle(int style) {
  // Style 0 on a phone, for example, gives the light look.
  const bool dark = style == 1 || style == 2 || Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad;
  contentView_->setBackgroundPattern(Image::named(dark ? kDarkPattern : kLightPattern));
  textLabel_->setTextColor(dark ? kDarkText : kLightText);
  // A new style brings its own size; the indicator keeps its place on the bar.
  const Point centre = activityView_->center();
  const Rect inner = activityView_->bounds();
  activityView_->setStyle(dark ? ActivityIndicatorStyle::White : ActivityIndicatorStyle::Gray);
  activityView_->setBounds(inner);
  activityView_->setCenter(centre);
  // The strip's colour is set before its pattern, so the colour lies under the pattern image.
  setProgressBackgroundColor(kProgressUnderPattern);
  progressView_->setBackgroundPattern(Image::named(kProgressPattern));
  // The status label follows the text label's colour.
  statusLabel_->setTextColor(textLabel_->textColor());
  // The close button takes the text's colour too: white on the pale look is not seen.
  deleteBtu_->setTitleColor(textLabel_->textColor(), ControlState::Normal);
}

void QNStatusBarOverlay::setProgressBackgroundColor(const Color& color) {
  progressView_->setBackgroundPattern({});
  progressView_->setBackgroundColor(color);
}

Color QNStatusBarOverlay::progressBackgroundColor() const { return progressView_->backgroundColor(); }

void QNStatusBarOverlay::didPressOnView(Control&) {
  if (actionBlock_) actionBlock_();
}

void QNStatusBarOverlay::willRotateScreen(const Notification& notification) {
  const auto frame = Application::statusBarFrameFrom(notification);
  // A notification that carries no frame is ignored.
  if (!frame) return;
  // When hidden, the overlay turns at once; when shown, it fades out, turns and fades back in.
  if (isHidden()) rotateStatusBarWithFrame(*frame);
  else rotateStatusBarAnimatedWithFrame(*frame);
}

void QNStatusBarOverlay::rotateStatusBarWithFrame(const Rect& frame) {
  constexpr double pi = std::numbers::pi;
  // Landscape right, and any orientation not listed below, keep the quarter turn of pi/2.
  double angle = pi / 2;
  switch (Application::sharedApplication().statusBarOrientation()) {
    case InterfaceOrientation::LandscapeLeft: angle = -pi / 2; break;
    case InterfaceOrientation::PortraitUpsideDown: angle = pi; break;
    case InterfaceOrientation::Portrait: angle = 0; break;
    default: break;
  }
  setTransform(quarterTurn(angle));
  // Turned a quarter, the window's own width runs along the frame's height.
  const bool quarter = std::abs(std::abs(angle) - pi / 2) < 1e-9;
  // Under a quarter turn, a frame 20 wide and 480 high gives bounds of 480 by 20, so the content
  // lies along the bar.
  setBounds({0, 0, quarter ? frame.height() : frame.width(), quarter ? frame.width() : frame.height()});
  // The frame is set after the transform and bounds so that the turned window lands on the status
  // bar's rectangle.
  setFrame(frame);
  // The strip's width is worked out again from the new bounds: a progress of 0.5 becomes 240 on
  // 480 points.
  setProgress(progress_, false);
}

void QNStatusBarOverlay::rotateStatusBarAnimatedWithFrame(const Rect& frame) {
  // The fade out and the fade in each take the status bar's rotation duration, so the whole change
  // takes twice that.
  const double duration = Application::sharedApplication().statusBarOrientationAnimationDuration();
  std::weak_ptr<QNStatusBarOverlay> weak = std::static_pointer_cast<QNStatusBarOverlay>(shared_from_this());
  View::animate(duration, [this] { setAlpha(0); }, [weak, frame, duration](bool) {
    auto self = weak.lock();
    if (!self) return;
    self->rotateStatusBarWithFrame(frame);
    View::animate(duration, [&] { self->setAlpha(1); });
  });
}

void QNStatusBarOverlay::animatateview(const std::shared_ptr<View>& view, bool show, Completion completion) {
  // Uses the type stored in animation_.
  animatateview(view, animation_, show, std::move(completion));
}

void QNStatusBarOverlay::animatateview(const std::shared_ptr<View>& view, int type, bool show, Completion completion) {
  if (type == kAnimationFromTop) fromTopAnimatateview(view, show, std::move(completion));
  else if (type == kAnimationFade) fadeAnimatateview(view, show, std::move(completion));
}

void QNStatusBarOverlay::fadeAnimatateview(const std::shared_ptr<View>& view, bool show, Completion completion) {
  // A show starts from alpha 0 with the view unhidden, so the fade can be seen.
  if (show) {
    view->setAlpha(0);
    view->setHidden(false);
  }
  std::weak_ptr<View> weak = view;
  View::animate(kAnimationSeconds, [&] { view->setAlpha(show ? 1 : 0); },
                [weak, show, completion = std::move(completion)](bool) {
                  auto v = weak.lock();
                  // After a hide, the view is hidden and its alpha set back to 1, so a later plain
                  // unhide shows it opaque. The completion runs even if the view is gone.
                  if (v && !show) {
                    v->setHidden(true);
                    v->setAlpha(1);
                  }
                  if (completion) completion();
                });
}

void QNStatusBarOverlay::fromTopAnimatateview(const std::shared_ptr<View>& view, bool show, Completion completion) {
  // The view moves by the window's height. With H = 20, a show starts at y -20 and ends at y 0,
  // whatever y the view had before.
  const double h = frame().height();
  const double y0 = view->frame().y();
  auto moveTop = [&view](double y) {
    Rect f = view->frame();
    f.origin.y = y;
    view->setFrame(f);
  };
  if (show) {
    view->setHidden(false);
    view->setAlpha(0);
    moveTop(-h);
  }
  // For a hide, start is the view's current y, and the view moves up by h from there.
  const double start = view->frame().y();
  View::animate(kAnimationSeconds, [&] {
    moveTop(show ? start + h : start - h);
    view->setAlpha(show ? 1 : 0);
  }, [weak = std::weak_ptr<View>(view), show, y0, completion = std::move(completion)](bool) {
    auto v = weak.lock();
    // After a hide, the view returns to y0, hidden and opaque, ready for the next show.
    if (v && !show) {
      Rect f = v->frame();
      f.origin.y = y0;
      v->setFrame(f);
      v->setHidden(true);
      v->setAlpha(1);
    }
    if (completion) completion();
  });
}

// --- class operations: the same on the shared overlay ---

void QNStatusBarOverlay::Shared::showWithMessage(const std::string& m, bool loading, bool animated) {
  // Each class operation goes through shared(), so the first one called, even a dismiss, builds
  // the overlay.
  shared()->showWithMessage(m, loading, animated);
}
void QNStatusBarOverlay::Shared::showWithMessage(const std::string& m, bool animated) {
  shared()->showWithMessage(m, animated);
}
void QNStatusBarOverlay::Shared::showLoadingWithMessage(const std::string& m, bool animated) {
  shared()->showLoadingWithMessage(m, animated);
}
void QNStatusBarOverlay::Shared::setMessage(const std::string& m, bool animated) { shared()->setMessage(m, animated); }
void QNStatusBarOverlay::Shared::showSuccessWithMessage(const std::string& m, double duration, bool animated) {
  shared()->showSuccessWithMessage(m, duration, animated);
}
void QNStatusBarOverlay::Shared::showErrorWithMessage(const std::string& m, double duration, bool animated) {
  shared()->showErrorWithMessage(m, duration, animated);
}
void QNStatusBarOverlay::Shared::setAnimation(int animation) { shared()->setAnimation(animation); }
void QNStatusBarOverlay::Shared::dismissAnimated(bool animated) { shared()->dismissAnimated(animated); }
void QNStatusBarOverlay::Shared::dismissAnimated() { shared()->dismissAnimated(); }
void QNStatusBarOverlay::Shared::dismiss() { shared()->dismiss(); }
void QNStatusBarOverlay::Shared::setProgress(float p, bool animated) { shared()->setProgress(p, animated); }
void QNStatusBarOverlay::Shared::showActivity(bool show, bool animated) { shared()->showActivity(show, animated); }
void QNStatusBarOverlay::Shared::setBackgroundColor(const Color& c) { shared()->setBackgroundColor(c); }
void QNStatusBarOverlay::Shared::setStatusBarStyle(int style, bool animated) {
  shared()->setStatusBarStyle(style, animated);
}
void QNStatusBarOverlay::Shared::setActionBlock(ActionBlock block) { shared()->setActionBlock(std::move(block)); }
void QNStatusBarOverlay::Shared::setProgressBackgroundColor(const Color& c) {
  shared()->setProgressBackgroundColor(c);
}
