/*
 * Draws "+N" inside a bordered capsule sized to its text. newBadgePathForTextSize builds the
 * capsule from the measured text, badgeRect places it by the alignment, and draw paints the
 * shadow, fill, border and gloss, then the text on top.
 */
#include "Home/PWNumberBadgeView.h"

#include <cmath>
#include <numbers>

#include "Toolkit/Palette.h"
#include "platform/foundation/text.h"

using namespace platform;

PWNumberBadgeView::PWNumberBadgeView() { initState(); }

PWNumberBadgeView::PWNumberBadgeView(const Rect& frame) : View(frame) { initState(); }

void PWNumberBadgeView::initState() {
  value_ = 0;
  shadow_ = true;
  shadowOffset_ = {0, 3};
  shine_ = true;
  font_ = Font::boldSystemFont(16);
  fillColor_ = Palette::kBadge;
  strokeColor_ = Color::white();
  textColor_ = Color::white();
  alignment_ = TextAlignment::Center;
  pad_ = 2;
  hideWhenZero_ = false;
  setBackgroundColor(Color::clear());
}

// Visibility is set on every call, but a redraw is asked for only when the value changes.
void PWNumberBadgeView::setValue(std::uint32_t v) {
  setHidden(hideWhenZero_ && v == 0);
  if (ui::assignIfChanged(value_, v)) setNeedsDisplay();
}

std::string PWNumberBadgeView::badgeText() const { return "+" + text::formatInt(value_); }

// Example: text 30 x 19 with pad 2 gives r = ceil(10.5) = 11 and xr = 30 - 9.5 + 11 = 31.5, a
// capsule 42.5 wide and 22 high. Text narrower than half its height gives xr = r, a circle.
Path PWNumberBadgeView::newBadgePathForTextSize(Size textSize) const {
  const double tw = textSize.width, th = textSize.height;
  const double r = std::ceil((th + pad_) / 2);
  const double xr = tw - th / 2 > 0 ? (tw - th / 2) + r : r;
  constexpr double pi = std::numbers::pi;
  Path path;
  path.moveTo({r, 0});
  path.addArc({r, r}, r, 3 * pi / 2, pi / 2, true);
  path.lineTo({xr, 2 * r});
  path.addArc({xr, r}, r, pi / 2, 3 * pi / 2, true);
  path.lineTo({r, 0});
  return path;
}

// Measures the number without the plus sign, so this is narrower than the drawn badge.
Size PWNumberBadgeView::badgeSize() const {
  const Rect box = newBadgePathForTextSize(font_.measure(text::formatInt(value_))).boundingBox();
  return {std::ceil(box.width()), std::ceil(box.height())};
}

Rect PWNumberBadgeView::badgeRect() const {
  const Rect box = newBadgePathForTextSize(font_.measure(badgeText())).boundingBox();
  const double w = std::ceil(box.width()) + 1, h = std::ceil(box.height()) + 1;
  const Rect b = bounds();
  double x = std::round((b.width() - w) / 2);
  if (alignment_ == TextAlignment::Left) x = 0;
  else if (alignment_ == TextAlignment::Right) x = b.width() - w;
  return {x, std::round((b.height() - h) / 2), w, h};
}

void PWNumberBadgeView::draw(Painter& painter, const Rect&) {
  const std::string text = badgeText();
  const Size textSize = font_.measure(text);
  const Path path = newBadgePathForTextSize(textSize);
  const Rect place = badgeRect();
  const double w = place.width(), h = place.height();

  painter.save();
  painter.translate(place.x(), place.y());
  if (shadow_) {
    // A soft shadow: a few widening passes of translucent black under the capsule.
    for (int i = 3; i >= 1; --i) {
      painter.save();
      painter.translate(shadowOffset_.width, shadowOffset_.height);
      painter.strokePath(path, Color::black().withAlpha(0.5 / (i + 1)), 2.0 + 2.0 * i);
      painter.fillPath(path, Color::black().withAlpha(0.5 / (i + 1)));
      painter.restore();
    }
  }
  painter.fillPath(path, fillColor_);
  painter.strokePath(path, strokeColor_, 2.0);
  if (shine_) {
    painter.save();
    painter.clipToPath(path);
    // Clipped to the capsule and to a band over its top that bulges down to 0.55 of the height in
    // the middle.
    Path gloss;
    gloss.moveTo({0, 0});
    gloss.lineTo({0, h / 4});
    gloss.cubicTo({0, h / 4 + 0.4 * h}, {w, h / 4 + 0.4 * h}, {w, h / 4});
    gloss.lineTo({w, 0});
    gloss.close();
    painter.clipToPath(gloss);
    painter.drawLinearGradient({w / 2, 0}, {w / 2, h / 4 + 0.4 * h}, Color::white().withAlpha(0.8),
                               Color::white().withAlpha(0));
    painter.restore();
  }
  painter.restore();

  // Drawn after the restore, in view coordinates, centred on the capsule's place.
  painter.drawTextAt(text, {place.x() + (w - textSize.width) / 2, place.y() + (h - textSize.height) / 2}, font_,
                     textColor_);
}
