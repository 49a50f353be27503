#include "platform/graphics/font.h"

#include <QFont>
#include <QFontMetricsF>

namespace platform {

// Placeholder metrics until the font mapping is in; the screen platform replaces this file.
bool Font::isBold() const { return name_.find("Bold") != std::string::npos; }

Size Font::measure(const std::string& text, double maxWidth, LineBreakMode) const {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPointSizeF(size_);
  QFontMetricsF m(f);
  const QString s = QString::fromStdString(text);
  if (maxWidth <= 0) return {m.horizontalAdvance(s), m.height()};
  QRectF r = m.boundingRect(QRectF(0, 0, maxWidth, 1e6), Qt::TextWordWrap, s);
  return {r.width(), r.height()};
}

double Font::lineHeight() const { return size_ * 1.2; }
double Font::ascender() const { return size_ * 0.95; }

}  // namespace platform
