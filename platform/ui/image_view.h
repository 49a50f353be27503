#pragma once
// Shows an image by its content mode (scaled to fill by default), or a frame animation:
// a list of images shown in turn, one cycle lasting the animation duration, on the main
// loop's clock (so tests step through it on virtual time).
#include <vector>

#include "platform/foundation/main_loop.h"
#include "platform/graphics/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(const Rect& frame);
  // Framed at the image's size, at the origin.
  explicit ImageView(const Image& image);

  const Image& image() const { return image_; }
  void setImage(const Image& image);
  const Image& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);

  // The frames of the animation. Changing them stops a running animation.
  const std::vector<Image>& animationImages() const { return animationImages_; }
  void setAnimationImages(const std::vector<Image>& images);
  // Seconds per cycle; 0 means one thirtieth of a second per frame.
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds);
  // Cycles to play before stopping by itself; 0 repeats without end.
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int count);
  // Starts from the first frame (nothing without frames; a running animation goes on).
  void startAnimating();
  // Back to the still image.
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  // The image on screen now: the animation's current frame while animating, else the
  // (highlighted) still image.
  const Image& displayedImage() const;

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  double frameSeconds() const;
  void scheduleNextFrame();
  void nextFrame();

  Image image_, highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
  std::size_t frame_ = 0;
  int cyclesDone_ = 0;
  Timer frameTimer_;
};

}  // namespace platform::ui
