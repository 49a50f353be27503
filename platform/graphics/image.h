#pragma once
// Images: by name from the resources (".png", "@2x", "-568h@2x", ".svg" tried in that
// order; SVG rendered at the screen scale), from files and from bytes. A missing image is a
// null image of size 0, never an error. (Starting contract; the screen platform implements.)
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"

namespace platform {

class Image {
 public:
  Image() = default;  // null image

  static Image named(const std::string& name);
  static Image fromFile(const std::string& path);
  static Image fromData(const std::vector<unsigned char>& bytes);

  bool isNull() const { return !d_; }
  Size size() const;      // points
  double scale() const;   // pixels per point
  Image scaledTo(Size size) const;
  // JPEG bytes at a quality 0..1; empty for a null image.
  std::vector<unsigned char> jpegData(double quality) const;
  bool writePng(const std::string& path) const;

  struct Data;
  explicit Image(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
  const std::shared_ptr<const Data>& data() const { return d_; }

 private:
  std::shared_ptr<const Data> d_;
};

}  // namespace platform
