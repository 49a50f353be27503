#pragma once
// Editable text laid out the way the painter draws it (paragraphs at line feeds; wrapped
// at word boundaries, a long word anywhere, when a width is given), for placing the caret
// and the selection and for finding the position under a finger. Positions count UTF-16
// units, as everywhere in the client.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"

namespace platform {

class CaretLayout {
 public:
  struct Line {
    std::size_t start = 0;   // first unit of the line
    std::size_t length = 0;  // units on the line, without the line feed that ends it
    double y = 0;            // top of the line
    double width = 0;        // of its glyphs
  };

  CaretLayout() = default;
  // `maxWidth` 0: no wrapping.
  CaretLayout(const std::u16string& text, const Font& font, double maxWidth = 0);

  // Always at least one line (an empty text has one empty line).
  const std::vector<Line>& lines() const;
  double lineHeight() const;
  // Width of the widest line, height of all lines.
  Size size() const;
  // The line of the caret at `index` (a caret where a line wraps starts the next line).
  std::size_t lineForIndex(std::size_t index) const;
  // The top of the caret at `index`.
  Point caretPoint(std::size_t index) const;
  // The x of position `index` measured on line `line` (clamped to that line's text).
  double xOnLine(std::size_t index, std::size_t line) const;
  // The caret position nearest to `p`.
  std::size_t indexAtPoint(Point p) const;
  // The text of one line.
  std::string lineText(std::size_t line) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> d_;
};

}  // namespace platform
