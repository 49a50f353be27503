/*
 * Shows either a still image or, while animating, one frame of a list that advances on main-loop
 * timers. The still image is the highlighted one when the view is highlighted and that image is
 * set, otherwise the plain one. Setters store a value only when it differs and then ask for a
 * redraw. startAnimating resets the frame and cycle counters and arms the first timer, each
 * nextFrame arms the next, and stopAnimating cancels the pending one. Replacing the frame list
 * stops a running animation, so the frame index never outruns the new list.
 */
#include "platform/ui/image_view.h"

#include "platform/graphics/painter.h"

namespace platform::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
// The frame takes the image's size only here; later setImage calls leave the frame as it is.
ImageView::ImageView(const Image& image) : View(Rect{{0, 0}, image.size()}), image_(image) {
  setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image) {
  if (!assignIfChanged(image_, image)) return;
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image) {
  if (!assignIfChanged(highlightedImage_, image)) return;
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool h) {
  if (!assignIfChanged(highlighted_, h)) return;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(const std::vector<Image>& images) {
  if (!assignIfChanged(animationImages_, images)) return;
  // Stopping here keeps frame_ from indexing past the end of a shorter new list in displayedImage.
  stopAnimating();
}

// Zero, negative and NaN inputs all fail the test and become 0, which frameSeconds reads as the
// default per-frame rate.
void ImageView::setAnimationDuration(double seconds) { animationDuration_ = seconds > 0 ? seconds : 0; }

void ImageView::setAnimationRepeatCount(int count) { animationRepeatCount_ = count > 0 ? count : 0; }

void ImageView::startAnimating() {
  if (animating_ || animationImages_.empty()) return;
  animating_ = true;
  frame_ = 0;
  cyclesDone_ = 0;
  setNeedsDisplay();
  scheduleNextFrame();
}

void ImageView::stopAnimating() {
  // The timer is cancelled even when not animating, so no pending frame can fire after a stop.
  frameTimer_.cancel();
  if (!animating_) return;
  animating_ = false;
  setNeedsDisplay();
}

const Image& ImageView::displayedImage() const {
  if (animating_) return animationImages_[frame_];
  // A highlighted view without a highlighted image falls back to the plain image.
  return highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
}

double ImageView::frameSeconds() const {
  if (animationDuration_ <= 0) return 1.0 / 30;
  // The cycle's duration is split evenly over the frames: 12 frames over 0.6 s give 0.05 s each.
  // The list is never empty here, because startAnimating refuses an empty list.
  return animationDuration_ / static_cast<double>(animationImages_.size());
}

void ImageView::scheduleNextFrame() {
  // One timer at a time, bound to the view: a view that goes away takes its animation along.
  frameTimer_ = MainLoop::main().after(frameSeconds(), weak_from_this(), [this] { nextFrame(); });
}

void ImageView::nextFrame() {
  if (!animating_) return;
  // Each wrap to frame 0 counts one finished cycle. With 3 frames and a repeat count of 2, frames
  // 0,1,2,0,1,2 are shown, and the sixth step stops the animation.
  if (++frame_ == animationImages_.size()) {
    frame_ = 0;
    if (animationRepeatCount_ > 0 && ++cyclesDone_ >= animationRepeatCount_) {
      stopAnimating();
      return;
    }
  }
  setNeedsDisplay();
  scheduleNextFrame();
}

// Ignores the offered size and the highlighted and animation images; only the plain image counts.
Size ImageView::sizeThatFits(Size) const { return image_.size(); }

void ImageView::draw(Painter& painter, const Rect&) {
  const Image& img = displayedImage();
  if (img.isNull()) return;
  painter.drawImage(img, placeContent(contentMode(), img.size(), bounds()));
}

}  // namespace platform::ui
