/*
 * Keeps the editing model behind text fields: UTF-16 text, a selection whose fixed end is anchor_,
 * and an input-method composition held in marked_ apart from the text until it is committed. Every
 * change to the text other than setTextByCode goes through replace. replace asks shouldChangeText,
 * then calls textDidChange, selectionDidChange and editingDisplayChanged in that order. Indices
 * are UTF-16 code units, kept off the middle of a surrogate pair by the boundary helpers and snap.
 * presentation() gives the drawing side the shown text with its indices, and textIndexOfShown maps
 * a shown index back.
 */
#include "platform/ui/text_input.h"

#include <algorithm>

#include "platform/foundation/text.h"
#include "platform/ui/pasteboard.h"

namespace platform::ui {

namespace {
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The start of the character before `index` (a surrogate pair is one character).
std::size_t previousBoundary(const std::u16string& s, std::size_t index) {
  if (index == 0) return 0;
  std::size_t i = index - 1;
  // Example: with a pair at 1–2, index 3 gives 1, not 2.
  if (i > 0 && isLowSurrogate(s[i]) && isHighSurrogate(s[i - 1])) --i;
  return i;
}

std::size_t nextBoundary(const std::u16string& s, std::size_t index) {
  if (index >= s.size()) return s.size();
  std::size_t i = index + 1;
  if (i < s.size() && isHighSurrogate(s[index]) && isLowSurrogate(s[i])) ++i;
  return i;
}

// An index never splits a surrogate pair.
std::size_t snap(const std::u16string& s, std::size_t index) {
  index = std::min(index, s.size());
  // An index on the low half of a pair moves back to the pair's start, so 2 becomes 1 there.
  if (index > 0 && index < s.size() && isLowSurrogate(s[index]) && isHighSurrogate(s[index - 1])) --index;
  return index;
}
}  // namespace

std::string TextInput::text() const { return text::toUtf8(text_); }

void TextInput::setSelectedRange(TextRange range) {
  const std::size_t start = snap(text_, range.location);
  // The end is clamped to the text and never falls before the start: {5, 10} on 8 units gives {5,
  // 3}. The anchor is the start, so extending moves the end.
  const std::size_t end = snap(text_, std::max(start, std::min(range.end(), text_.size())));
  anchor_ = start;
  setSelection({start, end - start});
}

void TextInput::setSelection(TextRange r) {
  // Equal ranges send no notifications.
  if (r == selection_) return;
  selection_ = r;
  selectionDidChange();
  editingDisplayChanged();
}

void TextInput::setTextByCode(const std::string& t) {
  text_ = text::toUtf16(t);
  marked_.clear();
  markedCursor_ = 0;
  // Text set by code skips shouldChangeText, textDidChange and selectionDidChange; any composition
  // is dropped.
  anchor_ = text_.size();
  selection_ = {text_.size(), 0};
  editingDisplayChanged();
}

bool TextInput::replace(TextRange range, const std::u16string& replacement) {
  // Out-of-range input is clamped first: {7, 3} on 5 units becomes {5, 0}, an insertion at the
  // end.
  range.location = std::min(range.location, text_.size());
  range.length = std::min(range.length, text_.size() - range.location);
  // The delegate receives the range in UTF-16 units but the replacement in UTF-8.
  if (!shouldChangeText(range, text::toUtf8(replacement))) return false;
  // The delegate may have changed the text itself; keep the range inside what is there now.
  range.location = std::min(range.location, text_.size());
  range.length = std::min(range.length, text_.size() - range.location);
  text_.replace(range.location, range.length, replacement);
  const std::size_t caret = range.location + replacement.size();
  anchor_ = caret;
  selection_ = {caret, 0};
  textDidChange();
  selectionDidChange();
  editingDisplayChanged();
  return true;
}

void TextInput::insertText(const std::string& t) {
  std::u16string s = text::toUtf16(t);
  // The composition was never part of text_, so it is dropped and the committed text replaces the
  // selection instead.
  marked_.clear();
  markedCursor_ = 0;
  if (acceptsLineBreaks()) {
    // A refused insertion still redraws, so the dropped composition disappears.
    if (!replace(selection_, s)) editingDisplayChanged();
    return;
  }
  // A single-line input: each line feed is a press of the return key.
  std::size_t from = 0;
  for (;;) {
    const std::size_t lf = s.find(u'\n', from);
    const std::u16string piece = s.substr(from, lf == std::u16string::npos ? std::u16string::npos : lf - from);
    // Example: "ab\ncd" inserts "ab", presses return, then inserts "cd"; empty pieces, as after a
    // trailing line feed, insert nothing.
    if (!piece.empty()) replace(selection_, piece);
    if (lf == std::u16string::npos) break;
    returnKeyPressed();
    from = lf + 1;
  }
  editingDisplayChanged();
}

void TextInput::deleteBackward() {
  // Backspace during a composition drops the whole composition, not one character.
  if (hasMarkedText()) {
    unmarkText();
    return;
  }
  if (selection_.length > 0) {
    replace(selection_, u"");
    return;
  }
  if (selection_.location == 0) return;
  // Removes one whole character, both halves of a pair.
  const std::size_t start = previousBoundary(text_, selection_.location);
  replace({start, selection_.location - start}, u"");
}

void TextInput::deleteForward() {
  if (hasMarkedText()) return;
  if (selection_.length > 0) {
    replace(selection_, u"");
    return;
  }
  if (selection_.location >= text_.size()) return;
  const std::size_t end = nextBoundary(text_, selection_.location);
  replace({selection_.location, end - selection_.location}, u"");
}

void TextInput::setMarkedText(const std::string& t, std::size_t cursor) {
  marked_ = text::toUtf16(t);
  // Only the composition and its cursor change; text_ and the selection stay as they are.
  markedCursor_ = std::min(cursor, marked_.size());
  editingDisplayChanged();
}

void TextInput::unmarkText() {
  if (marked_.empty()) return;
  marked_.clear();
  markedCursor_ = 0;
  editingDisplayChanged();
}

void TextInput::commitMarkedText() {
  if (marked_.empty()) return;
  const std::string committed = text::toUtf8(marked_);
  // Goes through insertText, so the delegate is asked and line feeds act as return presses.
  insertText(committed);
}

// Up moves to the start and Down to the end.
std::size_t TextInput::indexForVerticalMove(std::size_t, int lines) const { return lines < 0 ? 0 : text_.size(); }

void TextInput::moveCaret(CaretMove move, bool extend) {
  if (hasMarkedText()) return;
  // The moving end: the caret, or the end of the selection away from its anchor.
  const std::size_t head = selection_.location == anchor_ ? selection_.end() : selection_.location;
  std::size_t to = head;
  switch (move) {
    case CaretMove::Left:
      // Without extend, Left collapses a selection onto its start and Right onto its end, rather
      // than moving past them.
      if (!extend && selection_.length > 0) to = selection_.location;
      else to = previousBoundary(text_, head);
      break;
    case CaretMove::Right:
      if (!extend && selection_.length > 0) to = selection_.end();
      else to = nextBoundary(text_, head);
      break;
    case CaretMove::Up: to = indexForVerticalMove(head, -1); break;
    case CaretMove::Down: to = indexForVerticalMove(head, 1); break;
    case CaretMove::LineStart: to = lineStartIndex(head); break;
    case CaretMove::LineEnd: to = lineEndIndex(head); break;
    case CaretMove::DocumentStart: to = 0; break;
    case CaretMove::DocumentEnd: to = text_.size(); break;
  }
  to = snap(text_, to);
  if (!extend) {
    anchor_ = to;
    setSelection({to, 0});
    return;
  }
  // The selection spans the anchor and the target in either order: anchor 5 and target 2 give {2,
  // 3}.
  setSelection({std::min(anchor_, to), std::max(anchor_, to) - std::min(anchor_, to)});
}

void TextInput::selectAll() {
  if (hasMarkedText()) return;
  anchor_ = 0;
  setSelection({0, text_.size()});
}

bool TextInput::copy() {
  // Secure text is never copied, and cut relies on copy, so secure text is never cut either.
  if (isSecureTextEntry() || selection_.length == 0) return false;
  Pasteboard::general().setString(text::toUtf8(text_.substr(selection_.location, selection_.length)));
  return true;
}

bool TextInput::cut() {
  if (!copy()) return false;
  replace(selection_, u"");
  return true;
}

bool TextInput::paste() {
  auto s = Pasteboard::general().string();
  if (!s || s->empty()) return false;
  std::u16string u = text::toUtf16(*s);
  // Pasted line breaks are not return presses: a single-line input takes them as blanks.
  if (!acceptsLineBreaks()) {
    // Each CR and LF becomes one space, so "\r\n" gives two.
    for (auto& c : u)
      if (c == u'\n' || c == u'\r') c = u' ';
  }
  // A composition is dropped, not committed. The result is false when shouldChangeText refuses.
  marked_.clear();
  return replace(selection_, u);
}

TextInput::Presentation TextInput::presentation() const {
  Presentation s;
  const bool secure = isSecureTextEntry();
  auto toShown = [&](std::size_t i) { return secure ? secureDisplayIndex(text_, i) : i; };
  s.text = secure ? secureDisplayText(text_) : text_;
  s.selStart = toShown(selection_.location);
  s.selEnd = toShown(selection_.end());
  if (!marked_.empty()) {
    // The composition stands in for the selection while it lasts.
    const std::u16string m = secure ? secureDisplayText(marked_) : marked_;
    s.text.replace(s.selStart, s.selEnd - s.selStart, m);
    s.markedStart = s.selStart;
    s.markedLength = m.size();
    // Example: "abc" with selection {1, 1} and composition "xy" at cursor 1 shows "axyc", marks
    // {1, 2} and puts the caret at 2. Secure mode puts the caret after the composition.
    s.selStart = s.selEnd = s.markedStart + (secure ? m.size() : std::min(markedCursor_, m.size()));
  }
  return s;
}

std::size_t TextInput::textIndexOfShown(std::size_t shownIndex) const {
  // Outside secure mode shown and text indices match, clamped to the text length.
  return isSecureTextEntry() ? secureTextIndex(text_, shownIndex) : std::min(shownIndex, text_.size());
}

std::u16string secureDisplayText(const std::u16string& text) {
  // One bullet per character, so a surrogate pair shows as one bullet.
  return std::u16string(secureDisplayIndex(text, text.size()), u'\u2022');
}

std::size_t secureDisplayIndex(const std::u16string& text, std::size_t index) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(index, text.size()); i = nextBoundary(text, i)) ++n;
  return n;
}

std::size_t secureTextIndex(const std::u16string& text, std::size_t displayIndex) {
  std::size_t i = 0;
  // Walks forward one character per display index, stopping at the text end. With a pair at 0–1
  // then 'b', display index 1 gives 2 and index 9 gives 3.
  for (std::size_t n = 0; n < displayIndex && i < text.size(); ++n) i = nextBoundary(text, i);
  return i;
}

}  // namespace platform::ui
