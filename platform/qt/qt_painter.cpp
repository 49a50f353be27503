/*
 * QtPainter carries out the platform's drawing calls on a QPainter it holds by reference, turning
 * colours, rectangles and paths into Qt's types on the way. Rounded rectangles are assembled from
 * cached corner images and plain rectangles when the world transform is a uniform positive scale
 * and the corners fit, and are filled or stroked as Qt paths otherwise. Text comes from the shared
 * layout cache and, at a uniform scale other than one, is drawn as glyph runs made at device size
 * under a transform that keeps only the translation. Images are drawn at whole device pixels from
 * a copy the image data makes at exactly that size, with smoothing turned off for the copy.
 */
#include "platform/qt/qt_painter.h"

#include <cmath>
#include <numbers>
#include <unordered_map>

#include "platform/qt/qt_graphics.h"

namespace platform::qt {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;
// Qt's rotate and arcTo take degrees: pi/2 radians times this gives 90.
constexpr double kDegrees = 180.0 / std::numbers::pi;

QRectF toQRect(const Rect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QPointF toQPoint(Point p) { return {p.x, p.y}; }

// Flat caps and miter joins make a line end exactly at its endpoints; drawPolyline swaps in round
// caps and joins.
QPen pen(const Color& c, double width) {
  QPen p(toQColor(c));
  p.setWidthF(width);
  p.setCapStyle(Qt::FlatCap);
  p.setJoinStyle(Qt::MiterJoin);
  return p;
}
// Rounded rectangles are frequent (buttons, badges, boxes) and filling their outline as a
// path is slow, so their corners are drawn once per radius, width, colour and scale into
// small images; the straight parts are plain rectangles.
struct CornerSet {
  QImage corner[4];  // top-left, top-right, bottom-left, bottom-right
  double side = 0;   // points each corner image covers
};

// The top-left corner is drawn once at n×n device pixels, n = ceil(radius*scale) but at least 1,
// and mirrored for the other three. Example: radius 6 at scale 2 gives n = 12 and a side of 6
// points. The scale is part of the key, so each scale gets images that need no resampling.
const CornerSet& cornersFor(double radius, double lineWidth, const Color& c, double scale) {
  struct Key {
    double radius, lineWidth, scale;
    QRgb rgba;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<double>()(k.radius) ^ (std::hash<double>()(k.lineWidth) << 1) ^
             (std::hash<double>()(k.scale) << 2) ^ (std::hash<unsigned>()(k.rgba) << 3);
    }
  };
  static auto* cache = new std::unordered_map<Key, CornerSet, KeyHash>();
  const QColor qc = toQColor(c);
  const Key key{radius, lineWidth, scale, qc.rgba()};
  if (auto it = cache->find(key); it != cache->end()) return it->second;
  // Past 256 entries every entry is dropped at once, which keeps the cache bounded without
  // tracking use.
  if (cache->size() > 256) cache->clear();

  const int n = std::max(1, static_cast<int>(std::ceil(radius * scale)));
  const double r = radius * scale, w = lineWidth * scale;
  QImage tl(n, n, QImage::Format_ARGB32_Premultiplied);
  tl.fill(Qt::transparent);
  {
    QPainter p(&tl);
    p.setRenderHint(QPainter::Antialiasing);
    if (lineWidth <= 0) {
      QPainterPath path;
      // The shape is 2n+2 pixels wide, so only its top-left corner lands inside the n×n image; its
      // other corners and the far edges fall outside and are cut off.
      path.addRoundedRect(QRectF(0, 0, 2.0 * n + 2, 2.0 * n + 2), r, r);
      p.fillPath(path, qc);
    } else {
      QPen pen(qc);
      pen.setWidthF(w);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // The pen is centred w/2 inside the image's edge, so the outer edge of the line meets the
      // edge and the stroke lies inside the shape, as strokeRect's fallback does; the radius
      // shrinks by w/2 but not below 0.
      const double inner = std::max(0.0, r - w / 2);
      p.drawRoundedRect(QRectF(w / 2, w / 2, 2.0 * n + 2, 2.0 * n + 2), inner, inner);
    }
  }
  CornerSet set;
  // The side is in points; since n rounds up, it can be slightly more than the radius.
  set.side = n / scale;
  set.corner[0] = tl;
  set.corner[1] = tl.mirrored(true, false);
  set.corner[2] = tl.mirrored(false, true);
  set.corner[3] = tl.mirrored(true, true);
  return cache->emplace(key, std::move(set)).first->second;
}

}  // namespace

// Each component is clamped to 0..1, the range QColor's float setter takes.
QColor toQColor(const Color& c) {
  QColor q;
  q.setRgbF(static_cast<float>(std::clamp(c.r, 0.0, 1.0)), static_cast<float>(std::clamp(c.g, 0.0, 1.0)),
            static_cast<float>(std::clamp(c.b, 0.0, 1.0)), static_cast<float>(std::clamp(c.a, 0.0, 1.0)));
  return q;
}

QPainterPath toQPath(const Path& path) {
  QPainterPath q;
  // Tracks whether a subpath has begun, so a Line, Cubic or Arc that comes first starts at its own
  // point instead of joining it from Qt's origin.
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
        // Example: start 0, end 3π/2 gives a sweep of 3π/2; with clockwise set, fmod(-3π/2, 2π) +
        // 2π = π/2, so the sweep is -π/2. A difference of 2π or more is a full turn in the chosen
        // direction.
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
        // A straight segment joins the current point to the arc's start, as a path arc does.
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
  // The hints are set on the caller's QPainter and are not put back when this painter goes.
  p_.setRenderHint(QPainter::Antialiasing);
  p_.setRenderHint(QPainter::SmoothPixmapTransform);
  p_.setRenderHint(QPainter::TextAntialiasing);
}

void QtPainter::save() { p_.save(); }
void QtPainter::restore() { p_.restore(); }
void QtPainter::translate(double dx, double dy) { p_.translate(dx, dy); }
void QtPainter::scale(double sx, double sy) { p_.scale(sx, sy); }
void QtPainter::rotate(double radians) { p_.rotate(radians * kDegrees); }
void QtPainter::concat(const AffineTransform& t) {
  // The second argument combines the transform with the current world transform instead of
  // replacing it.
  p_.setTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
}
void QtPainter::clipTo(const Rect& r) { p_.setClipRect(toQRect(r), Qt::IntersectClip); }

void QtPainter::clipToRoundedRect(const Rect& r, double radius) {
  QPainterPath path;
  path.addRoundedRect(toQRect(r), radius, radius);
  p_.setClipPath(path, Qt::IntersectClip);
}

void QtPainter::clipToPath(const Path& path) { p_.setClipPath(toQPath(path), Qt::IntersectClip); }
// Opacity multiplies into the current value, so 0.5 inside 0.5 gives 0.25; restore() brings back
// the earlier value through QPainter's saved state.
void QtPainter::setOpacity(double alpha) { p_.setOpacity(p_.opacity() * std::clamp(alpha, 0.0, 1.0)); }

void QtPainter::fillRect(const Rect& r, const Color& c) {
  if (c.isClear()) return;
  p_.fillRect(toQRect(r), toQColor(c));
}

// True only when the transform has no rotation or shear and its x and y scales are equal (within
// 1e-9) and positive; a translation is allowed. The scale goes out through the parameter.
bool QtPainter::uniformScale(double& scale) const {
  const QTransform& t = p_.worldTransform();
  if (t.type() > QTransform::TxScale || std::fabs(t.m11() - t.m22()) > 1e-9 || t.m11() <= 0) return false;
  scale = t.m11();
  return true;
}

// Returns false and draws nothing when the scale is not uniform or two corners do not fit across
// or down: radius 6 on a rectangle 10 points high gives 12 > 10. Filled, the corners are joined by
// a full-height middle column and two side strips; stroked, by four strips lineWidth thick.
bool QtPainter::drawCorners(const Rect& r, double radius, const Color& c, double lineWidth) {
  double scale;
  if (!uniformScale(scale)) return false;
  const CornerSet& set = cornersFor(radius, lineWidth, c, scale);
  const double s = set.side;
  if (2 * s > r.width() || 2 * s > r.height()) return false;
  const QRectF boxes[4] = {{r.x(), r.y(), s, s},
                           {r.maxX() - s, r.y(), s, s},
                           {r.x(), r.maxY() - s, s, s},
                           {r.maxX() - s, r.maxY() - s, s, s}};
  for (int i = 0; i < 4; ++i) p_.drawImage(boxes[i], set.corner[i]);
  const QColor qc = toQColor(c);
  if (lineWidth <= 0) {
    p_.fillRect(QRectF(r.x() + s, r.y(), r.width() - 2 * s, r.height()), qc);
    p_.fillRect(QRectF(r.x(), r.y() + s, s, r.height() - 2 * s), qc);
    p_.fillRect(QRectF(r.maxX() - s, r.y() + s, s, r.height() - 2 * s), qc);
  } else {
    p_.fillRect(QRectF(r.x() + s, r.y(), r.width() - 2 * s, lineWidth), qc);
    p_.fillRect(QRectF(r.x() + s, r.maxY() - lineWidth, r.width() - 2 * s, lineWidth), qc);
    p_.fillRect(QRectF(r.x(), r.y() + s, lineWidth, r.height() - 2 * s), qc);
    p_.fillRect(QRectF(r.maxX() - lineWidth, r.y() + s, lineWidth, r.height() - 2 * s), qc);
  }
  return true;
}

void QtPainter::fillRoundedRect(const Rect& r, double radius, const Color& c) {
  if (c.isClear()) return;
  // A radius of zero or less is a plain rectangle.
  if (radius <= 0) return fillRect(r, c);
  if (drawCorners(r, radius, c, 0)) return;
  QPainterPath path;
  path.addRoundedRect(toQRect(r), radius, radius);
  p_.fillPath(path, toQColor(c));
}

void QtPainter::strokeRect(const Rect& r, const Color& c, double width, double radius) {
  if (c.isClear() || width <= 0) return;
  // The stroke lies inside the rectangle, as a layer's border does.
  if (radius > 0 && drawCorners(r, radius, c, width)) return;
  // The pen is centred on the path, so insetting by half its width keeps the whole stroke inside
  // r.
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
  // Without a clip, the fill covers a square reaching 1e5 units each way from the origin;
  // PadSpread repeats the end colours beyond the gradient's two points.
  const QRectF area = p_.hasClipping() ? p_.clipBoundingRect() : QRectF(-1e5, -1e5, 2e5, 2e5);
  p_.fillRect(area, QBrush(g));
}

void QtPainter::drawRadialGradient(Point center, double radius, const Color& c0, const Color& c1) {
  QRadialGradient g(toQPoint(center), radius);
  g.setColorAt(0, toQColor(c0));
  g.setColorAt(1, toQColor(c1));
  g.setSpread(QGradient::PadSpread);
  const QRectF area = p_.hasClipping() ? p_.clipBoundingRect() : QRectF(-1e5, -1e5, 2e5, 2e5);
  p_.fillRect(area, QBrush(g));
}

void QtPainter::drawText(const std::string& text, const Rect& r, const Font& font, const Color& c, TextAlignment align,
                         LineBreakMode mode) {
  if (text.empty() || c.isClear()) return;
  // The layout is bounded by r's width and height with no line limit; the mode decides truncation.
  auto layout = layoutText(text, font, r.width(), r.height(), 0, mode);
  // Only Clip mode sets a clip to r, saved and restored around the drawing.
  const bool clip = mode == LineBreakMode::Clip;
  if (clip) {
    p_.save();
    p_.setClipRect(toQRect(r), Qt::IntersectClip);
  }
  p_.setPen(toQColor(c));
  std::vector<double> xs;
  xs.reserve(layout->lines.size());
  for (const auto& line : layout->lines) {
    double x = r.x();
    if (align == TextAlignment::Center) x += (r.width() - line.width) / 2;
    else if (align == TextAlignment::Right) x += r.width() - line.width;
    xs.push_back(x);
  }
  drawLayout(*layout, xs, r.y());
  if (clip) p_.restore();
}

// lineX holds one x per line. At scale 2, the world becomes its translation alone and the runs,
// made at twice the size, are placed at lineX*2 and y*2, which the translation maps to the same
// device point the scaled transform would.
void QtPainter::drawLayout(const TextLayout& layout, const std::vector<double>& lineX, double y) {
  double scale;
  if (uniformScale(scale) && scale != 1) {
    // Glyphs made at the device's size and drawn without a scaling transform.
    const QTransform t = p_.worldTransform();
    const auto& runs = layout.runsAtScale(scale);
    p_.save();
    p_.setWorldTransform(QTransform::fromTranslate(t.dx(), t.dy()));
    for (std::size_t i = 0; i < runs.size(); ++i)
      for (const auto& run : runs[i]) p_.drawGlyphRun(QPointF(lineX[i] * scale, y * scale), run);
    p_.restore();
    return;
  }
  // At scale 1, or under a rotating or uneven transform, the runs are drawn through the current
  // transform.
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    for (const auto& run : layout.lines[i].runs) p_.drawGlyphRun(QPointF(lineX[i], y), run);
}

void QtPainter::drawTextAt(const std::string& text, Point topLeft, const Font& font, const Color& c) {
  if (text.empty() || c.isClear()) return;
  // Width and height 0 leave the layout unbounded, so nothing is wrapped or elided.
  auto layout = layoutText(text, font, 0, 0, 0, LineBreakMode::Clip);
  p_.setPen(toQColor(c));
  drawLayout(*layout, std::vector<double>(layout->lines.size(), topLeft.x), topLeft.y);
}

void QtPainter::drawImage(const Image& image, const Rect& r) {
  if (image.isNull() || r.isEmpty()) return;
  const auto& d = *image.data();
  const QTransform device = p_.deviceTransform();
  // A rotation, shear or flip cannot be met with whole pixels, so such images are stretched by Qt.
  if (device.type() > QTransform::TxScale || device.m11() <= 0 || device.m22() <= 0) {
    qt::drawStretched(p_, d, toQRect(r));
    return;
  }
  // Whole device pixels, and the picture made once at exactly that size: drawing it is a
  // copy of pixels, where a scaled, smoothed draw would filter every pixel every frame.
  const QRectF box = device.mapRect(toQRect(r));
  const int x0 = static_cast<int>(std::lround(box.left())), y0 = static_cast<int>(std::lround(box.top()));
  const int x1 = static_cast<int>(std::lround(box.right())), y1 = static_cast<int>(std::lround(box.bottom()));
  if (x1 <= x0 || y1 <= y0) return;
  const QImage pixels = d.atPixelSize(QSize(x1 - x0, y1 - y0), device.m11());
  const QTransform world = p_.worldTransform();
  const double ratio = p_.device()->devicePixelRatio();
  // Pixels put down one to one have nothing to filter. Asking for smoothing anyway sends
  // the picture down the engine's general path, which hands every larger picture out to
  // worker threads and waits for them: a third of a home frame went on waking them.
  const bool smooth = p_.testRenderHint(QPainter::SmoothPixmapTransform);
  if (smooth) p_.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Undoing the device pixel ratio leaves an identity device transform, so (x0, y0) and the
  // image's pixels land on device pixels one to one.
  p_.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  p_.drawImage(QPoint(x0, y0), pixels);
  // The world transform and the smoothing hint are put back, leaving the painter as it was.
  p_.setWorldTransform(world);
  if (smooth) p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

}  // namespace platform::qt
