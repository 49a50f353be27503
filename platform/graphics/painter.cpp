#include "platform/graphics/painter.h"

#include "platform/qt/qt_graphics.h"

namespace platform {

void Path::add(const Element& e) { elements_.push_back(e); }

Rect Path::boundingBox() const {
  const QRectF r = qt::toQPath(*this).boundingRect();
  return {r.x(), r.y(), r.width(), r.height()};
}

}  // namespace platform
