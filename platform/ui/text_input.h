#pragma once
// Editable text, shared by text fields and text views: the text, the caret and selection,
// the input method's composition, and the editing commands that the keyboard, the input
// method and the edit menu send to the view that has the focus. Positions and lengths
// count UTF-16 units, as everywhere in the client.
#include <cstddef>
#include <string>

#include "platform/graphics/geometry.h"

namespace platform::ui {

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  bool operator==(const TextRange&) const = default;
};

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                          EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

enum class CaretMove { Left, Right, Up, Down, LineStart, LineEnd, DocumentStart, DocumentEnd };

class TextInput {
 public:
  virtual ~TextInput() = default;

  // ---- Commands (keyboard, input method, edit menu)
  // Text typed or committed by the input method: replaces the selection (and ends any
  // composition). A line feed is the return key.
  void insertText(const std::string& text);
  void deleteBackward();
  void deleteForward();
  // The composition in progress: shown at the caret, underlined, not yet part of the text.
  // `cursor` is the input method's caret inside it.
  void setMarkedText(const std::string& text, std::size_t cursor);
  void unmarkText();
  const std::u16string& markedText() const { return marked_; }
  bool hasMarkedText() const { return !marked_.empty(); }
  void moveCaret(CaretMove move, bool extendSelection);
  void selectAll();
  // The edit menu over the pasteboard. Copying and cutting need a selection and are
  // refused by secure inputs; pasting needs text on the pasteboard. Each says whether it
  // did something.
  bool copy();
  bool cut();
  bool paste();

  // ---- State
  std::string text() const;
  TextRange selectedRange() const { return selection_; }
  // Clamped to the text.
  void setSelectedRange(TextRange range);
  std::size_t textLength() const { return text_.size(); }

  virtual bool isSecureTextEntry() const { return false; }
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
  ReturnKeyType returnKeyType() const { return returnKeyType_; }
  void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
  // Where the caret is, in window coordinates (the input method shows its candidates there).
  virtual Rect caretRectInWindow() const = 0;

 protected:
  // ---- What the view adds
  // Asked before every change that the user makes (not before a change by code).
  virtual bool shouldChangeText(TextRange range, const std::string& replacement) { return true; }
  virtual void textDidChange() {}
  virtual void selectionDidChange() {}
  // A single-line input handles the return key itself; a multi-line one takes a line feed.
  virtual bool acceptsLineBreaks() const { return true; }
  virtual void returnKeyPressed() {}
  // Something that shows changed (text, caret, composition).
  virtual void editingDisplayChanged() {}
  // The caret one line up (negative) or down from `index`; the same index when there is no
  // such line. Single-line inputs go to the start or the end.
  virtual std::size_t indexForVerticalMove(std::size_t index, int lines) const;
  virtual std::size_t lineStartIndex(std::size_t index) const { return 0; }
  virtual std::size_t lineEndIndex(std::size_t index) const { return text_.size(); }

  // Text set by code: no questions asked, the caret goes to the end, the composition ends.
  void setTextByCode(const std::string& text);
  // Replaces `range` with the user's `replacement` when the view allows it.
  bool replace(TextRange range, const std::u16string& replacement);
  // The composition is handed over as text (when the focus leaves).
  void commitMarkedText();

  // The text as the view shows it: bullets for a secure input, the composition in place of
  // the selection, and the caret or selection in those terms.
  struct Presentation {
    std::u16string text;
    std::size_t markedStart = 0, markedLength = 0;
    std::size_t selStart = 0, selEnd = 0;
  };
  Presentation presentation() const;
  // The text position of a position in the presentation (not inside a composition).
  std::size_t textIndexOfShown(std::size_t shownIndex) const;

  const std::u16string& text16() const { return text_; }
  std::size_t markedCursor() const { return markedCursor_; }

 private:
  void setSelection(TextRange r);

  std::u16string text_;
  TextRange selection_;
  std::u16string marked_;
  std::size_t markedCursor_ = 0;
  std::size_t anchor_ = 0;  // the fixed end of a selection being extended
  KeyboardType keyboardType_ = KeyboardType::Default;
  ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
};

// The bullets a secure input shows: one per character of `text`.
std::u16string secureDisplayText(const std::u16string& text);
// The position in the bullets that corresponds to `index` of the text.
std::size_t secureDisplayIndex(const std::u16string& text, std::size_t index);
// The position in the text that corresponds to position `displayIndex` of the bullets.
std::size_t secureTextIndex(const std::u16string& text, std::size_t displayIndex);

}  // namespace platform::ui
