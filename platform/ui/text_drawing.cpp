#include "platform/ui/text_drawing.h"

#include <algorithm>

namespace platform::ui::textdrawing {

namespace {
// The horizontal span of [from, to) on line `i`; false when it has nothing on that line.
bool spanOnLine(const CaretLayout& layout, std::size_t i, std::size_t from, std::size_t to, double& x0,
                double& x1) {
  const auto& line = layout.lines()[i];
  const std::size_t lineEnd = line.start + line.length;
  const std::size_t a = std::max(from, line.start);
  const std::size_t b = std::min(to, lineEnd);
  if (a > b || (a == b && to <= lineEnd)) return false;
  x0 = layout.xOnLine(a, i);
  // A span that goes on past the line's end (its line feed) covers the rest of the line.
  x1 = to > lineEnd ? std::max(line.width, x0 + 4) : layout.xOnLine(b, i);
  return true;
}
}  // namespace

void drawLines(Painter& p, const CaretLayout& layout, Point o, const Font& font, const Color& color, bool editing,
               std::size_t selStart, std::size_t selEnd, std::size_t markedStart, std::size_t markedLength) {
  const double lh = layout.lineHeight();
  const auto& lines = layout.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    double x0 = 0, x1 = 0;
    if (editing && selEnd > selStart && spanOnLine(layout, i, selStart, selEnd, x0, x1))
      p.fillRect({o.x + x0, o.y + line.y, x1 - x0, lh}, selectionColor());
    if (line.length > 0) p.drawTextAt(layout.lineText(i), {o.x, o.y + line.y}, font, color);
    if (markedLength > 0 && spanOnLine(layout, i, markedStart, markedStart + markedLength, x0, x1))
      p.fillRect({o.x + x0, o.y + line.y + lh - 1.5, x1 - x0, 1}, color);
  }
  if (editing && selStart == selEnd) {
    const Point c = layout.caretPoint(selEnd);
    p.fillRect({o.x + c.x, o.y + c.y, kCaretWidth, lh}, caretColor());
  }
}

}  // namespace platform::ui::textdrawing
