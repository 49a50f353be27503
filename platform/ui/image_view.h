#pragma once
// Shows an image by its content mode (scaled to fill by default).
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

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  Image image_, highlightedImage_;
  bool highlighted_ = false;
};

}  // namespace platform::ui
