/*
 * Geometry in points: a point, a size, edge insets and a rectangle made of an origin and a size,
 * with its edges derived from those two fields. The rectangle helpers offset, inset, join, clip
 * and test containment. The affine transform composes with concat, maps points directly and maps
 * rectangles through the bounding box of their four mapped corners, and inverts when its
 * determinant allows.
 */
#pragma once
// Geometry in points.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

namespace platform {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0, height = 0;
  bool operator==(const Size&) const = default;
  // A zero or negative side counts as empty, so a 10 x 0 size is empty.
  bool isEmpty() const { return width <= 0 || height <= 0; }
};

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  bool operator==(const Rect&) const = default;

  constexpr double x() const { return origin.x; }
  constexpr double y() const { return origin.y; }
  constexpr double width() const { return size.width; }
  constexpr double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  constexpr double maxX() const { return origin.x + size.width; }
  constexpr double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.isEmpty(); }
  // Half-open: Rect(0, 0, 10, 10) holds (0, 0) but not (10, 5), so rectangles sharing an edge
  // never both hold a point.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  constexpr Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect insetBy(double dx, double dy) const {
    // dx is taken from both sides: insetBy(6, 0) on a width of 10 gives a width of -2, which
    // isEmpty then reports.
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }
  Rect inset(const EdgeInsets& e) const {
    return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom};
  }
  bool intersects(const Rect& o) const {
    // Strict comparisons: rectangles that only touch along an edge do not intersect.
    return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
  }
  bool containsRect(const Rect& o) const {
    return o.minX() >= minX() && o.maxX() <= maxX() && o.minY() >= minY() && o.maxY() <= maxY();
  }
  // The smallest rectangle holding both (an empty one adds nothing).
  Rect unionWith(const Rect& o) const {
    if (o.isEmpty()) return *this;
    if (isEmpty()) return o;
    const double x0 = std::min(minX(), o.minX()), y0 = std::min(minY(), o.minY());
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
  }
  Rect intersection(const Rect& o) const {
    const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // No overlap, or only a shared edge, gives the zero rectangle at the origin rather than a
    // negative size.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

// The smallest upright rectangle holding the points (at least one).
inline Rect boundingRect(std::initializer_list<Point> points) {
  const Point first = *points.begin();
  double x0 = first.x, y0 = first.y, x1 = first.x, y1 = first.y;
  for (const Point& q : points) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// An affine transform of the plane: (x, y) -> (a x + c y + tx, b x + d y + ty). Made-up
// transforms read in the order they are applied: rotation(r).concat(scale(s)) rotates
// first, then scales.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  bool operator==(const AffineTransform&) const = default;

  static AffineTransform identity() { return {}; }
  // Positive angles turn clockwise on screen (y grows downwards).
  static AffineTransform rotation(double radians) {
    const double cs = std::cos(radians), sn = std::sin(radians);
    // Rotation by pi/2 maps (1, 0) to (0, 1): x' = cs*1 - sn*0 = 0 and y' = sn*1 + cs*0 = 1,
    // turning the x axis onto the downward y axis.
    return {cs, sn, -sn, cs, 0, 0};
  }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

  bool isIdentity() const { return *this == AffineTransform{}; }
  // This transform, then `next`.
  AffineTransform concat(const AffineTransform& n) const {
    // The matrix product that applies this first and then n. For example, translation(5,
    // 0).concat(scale(2, 2)) has tx = 5*2 = 10 and a = 2, so it maps (1, 0) to (12, 0).
    return {a * n.a + b * n.c,        a * n.b + b * n.d,        c * n.a + d * n.c,
            c * n.b + d * n.d,        tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The smallest upright rectangle holding the transformed rectangle.
  Rect apply(const Rect& r) const {
    // All four corners are mapped, because a rotation can send any corner to an extreme.
    return boundingRect({apply(r.origin), apply({r.maxX(), r.minY()}), apply({r.minX(), r.maxY()}),
                         apply({r.maxX(), r.maxY()})});
  }
  // None when the transform flattens the plane (a scale of 0).
  std::optional<AffineTransform> inverted() const {
    const double det = a * d - b * c;
    // Rejects determinants that are nearly zero as well as NaN or infinite ones; scale(0, 1) has
    // det = 0 and gives none.
    if (std::abs(det) < 1e-12 || !std::isfinite(det)) return std::nullopt;
    // translation(3, 4) gives det = 1, tx = (0*4 - 1*3) = -3 and ty = (0*3 - 1*4) = -4, which is
    // translation(-3, -4).
    return AffineTransform{d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
};

}  // namespace platform
