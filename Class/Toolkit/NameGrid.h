#pragma once
// What the people grid and the image-button grid share: the patterned background, four
// tiles of 80 by 70 points to a row, a centred name under each, and a height of the rows
// plus a 19-point margin.
#include <memory>
#include <string>

#include "platform/graphics/geometry.h"

namespace platform::ui {
class Label;
class View;
}  // namespace platform::ui

namespace NameGrid {
// The tile of the `index`-th entry (four to a row).
platform::Rect tileFrame(int index);
// The grid's height for `count` entries.
double heightFor(int count);
// A clear tile at the entry's place.
std::shared_ptr<platform::ui::View> makeTile(int index);
// The name line of a tile, at `y` in the tile.
std::shared_ptr<platform::ui::Label> makeNameLabel(double y, const std::string& name);
// Paints the grid's background and sets its height for `count` entries (origin and width
// stay).
void dress(platform::ui::View& grid, int count);
}  // namespace NameGrid
