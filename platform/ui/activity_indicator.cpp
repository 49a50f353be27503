/*
 * Draws the twelve-spoke activity indicator and keeps a file-wide count and list of the indicators
 * that are animating while in a window. updateSpinning adds and removes an instance as its
 * animating flag or window changes, and the destructor removes one that is still counted.
 * turnSpinners marks each listed indicator for display, and draw picks the bright spoke from the
 * monotonic clock, so repainting alone makes it turn.
 */
#include "platform/ui/activity_indicator.h"

#include <cmath>
#include <vector>
#include <numbers>

#include "platform/foundation/clock.h"
#include "platform/graphics/painter.h"

namespace platform::ui {

namespace {
int g_spinning = 0;
std::vector<ActivityIndicatorView*>& spinners() {
  // Allocated and never freed, so the list is still there for indicators destroyed late in process
  // exit.
  static auto* list = new std::vector<ActivityIndicatorView*>();
  return *list;
}

// WhiteLarge is 37 × 37 and the other styles 20 × 20; only Gray draws in gray.
Size sizeOf(ActivityIndicatorStyle s) { return s == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20}; }
Color colorOf(ActivityIndicatorStyle s) { return s == ActivityIndicatorStyle::Gray ? Color::gray(0.5) : Color::white(); }
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(Rect{{0, 0}, sizeOf(style)}), style_(style), color_(colorOf(style)) {
  setUserInteractionEnabled(false);
  // Hidden and untouchable until startAnimating.
  setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
  if (!counted_) return;
  --g_spinning;
  std::erase(spinners(), this);
}

int ActivityIndicatorView::spinningCount() { return g_spinning; }

void ActivityIndicatorView::turnSpinners() {
  for (auto* s : spinners()) s->setNeedsDisplay();
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
  if (!assignIfChanged(style_, s)) return;
  color_ = colorOf(s);
  // The size follows the style while the origin stays put.
  setFrame({frame().origin, sizeOf(s)});
  setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& c) {
  if (!assignIfChanged(color_, c)) return;
  setNeedsDisplay();
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  updateSpinning();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  updateSpinning();
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  if (!assignIfChanged(hidesWhenStopped_, h)) return;
  // The flag changes visibility only while stopped; a running indicator stays visible.
  if (!animating_) setHidden(h);
}

void ActivityIndicatorView::didMoveToWindow() { updateSpinning(); }

void ActivityIndicatorView::updateSpinning() {
  const bool spin = animating_ && window() != nullptr;
  // counted_ records whether this instance is in the count, so repeated starts or stops change it
  // at most once.
  if (spin == counted_) return;
  counted_ = spin;
  g_spinning += spin ? 1 : -1;
  if (spin) spinners().push_back(this);
  else std::erase(spinners(), this);
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return sizeOf(style_); }

void ActivityIndicatorView::draw(Painter& painter, const Rect&) {
  // Twelve spokes; the bright one steps round once a second while spinning.
  constexpr int kSpokes = 12;
  const Rect b = bounds();
  const double radius = std::min(b.width(), b.height()) / 2;
  const double spokeLength = radius * 0.52, spokeWidth = std::max(2.0, radius * 0.16);
  // A clock value of 2.25 gives floor(27) % 12 = 3, so spoke 3 is brightest; a stopped indicator
  // always leads with spoke 0.
  const int lead = animating_ ? static_cast<int>(std::floor(Clock::monotonic() * kSpokes)) % kSpokes : 0;
  painter.save();
  painter.translate(b.midX(), b.midY());
  for (int i = 0; i < kSpokes; ++i) {
    // Steps the spoke trails the lead, kept non-negative: lead 3 and spoke 5 give ((-2 % 12) + 12)
    // % 12 = 10.
    const int age = ((lead - i) % kSpokes + kSpokes) % kSpokes;
    // Opacity runs from 1.0 at the lead down to 0.25 at age 11; age 10 gives about 0.32.
    const double a = 1.0 - 0.75 * age / (kSpokes - 1);
    painter.save();
    painter.rotate(2 * std::numbers::pi * i / kSpokes);
    // Each spoke is drawn along the x axis from radius − spokeLength out to radius, then turned
    // into place; in a 20 × 20 view that is 5.2 long and 2 wide, since the width never drops below
    // 2.
    painter.fillRoundedRect({radius - spokeLength, -spokeWidth / 2, spokeLength, spokeWidth}, spokeWidth / 2,
                            color_.withAlpha(color_.a * a));
    painter.restore();
  }
  painter.restore();
}

}  // namespace platform::ui
