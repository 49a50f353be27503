#pragma once
// A one-line text field: text or a placeholder, font, colour and alignment, an optional
// border, secure entry (bullets; the text is never drawn, copied or cut), the keyboard's
// type and return key, and a delegate asked before editing begins, ends, before each change
// and when return is pressed. A tap gives it the focus; a tap while editing moves the caret.
// It sends the editing control events (did begin, changed, did end, did end on exit).
#include <memory>
#include <string>

#include "platform/graphics/caret_layout.h"
#include "platform/graphics/font.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/text_input.h"

namespace platform::ui {

class TextField;

// Every method is optional; the defaults allow and ignore.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& field, TextRange range,
                                                                       const std::string& string) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& field) { return true; }
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField : public Control, public TextInput {
 public:
  TextField();
  explicit TextField(const Rect& frame);

  // Set by code: the delegate is not asked; the caret goes to the end.
  void setText(const std::string& text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& p);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  TextBorderStyle borderStyle() const { return borderStyle_; }
  void setBorderStyle(TextBorderStyle s);
  bool isSecureTextEntry() const override { return secure_; }
  void setSecureTextEntry(bool s);
  bool isEditing() const { return isFirstResponder(); }

  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }

  // Room kept free at the left of the text (for a symbol inside the field); 0 by default.
  double leftTextInset() const { return leftInset_; }
  void setLeftTextInset(double inset);
  // Where the text goes inside `bounds` (the border's padding and the left inset taken off).
  Rect textRectForBounds(const Rect& bounds) const;
  // What the field shows for its text: the text itself, or a bullet per character.
  std::u16string displayText() const { return presentation().text; }

  bool canBecomeFirstResponder() const override;
  bool becomeFirstResponder() override;
  Rect caretRectInWindow() const override;

  void touchesEnded(const TouchList& touches) override;
  void draw(Painter& painter, const Rect& rect) override;

 protected:
  bool canResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  bool shouldChangeText(TextRange range, const std::string& replacement) override;
  void textDidChange() override;
  bool acceptsLineBreaks() const override { return false; }
  void returnKeyPressed() override;
  void editingDisplayChanged() override { setNeedsDisplay(); }

 private:
  // The x offset that keeps the caret inside the text rect.
  double scrollFor(const CaretLayout& layout, const Presentation& s, const Rect& textRect) const;
  Point textOrigin(const CaretLayout& layout, const Presentation& s, const Rect& textRect) const;
  std::size_t indexAtPoint(Point p) const;

  std::string placeholder_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  TextBorderStyle borderStyle_ = TextBorderStyle::None;
  bool secure_ = false;
  std::weak_ptr<TextFieldDelegate> delegate_;
  mutable double scrollX_ = 0;
  double leftInset_ = 0;
};

}  // namespace platform::ui
