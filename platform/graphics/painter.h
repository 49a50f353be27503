#pragma once
// The drawing interface views use in draw(). The Qt back end implements it over QPainter;
// coordinates are in points of the view being drawn. (Starting contract.)
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/font.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"

namespace platform {

enum class TextAlign { Left, Center, Right };

class Painter {
 public:
  virtual ~Painter() = default;

  virtual void save() = 0;
  virtual void restore() = 0;
  virtual void translate(double dx, double dy) = 0;
  virtual void scale(double sx, double sy) = 0;
  virtual void clipTo(const Rect& r) = 0;
  virtual void setOpacity(double alpha) = 0;  // multiplies the current opacity

  virtual void fillRect(const Rect& r, const Color& c) = 0;
  virtual void fillRoundedRect(const Rect& r, double radius, const Color& c) = 0;
  virtual void strokeRect(const Rect& r, const Color& c, double width, double radius = 0) = 0;
  virtual void fillEllipse(const Rect& r, const Color& c) = 0;
  virtual void strokeEllipse(const Rect& r, const Color& c, double width) = 0;
  virtual void drawLine(Point a, Point b, const Color& c, double width) = 0;
  virtual void drawPolyline(const std::vector<Point>& points, const Color& c, double width) = 0;
  virtual void fillPolygon(const std::vector<Point>& points, const Color& c) = 0;
  // Text laid out in `r` exactly as Font::measure lays it out.
  virtual void drawText(const std::string& text, const Rect& r, const Font& font, const Color& c,
                        TextAlign align = TextAlign::Left, LineBreakMode mode = LineBreakMode::WordWrap) = 0;
  virtual void drawImage(const Image& image, const Rect& r) = 0;
};

}  // namespace platform
