/*
 * Builds the multi-line text view on top of TextInput. TextInput keeps the text, selection and
 * composition and calls back through the overridden hooks, which this view passes on to its weakly
 * held delegate. Drawing, caret placement, vertical moves and line ends all go through one cached
 * CaretLayout. Touches are tracked one at a time: a vertical drag past the slop scrolls, and a
 * release without dragging focuses the view and places the caret. Setting the vertical offset
 * clamps it between zero and the content's overflow.
 */
#include "platform/ui/text_view.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/painter.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text_drawing.h"

namespace platform::ui {

namespace {
// A finger that moves further than this is scrolling, not tapping.
constexpr double kDragSlop = 8;
}  // namespace

// Goes through the overridden setFrame, so the scroll offset is clamped against the bounds from
// the start.
TextView::TextView() {
  setFrame({0, 0, 100, 100});
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
}

TextView::TextView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::white());
  setClipsToBounds(true);
}

// setTextByCode moves the caret to the end, so a focused view scrolls to show it; an unfocused
// view keeps its offset.
void TextView::setText(const std::string& t) {
  setTextByCode(t);
  if (isFirstResponder()) scrollCaretToVisible();
}

void TextView::setFont(const Font& f) {
  if (!assignIfChanged(font_, f)) return;
  setNeedsDisplay();
}

void TextView::setTextColor(const Color& c) {
  if (!assignIfChanged(textColor_, c)) return;
  setNeedsDisplay();
}

void TextView::setPlaceholder(const std::string& placeholder) {
  if (!assignIfChanged(placeholder_, placeholder)) return;
  // The placeholder shows only when nothing is shown, not even a composition, so only then does a
  // new one need a redraw.
  if (presentation().text.empty()) setNeedsDisplay();
}

void TextView::setEditable(bool e) {
  if (!assignIfChanged(editable_, e)) return;
  // Losing editability while focused only asks to resign; a delegate refusing in
  // canResignFirstResponder leaves the view focused.
  if (!e && isFirstResponder()) resignFirstResponder();
}

void TextView::setTextContainerInset(const EdgeInsets& e) {
  if (!assignIfChanged(inset_, e)) return;
  setNeedsDisplay();
}

void TextView::setFrame(const Rect& frame) {
  View::setFrame(frame);
  // The bounds changed, so the offset is clamped again. For content 300 high, growing the view
  // from 100 to 250 high cuts an offset of 200 to 50.
  setContentOffsetY(offsetY_);
}

// Kept at 1 or more, so the layout never gets a zero or negative wrap width when the insets exceed
// the bounds.
double TextView::textWidth() const { return std::max(1.0, bounds().width() - inset_.left - inset_.right); }

const CaretLayout& TextView::layoutOf(const std::u16string& text) const {
  const double width = textWidth();
  // Only one layout is kept. A call with other text, font or width rebuilds it, so calls for the
  // shown text and for the raw text replace each other's layout when the two differ.
  if (width != cachedWidth_ || !(font_ == cachedFont_) || text != cachedText_) {
    cached_ = CaretLayout(text, font_, width);
    cachedText_ = text;
    cachedFont_ = font_;
    cachedWidth_ = width;
  }
  return cached_;
}

double TextView::contentHeight() const { return layoutOf(presentation().text).size().height + inset_.top + inset_.bottom; }

void TextView::setContentOffsetY(double y) {
  // Content 300 high in a 100-high view allows offsets from 0 to 200; content shorter than the
  // view allows only 0.
  const double maxOffset = std::max(0.0, contentHeight() - bounds().height());
  const double clamped = std::clamp(y, 0.0, maxOffset);
  if (clamped == offsetY_) return;
  offsetY_ = clamped;
  setNeedsDisplay();
}

void TextView::scrollCaretToVisible() {
  const Presentation s = presentation();
  const CaretLayout& layout = layoutOf(s.text);
  // With a 100-high view, insets of 8 top and bottom, a caret line from 150 to 165 and offset 0:
  // 165 lies past 92, so y becomes 73. The top then sits at 77, below the top inset, so 73 stays.
  const double top = inset_.top + layout.caretPoint(s.selEnd).y;
  const double bottom = top + layout.lineHeight();
  double y = offsetY_;
  if (bottom - y > bounds().height() - inset_.bottom) y = bottom - bounds().height() + inset_.bottom;
  if (top - y < inset_.top) y = top - inset_.top;
  setContentOffsetY(y);
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder() || !window()) return false;
  // The delegate is asked only once the view could take the focus; a view that is already focused
  // skips the question.
  if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
  return View::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() {
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::didBecomeFirstResponder() {
  // Holds a strong reference, so a delegate that releases the view during the callback does not
  // destroy it mid-call.
  auto keep = self();
  setNeedsDisplay();
  scrollCaretToVisible();
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::didResignFirstResponder() {
  auto keep = self();
  // The composition becomes text before the delegate hears that editing ended, so the delegate
  // sees the final text.
  commitMarkedText();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::shouldChangeText(TextRange range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement);
}

void TextView::textDidChange() {
  if (auto d = delegate()) d->textViewDidChange(*this);
}

void TextView::selectionDidChange() {
  if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

void TextView::editingDisplayChanged() {
  setNeedsDisplay();
  if (isFirstResponder()) scrollCaretToVisible();
}

std::size_t TextView::indexForVerticalMove(std::size_t index, int lines) const {
  const CaretLayout& layout = layoutOf(text16());
  const std::size_t li = layout.lineForIndex(index);
  // Lines come from the raw text, not the shown one. Moving above the first line gives 0, below
  // the last gives the text's end. Otherwise the caret keeps its x and goes 1 point below the
  // target line's top, so indexAtPoint lands inside that line.
  const long target = static_cast<long>(li) + lines;
  if (target < 0) return 0;
  if (target >= static_cast<long>(layout.lines().size())) return text16().size();
  const Point c = layout.caretPoint(index);
  return layout.indexAtPoint({c.x, layout.lines()[static_cast<std::size_t>(target)].y + 1});
}

std::size_t TextView::lineStartIndex(std::size_t index) const {
  const CaretLayout& layout = layoutOf(text16());
  return layout.lines()[layout.lineForIndex(index)].start;
}

std::size_t TextView::lineEndIndex(std::size_t index) const {
  const CaretLayout& layout = layoutOf(text16());
  const auto& line = layout.lines()[layout.lineForIndex(index)];
  // Take "hello world" wrapped as "hello " and "world": the first line starts at 0 with length 6,
  // text[6] is 'w', so the end becomes 5, before the blank. A line ending in a line feed or at the
  // text's end keeps its end.
  std::size_t end = line.start + line.length;
  // A wrapped line ends before its trailing blank, so the caret stays on it.
  if (end > line.start && end < text16().size() && text16()[end] != u'\n') --end;
  return end;
}

Rect TextView::caretRectInWindow() const {
  const Presentation s = presentation();
  const CaretLayout& layout = layoutOf(s.text);
  const Point c = layout.caretPoint(s.selEnd);
  // The caret at the selection's end in shown coordinates, shifted by the inset and the scroll
  // offset, then converted to the root's coordinates (nullptr).
  return convertRect({inset_.left + c.x, inset_.top + c.y - offsetY_, textdrawing::kCaretWidth, layout.lineHeight()},
                     nullptr);
}

void TextView::touchesBegan(const TouchList& touches) {
  // Only one touch is tracked; others that begin while it is down are ignored.
  if (touchId_ >= 0 || touches.empty()) return;
  touchId_ = touches.front()->identifier();
  touchStart_ = touches.front()->locationInView(this);
  offsetAtTouch_ = offsetY_;
  dragging_ = false;
}

void TextView::touchesMoved(const TouchList& touches) {
  for (const auto& t : touches) {
    if (t->identifier() != touchId_) continue;
    const Point p = t->locationInView(this);
    // Once the finger has moved more than 8 points vertically, the touch stays a drag until it
    // ends.
    if (!dragging_ && std::fabs(p.y - touchStart_.y) > kDragSlop) dragging_ = true;
    // The text follows the finger from the offset at touch-down: moving up by 20 points raises the
    // offset by 20, and the result is clamped.
    if (dragging_) setContentOffsetY(offsetAtTouch_ - (p.y - touchStart_.y));
  }
}

void TextView::touchesEnded(const TouchList& touches) {
  for (const auto& t : touches) {
    if (t->identifier() != touchId_) continue;
    touchId_ = -1;
    if (dragging_) return;
    // A tap on an unfocused view first takes the focus; if that is refused, the caret is not
    // placed.
    if (!isFirstResponder()) {
      if (!becomeFirstResponder()) return;
    }
    const Point p = t->locationInView(this);
    const Presentation s = presentation();
    const CaretLayout& layout = layoutOf(s.text);
    // The point goes into the shown text's coordinates (inset removed, scroll offset added).
    // textIndexOfShown then maps the shown position back to a text position.
    const std::size_t shown = layout.indexAtPoint({p.x - inset_.left, p.y - inset_.top + offsetY_});
    setSelectedRange({textIndexOfShown(shown), 0});
  }
}

void TextView::touchesCancelled(const TouchList& touches) {
  for (const auto& t : touches)
    if (t->identifier() == touchId_) touchId_ = -1;
}

bool TextView::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  // Refuses only single-tap recognisers attached to other views, so a tap here reaches the view's
  // own touch handling; any other recogniser may begin.
  return !(g.isSingleTap() && g.view().get() != this);
}

void TextView::draw(Painter& p, const Rect&) {
  const Presentation s = presentation();
  const CaretLayout& layout = layoutOf(s.text);
  const Point origin{inset_.left, inset_.top - offsetY_};
  // The placeholder fills the bounds below the top inset and scrolls with the text. drawLines
  // still runs, so the caret shows over it while editing.
  if (s.text.empty() && !placeholder_.empty())
    p.drawText(placeholder_, {origin.x, origin.y, textWidth(), std::max(0.0, bounds().height() - inset_.top)}, font_,
               textdrawing::placeholderColor(), TextAlignment::Left, LineBreakMode::WordWrap);
  textdrawing::drawLines(p, layout, origin, font_, textColor_, isFirstResponder(), s.selStart, s.selEnd,
                         s.markedStart, s.markedLength);
}

}  // namespace platform::ui
