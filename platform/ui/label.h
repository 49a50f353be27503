#pragma once
// A text label: one font and colour, aligned, wrapped or truncated by its line-break mode,
// centred vertically in its bounds.
#include <string>

#include "platform/graphics/font.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Label : public View {
 public:
  Label();
  explicit Label(const Rect& frame);

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  const Color& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(const Color& c);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool h);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  // 0 = as many lines as the bounds hold.
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool e);
  // A copy of the text in the shadow colour, `shadowOffset` points away, under the text
  // (none while the colour is clear).
  const Color& shadowColor() const { return shadowColor_; }
  void setShadowColor(const Color& c);
  Size shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(Size offset);

  // Where the text goes inside `bounds` (centred vertically).
  Rect textRectForBounds(const Rect& bounds) const;
  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::string text_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  Color highlightedTextColor_ = Color::clear();
  bool highlighted_ = false;
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
  bool enabled_ = true;
  Color shadowColor_ = Color::clear();
  Size shadowOffset_{0, -1};
};

}  // namespace platform::ui
