#pragma once
// RGBA colours, components 0..1.
#include <cstdint>

namespace platform {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;

  static constexpr Color rgb255(double r, double g, double b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
  }
  // 0xRRGGBB, as screens write their colours down once: Color::hex(0xefefef).
  static constexpr Color hex(std::uint32_t rgb, double a = 1) {
    return rgb255((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, a);
  }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color gray(double w, double a = 1) { return {w, w, w, a}; }
  bool isClear() const { return a <= 0; }
  // Components as 0..255 integers (rounded), for comparisons in tests and hex output.
  int red255() const { return static_cast<int>(r * 255 + 0.5); }
  int green255() const { return static_cast<int>(g * 255 + 0.5); }
  int blue255() const { return static_cast<int>(b * 255 + 0.5); }
  constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

}  // namespace platform
