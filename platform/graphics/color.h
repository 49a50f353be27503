#pragma once
// RGBA colours, components 0..1.
#include <cstdint>

namespace platform {

struct Color {
  double r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Color&) const = default;

  static Color rgb255(double r, double g, double b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color gray(double w, double a = 1) { return {w, w, w, a}; }
  bool isClear() const { return a <= 0; }
  // Components as 0..255 integers (rounded), for comparisons in tests and hex output.
  int red255() const { return static_cast<int>(r * 255 + 0.5); }
  int green255() const { return static_cast<int>(g * 255 + 0.5); }
  int blue255() const { return static_cast<int>(b * 255 + 0.5); }
  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
};

}  // namespace platform
