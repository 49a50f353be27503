#include "platform/qt/qt_painter.h"

#include <cmath>
#include <numbers>

#include "platform/qt/qt_graphics.h"

namespace platform::qt {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegrees = 180.0 / std::numbers::pi;

QRectF toQRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QPointF toQPoint(Point p) { return {p.x, p.y}; }

QPen pen(const Color& c, double width) {
  QPen p(toQColor(c));
  p.setWidthF(width);
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}
}  // namespace

QColor toQColor(const Color& c) {
  QColor q;
  q.setRgbF(static_cast<float>(std::clamp(c.r, 0.0, 1.0)), static_cast<float>(std::clamp(c.g, 0.0, 1.0)),
            static_cast<float>(std::clamp(c.b, 0.0, 1.0)), static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
  return q;
}

QPainterPath toQPath(const Path& path) {
  QPainterPath q;
  bool started = false;
  for (const auto& e : path.elements()) {
    switch (e.op) {
      case Path::Op::Move:
        q.moveTo(toQPoint(e.a));
        started = true;
        break;
      case Path::Op::Line:
        if (!started) q.moveTo(toQPoint(e.a)); else q.lineTo(toQPoint(e.a));
        started = true;
        break;
      case Path::Op::Cubic:
        if (!started) q.moveTo(toQPoint(e.a));
        q.cubicTo(toQPoint(e.a), toQPoint(e.b), toQPoint(e.c));
        started = true;
        break;
      case Path::Op::Arc: {
        // Sweep in the y-down angle system: increasing angles unless `clockwise` is set.
        double sweep;
        const double delta = e.endAngle - e.startAngle;
        if (std::fabs(delta) >= kTwoPi) {
          sweep = e.clockwise ? -kTwoPi : kTwoPi;
        } else {
          double d = std::fmod(e.clockwise ? -delta : delta, kTwoPi);
          if (d < 0) d += kTwoPi;
          sweep = e.clockwise ? -d : d;
        }
        const QRectF box(e.a.x - e.radius, e.a.y - e.radius, 2 * e.radius, 2 * e.radius);
        const QPointF start(e.a.x + e.radius * std::cos(e.startAngle), e.a.y + e.radius * std::sin(e.startAngle));
        if (!started) q.moveTo(start); else q.lineTo(start);
        // Qt measures angles counter-clockwise on screen: the y-down angle negated.
        q.arcTo(box, -e.startAngle * kDegrees, -sweep * kDegrees);
        started = true;
        break;
      }
      case Path::Op::Close:
        q.closeSubpath();
        break;
    }
  }
  return q;
}

QtPainter::QtPainter(QPainter& p) : p_(p) {
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setRenderHint(QPainter::SmoothPixmapTransform);
  p_.setRenderHint(QPainter::TextAntialiasing);
}

void QtPainter::save() { p_.save(); }
void QtPainter::restore() { p_.restore(); }
void QtPainter::translate(double dx, double dy) { p_.translate(dx, dy); }
void QtPainter::scale(double sx, double sy) { p_.scale(sx, sy); }
void QtPainter::rotate(double radians) { p_.rotate(radians * kDegrees); }
void QtPainter::clipTo(const Rect& r) { p_.setClipRect(toQRect(r), Qt::IntersectClip); }

void QtPainter::clipToRoundedRect(const Rect& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(toQRect(r), radius, radius);
  p_.setClipPath(path, Qt::IntersectClip);
}

void QtPainter::clipToPath(const Path& path) { p_.setClipPath(toQPath(path), Qt::IntersectClip); }
void QtPainter::setOpacity(double alpha) { p_.setOpacity(p_.opacity() * std::clamp(alpha, 0.0, 1.0)); }

void QtPainter::fillRect(const Rect& r, const Color& c) {
  if (c.isClear()) return;
  p_.fillRect(toQRect(r), toQColor(c));
}

void QtPainter::fillRoundedRect(const Rect& r, double radius, const Color& c) {
  if (c.isClear()) return;
  if (radius <= 0) return fillRect(r, c);
  QPainterPath path;
  path.addRoundedRect(toQRect(r), radius, radius);
  p_.fillPath(path, toQColor(c));
}

void QtPainter::strokeRect(const Rect& r, const Color& c, double width, double radius) {
  if (c.isClear() || width <= 0) return;
  // The stroke lies inside the rectangle, as a layer's border does.
  const Rect inner = r.insetBy(width / 2, width / 2);
  p_.save();
  p_.setPen(pen(c, width));
  p_.setBrush(Qt::NoBrush);
  if (radius > 0)
    p_.drawRoundedRect(toQRect(inner), std::max(0.0, radius - width / 2), std::max(0.0, radius - width / 2));
  else
    p_.drawRect(toQRect(inner));
  p_.restore();
}

void QtPainter::fillEllipse(const Rect& r, const Color& c) {
  QPainterPath path;
  path.addEllipse(toQRect(r));
  p_.fillPath(path, toQColor(c));
}

void QtPainter::strokeEllipse(const Rect& r, const Color& c, double width) {
  p_.save();
  p_.setPen(pen(c, width));
  p_.setBrush(Qt::NoBrush);
  p_.drawEllipse(toQRect(r));
  p_.restore();
}

void QtPainter::drawLine(Point a, Point b, const Color& c, double width) {
  p_.save();
  p_.setPen(pen(c, width));
  p_.drawLine(toQPoint(a), toQPoint(b));
  p_.restore();
}

void QtPainter::drawPolyline(const std::vector<Point>& points, const Color& c, double width) {
  if (points.size() < 2) return;
  QPolygonF poly;
  for (auto pt : points) poly << toQPoint(pt);
  p_.save();
  QPen pn = pen(c, width);
  pn.setCapStyle(Qt::RoundCap);
  pn.setJoinStyle(Qt::RoundJoin);
  p_.setPen(pn);
  p_.drawPolyline(poly);
  p_.restore();
}

void QtPainter::fillPolygon(const std::vector<Point>& points, const Color& c) {
  if (points.size() < 3) return;
  QPolygonF poly;
  for (auto pt : points) poly << toQPoint(pt);
  QPainterPath path;
  path.addPolygon(poly);
  path.closeSubpath();
  p_.fillPath(path, toQColor(c));
}

void QtPainter::fillPath(const Path& path, const Color& c) { p_.fillPath(toQPath(path), toQColor(c)); }

void QtPainter::strokePath(const Path& path, const Color& c, double width) {
  p_.strokePath(toQPath(path), pen(c, width));
}

void QtPainter::drawLinearGradient(Point from, Point to, const Color& c0, const Color& c1) {
  QLinearGradient g(toQPoint(from), toQPoint(to));
  g.setColorAt(0, toQColor(c0));
  g.setColorAt(1, toQColor(c1));
  g.setSpread(QGradient::PadSpread);
  const QRectF area = p_.hasClipping() ? p_.clipBoundingRect() : QRectF(-1e5, -1e5, 2e5, 2e5);
  p_.fillRect(area, QBrush(g));
}

void QtPainter::drawText(const std::string& text, const Rect& r, const Font& font, const Color& c, TextAlign align,
                         LineBreakMode mode) {
  if (text.empty() || c.isClear()) return;
  auto layout = layoutText(text, font, r.width(), r.height(), 0, mode);
  const bool clip = mode == LineBreakMode::Clip;
  if (clip) {
    p_.save();
    p_.setClipRect(toQRect(r), Qt::IntersectClip);
  }
  p_.setPen(toQColor(c));
  for (const auto& line : layout->lines) {
    double x = r.x();
    if (align == TextAlign::Center) x += (r.width() - line.width) / 2;
    else if (align == TextAlign::Right) x += r.width() - line.width;
    for (const auto& run : line.runs) p_.drawGlyphRun(QPointF(x, r.y()), run);
  }
  if (clip) p_.restore();
}

void QtPainter::drawTextAt(const std::string& text, Point topLeft, const Font& font, const Color& c) {
  if (text.empty() || c.isClear()) return;
  auto layout = layoutText(text, font, 0, 0, 0, LineBreakMode::Clip);
  p_.setPen(toQColor(c));
  for (const auto& line : layout->lines)
    for (const auto& run : line.runs) p_.drawGlyphRun(QPointF(topLeft.x, topLeft.y), run);
}

void QtPainter::drawImage(const Image& image, const Rect& r) {
  if (image.isNull() || r.isEmpty()) return;
  const auto& d = *image.data();
  const EdgeInsets caps = d.capInsets;
  const Size size = image.size();
  const bool capped = caps.left + caps.right + caps.top + caps.bottom > 0;
  if (!capped) {
    p_.drawImage(toQRect(r), d.image);
    return;
  }
  // Nine pieces: corners kept, edges stretched one way, the middle both ways.
  const double s = d.scale;
  const double l = std::min(caps.left, r.width() / 2), rt = std::min(caps.right, r.width() / 2);
  const double t = std::min(caps.top, r.height() / 2), b = std::min(caps.bottom, r.height() / 2);
  const double xs[4] = {0, caps.left, size.width - caps.right, size.width};
  const double ys[4] = {0, caps.top, size.height - caps.bottom, size.height};
  const double xd[4] = {r.x(), r.x() + l, r.maxX() - rt, r.maxX()};
  const double yd[4] = {r.y(), r.y() + t, r.maxY() - b, r.maxY()};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const QRectF src(xs[col] * s, ys[row] * s, (xs[col + 1] - xs[col]) * s, (ys[row + 1] - ys[row]) * s);
      const QRectF dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
      if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
      p_.drawImage(dst, d.image, src);
    }
}

}  // namespace platform::qt
