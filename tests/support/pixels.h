#pragma once
// Comparing pictures pixel by pixel.
#include "platform/graphics/image.h"

namespace fstest {

// How many pixels of two pictures of one size differ (-1 when their sizes differ).
inline long differingPixels(const platform::Image& a, const platform::Image& b) {
  if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return -1;
  long n = 0;
  for (int y = 0; y < a.pixelHeight(); ++y)
    for (int x = 0; x < a.pixelWidth(); ++x)
      if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) ++n;
  return n;
}

}  // namespace fstest
