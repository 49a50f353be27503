#pragma once
// PDF pages read and drawn with Poppler (and the libraries behind it), in the module
// "fieldstaff_pdf" (pdf_module.cpp) that the file preview opens with the first PDF shown.
// Calls may come from any one thread at a time (the preview's queue).
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"

namespace platform::services {

// One drawn page: premultiplied 32-bit ARGB pixels, row after row.
struct PdfPagePixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> argb;
};

struct PdfPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class PdfRenderer {
 public:
  // Each page's size in points; empty (with why) when the file is no PDF, is damaged or
  // locked with a password.
  virtual std::vector<Size> pageSizes(const std::string& path, std::string* error) const = 0;
  // Draws page `index` (from 0) at `pixelsPerPoint`, only the part `region` of the page
  // drawn at that size (pixels from its top left corner; a region with no width is the
  // whole page); false (with why) when it cannot.
  virtual bool renderPage(const std::string& path, int index, double pixelsPerPoint, const PdfPixelRect& region,
                          PdfPagePixels& out, std::string* error) const = 0;

 protected:
  ~PdfRenderer() = default;  // the module's own, for the process
};

}  // namespace platform::services

// The module's entry point.
extern "C" const platform::services::PdfRenderer* fieldstaff_pdf_renderer();
