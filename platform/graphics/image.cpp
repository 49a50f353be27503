#include "platform/graphics/image.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"
#include "platform/qt/qt_graphics.h"
#include "platform/qt/qt_painter.h"
#include "platform/ui/device.h"

namespace platform {

namespace qt {
Image imageFromQImage(QImage image, double scale) {
  if (image.isNull()) return {};
  auto d = std::make_shared<Image::Data>();
  // Opaque pictures stay opaque (no copy); everything else is premultiplied for drawing.
  const bool ready = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32;
  d->image = ready ? std::move(image) : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  d->scale = scale > 0 ? scale : 1;
  return Image(std::move(d));
}
void drawStretched(QPainter& painter, const Image::Data& d, const QRectF& r) {
  const EdgeInsets caps = d.capInsets;
  if (caps.left + caps.right + caps.top + caps.bottom <= 0) {
    painter.drawImage(r, d.image);
    return;
  }
  const double s = d.scale;
  const double w = d.image.width() / s, h = d.image.height() / s;
  const double l = std::min(caps.left, r.width() / 2), rt = std::min(caps.right, r.width() / 2);
  const double t = std::min(caps.top, r.height() / 2), b = std::min(caps.bottom, r.height() / 2);
  const double xs[4] = {0, caps.left, w - caps.right, w};
  const double ys[4] = {0, caps.top, h - caps.bottom, h};
  const double xd[4] = {r.x(), r.x() + l, r.right() - rt, r.right()};
  const double yd[4] = {r.y(), r.y() + t, r.bottom() - b, r.bottom()};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const QRectF src(xs[col] * s, ys[row] * s, (xs[col + 1] - xs[col]) * s, (ys[row + 1] - ys[row]) * s);
      const QRectF dst(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
      if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
      painter.drawImage(dst, d.image, src);
    }
}

}  // namespace qt

namespace {

std::mutex g_namedMutex;
std::unordered_map<std::string, Image>& namedCache() {
  static auto* cache = new std::unordered_map<std::string, Image>();
  return *cache;
}

// The files below a resource folder, listed once (until clearNamedCache): a picture is
// looked for under up to five names, and asking the file system about each name that is not
// there cost start-up about a hundred system calls.
std::mutex g_listingMutex;
std::unordered_map<std::string, std::unordered_set<std::string>>& listings() {
  static auto* all = new std::unordered_map<std::string, std::unordered_set<std::string>>();
  return *all;
}

bool listed(const std::string& folder, const std::string& name) {
  std::lock_guard lock(g_listingMutex);
  auto it = listings().find(folder);
  if (it == listings().end()) {
    std::unordered_set<std::string> names;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec))
      if (e->is_regular_file(ec)) names.insert(e->path().lexically_relative(folder).generic_string());
    it = listings().emplace(folder, std::move(names)).first;
  }
  return it->second.count(name) > 0;
}

bool isFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

QImage readImage(QImageReader& reader) {
  reader.setAutoTransform(true);
  return reader.read();
}

// Pictures drawn from SVG and the application's own pictures are kept as raw pixels in
// Library/Caches/rasters, one file per source and scale, and used again while the source
// keeps its size and modification time: start-up reads pixels instead of parsing and drawing
// vector pictures or inflating PNG. A picture drawn at its own size at another scale (a 2x
// picture on a 1x window) keeps that copy beside it, so the first frame does not scale it.
namespace rasters {

// Pixels follow the header at once, 32-bit aligned as a mapped picture needs them.
struct Header {
  char magic[4];
  std::uint32_t width, height;
  std::uint32_t format;  // 0: premultiplied ARGB (all that files without it held), else the QImage format
  std::int64_t sourceSize, sourceTime;
  double scale;
};
static_assert(sizeof(Header) % 4 == 0);
constexpr char kMagic[4] = {'F', 'S', 'R', '1'};

struct Stamp {
  std::int64_t size = -1, time = 0;
};

Stamp stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::string folder() { return Sandbox::join(Sandbox::caches(), "rasters"); }

// `pixels`, where given, names a copy at that size.
std::string cacheFile(const std::string& source, double scale, QSize pixels = {}) {
  std::string key = source + "\x1f" + std::to_string(scale);
  if (pixels.isValid()) key += "\x1f" + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height());
  // FNV-1a: the same name on every run.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.argb", static_cast<unsigned long long>(h));
  return Sandbox::join(folder(), name);
}

// The file is mapped, not read: the picture's pixels are the file's pages, shared with the
// page cache, so start-up neither copies a few megabytes nor zero-fills fresh memory for
// them. The cache is only ever replaced by renaming a new file over it, so a mapped file
// never changes under the picture.
// Pixels of four bytes that draw as they are.
bool keepable(QImage::Format f) { return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32; }

QImage read(const std::string& file, const Stamp& stamp, double scale, QSize pixels = {}) {
  if (stamp.size < 0) return {};
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  void* map = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(sizeof(Header)))
    map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (map == MAP_FAILED) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  Header h{};
  std::memcpy(&h, map, sizeof h);
  const auto format = h.format == 0 ? QImage::Format_ARGB32_Premultiplied : static_cast<QImage::Format>(h.format);
  if (std::memcmp(h.magic, kMagic, 4) != 0 || h.sourceSize != stamp.size || h.sourceTime != stamp.time ||
      h.scale != scale || h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384 ||
      size != sizeof h + std::size_t{h.width} * h.height * 4 || !keepable(format) ||
      (pixels.isValid() && QSize(static_cast<int>(h.width), static_cast<int>(h.height)) != pixels)) {
    ::munmap(map, size);
    return {};
  }
  struct Mapping {
    void* at;
    std::size_t size;
  };
  return QImage(
      static_cast<const uchar*>(map) + sizeof h, static_cast<int>(h.width), static_cast<int>(h.height),
      static_cast<qsizetype>(h.width) * 4, format,
      [](void* m) {
        auto* mapping = static_cast<Mapping*>(m);
        ::munmap(mapping->at, mapping->size);
        delete mapping;
      },
      new Mapping{map, size});
}

// Written off the main thread, in one step so a reader never sees half of it; a lost
// raster is drawn again, so it is not synced.
void write(const std::string& file, const Stamp& stamp, double scale, const QImage& img) {
  if (stamp.size < 0 || !keepable(img.format()) || !Sandbox::makeFolders(folder())) return;
  SerialQueue::named("rasters").async([file, stamp, scale, img] {
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.width = static_cast<std::uint32_t>(img.width());
    h.height = static_cast<std::uint32_t>(img.height());
    h.format = img.format() == QImage::Format_ARGB32_Premultiplied ? 0 : static_cast<std::uint32_t>(img.format());
    h.sourceSize = stamp.size;
    h.sourceTime = stamp.time;
    h.scale = scale;
    const std::size_t row = static_cast<std::size_t>(img.width()) * 4;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    bytes.reserve(sizeof h + row * static_cast<std::size_t>(img.height()));
    for (int y = 0; y < img.height(); ++y) bytes.append(reinterpret_cast<const char*>(img.constScanLine(y)), row);
    OwnerOnlyFile::write(file, bytes, OwnerOnlyFile::Durability::Cached);
  });
}

}  // namespace rasters

// The picture's pixels, remembering the file they came from for its copies at other sizes.
Image keptFrom(QImage img, double scale, const std::string& path, const rasters::Stamp& stamp) {
  Image image = qt::imageFromQImage(std::move(img), scale);
  if (image.isNull() || stamp.size < 0) return image;
  auto d = std::make_shared<Image::Data>(*image.data());  // the pixels are shared, not copied
  d->sourceFile = path;
  d->sourceSize = stamp.size;
  d->sourceTime = stamp.time;
  return Image(std::move(d));
}

Image loadSvg(const std::string& path, double scale) {
  const rasters::Stamp stamp = rasters::stampOf(path);
  const std::string cached = rasters::cacheFile(path, scale);
  if (QImage img = rasters::read(cached, stamp, scale); !img.isNull()) return keptFrom(std::move(img), scale, path, stamp);
  QSvgRenderer renderer(qt::toQString(path));
  if (!renderer.isValid()) return {};
  const QSize points = renderer.defaultSize();
  if (points.isEmpty()) return {};
  QImage img(static_cast<int>(std::lround(points.width() * scale)), static_cast<int>(std::lround(points.height() * scale)),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p);
  p.end();
  rasters::write(cached, stamp, scale, img);
  return keptFrom(std::move(img), scale, path, stamp);
}

Image loadRaster(const std::string& path, double scale) {
  QImageReader reader(qt::toQString(path));
  return qt::imageFromQImage(readImage(reader), scale);
}

// One of the application's own pictures: kept decoded, as drawn SVG is.
Image loadResourceRaster(const std::string& path, double scale) {
  const rasters::Stamp stamp = rasters::stampOf(path);
  const std::string cached = rasters::cacheFile(path, scale);
  if (QImage img = rasters::read(cached, stamp, scale); !img.isNull()) return keptFrom(std::move(img), scale, path, stamp);
  Image image = loadRaster(path, scale);
  if (image.isNull()) return image;
  rasters::write(cached, stamp, scale, image.data()->image);
  return keptFrom(image.data()->image, scale, path, stamp);
}

double scaleFromName(const std::string& file) { return file.find("@2x") != std::string::npos ? 2.0 : 1.0; }

Image loadNamed(const std::string& name) {
  const std::string dir = Sandbox::join(Sandbox::resourcePath(), "images");
  // A picture named with its file's extension (".png", ".jpg") is found in any of the
  // forms of its stem, a drawn ".svg" included.
  std::string stem = name;
  for (const std::string ext : {".png", ".jpg", ".jpeg"})
    if (stem.size() > ext.size() && stem.compare(stem.size() - ext.size(), ext.size(), ext) == 0) {
      stem.resize(stem.size() - ext.size());
      break;
    }
  const std::string candidates[] = {name, stem + ".png", stem + "@2x.png", stem + "-568h@2x.png", stem + ".svg"};
  for (const auto& c : candidates) {
    if (!listed(dir, c)) continue;
    const std::string path = Sandbox::join(dir, c);
    if (c.size() > 4 && c.compare(c.size() - 4, 4, ".svg") == 0) return loadSvg(path, ui::Device::current().scale());
    if (Image img = loadResourceRaster(path, scaleFromName(c)); !img.isNull()) return img;
  }
  return {};
}

}  // namespace

QImage Image::Data::atPixelSize(QSize pixels, double pixelsPerPoint) const {
  const bool capped = capInsets.left + capInsets.right + capInsets.top + capInsets.bottom > 0;
  if (!capped && image.size() == pixels) return image;
  // Drawn at its own size in points, on a device of another scale than the picture's.
  const bool ownSize = !capped && pixelsPerPoint > 0 &&
                       pixels == QSize(static_cast<int>(std::lround(image.width() / scale * pixelsPerPoint)),
                                       static_cast<int>(std::lround(image.height() / scale * pixelsPerPoint)));
  if (!capped) pixelsPerPoint = 0;  // a plain stretch does not depend on it
  constexpr std::size_t kSizesKept = 4;
  std::lock_guard lock(sized.mutex);
  auto& list = sized.copies;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->image.size() != pixels || it->pixelsPerPoint != pixelsPerPoint) continue;
    std::rotate(list.begin(), it, it + 1);
    return list.front().image;
  }
  QImage made;
  // That copy of a picture from a file is kept on disk beside the picture (one per size it is
  // drawn at on its own, so a handful): the next start maps it instead of scaling.
  const bool keep = ownSize && !sourceFile.empty();
  const rasters::Stamp stamp{sourceSize, sourceTime};
  if (keep) made = rasters::read(rasters::cacheFile(sourceFile, scale, pixels), stamp, scale, pixels);
  if (!made.isNull() && made.format() != image.format()) made = {};
  if (made.isNull() && !capped) {
    made = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (made.format() != image.format()) made = made.convertToFormat(image.format());
    if (keep) rasters::write(rasters::cacheFile(sourceFile, scale, pixels), stamp, scale, made);
  } else if (made.isNull()) {
    made = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    made.fill(Qt::transparent);
    QPainter p(&made);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(pixelsPerPoint, pixelsPerPoint);
    qt::drawStretched(p, *this, QRectF(0, 0, pixels.width() / pixelsPerPoint, pixels.height() / pixelsPerPoint));
  }
  list.insert(list.begin(), {made, pixelsPerPoint});
  if (list.size() > kSizesKept) list.pop_back();
  return made;
}

Image Image::named(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return {};
  const std::string key = name + "\x1f" + std::to_string(ui::Device::current().scale());
  {
    std::lock_guard lock(g_namedMutex);
    if (auto it = namedCache().find(key); it != namedCache().end()) return it->second;
  }
  Image img = loadNamed(name);
  std::lock_guard lock(g_namedMutex);
  namedCache()[key] = img;
  return img;
}

void Image::clearNamedCache() {
  {
    std::lock_guard lock(g_listingMutex);
    listings().clear();
  }
  std::lock_guard lock(g_namedMutex);
  namedCache().clear();
}

Image Image::fromFile(const std::string& path) {
  if (!isFile(path)) return {};
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".svg") == 0)
    return loadSvg(path, ui::Device::current().scale());
  return loadRaster(path, scaleFromName(std::filesystem::path(path).filename().string()));
}

Image Image::fromData(const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return {};
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return qt::imageFromQImage(readImage(reader), 1);
}

Size Image::size() const {
  if (!d_) return {0, 0};
  return {d_->image.width() / d_->scale, d_->image.height() / d_->scale};
}

double Image::scale() const { return d_ ? d_->scale : 1; }
int Image::pixelWidth() const { return d_ ? d_->image.width() : 0; }
int Image::pixelHeight() const { return d_ ? d_->image.height() : 0; }

Color Image::pixelAt(int x, int y) const {
  if (!d_ || x < 0 || y < 0 || x >= d_->image.width() || y >= d_->image.height()) return Color::clear();
  const QColor c = d_->image.pixelColor(x, y);
  return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

Image Image::scaledTo(Size size) const {
  if (!d_ || size.isEmpty()) return {};
  const int w = std::max(1, static_cast<int>(std::lround(size.width * d_->scale)));
  const int h = std::max(1, static_cast<int>(std::lround(size.height * d_->scale)));
  return qt::imageFromQImage(d_->image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), d_->scale);
}

Image Image::resizable(const EdgeInsets& capInsets) const {
  if (!d_) return {};
  auto d = std::make_shared<Data>(*d_);
  d->capInsets = capInsets;
  return Image(std::move(d));
}

EdgeInsets Image::capInsets() const { return d_ ? d_->capInsets : EdgeInsets{}; }

Image Image::drawn(Size size, double scale, bool opaque, const std::function<void(Painter&)>& draw) {
  if (size.width <= 0 || size.height <= 0) return {};
  scale = scale > 0 ? scale : 1;
  QImage canvas(std::max(1, static_cast<int>(std::lround(size.width * scale))),
                std::max(1, static_cast<int>(std::lround(size.height * scale))),
                opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  canvas.fill(opaque ? Qt::black : Qt::transparent);
  if (draw) {
    QPainter qp(&canvas);
    qp.setRenderHint(QPainter::Antialiasing);
    qt::QtPainter p(qp);
    p.scale(scale, scale);
    draw(p);
  }
  return qt::imageFromQImage(std::move(canvas), scale);
}

Image Image::silhouette(const Color& ink, const Color& paper) const {
  if (!d_) return {};
  const auto toQ = [](const Color& c) { return QColor::fromRgbF(c.r, c.g, c.b, c.a); };
  // The ink cut to the picture's alpha, then laid over the paper.
  QImage shape(d_->image.size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(toQ(ink));
  {
    QPainter qp(&shape);
    qp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    qp.drawImage(0, 0, d_->image);
  }
  QImage out(d_->image.size(), QImage::Format_ARGB32_Premultiplied);
  out.fill(toQ(paper));
  {
    QPainter qp(&out);
    qp.drawImage(0, 0, shape);
  }
  return qt::imageFromQImage(std::move(out), d_->scale);
}

namespace {
std::vector<unsigned char> encode(const QImage& img, const char* format, int quality) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!img.save(&buffer, format, quality)) return {};
  return {out.begin(), out.end()};
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (bytes.empty()) return false;
  return OwnerOnlyFile::write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
}  // namespace

std::vector<unsigned char> Image::jpegData(double quality) const {
  if (!d_) return {};
  const int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
  return encode(d_->image.convertToFormat(QImage::Format_RGB888), "JPEG", q);
}

std::vector<unsigned char> Image::pngData() const {
  if (!d_) return {};
  return encode(d_->image, "PNG", -1);
}

bool Image::writePng(const std::string& path) const { return writeBytes(path, pngData()); }
bool Image::writeJpeg(const std::string& path, double quality) const { return writeBytes(path, jpegData(quality)); }

}  // namespace platform
