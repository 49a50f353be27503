/*
 * Draws a one-line editable field on top of TextInput's editing model, and routes its focus
 * changes through the delegate and the control events. The layout is rebuilt on each call from
 * presentation(), which is the shown text with bullets in secure mode and any composition spliced
 * in. draw, indexAtPoint and caretRectInWindow therefore all place the text through textOrigin.
 * textOrigin aligns text that fits and scrolls text that overflows. The scroll offset scrollX_ is
 * stored by the const scrollFor and carried to the next call, so the text moves only when the
 * caret would leave the text rect.
 */
#include "platform/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/text.h"
#include "platform/graphics/painter.h"
#include "platform/ui/text_drawing.h"

namespace platform::ui {

TextField::TextField() { setFrame({0, 0, 100, 30}); }
TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(const std::string& t) {
  setTextByCode(t);
  // setTextByCode puts the caret at the end; clearing the old offset makes the next scrollFor
  // start from the left and scroll only as far as that caret needs.
  scrollX_ = 0;
}

void TextField::setPlaceholder(const std::string& p) {
  if (!assignIfChanged(placeholder_, p)) return;
  setNeedsDisplay();
}

void TextField::setFont(const Font& f) {
  if (!assignIfChanged(font_, f)) return;
  setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
  if (!assignIfChanged(textColor_, c)) return;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
  if (!assignIfChanged(alignment_, a)) return;
  setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle s) {
  if (!assignIfChanged(borderStyle_, s)) return;
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool s) {
  if (!assignIfChanged(secure_, s)) return;
  setNeedsDisplay();
}

Rect TextField::textRectForBounds(const Rect& b) const {
  // Every border style but None pads the text 7 points on each side; nothing is taken off
  // vertically.
  const double pad = borderStyle_ == TextBorderStyle::None ? 0 : 7;
  Rect r = b.insetBy(pad, 0);
  // The left inset replaces the left padding only when it is larger, and the width never goes
  // below 0. Example: bounds 0–100 with a Bezel give 7–93; an inset of 20 gives x 20 and width 93
  // − 20 = 73.
  if (leftInset_ > pad) r = {b.minX() + leftInset_, r.minY(), std::max(0.0, r.maxX() - b.minX() - leftInset_), r.height()};
  return r;
}

void TextField::setLeftTextInset(double inset) {
  // There is no change check here, so every call redraws.
  leftInset_ = inset;
  setNeedsDisplay();
}

Point TextField::textOrigin(const CaretLayout& layout, const Presentation& s, const Rect& r) const {
  const double width = layout.size().width;
  double x = r.x();
  // Alignment applies only to text that fits; wider text starts at the left edge and is shifted by
  // the scroll. Example: width 100 with text 60 and Center gives x + 20.
  if (width <= r.width()) {
    if (alignment_ == TextAlignment::Center) x += std::floor((r.width() - width) / 2);
    else if (alignment_ == TextAlignment::Right) x += r.width() - width;
  } else {
    x -= scrollFor(layout, s, r);
  }
  // The line is centred on the font's line height, floored to whole points: height 30 and line
  // height 21 give an offset of 4.
  const double y = r.y() + std::floor((r.height() - font_.lineHeight()) / 2);
  return {x, y};
}

double TextField::scrollFor(const CaretLayout& layout, const Presentation& s, const Rect& r) const {
  const double width = layout.size().width;
  // Scrolling may go far enough for the caret after the last character to fit: a 250-wide text in
  // a 100-wide rect allows up to 152.
  const double maxScroll = std::max(0.0, width - r.width() + textdrawing::kCaretWidth);
  // Without focus the field shows its start, and the stored offset is reset for the next edit.
  if (!isFirstResponder()) return scrollX_ = 0;
  // Scroll just enough to keep the caret in view.
  const double caretX = layout.caretPoint(s.selEnd).x;
  double scroll = scrollX_;
  // A caret past the right edge scrolls so its right side sits on the edge. Example: a caret at
  // 180 with width 100 and scroll 0 gives 82.
  if (caretX - scroll > r.width() - textdrawing::kCaretWidth) scroll = caretX - r.width() + textdrawing::kCaretWidth;
  if (caretX - scroll < 0) scroll = caretX;
  return scrollX_ = std::clamp(scroll, 0.0, maxScroll);
}

std::size_t TextField::indexAtPoint(Point p) const {
  const Presentation s = presentation();
  const CaretLayout layout(s.text, font_);
  const Rect r = textRectForBounds(bounds());
  const Point o = textOrigin(layout, s, r);
  // There is only one line, so y is ignored. The shown index is turned back into a text index; in
  // secure mode the two differ, because each bullet stands for a whole character.
  const std::size_t shownIndex = layout.indexAtPoint({p.x - o.x, 0});
  return textIndexOfShown(shownIndex);
}

bool TextField::canBecomeFirstResponder() const { return isEnabled() && !isHidden(); }

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  // A field outside any window cannot take the focus, and the delegate can veto it.
  if (!canBecomeFirstResponder() || !window()) return false;
  if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  return View::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::didBecomeFirstResponder() {
  auto keep = self();
  // Taking the focus puts the caret at the end of the text before the delegate and the
  // EditingDidBegin actions run.
  setSelectedRange({textLength(), 0});
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
}

void TextField::didResignFirstResponder() {
  auto keep = self();
  // An unfinished composition is committed through insertText first, so the delegate's change
  // check and EditingChanged run before the field reports the end of editing.
  commitMarkedText();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
}

bool TextField::shouldChangeText(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement);
}

void TextField::textDidChange() { sendActionsForControlEvents(ControlEvent::EditingChanged); }

void TextField::returnKeyPressed() {
  auto keep = self();
  auto d = delegate();
  if (d && !d->textFieldShouldReturn(*this)) return;
  // A field whose owner listens for "did end on exit" gives up the focus on return.
  if (actionCount(ControlEvent::EditingDidEndOnExit) > 0) {
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    resignFirstResponder();
  }
}

Rect TextField::caretRectInWindow() const {
  const Presentation s = presentation();
  const CaretLayout layout(s.text, font_);
  const Rect r = textRectForBounds(bounds());
  const Point o = textOrigin(layout, s, r);
  const Point c = layout.caretPoint(s.selEnd);
  // A kCaretWidth-wide, one-line-high rect at the caret's x, the same place draw puts the caret.
  return convertRect({o.x + c.x, o.y, textdrawing::kCaretWidth, font_.lineHeight()}, nullptr);
}

void TextField::touchesEnded(const TouchList& touches) {
  // Whether the touch ended inside, and where, are read before Control::touchesEnded runs.
  const bool inside = isTracking() && isTouchInside();
  Point at;
  if (!touches.empty()) at = touches.front()->locationInView(this);
  auto keep = self();
  Control::touchesEnded(touches);
  if (!inside || !isEnabled()) return;
  // A first tap only gives the focus, which puts the caret at the end; only a tap while editing
  // places the caret at the touch.
  if (!isFirstResponder()) {
    becomeFirstResponder();
    return;
  }
  const std::size_t index = indexAtPoint(at);
  setSelectedRange({index, 0});
}

void TextField::draw(Painter& p, const Rect& rect) {
  const Rect b = bounds();
  switch (borderStyle_) {
    case TextBorderStyle::None: break;
    case TextBorderStyle::Line: p.strokeRect(b.insetBy(0.5, 0.5), Color::black(), 1); break;
    case TextBorderStyle::Bezel:
      p.fillRect(b, Color::white());
      p.strokeRect(b.insetBy(0.5, 0.5), Color::gray(0.55), 1);
      break;
    case TextBorderStyle::RoundedRect:
      p.fillRoundedRect(b, 5, Color::white());
      p.strokeRect(b.insetBy(0.5, 0.5), Color::gray(0.78), 1, 5);
      break;
  }
  const Rect r = textRectForBounds(b);
  const bool editing = isFirstResponder();
  const Presentation s = presentation();
  p.save();
  // Clipping to the text rect horizontally cuts scrolled text at the padding, with 2 points to
  // spare above and below.
  p.clipTo(r.insetBy(0, -2));
  // s.text includes any composition, so the placeholder shows only when both the text and the
  // composition are empty.
  if (s.text.empty()) {
    if (!placeholder_.empty()) {
      const Size ps = font_.measure(placeholder_, 0, LineBreakMode::Clip);
      double x = r.x();
      if (alignment_ == TextAlignment::Center) x += std::floor((r.width() - ps.width) / 2);
      else if (alignment_ == TextAlignment::Right) x += r.width() - ps.width;
      const double y = r.y() + std::floor((r.height() - font_.lineHeight()) / 2);
      // A placeholder wider than the rect is not pushed left of the rect by Center or Right
      // alignment.
      p.drawTextAt(placeholder_, {std::max(r.x(), x), y}, font_, textdrawing::placeholderColor());
    }
    if (editing) {
      double x = r.x();
      if (alignment_ == TextAlignment::Center) x = r.midX();
      else if (alignment_ == TextAlignment::Right) x = r.maxX() - textdrawing::kCaretWidth;
      const double y = r.y() + std::floor((r.height() - font_.lineHeight()) / 2);
      p.fillRect({x, y, textdrawing::kCaretWidth, font_.lineHeight()}, textdrawing::caretColor());
    }
    // Both paths must restore the state saved before the clip.
    p.restore();
    return;
  }
  const CaretLayout layout(s.text, font_);
  const Point o = textOrigin(layout, s, r);
  textdrawing::drawLines(p, layout, o, font_, textColor_, editing, s.selStart, s.selEnd, s.markedStart,
                       s.markedLength);
  p.restore();
}

}  // namespace platform::ui
