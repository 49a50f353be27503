#pragma once
// A text label. (Starting contract; the screen platform adds drawing and layout details.)
#include <string>

#include "platform/graphics/font.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class TextAlignment { Left, Center, Right };

class Label : public View {
 public:
  using View::View;

  const std::string& text() const { return text_; }
  void setText(const std::string& t);
  const Font& font() const { return font_; }
  void setFont(const Font& f);
  const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& c);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a);
  int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int n);
  LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode m);

  Size sizeThatFits(Size size) const override;
  void draw(Painter& painter, const Rect& rect) override;

 private:
  std::string text_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
};

}  // namespace platform::ui
