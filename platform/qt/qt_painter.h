/*
 * QtPainter implements the Painter interface by forwarding every call to a QPainter it holds by
 * reference and does not own. State set through it (save and restore, transforms, clips, opacity)
 * lives on that QPainter, so it is shared with anyone else drawing through the same QPainter. The
 * QPainter must outlive this object.
 */
#pragma once
// The Painter over a QPainter. Coordinates are points; the caller sets the scale.
#include <QPainter>

#include "platform/graphics/painter.h"

namespace platform::qt {

struct TextLayout;

class QtPainter : public Painter {
 public:
  // Keeps a reference to `p`, so each call acts on the caller's QPainter and its current state.
  explicit QtPainter(QPainter& p);

  void save() override;
  void restore() override;
  void translate(double dx, double dy) override;
  void scale(double sx, double sy) override;
  void rotate(double radians) override;
  void concat(const AffineTransform& t) override;
  void clipTo(const Rect& r) override;
  void clipToRoundedRect(const Rect& r, double radius) override;
  void clipToPath(const Path& path) override;
  void setOpacity(double alpha) override;

  void fillRect(const Rect& r, const Color& c) override;
  void fillRoundedRect(const Rect& r, double radius, const Color& c) override;
  // Default arguments on a virtual function come from the static type of the call, so calls made
  // through a Painter reference use Painter's defaults, not these.
  void strokeRect(const Rect& r, const Color& c, double width, double radius = 0) override;
  void fillEllipse(const Rect& r, const Color& c) override;
  void strokeEllipse(const Rect& r, const Color& c, double width) override;
  void drawLine(Point a, Point b, const Color& c, double width) override;
  void drawPolyline(const std::vector<Point>& points, const Color& c, double width) override;
  void fillPolygon(const std::vector<Point>& points, const Color& c) override;
  void fillPath(const Path& path, const Color& c) override;
  void strokePath(const Path& path, const Color& c, double width) override;
  void drawLinearGradient(Point from, Point to, const Color& c0, const Color& c1) override;
  void drawRadialGradient(Point center, double radius, const Color& c0, const Color& c1) override;
  // As with strokeRect, calls made through a Painter reference take Painter's default alignment
  // and line break mode.
  void drawText(const std::string& text, const Rect& r, const Font& font, const Color& c,
                TextAlignment align = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap) override;
  void drawTextAt(const std::string& text, Point topLeft, const Font& font, const Color& c) override;
  void drawImage(const Image& image, const Rect& r) override;

  // Exposes the underlying QPainter for drawing the Painter interface lacks, such as layer
  // shadows. Changes made through it also change what this painter does.
  QPainter& qpainter() { return p_; }

 private:
  bool uniformScale(double& scale) const;
  void drawLayout(const TextLayout& layout, const std::vector<double>& lineX, double y);
  // A rounded rectangle from cached corner images (false: draw it as a path instead).
  bool drawCorners(const Rect& r, double radius, const Color& c, double lineWidth);
  QPainter& p_;
};

// Converts a Color for direct QPainter calls, such as filling the shadow silhouette.
QColor toQColor(const Color& c);

}  // namespace platform::qt
