#include "platform/graphics/painter.h"

#include <cmath>

#include "platform/qt/qt_graphics.h"

namespace platform {

void Path::add(const Element& e) { elements_.push_back(e); }

void Painter::concat(const AffineTransform& t) {
  translate(t.tx, t.ty);
  const double sx = std::hypot(t.a, t.b);
  if (sx == 0) return scale(0, 0);
  rotate(std::atan2(t.b, t.a));
  scale(sx, (t.a * t.d - t.b * t.c) / sx);
}

Rect Path::boundingBox() const {
  const QRectF r = qt::toQPath(*this).boundingRect();
  return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace platform
