#pragma once
// The drawing interface views use in draw(). The Qt back end implements it over QPainter;
// coordinates are in points of the view being drawn.
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform {

// A figure of lines and curves, in points.
class Path {
 public:
  enum class Op { Move, Line, Cubic, Arc, Close };
  struct Element {
    Op op;
    Point a, b, c;                   // Move/Line: a; Cubic: controls a, b, end c; Arc: centre a
    double radius = 0, startAngle = 0, endAngle = 0;  // Arc, radians
    bool clockwise = false;          // Arc: in the flipped (y down) system, as the phone draws
  };

  void moveTo(Point p) { add({Op::Move, p, {}, {}}); }
  void lineTo(Point p) { add({Op::Line, p, {}, {}}); }
  void cubicTo(Point c1, Point c2, Point end) { add({Op::Cubic, c1, c2, end}); }
  // An arc around `center` from `startAngle` to `endAngle` (radians, 0 = +x, growing towards +y).
  // `clockwise` follows the phone's convention for its flipped coordinates: clockwise on
  // screen when false, counter-clockwise on screen when true.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e{Op::Arc, center, {}, {}};
    e.radius = radius;
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    add(e);
  }
  void close() { add({Op::Close, {}, {}, {}}); }
  void addRect(const Rect& r) {
    moveTo(r.origin);
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
  }
  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The smallest rectangle holding every point of the path.
  Rect boundingBox() const;

 private:
  // Out of line: GCC 12 at -O3 takes the inlined growth of the vector for an overflow.
  void add(const Element& e);
  std::vector<Element> elements_;
};

class Painter {
 public:
  virtual ~Painter() = default;

  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void translate(double dx, double dy) = 0;
  virtual void scale(double sx, double sy) = 0;
  virtual void rotate(double radians) = 0;
  // Applies `t` before what is set already (as translate, scale and rotate do). Painters
  // that cannot shear turn it into a rotation and a scale.
  virtual void concat(const AffineTransform& t);
  virtual void clipTo(const Rect& r) = 0;
  virtual void clipToRoundedRect(const Rect& r, double radius) = 0;
  virtual void clipToPath(const Path& path) = 0;
  virtual void setOpacity(double alpha) = 0;  // multiplies the current opacity

  virtual void fillRect(const Rect& r, const Color& c) = 0;
  virtual void fillRoundedRect(const Rect& r, double radius, const Color& c) = 0;
  virtual void strokeRect(const Rect& r, const Color& c, double width, double radius = 0) = 0;
  virtual void fillEllipse(const Rect& r, const Color& c) = 0;
  virtual void strokeEllipse(const Rect& r, const Color& c, double width) = 0;
  virtual void drawLine(Point a, Point b, const Color& c, double width) = 0;
  virtual void drawPolyline(const std::vector<Point>& points, const Color& c, double width) = 0;
  virtual void fillPolygon(const std::vector<Point>& points, const Color& c) = 0;
  virtual void fillPath(const Path& path, const Color& c) = 0;
  virtual void strokePath(const Path& path, const Color& c, double width) = 0;
  // A linear gradient from `from` (colour c0) to `to` (colour c1) filling the current clip.
  virtual void drawLinearGradient(Point from, Point to, const Color& c0, const Color& c1) = 0;
  // Text laid out in `r` exactly as Font::measure lays it out (from the top of `r`; lines
  // that do not fit in its height are left out, the truncating modes elide the last one).
  virtual void drawText(const std::string& text, const Rect& r, const Font& font, const Color& c,
                        TextAlignment align = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap) = 0;
  // One line at a point: the top-left corner of its line box.
  virtual void drawTextAt(const std::string& text, Point topLeft, const Font& font, const Color& c) = 0;
  // The image stretched into `r` (a resizable image keeps its caps).
  virtual void drawImage(const Image& image, const Rect& r) = 0;
  // The image repeated at its own size over `r`, the first copy at r's top-left corner
  // (a patterned background).
  virtual void drawTiledImage(const Image& image, const Rect& r);
  // A radial gradient: c0 at `center`, c1 at `radius` and beyond, filling the current clip.
  virtual void drawRadialGradient(Point center, double radius, const Color& c0, const Color& c1);
};

}  // namespace platform
