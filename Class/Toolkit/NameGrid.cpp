/*
 * Lays out a grid of fixed-size tiles four to a row: tileFrame places an entry by its index,
 * makeTile and makeNameLabel build a clear tile and its centred caption, and dress paints the
 * grid's pattern and fits its height to the entry count.
 */
#include "Toolkit/NameGrid.h"

#include "Toolkit/Palette.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

using platform::Color;
using platform::Rect;
using namespace platform::ui;

namespace NameGridLook {
constexpr int kColumns = 4;
constexpr double kTileWidth = 80;
constexpr double kTileHeight = 70;
constexpr double kBottomMargin = 19;
constexpr double kNameHeight = 14;
constexpr double kNameFontSize = 12;
constexpr Color kNameColor = Palette::kTileCaption;
constexpr const char* kPattern = "grid_pattern_bg";
}  // namespace NameGridLook
using namespace NameGridLook;

namespace NameGrid {

Rect tileFrame(int index) {
  // Column is index modulo four, row is index divided by four: index 5 lands at column 1, row 1,
  // origin (80, 70).
  return {(index % kColumns) * kTileWidth, (index / kColumns) * kTileHeight, kTileWidth, kTileHeight};
}

double heightFor(int count) {
  // Rounds up so a partial last row counts: 5 entries give 2 rows, height 2*70+19 = 159; 0 entries
  // give only the 19-point margin.
  const int rows = (count + kColumns - 1) / kColumns;
  return rows * kTileHeight + kBottomMargin;
}

std::shared_ptr<View> makeTile(int index) {
  auto tile = std::make_shared<View>(tileFrame(index));
  tile->setBackgroundColor(Color::clear());
  return tile;
}

std::shared_ptr<Label> makeNameLabel(double y, const std::string& name) {
  auto label = std::make_shared<Label>(Rect{0, y, kTileWidth, kNameHeight});
  label->setTextAlignment(platform::TextAlignment::Center);
  label->setTextColor(kNameColor);
  label->setFont(platform::Font::systemFont(kNameFontSize));
  label->setBackgroundColor(Color::clear());
  label->setText(name);
  return label;
}

void dress(View& grid, int count) {
  grid.setBackgroundPattern(platform::Image::named(kPattern));
  Rect frame = grid.frame();
  frame.size.height = heightFor(count);
  grid.setFrame(frame);
}

}  // namespace NameGrid
