#pragma once
// Images: by name from the resources (the name as given, then ".png", "@2x", "-568h@2x"
// and ".svg"; SVG rendered at the screen scale), from files and from bytes. A missing image
// is a null image of size 0, never an error.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {

class Painter;

class Image {
 public:
  Image() = default;  // null image

  // From resources/images (cached by name). A name with an extension (".png", ".jpg",
  // ".jpeg") also finds the other forms of its stem.
  static Image named(const std::string& name);
  static Image fromFile(const std::string& path);
  static Image fromData(const std::vector<unsigned char>& bytes);
  // Forgets every image loaded by name, and which files the resources hold (tests that
  // swap resources).
  static void clearNamedCache();
  // A picture drawn by `draw` (in points, from the top-left corner) into a canvas of `size`
  // points at `scale` pixels per point: transparent where nothing is drawn, or black first
  // when `opaque`. Null for an empty size.
  static Image drawn(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw);

  bool isNull() const { return !d_; }
  Size size() const;      // points (0 x 0 for a null image)
  double scale() const;   // pixels per point
  int pixelWidth() const;
  int pixelHeight() const;
  // The colour of one pixel (clear outside the image).
  Color pixelAt(int x, int y) const;

  // A copy drawn to `size` points at the same scale.
  Image scaledTo(Size size) const;
  // A copy that stretches only its middle when drawn larger (caps in points).
  Image resizable(const EdgeInsets& capInsets) const;
  EdgeInsets capInsets() const;

  // The picture's shape in one colour: `ink` where it has ink (its alpha as coverage) over
  // `paper`, at its pixel size and scale. Null for a null image.
  Image silhouette(const Color& ink, const Color& paper) const;

  // JPEG bytes at a quality 0..1; empty for a null image.
  std::vector<unsigned char> jpegData(double quality) const;
  std::vector<unsigned char> pngData() const;
  bool writePng(const std::string& path) const;
  bool writeJpeg(const std::string& path, double quality) const;

  struct Data;
  explicit Image(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
  const std::shared_ptr<const Data>& data() const { return d_; }
  bool operator==(const Image& o) const { return d_ == o.d_; }

 private:
  std::shared_ptr<const Data> d_;
};

}  // namespace platform
