#pragma once
// How editable text looks, shared by text fields and text views: the caret, the selection,
// the composition's underline and the placeholder's colour.
#include <cstddef>

#include "platform/graphics/caret_layout.h"
#include "platform/graphics/color.h"
#include "platform/graphics/painter.h"

namespace platform::ui::textdrawing {

constexpr double kCaretWidth = 2;
inline Color caretColor() { return Color::rgb255(0x00, 0x7a, 0xff); }
inline Color selectionColor() { return Color::rgb255(0x00, 0x7a, 0xff, 0.25); }
inline Color placeholderColor() { return Color::gray(0.7); }

// Draws the laid-out text with its top-left corner at `origin`: while editing the selection
// behind the glyphs, or the caret when nothing is selected; the composition underlined.
void drawLines(Painter& p, const CaretLayout& layout, Point origin, const Font& font, const Color& color,
               bool editing, std::size_t selStart, std::size_t selEnd, std::size_t markedStart,
               std::size_t markedLength);

}  // namespace platform::ui::textdrawing
