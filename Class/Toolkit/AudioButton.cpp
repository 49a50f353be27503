/*
 * Draws a progress ring over the button's picture on every redraw, and turns a loading picture
 * with a main-loop timer while spinning. The setters only store a value and ask for a redraw; draw
 * derives the ring's square from the current bounds each time. startSpin makes the loading view
 * once, clears the ring's colour and starts a chain of 1/30 s frames. Each spinFrame rotates the
 * picture by how far the current 2 s turn has gone and schedules the next frame. stopSpin cancels
 * the chain, resets the picture and restores the default colour.
 */
#include "Toolkit/AudioButton.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/clock.h"
#include "platform/graphics/painter.h"
#include "platform/ui/image_view.h"

using platform::AffineTransform;
using platform::Color;
using platform::Image;
using platform::Point;
using platform::Rect;
using namespace platform::ui;

namespace AudioButtonLook {
// The colour stopSpin puts back; the same as the header's starting colour.
constexpr float kRed = 0.1f, kGreen = 1.0f, kBlue = 0.1f, kAlpha = 1.0f;
constexpr const char* kImage = "play.png";
constexpr const char* kLoadingImage = "loading";
constexpr double kInnerInset = 3;        // the inner circle inside the square
constexpr double kRingOuterInset = 1;    // the ring's outer radius below half the side
constexpr double kRingInnerInset = 9;    // its inner radius below half the side
constexpr double kShadeLift = 0.5;       // the lighter end of the ring's shade
constexpr double kCircleLineWidth = 1;
constexpr double kLoadingInset = 3;
constexpr double kSpinFrameSeconds = 1.0 / 30;
}  // namespace AudioButtonLook
using namespace AudioButtonLook;

AudioButton::AudioButton(platform::ConstructionKey<AudioButton>, const Rect& frame)
    : Button(frame), image_(Image::named(kImage)) {}

std::shared_ptr<AudioButton> AudioButton::initWithFrame(const Rect& frame) {
  return std::make_shared<AudioButton>(platform::ConstructionKey<AudioButton>{}, frame);
}

void AudioButton::setProgress(float progress) {
  progress_ = progress;
  setNeedsDisplay();
}

void AudioButton::setColourR(float r, float g, float b, float a) {
  r_ = r;
  g_ = g;
  b_ = b;
  a_ = a;
  setNeedsDisplay();
}

void AudioButton::setImage(const Image& image) {
  image_ = image;
  setNeedsDisplay();
}

void AudioButton::draw(platform::Painter& painter, const Rect& rect) {
  Button::draw(painter, rect);
  if (!image_.isNull()) painter.drawImage(image_, bounds());

  const Rect b = bounds();
  const double side = std::min(b.width(), b.height());
  const double longer = std::max(b.width(), b.height());
  // Centres the square on the longer side: bounds 100x60 give side 60 and offset 20, so the square
  // is {20, 0, 60, 60}; trunc drops half points, so 101x60 also gives 20.
  const double offset = std::trunc((longer - side) / 2);
  outerCircleRect_ = b.width() >= b.height() ? Rect{offset, 0, side, side} : Rect{0, offset, side, side};
  innerCircleRect_ = outerCircleRect_.insetBy(kInnerInset, kInnerInset);

  const Color colour{r_, g_, b_, a_};
  const Point centre{outerCircleRect_.midX(), outerCircleRect_.midY()};
  // Progress is clamped to 0..1, so 0.25 sweeps pi/2, a quarter ring; 0 or any negative value
  // draws no fill, only the two circles.
  const double sweep = std::clamp(static_cast<double>(progress_), 0.0, 1.0) * 2 * std::numbers::pi;
  if (sweep > 0) {
    constexpr double kTwelve = -std::numbers::pi / 2;
    platform::Path ring;
    // The outer arc goes out from 12 o'clock and the inner one comes back the other way, so the
    // closed path is a band; side 60 gives radii 29 and 21.
    ring.addArc(centre, side / 2 - kRingOuterInset, kTwelve, kTwelve + sweep, false);
    ring.addArc(centre, side / 2 - kRingInnerInset, kTwelve + sweep, kTwelve, true);
    ring.close();
    // Each channel is raised by 0.5 and capped at 1: the default (0.1, 1, 0.1, 1) shades toward
    // (0.6, 1, 0.6, 1).
    const Color lighter{std::min(1.0, colour.r + kShadeLift), std::min(1.0, colour.g + kShadeLift),
                        std::min(1.0, colour.b + kShadeLift), std::min(1.0, colour.a + kShadeLift)};
    // The clip lives only between save and restore, so the circle strokes below are not clipped to
    // the ring.
    painter.save();
    painter.clipToPath(ring);
    painter.drawRadialGradient(centre, side / 2, colour, lighter);
    painter.restore();
  }
  painter.strokeEllipse(outerCircleRect_, colour, kCircleLineWidth);
  painter.strokeEllipse(innerCircleRect_, colour, kCircleLineWidth);
}

void AudioButton::startSpin() {
  if (!loadingView_) {
    const Rect f = frame();
    // The loading view is inset by 3 on every side of the button, with the button's frame size.
    loadingView_ = std::make_shared<ImageView>(
        Rect{kLoadingInset, kLoadingInset, f.width() - 2 * kLoadingInset, f.height() - 2 * kLoadingInset});
    loadingView_->setImage(Image::named(kLoadingImage));
    addSubview(loadingView_);
  }
  loadingView_->setHidden(false);
  // Alpha 0 hides both the ring and the circle strokes while the picture spins.
  setColourR(0, 0, 0, 0);
  // A spin already under way starts its turn again, as a new animation under the same key
  // replaces the old one.
  frameTimer_.cancel();
  spinning_ = true;
  // Turn timing runs from the monotonic clock, so wall-clock changes do not jump the rotation.
  turnStart_ = platform::Clock::monotonic();
  loadingView_->setTransform(AffineTransform::identity());
  scheduleFrame();
}

void AudioButton::stopSpin() {
  frameTimer_.cancel();
  // animationDidStop(false) is reported only when a spin was actually running; a second stopSpin
  // reports nothing.
  const bool wasSpinning = std::exchange(spinning_, false);
  if (loadingView_) {
    loadingView_->setTransform(AffineTransform::identity());
    loadingView_->setHidden(true);
  }
  if (wasSpinning) animationDidStop(false);
  setColourR(kRed, kGreen, kBlue, kAlpha);
}

void AudioButton::scheduleFrame() {
  // frameTimer_ keeps the pending frame so startSpin and stopSpin can cancel it; the button is
  // handed over as the timer's weak owner.
  frameTimer_ = platform::MainLoop::main().after(kSpinFrameSeconds, weak_from_this(), [this] { spinFrame(); });
}

void AudioButton::spinFrame() {
  // Ends the frame chain if a frame arrives after stopSpin.
  if (!spinning_) return;
  const double elapsed = platform::Clock::monotonic() - turnStart_;
  if (elapsed >= kTurnSeconds) {
    // Moves the start forward by whole turns only: elapsed 4.5 s moves it 4 s, leaving 0.5 s, so
    // the picture is a quarter turn round; a late frame covering two turns still counts once.
    turnStart_ += kTurnSeconds * std::floor(elapsed / kTurnSeconds);
    animationDidStop(true);
  }
  // The clock is read again after the turn check, so the fraction lies in the turn now under way.
  const double turned = (platform::Clock::monotonic() - turnStart_) / kTurnSeconds;
  loadingView_->setTransform(AffineTransform::rotation(turned * 2 * std::numbers::pi));
  scheduleFrame();
}

// Counts only turns that ran to their end; the count is never reset here.
void AudioButton::animationDidStop(bool finished) {
  // A turn that ran its course starts the next; a stopped one does not.
  if (finished) ++turnsFinished_;
}
