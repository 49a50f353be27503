/*
 * Keeps a page count and a current page clamped into range, lays the dots out as one centred run,
 * and turns a tap into a one-page step. Each setter stores a value only when it changes and then
 * asks for a redraw. touchesEnded picks the step from the half of the bounds where the first touch
 * lifted, moves the page through setCurrentPage, sends ValueChanged and then passes the touch on
 * to Control. draw fills one ellipse per page at dotRect.
 */
#include "platform/ui/page_control.h"

#include <algorithm>

#include "platform/graphics/painter.h"

namespace platform::ui {

PageControl::PageControl() = default;
PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
  // Negative counts become 0. The current page is pulled back into range: 5 pages at page 4, cut
  // to 3, leaves page 2; with 0 pages it stays 0.
  if (!assignIfChanged(numberOfPages_, std::max(0, n))) return;
  currentPage_ = std::clamp(currentPage_, 0, std::max(0, numberOfPages_ - 1));
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  const int p = std::clamp(page, 0, std::max(0, numberOfPages_ - 1));
  if (p == currentPage_) return;
  currentPage_ = p;
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool h) {
  if (!assignIfChanged(hidesForSinglePage_, h)) return;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const Color& c) {
  if (!assignIfChanged(tint_, c)) return;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const Color& c) {
  if (!assignIfChanged(currentTint_, c)) return;
  setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
  if (pages <= 0) return {0, kDotDiameter};
  // For 3 pages: 3 * 7 + 2 * 9 = 39 wide, 7 high.
  return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kDotDiameter};
}

Rect PageControl::dotRect(int page) const {
  const Size all = sizeForNumberOfPages(numberOfPages_);
  const Rect b = bounds();
  // x0 is the left edge of the whole run, so 3 dots in 100-wide bounds start at 50 - 19.5 = 30.5,
  // and dot 1 sits at 46.5.
  const double x0 = b.midX() - all.width / 2;
  return {x0 + page * (kDotDiameter + kDotSpacing), b.midY() - kDotDiameter / 2, kDotDiameter, kDotDiameter};
}

void PageControl::touchesEnded(const TouchList& touches) {
  const bool inside = isTracking() && isTouchInside();
  int target = currentPage_;
  if (inside && !touches.empty() && numberOfPages_ > 1) {
    const Point p = touches.front()->locationInView(this);
    // A touch exactly on midX counts as the right half.
    target = p.x < bounds().midX() ? currentPage_ - 1 : currentPage_ + 1;
    target = std::clamp(target, 0, numberOfPages_ - 1);
  }
  // Holds the control for the rest of the method, because the value-changed actions run before the
  // base handler.
  auto keep = self();
  if (target != currentPage_) {
    setCurrentPage(target);
    sendActionsForControlEvents(ControlEvent::ValueChanged);
  }
  Control::touchesEnded(touches);
}

void PageControl::draw(Painter& painter, const Rect&) {
  if (numberOfPages_ <= 0 || (hidesForSinglePage_ && numberOfPages_ == 1)) return;
  for (int i = 0; i < numberOfPages_; ++i)
    painter.fillEllipse(dotRect(i), i == currentPage_ ? currentTint_ : tint_);
}

}  // namespace platform::ui
