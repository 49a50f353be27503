#pragma once
// Qt side of the graphics types, shared by the graphics sources and the Qt back end only.
// Nothing outside platform/ includes this header.
#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/font.h"
#include "platform/graphics/image.h"

namespace platform {

struct Image::Data {
  QImage image;            // pixels
  double scale = 1;        // pixels per point
  EdgeInsets capInsets;    // points kept unstretched when drawn larger (resizable images)
  // The file the pixels came from, where they came from one (the application's own pictures,
  // SVG): its size and modification time name the copies kept on disk at other sizes.
  std::string sourceFile;
  std::int64_t sourceSize = -1, sourceTime = 0;

  // The picture made once at each device-pixel size it is drawn at (a resizable image with
  // its caps kept), so that a frame copies pixels instead of scaling them. A copy of the
  // data starts with no sizes of its own.
  struct SizedCopies {
    SizedCopies() = default;
    SizedCopies(const SizedCopies&) {}
    SizedCopies& operator=(const SizedCopies&) { return *this; }
    struct Copy {
      QImage image;
      double pixelsPerPoint;
    };
    std::mutex mutex;
    std::vector<Copy> copies;  // most recently used first
  };
  mutable SizedCopies sized;

  // The pixels at exactly `pixels` size for a target of `pixelsPerPoint` (where the caps of
  // a resizable image go): the image itself when it has that size and no caps.
  QImage atPixelSize(QSize pixels, double pixelsPerPoint) const;
};

}  // namespace platform

namespace platform::qt {

QString toQString(const std::string& s);
std::string fromQString(const QString& s);

// The Qt font a name resolves to (cached). Its point size is in our points: fonts are
// measured and laid out against referenceDevice(), whose 72 dpi makes one point one unit.
const QFont& resolveFont(const Font& font);
// Sets up the desktop's font configuration and Qt's font database (several milliseconds at
// start-up); safe on any thread once the application object exists.
void prepareFonts();
QPaintDevice* referenceDevice();

struct FontMetrics {
  double ascent = 0, descent = 0, lineHeight = 0;
};
FontMetrics metricsOf(const Font& font);

// Text laid out once and drawn many times: glyph runs per line, positioned from (0, 0),
// every baseline at line index * lineHeight + ascent.
struct TextLayout {
  struct Line {
    std::vector<QGlyphRun> runs;
    double width = 0;
    double y = 0;  // top of the line
  };
  std::vector<Line> lines;
  double lineHeight = 0;
  Size size;  // unrounded

  // The same glyphs at `scale` times the size (positions in device pixels from the
  // layout's origin), made once per scale. Drawing these on an unscaled painter uses the
  // glyph cache; drawing the runs above through a scaling transform would not.
  const std::vector<std::vector<QGlyphRun>>& runsAtScale(double scale) const;

 private:
  mutable std::vector<std::pair<double, std::vector<std::vector<QGlyphRun>>>> scaled_;
};

// Lays out `text` (cached; the least recently used layouts go once the cache passes its
// budget of bytes, but for the few hundred used last). maxWidth 0 = unbounded; maxHeight 0 = unbounded; maxLines 0 =
// unlimited. Lines beyond the limits are dropped; the truncating modes elide the last line
// kept when text was dropped or does not fit. Within bounded lines of a bounded width only
// the beginning of a long text that decides them is laid out (and the end of the paragraph
// a head or middle ellipsis shows), so the work follows what can show, not the length.
std::shared_ptr<const TextLayout> layoutText(const std::string& text, const Font& font, double maxWidth,
                                             double maxHeight, int maxLines, LineBreakMode mode);

// The same layout made afresh and kept by no cache, the whole text laid out: for work off
// the main thread that only needs its size (and would crowd the screen's layouts out of the
// cache), and to check the cached one against.
std::shared_ptr<const TextLayout> layoutTextUncached(const std::string& text, const Font& font, double maxWidth,
                                                     double maxHeight, int maxLines, LineBreakMode mode);

// What the layout cache holds: how many layouts and about how many bytes.
struct LayoutCacheStats {
  std::size_t layouts = 0, bytes = 0;
};
LayoutCacheStats layoutCacheStats();
// The layout work done on this thread so far: characters handed to the shaper or the
// eliding and lines broken or looked up. Lets a test see how layout grows with a text's
// length without timing it.
std::size_t layoutWorkOnThisThread();

Image imageFromQImage(QImage image, double scale);

// Draws the image into `target` (painter coordinates): stretched, or in nine pieces when it
// has cap insets (corners kept, edges stretched one way, the middle both ways).
void drawStretched(QPainter& painter, const Image::Data& image, const QRectF& target);

}  // namespace platform::qt

#include <QPainterPath>

#include "platform/graphics/painter.h"

namespace platform::qt {
QPainterPath toQPath(const Path& path);
}  // namespace platform::qt
