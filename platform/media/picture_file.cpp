/*
 * Reads and writes picture files with Qt. A Reader wraps QImageReader with the recorded
 * orientation applied, so every size here is upright, and it decodes at a requested upright size,
 * letting the format reduce its decoding where it can. The loaders work out a target from that
 * upright size, ask the Reader for it, then scale or cut the result to the exact size.
 * storeScaledPicture and writeSamplePicture both end in writeJpeg, which encodes in memory before
 * one synced, owner-only write.
 */
#include "platform/media/picture_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "platform/foundation/owner_only_file.h"
#include "platform/qt/qt_graphics.h"

namespace platform::media {
namespace {

// A reader that applies the recorded orientation, and the upright size it will give.
struct Reader {
  QImageReader reader;
  QSize raw, upright;
  bool turned = false;  // the orientation swaps width and height
  explicit Reader(const std::string& path) : reader(QString::fromStdString(path)) {
    reader.setAutoTransform(true);
    raw = reader.size();
    // A 90-degree turn in the recorded orientation means the header size is stored sideways, so
    // the upright size swaps width and height.
    turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    upright = turned ? raw.transposed() : raw;
  }
  bool valid() const { return raw.isValid() && !raw.isEmpty(); }
  // Decodes the whole picture at an upright size (reduced-size decoding where the format
  // has it, as JPEG does).
  QImage readAt(QSize size) {
    // The scaled size is given in the file's stored orientation, so a turned picture's upright
    // target is transposed back. Asking for the upright size itself decodes at full size.
    if (size != upright) reader.setScaledSize(turned ? size.transposed() : size);
    return reader.read();
  }
};

QSize toQSize(Size s) {
  // Rounds to whole pixels and keeps each side at least 1, so a tiny fitted size never becomes an
  // empty QSize.
  return QSize(std::max(1, static_cast<int>(std::lround(s.width))), std::max(1, static_cast<int>(std::lround(s.height))));
}

// Encodes the picture as JPEG (quality 0 to 100) and stores it in one step, owner-only.
bool writeJpeg(const QImage& picture, int quality, const std::string& destination, std::string* error) {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  // Encoding into memory first means a failed encode leaves `destination` untouched.
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(std::clamp(quality, 0, 100));
  if (!writer.write(picture)) {
    if (error) *error = "cannot encode " + destination + ": " + writer.errorString().toStdString();
    return false;
  }
  return OwnerOnlyFile::write(destination, std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size())),
                              OwnerOnlyFile::Durability::Synced, error);
}

}  // namespace

Size pictureFileSize(const std::string& path) {
  Reader r(path);
  if (!r.valid()) return {};
  return Size{double(r.upright.width()), double(r.upright.height())};
}

Size fittedSize(Size picture, Size bound) {
  if (picture.isEmpty() || bound.isEmpty()) return {};
  // The smaller ratio wins: 4000 x 3000 into 1024 x 1024 gives r = 0.256 and a result of 1024 x
  // 768.
  const double r = std::min(bound.width / picture.width, bound.height / picture.height);
  return Size{std::max(1.0, std::round(picture.width * r)), std::max(1.0, std::round(picture.height * r))};
}

Image loadPictureFile(const std::string& path, Size maxPixels) {
  Reader r(path);
  if (!r.valid()) return {};
  QSize size = r.upright;
  // Only a picture over the bound on either side is reduced: 4000 x 3000 under 1920 x 1080 gives r
  // = 0.36 and 1440 x 1080. A smaller picture is decoded at its own size.
  if (size.width() > maxPixels.width || size.height() > maxPixels.height)
    size = toQSize(fittedSize(Size{double(size.width()), double(size.height())}, maxPixels));
  QImage img = r.readAt(size);
  if (img.isNull()) return {};
  return qt::imageFromQImage(std::move(img), 1);
}

Image loadSquareThumbnail(const std::string& path, int side) {
  Reader r(path);
  if (!r.valid() || side <= 0) return {};
  // The shorter side meets the square; the longer one is cut evenly on both ends.
  const double k = double(side) / std::min(r.upright.width(), r.upright.height());
  const QSize covering(std::max(side, static_cast<int>(std::lround(r.upright.width() * k))),
                       std::max(side, static_cast<int>(std::lround(r.upright.height() * k))));
  QImage img = r.readAt(covering);
  if (img.isNull()) return {};
  // Scaling again gives the exact covering size when the decoder did not reach it.
  img = img.scaled(covering, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .copy((covering.width() - side) / 2, (covering.height() - side) / 2, side, side);
  return qt::imageFromQImage(std::move(img), 1);
}

bool storeScaledPicture(const std::string& source, const std::optional<Rect>& crop, Size bound, double quality,
                        const std::string& destination, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  Reader r(source);
  if (!r.valid()) return fail("not a readable picture: " + source);
  const QRect whole(QPoint(0, 0), r.upright);
  QRect area = whole;
  // The crop is rounded to whole pixels and clipped to the picture; a crop lying wholly outside
  // fails without writing.
  if (crop) {
    area = QRect(static_cast<int>(std::lround(crop->origin.x)), static_cast<int>(std::lround(crop->origin.y)),
                 static_cast<int>(std::lround(crop->size.width)), static_cast<int>(std::lround(crop->size.height)))
               .intersected(whole);
    if (area.isEmpty()) return fail("the crop lies outside the picture");
  }
  // fittedSize may enlarge, so a small crop is scaled up to the bound.
  const QSize target = toQSize(fittedSize(Size{double(area.width()), double(area.height())}, bound));
  QImage out;
  if (area == whole) {
    out = r.readAt(target);
  } else {
    // Decode the whole picture at the crop's scale, then cut the crop out of it.
    const double s = double(target.width()) / area.width();
    const QSize decoded(std::max(1, int(std::lround(whole.width() * s))), std::max(1, int(std::lround(whole.height() * s))));
    QImage all = r.readAt(decoded);
    if (!all.isNull()) {
      const QRect scaledArea(int(std::lround(area.x() * s)), int(std::lround(area.y() * s)), target.width(),
                             target.height());
      out = all.copy(scaledArea.intersected(all.rect()));
      // Clipping to the decoded image can shorten the cut; it is stretched back to the target.
      if (out.size() != target) out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
  }
  if (out.isNull()) return fail("cannot decode " + source + ": " + r.reader.errorString().toStdString());
  // Also covers the uncropped path, when the decoder returns a size other than the one asked for.
  if (out.size() != target) out = out.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

  // Quality 0..1 maps to 0..100, so 0.85 becomes 85; writeJpeg clamps any value outside that
  // range.
  return writeJpeg(out, static_cast<int>(std::lround(quality * 100)), destination, error);
}

bool writeSamplePicture(const std::string& path, int width, int height, std::string* error) {
  // Each side is at least 1 pixel. The colours are fixed and the shapes are placed as fractions of
  // the size; the result is stored at JPEG quality 85.
  QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, width, height);
  g.setColorAt(0, QColor(40, 110, 200));
  g.setColorAt(1, QColor(240, 180, 60));
  p.fillRect(img.rect(), g);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 255, 255, 180));
  p.drawEllipse(QRectF(width * 0.1, height * 0.15, width * 0.35, height * 0.35));
  p.setBrush(QColor(30, 30, 30, 160));
  p.drawRect(QRectF(width * 0.55, height * 0.55, width * 0.3, height * 0.3));
  p.end();
  return writeJpeg(img, 85, path, error);
}

}  // namespace platform::media
