#pragma once
// A multi-line text view: wrapped text in one font and colour, editable or read-only, a
// delegate asked before editing begins, ends and before each change, and told of changes
// and of caret moves. A tap gives it the focus (and later taps move the caret); a vertical
// drag scrolls it; while editing it keeps the caret in view. Return inserts a line feed.
// A placeholder shows in grey, wrapped like the text, while there is no text (nor a
// composition under way).
#include <memory>
#include <string>

#include "platform/graphics/caret_layout.h"
#include "platform/graphics/font.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view.h"

namespace platform::ui {

class TextView;

// Every method is optional; the defaults allow and ignore.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
  virtual void textViewDidBeginEditing(TextView& textView) {}
  virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
  virtual void textViewDidEndEditing(TextView& textView) {}
  virtual bool textViewShouldChangeTextInRangeReplacementText(TextView& textView, TextRange range,
                                                              const std::string& text) {
    return true;
  }
  virtual void textViewDidChange(TextView& textView) {}
  virtual void textViewDidChangeSelection(TextView& textView) {}
};

class TextView : public View, public TextInput {
 public:
  TextView();
  explicit TextView(const Rect& frame);

  // Set by code: the delegate is not asked; the caret goes to the end.
  void setText(const std::string& text);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(const std::string& placeholder);
  bool isEditable() const { return editable_; }
  void setEditable(bool e);
  bool isEditing() const { return isFirstResponder(); }
  // Space between the bounds and the text.
  const EdgeInsets& textContainerInset() const { return inset_; }
  void setTextContainerInset(const EdgeInsets& e);

  // Vertical scrolling of the text.
  double contentOffsetY() const { return offsetY_; }
  void setContentOffsetY(double y);
  // The text's height with the insets.
  double contentHeight() const;
  // Scrolls so that the caret shows.
  void scrollCaretToVisible();

  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }

  bool canBecomeFirstResponder() const override { return editable_ && !isHidden(); }
  bool becomeFirstResponder() override;
  Rect caretRectInWindow() const override;

  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void touchesCancelled(const TouchList& touches) override;
  // A single tap on the text view is its own, not a recogniser's further up.
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;
  void setFrame(const Rect& frame) override;
  void draw(Painter& painter, const Rect& rect) override;

 protected:
  bool canResignFirstResponder() override;
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  bool shouldChangeText(TextRange range, const std::string& replacement) override;
  void textDidChange() override;
  void selectionDidChange() override;
  void editingDisplayChanged() override;
  std::size_t indexForVerticalMove(std::size_t index, int lines) const override;
  std::size_t lineStartIndex(std::size_t index) const override;
  std::size_t lineEndIndex(std::size_t index) const override;

 private:
  // The layout of the text as shown (kept while text, font and width stay the same).
  const CaretLayout& layoutOf(const std::u16string& text) const;
  double textWidth() const;

  Font font_ = Font::systemFont(12);
  Color textColor_ = Color::black();
  std::string placeholder_;
  bool editable_ = true;
  EdgeInsets inset_{8, 5, 8, 5};
  double offsetY_ = 0;
  std::weak_ptr<TextViewDelegate> delegate_;
  // Touch tracking: a drag scrolls, a touch that did not move is a tap.
  int touchId_ = -1;
  Point touchStart_;
  double offsetAtTouch_ = 0;
  bool dragging_ = false;
  mutable std::u16string cachedText_;
  mutable Font cachedFont_;
  mutable double cachedWidth_ = -1;
  mutable CaretLayout cached_;
};

}  // namespace platform::ui
