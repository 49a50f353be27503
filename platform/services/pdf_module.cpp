// The PDF module: Poppler's Qt 6 binding behind the table of pdf_module.h.
#include <poppler-qt6.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "platform/foundation/module.h"
#include "platform/services/pdf_module.h"

namespace {

using platform::Size;
using platform::services::PdfPagePixels;

// Loads the file and returns null, with a reason in `error` when one is wanted, for a file Poppler
// cannot read or a locked document. Otherwise it turns on both antialiasing hints, so every page
// drawn from the returned document is smoothed. Each renderer call opens its own document this
// way, so no Poppler state is kept between calls.
std::unique_ptr<Poppler::Document> open(const std::string& path, std::string* error) {
  auto doc = Poppler::Document::load(QString::fromStdString(path));
  if (!doc) {
    if (error) *error = "not a readable PDF";
    return nullptr;
  }
  // A locked document is refused because no password is ever supplied here.
  if (doc->isLocked()) {
    if (error) *error = "the PDF is locked";
    return nullptr;
  }
  doc->setRenderHint(Poppler::Document::Antialiasing, true);
  doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
  return doc;
}

class Renderer final : public platform::services::PdfRenderer {
 public:
  std::vector<Size> pageSizes(const std::string& path, std::string* error) const override {
    auto doc = open(path, error);
    std::vector<Size> sizes;
    if (!doc) return sizes;
    const int n = doc->numPages();
    sizes.reserve(static_cast<std::size_t>(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
      auto page = doc->page(i);
      // A page Poppler cannot load still gets an entry, sized from a default QSizeF, so entry i
      // always stays page i.
      const QSizeF s = page ? page->pageSizeF() : QSizeF();
      sizes.push_back({s.width(), s.height()});
    }
    if (sizes.empty() && error) *error = "the PDF has no pages";
    return sizes;
  }

  bool renderPage(const std::string& path, int index, double pixelsPerPoint,
                  const platform::services::PdfPixelRect& region, PdfPagePixels& out,
                  std::string* error) const override {
    auto doc = open(path, error);
    if (!doc) return false;
    // The index is checked against the page count before page() is asked, so a negative or
    // past-the-end index ends as "no such page".
    auto page = index >= 0 && index < doc->numPages() ? doc->page(index) : nullptr;
    if (!page) {
      if (error) *error = "no such page";
      return false;
    }
    // Points are 1/72 inch, so 2 pixels per point gives 144 dpi, and a page 595 points wide comes
    // out 1190 pixels wide.
    const double dpi = 72.0 * pixelsPerPoint;
    // Only the region is drawn: a page far taller than the screen never becomes one picture.
    QImage image = region.width > 0 && region.height > 0
                       ? page->renderToImage(dpi, dpi, region.x, region.y, region.width, region.height)
                       : page->renderToImage(dpi, dpi);
    if (image.isNull()) {
      if (error) *error = "the page could not be drawn";
      return false;
    }
    // After the conversion each pixel is one 32-bit premultiplied ARGB value in the machine's byte
    // order, as QImage stores it.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.width = image.width();
    out.height = image.height();
    const auto rowBytes = static_cast<std::size_t>(out.width) * 4;
    out.argb.resize(rowBytes * static_cast<std::size_t>(out.height));
    // Rows are copied one by one from constScanLine, so `argb` holds exactly width × 4 bytes per
    // row whatever stride the image keeps.
    for (int y = 0; y < out.height; ++y)
      std::memcpy(out.argb.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(y), rowBytes);
    return true;
  }
};

}  // namespace

FIELDSTAFF_MODULE_ENTRY const platform::services::PdfRenderer* fieldstaff_pdf_renderer() {
  // Made on the first call and kept for the process; the base class's protected destructor keeps
  // callers from deleting it.
  static const Renderer renderer;
  return &renderer;
}
