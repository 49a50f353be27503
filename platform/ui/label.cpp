/*
 * Draws a text label in one style, centred vertically, with an optional shadow copy underneath.
 * Setters redraw only on a real change. The shadow offset setter skips the redraw while the shadow
 * colour is clear, since nothing on screen would change. textRectForBounds caps the measured
 * height by the bounds and the line limit, then centres it. sizeThatFits measures without bounds,
 * and draw picks the colour by highlight and enabled state, then paints the shadow first and the
 * text over it.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/graphics/painter.h"

namespace platform::ui {

Label::Label() { setUserInteractionEnabled(false); }
Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::setText(const std::string& t) {
  // A plain comparison, with the same effect as assignIfChanged in the other setters.
  if (text_ == t) return;
  text_ = t;
  setNeedsDisplay();
}
void Label::setFont(const Font& f) {
  if (!assignIfChanged(font_, f)) return;
  setNeedsDisplay();
}
void Label::setTextColor(const Color& c) {
  if (!assignIfChanged(textColor_, c)) return;
  setNeedsDisplay();
}
void Label::setShadowColor(const Color& c) {
  if (!assignIfChanged(shadowColor_, c)) return;
  setNeedsDisplay();
}
void Label::setShadowOffset(Size offset) {
  if (!assignIfChanged(shadowOffset_, offset)) return;
  if (!shadowColor_.isClear()) setNeedsDisplay();
}
void Label::setHighlightedTextColor(const Color& c) {
  if (!assignIfChanged(highlightedTextColor_, c)) return;
  setNeedsDisplay();
}
void Label::setHighlighted(bool h) {
  if (!assignIfChanged(highlighted_, h)) return;
  setNeedsDisplay();
}
void Label::setTextAlignment(TextAlignment a) {
  if (!assignIfChanged(alignment_, a)) return;
  setNeedsDisplay();
}
void Label::setNumberOfLines(int n) {
  // Negative counts clamp to 0, which means as many lines as fit.
  if (!assignIfChanged(numberOfLines_, std::max(0, n))) return;
  setNeedsDisplay();
}
void Label::setLineBreakMode(LineBreakMode m) {
  if (!assignIfChanged(lineBreakMode_, m)) return;
  setNeedsDisplay();
}
void Label::setEnabled(bool e) {
  if (!assignIfChanged(enabled_, e)) return;
  setNeedsDisplay();
}

Rect Label::textRectForBounds(const Rect& b) const {
  // Empty text gets a zero-size rect at the bounds' vertical middle.
  if (text_.empty()) return {b.x(), b.midY(), 0, 0};
  double maxHeight = b.height();
  if (numberOfLines_ > 0) {
    const double linesHeight = numberOfLines_ * font_.lineHeight();
    // Two lines at a line height of 20 in 100-point-high bounds cap the height at 40. A zero
    // bounds height leaves the line limit alone in force.
    maxHeight = maxHeight > 0 ? std::min(maxHeight, linesHeight) : linesHeight;
  }
  const Size s = font_.measure(text_, Size{b.width(), maxHeight}, lineBreakMode_);
  // Flooring keeps the text on whole points: text 20 high in bounds 45 high starts 12 points down,
  // not 12.5.
  return {b.x(), b.y() + std::floor((b.height() - s.height) / 2), b.width(), s.height};
}

Size Label::sizeThatFits(Size size) const {
  if (text_.empty()) return {0, 0};
  // A one-line label is measured unwrapped with Clip, ignoring the offered width.
  if (numberOfLines_ == 1) return font_.measure(text_, 0, LineBreakMode::Clip);
  // A zero height is passed when the number of lines is unlimited.
  const double maxHeight = numberOfLines_ > 0 ? numberOfLines_ * font_.lineHeight() : 0;
  return font_.measure(text_, Size{size.width, maxHeight}, lineBreakMode_);
}

void Label::draw(Painter& painter, const Rect&) {
  if (text_.empty()) return;
  Color c = highlighted_ && !highlightedTextColor_.isClear() ? highlightedTextColor_ : textColor_;
  // A disabled label draws at 45% of its colour's alpha, so opaque black becomes alpha 0.45; the
  // shadow dims the same way.
  if (!enabled_) c = c.withAlpha(c.a * 0.45);
  const Rect r = textRectForBounds(bounds());
  if (!shadowColor_.isClear()) {
    Color shadow = shadowColor_;
    if (!enabled_) shadow = shadow.withAlpha(shadow.a * 0.45);
    painter.drawText(text_, r.offsetBy(shadowOffset_.width, shadowOffset_.height), font_, shadow, alignment_,
                     lineBreakMode_);
  }
  painter.drawText(text_, r, font_, c, alignment_, lineBreakMode_);
}

}  // namespace platform::ui
