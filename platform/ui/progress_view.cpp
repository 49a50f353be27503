/*
 * Stores the bar's state and draws it. The setters clamp progress and request a redraw only when a
 * value changed. draw fills the whole bounds with the track colour, then the left share of the
 * width with the progress colour.
 */
#include "platform/ui/progress_view.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/painter.h"

namespace platform::ui {

ProgressView::ProgressView() : ProgressView(Rect{0, 0, 150, kDefaultHeight}) {}
ProgressView::ProgressView(const Rect& frame) : View(frame) {}

void ProgressView::setProgress(double progress, bool) {
  const double p = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
  if (assignIfChanged(progress_, p)) setNeedsDisplay();
}

void ProgressView::setProgressTintColor(const Color& c) {
  if (assignIfChanged(progressTint_, c)) setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& c) {
  if (assignIfChanged(trackTint_, c)) setNeedsDisplay();
}

void ProgressView::draw(Painter& p, const Rect& rect) {
  const Rect b = bounds();
  p.fillRect(b, trackTint_);
  // Progress 0.25 in a 200-wide view fills the left 50 points.
  if (progress_ > 0) p.fillRect({b.minX(), b.minY(), b.width() * progress_, b.height()}, progressTint_);
}

}  // namespace platform::ui
