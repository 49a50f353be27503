#pragma once
// Fonts by the names the system uses ("Verdana", "Verdana-Bold", the system fonts), mapped
// to installed families. One resolved font measures and draws, so layout and pixels agree.
#include <string>

#include "platform/graphics/geometry.h"

namespace platform {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

class Font {
 public:
  Font() = default;
  Font(std::string name, double pointSize) : name_(std::move(name)), size_(pointSize) {}
  static Font named(const std::string& name, double pointSize) { return Font(name, pointSize); }
  static Font systemFont(double pointSize) { return Font(".System", pointSize); }
  static Font boldSystemFont(double pointSize) { return Font(".System-Bold", pointSize); }

  const std::string& name() const { return name_; }
  double pointSize() const { return size_; }
  bool isBold() const;
  bool operator==(const Font&) const = default;

  // The size the text takes when laid out within `maxWidth` (0 = unbounded) with the given
  // line-break mode. The one text metric of the client.
  Size measure(const std::string& text, double maxWidth = 0, LineBreakMode mode = LineBreakMode::WordWrap) const;
  double lineHeight() const;
  double ascender() const;

 private:
  std::string name_ = ".System";
  double size_ = 17;
};

}  // namespace platform
