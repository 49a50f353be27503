#include "platform/ui/image_view.h"

#include "platform/graphics/painter.h"

namespace platform::ui {

ImageView::ImageView() { setUserInteractionEnabled(false); }
ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }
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

Size ImageView::sizeThatFits(Size) const { return image_.size(); }

void ImageView::draw(Painter& painter, const Rect&) {
  const Image& img = highlighted_ && !highlightedImage_.isNull() ? highlightedImage_ : image_;
  if (img.isNull()) return;
  painter.drawImage(img, placeContent(contentMode(), img.size(), bounds()));
}

}  // namespace platform::ui
