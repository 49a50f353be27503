#include "platform/ui/label.h"

namespace platform::ui {

void Label::setText(const std::string& t) { text_ = t; }
void Label::setFont(const Font& f) { font_ = f; }
void Label::setTextColor(const Color& c) { textColor_ = c; }
void Label::setTextAlignment(TextAlignment a) { alignment_ = a; }
void Label::setNumberOfLines(int n) { numberOfLines_ = n; }
void Label::setLineBreakMode(LineBreakMode m) { lineBreakMode_ = m; }

Size Label::sizeThatFits(Size size) const {
  const double maxWidth = numberOfLines_ == 1 ? 0 : size.width;
  return font_.measure(text_, maxWidth, numberOfLines_ == 1 ? LineBreakMode::Clip : LineBreakMode::WordWrap);
}

void Label::draw(Painter&, const Rect&) {}

}  // namespace platform::ui
