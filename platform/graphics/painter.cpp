/*
 * Supplies Path's out-of-line members and the default Painter operations, which are built only
 * from the abstract primitives; back ends may override them with native versions.
 */
#include "platform/graphics/painter.h"

#include <cmath>

#include "platform/graphics/image.h"
#include "platform/qt/qt_graphics.h"

namespace platform {

// Elements are kept in call order, and elements() hands them back in that order.
void Path::add(const Element& e) { elements_.push_back(e); }

// Shear is dropped. The rotation is the angle of the first column and the x scale is its length.
// The y scale is the determinant divided by that length, so a mirror (d = -1) gives a y scale of
// -1.
void Painter::concat(const AffineTransform& t) {
  translate(t.tx, t.ty);
  const double sx = std::hypot(t.a, t.b);
  if (sx == 0) return scale(0, 0);
  rotate(std::atan2(t.b, t.a));
  scale(sx, (t.a * t.d - t.b * t.c) / sx);
}

void Painter::drawTiledImage(const Image& image, const Rect& r) {
  const Size tile = image.size();
  if (image.isNull() || r.isEmpty() || tile.width <= 0 || tile.height <= 0) return;
  save();
  clipTo(r);
  // Copies start at r's corner and step by the tile size. The clip trims the last row and column,
  // and save/restore takes the clip off again.
  for (double y = r.minY(); y < r.maxY(); y += tile.height)
    for (double x = r.minX(); x < r.maxX(); x += tile.width) drawImage(image, {x, y, tile.width, tile.height});
  restore();
}

void Painter::drawRadialGradient(Point center, double radius, const Color& c0, const Color& c1) {
  // Rings from the outside in, each a step nearer c0: back ends without gradients of their own.
  constexpr int kSteps = 32;
  fillRect({center.x - 1e5, center.y - 1e5, 2e5, 2e5}, c1);
  for (int i = kSteps; i >= 1; --i) {
    const double t = double(i) / kSteps, r = radius * t;
    const Color c{c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t,
                  c0.a + (c1.a - c0.a) * t};
    fillEllipse({center.x - r, center.y - r, 2 * r, 2 * r}, c);
  }
}

Rect Path::boundingBox() const {
  const QRectF r = qt::toQPath(*this).boundingRect();
  return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace platform
