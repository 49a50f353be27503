/*
 * Because these PrintTo overloads sit in namespace platform, gtest finds them by argument lookup
 * and prints each field of a failing value.
 */
#pragma once
// Readable test failure messages for the platform's value types.
#include <ostream>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"

namespace platform {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}
inline void PrintTo(const EdgeInsets& e, std::ostream* os) {
  *os << "{top " << e.top << ", left " << e.left << ", bottom " << e.bottom << ", right " << e.right << "}";
}
// The colour channels print on the 0–255 scale, while alpha prints unscaled as stored.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "rgba(" << c.red255() << ", " << c.green255() << ", " << c.blue255() << ", " << c.a << ")";
}
}  // namespace platform
