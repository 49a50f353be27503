/*
 * Builds a photo library on a plain folder: the top folder is the saved-photos group and each
 * visible sub-folder an album. Folders are listed on a background queue and the results handed
 * back through the main loop. enumerateGroupsWithTypes starts an inotify Watch before it lists
 * anything. That Watch is shared by the library, the running scan and the main loop's read
 * callback, which posts kChangedNotification when the drained events show a change. AssetsGroup
 * keeps the sorted file list and turns it into Asset objects on demand. Each Asset carries the
 * picture's size, EXIF GPS position and square thumbnail, read with libexif and Qt.
 */
#include "platform/media/photo_library.h"

#include <QUrl>

#include <libexif/exif-data.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/ui/device.h"

namespace fs = std::filesystem;

namespace platform::media {
namespace {

// One queue for the library's disk work: folder listings, headers, EXIF, thumbnails.
SerialQueue& libraryQueue() { return SerialQueue::named("photoLibrary"); }

// Lowercases byte by byte through unsigned char, since std::tolower on a negative char is
// undefined; "IMG.JPG" gives ".jpg".
std::string lowerExtension(const fs::path& p) {
  std::string e = p.extension().string();
  for (auto& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The picture types the library offers, with their media types.
std::string mediaTypeOf(const fs::path& p) {
  // Matching goes by the lowercased extension only, so "a.JPEG" counts as JPEG; an empty result
  // means the file is not offered at all.
  const std::string e = lowerExtension(p);
  if (e == ".jpg" || e == ".jpeg") return "image/jpeg";
  if (e == ".png") return "image/png";
  if (e == ".gif") return "image/gif";
  if (e == ".bmp") return "image/bmp";
  if (e == ".webp") return "image/webp";
  return {};
}

// A name starting with a dot, such as ".thumbs", is hidden and is skipped both as a picture and as
// an album.
bool hidden(const fs::path& p) { return p.filename().string().rfind('.', 0) == 0; }

// The readable pictures directly in a folder, by file name.
std::vector<std::string> picturesIn(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads keep an unreadable folder or entry from throwing: the loop then
  // yields nothing, or that entry is skipped.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::error_code fileEc;
    if (hidden(e.path()) || !e.is_regular_file(fileEc) || mediaTypeOf(e.path()).empty()) continue;
    // A file whose header cannot be read (0 x 0 size) is left out even when its extension matches.
    if (pictureFileSize(e.path().string()).isEmpty()) continue;
    out.push_back(e.path().string());
  }
  // Full paths share the folder prefix, so sorting them sorts by file name; the group's order and
  // its poster rely on this.
  std::sort(out.begin(), out.end());
  return out;
}

std::string savedPhotosName() {
  // A preferred language starting with "zh" picks the Chinese name; any other language gets
  // "Camera Roll".
  return ui::Device::current().preferredLanguage().rfind("zh", 0) == 0 ? "相机胶卷" : "Camera Roll";
}

// --- EXIF ---

std::optional<double> degreesOf(ExifEntry* e, ExifByteOrder order) {
  // GPS latitude and longitude are three rationals of 8 bytes each (degrees, minutes, seconds),
  // hence the 24-byte minimum.
  if (!e || e->format != EXIF_FORMAT_RATIONAL || e->components < 3 || e->size < 24) return std::nullopt;
  double value = 0, unit = 1;
  // Each part is divided by 60 more than the last: 52/1, 30/1, 360000/10000 gives 52 + 30/60 +
  // 36/3600 = 52.51. A zero denominator makes the whole value absent.
  for (int i = 0; i < 3; ++i, unit *= 60) {
    const ExifRational r = exif_get_rational(e->data + 8 * i, order);
    if (r.denominator == 0) return std::nullopt;
    value += double(r.numerator) / r.denominator / unit;
  }
  return value;
}

// "S" and "W" turn a position negative; any other reference keeps it.
bool negativeRef(ExifEntry* e) {
  // A null, empty or non-ASCII entry also keeps the sign positive.
  return e && e->format == EXIF_FORMAT_ASCII && e->size >= 1 && (e->data[0] == 'S' || e->data[0] == 'W');
}

// Creates a blank entry of `components` values and attaches it to the IFD. The content holds its
// own reference, so dropping the local ones leaves the returned pointer valid while `ifd` lives.
// The caller fills the data, whose size is the format size times the count.
ExifEntry* addEntry(ExifContent* ifd, int tag, ExifFormat format, unsigned components) {
  ExifMem* mem = exif_mem_new_default();
  ExifEntry* e = exif_entry_new_mem(mem);
  const unsigned size = exif_format_get_size(format) * components;
  e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  e->size = size;
  e->tag = static_cast<ExifTag>(tag);
  e->components = components;
  e->format = format;
  exif_content_add_entry(ifd, e);
  exif_mem_unref(mem);
  exif_entry_unref(e);
  return e;
}

// Splits the absolute value into whole degrees, whole minutes and seconds in ten-thousandths:
// 52.51 gives 52/1, 30/1 and lround(0.6 * 60 * 10000) = 360000/10000. The sign goes into the
// separate N/S or E/W reference written by the caller. `e` must hold 24 bytes.
void setDegrees(ExifEntry* e, double degrees, ExifByteOrder order) {
  double v = std::fabs(degrees);
  const auto whole = static_cast<ExifLong>(v);
  v = (v - whole) * 60;
  const auto minutes = static_cast<ExifLong>(v);
  const auto seconds = static_cast<ExifLong>(std::lround((v - minutes) * 60 * 10000));
  exif_set_rational(e->data, order, ExifRational{whole, 1});
  exif_set_rational(e->data + 8, order, ExifRational{minutes, 1});
  exif_set_rational(e->data + 16, order, ExifRational{seconds, 10000});
}

}  // namespace

// A position comes back only when both latitude and longitude parse and the signed pair passes
// location::isValidCoordinate. A file without EXIF or without a GPS IFD gives none.
std::optional<location::Coordinate> pictureLocation(const std::string& path) {
  ExifData* data = exif_data_new_from_file(path.c_str());
  if (!data) return std::nullopt;
  ExifContent* gps = data->ifd[EXIF_IFD_GPS];
  const ExifByteOrder order = exif_data_get_byte_order(data);
  // Looks a tag up in the GPS IFD, or gives null when the file has no GPS IFD; degreesOf turns
  // null into absent and negativeRef into positive.
  auto entry = [&](int tag) { return gps ? exif_content_get_entry(gps, static_cast<ExifTag>(tag)) : nullptr; };
  const auto lat = degreesOf(entry(EXIF_TAG_GPS_LATITUDE), order);
  const auto lon = degreesOf(entry(EXIF_TAG_GPS_LONGITUDE), order);
  std::optional<location::Coordinate> out;
  if (lat && lon) {
    const location::Coordinate c{negativeRef(entry(EXIF_TAG_GPS_LATITUDE_REF)) ? -*lat : *lat,
                                 negativeRef(entry(EXIF_TAG_GPS_LONGITUDE_REF)) ? -*lon : *lon};
    if (location::isValidCoordinate(c)) out = c;
  }
  // The EXIF data is released on every path once it was loaded.
  exif_data_unref(data);
  return out;
}

// Reads the whole JPEG into memory and builds a new EXIF block holding only a GPS IFD. It splices
// that block in as an APP1 segment straight after the start-of-image marker, with the rest of the
// file following unchanged.
bool writePictureLocation(const std::string& path, location::Coordinate position) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Only files starting with the JPEG start-of-image marker FF D8 are rewritten.
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    return false;
  ExifData* data = exif_data_new();
  // Little-endian order is fixed here, and the same order is passed to every rational written
  // below, so the saved block reads back consistently.
  const ExifByteOrder order = EXIF_BYTE_ORDER_INTEL;
  exif_data_set_byte_order(data, order);
  ExifContent* gps = data->ifd[EXIF_IFD_GPS];
  ExifEntry* version = addEntry(gps, EXIF_TAG_GPS_VERSION_ID, EXIF_FORMAT_BYTE, 4);
  const unsigned char v[4] = {2, 2, 0, 0};
  std::memcpy(version->data, v, 4);
  ExifEntry* latRef = addEntry(gps, EXIF_TAG_GPS_LATITUDE_REF, EXIF_FORMAT_ASCII, 2);
  // A negative latitude is written as 'S' with its absolute value in the rationals;
  // pictureLocation reverses this.
  latRef->data[0] = position.latitude < 0 ? 'S' : 'N';
  latRef->data[1] = 0;
  setDegrees(addEntry(gps, EXIF_TAG_GPS_LATITUDE, EXIF_FORMAT_RATIONAL, 3), position.latitude, order);
  ExifEntry* lonRef = addEntry(gps, EXIF_TAG_GPS_LONGITUDE_REF, EXIF_FORMAT_ASCII, 2);
  lonRef->data[0] = position.longitude < 0 ? 'W' : 'E';
  lonRef->data[1] = 0;
  setDegrees(addEntry(gps, EXIF_TAG_GPS_LONGITUDE, EXIF_FORMAT_RATIONAL, 3), position.longitude, order);
  unsigned char* block = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &block, &size);
  exif_data_unref(data);
  // The 16-bit segment length counts its own two bytes, so the block may be at most 0xFFFD bytes.
  // A 100-byte block, for example, gives a length of 102, stored as 00 66. A missing or larger
  // block writes nothing.
  if (!block || size + 2 > 0xFFFF) {
    free(block);
    return false;
  }
  // An APP1 segment right after the start-of-image marker.
  std::string segment{'\xFF', '\xE1', static_cast<char>((size + 2) >> 8), static_cast<char>((size + 2) & 0xFF)};
  segment.append(reinterpret_cast<const char*>(block), size);
  free(block);
  bytes.insert(2, segment);
  // The rewritten bytes replace the file through OwnerOnlyFile::write, whose result is returned.
  return OwnerOnlyFile::write(path, bytes);
}

// --- assets ---

Asset::Asset(std::string path, Size dimensions, std::optional<location::Coordinate> location, Image thumbnail)
    : path_(std::move(path)), location_(location), dimensions_(dimensions), thumbnail_(std::move(thumbnail)) {
  const std::string type = mediaTypeOf(path_);
  // Keyed by media type, with application/octet-stream for an extension mediaTypeOf does not know;
  // the value is a file URL built by QUrl from the path.
  urls_[type.empty() ? "application/octet-stream" : type] = QUrl::fromLocalFile(QString::fromStdString(path_)).toString().toStdString();
}

// Fits the picture to the current screen mode's pixel size through loadPictureFile, which only
// ever shrinks.
Image Asset::fullScreenImage() const { return loadPictureFile(path_, ui::Device::current().currentModeSize()); }

AssetsGroup::AssetsGroup(std::string name, unsigned type, std::string folder, std::vector<std::string> pictures,
                         Image poster)
    : name_(std::move(name)), type_(type), folder_(std::move(folder)), pictures_(std::move(pictures)),
      poster_(std::move(poster)) {}

int AssetsGroup::numberOfAssets() const {
  // AllAssets and AllPhotos both count every picture; AllVideos counts none, matching
  // enumerateAssets.
  return filter_ == AssetsFilter::AllVideos ? 0 : static_cast<int>(pictures_.size());
}

void AssetsGroup::enumerateAssets(std::weak_ptr<const void> owner,
                                  std::function<void(std::vector<std::shared_ptr<Asset>>)> done) {
  // The list is copied under the current filter, so a later setAssetsFilter or the group's
  // destruction does not affect the running read.
  auto pictures = filter_ == AssetsFilter::AllVideos ? std::vector<std::string>{} : pictures_;
  libraryQueue().async<std::vector<std::shared_ptr<Asset>>>(
      [pictures]() {
        std::vector<std::shared_ptr<Asset>> assets;
        for (const auto& p : pictures) {
          // A picture removed since the group was read is left out.
          const Size size = pictureFileSize(p);
          if (size.isEmpty()) continue;
          // Header, EXIF and thumbnail are all read fresh on the library queue for each picture.
          assets.push_back(std::make_shared<Asset>(p, size, pictureLocation(p),
                                                   loadSquareThumbnail(p, Asset::kThumbnailPixels)));
        }
        return assets;
      },
      std::move(owner), std::move(done));
}

// --- the library and its watch ---

// An inotify descriptor watching the pictures folder and its albums, read on the main loop.
// A scan holds it while it adds folders, so the descriptor stays open until the last
// holder lets go (on whichever thread); the main loop's watch ends on the main thread first.
struct AssetsLibrary::Watch {
  int fd = -1;
  std::string folder;
  // Closing the descriptor also drops every inotify watch added to it.
  ~Watch() {
    if (fd >= 0) ::close(fd);
  }
  // Main thread.
  void stopWatching() const {
    // Detaches the main loop from the descriptor by registering no events and no callback; the
    // descriptor itself stays open for any scan still holding the Watch.
    if (fd >= 0) MainLoop::main().watchSocket(fd, 0, {});
  }
  // Any thread (the scan adds each folder before it lists it, so nothing slips between).
  void add(const std::string& path) const {
    // Without a descriptor, adding does nothing. inotify_add_watch failures are ignored, so a
    // folder that has vanished simply goes unwatched.
    if (fd >= 0)
      inotify_add_watch(fd, path.c_str(),
                        IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                            IN_MOVE_SELF | IN_ONLYDIR);
  }
  // Reads what is waiting; whether any of it changes what the library holds. A file just
  // created is not a change yet: its closing after the write is.
  bool drain() const {
    alignas(inotify_event) char buf[4096];
    bool changed = false;
    for (;;) {
      // The descriptor is non-blocking, so the loop reads until the queue is empty instead of
      // waiting.
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
        // A created directory counts at once as an album change; a created file waits for its
        // IN_CLOSE_WRITE.
        const bool fileCreated = (ev->mask & IN_CREATE) && !(ev->mask & IN_ISDIR);
        if (!fileCreated && !(ev->mask & (IN_IGNORED | IN_Q_OVERFLOW))) changed = true;
        // A queue overflow means events were lost, so it always counts as a change and listeners
        // are told to look again.
        if (ev->mask & IN_Q_OVERFLOW) changed = true;
        // Events have variable length: the fixed header plus `len` bytes of name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
      }
    }
    return changed;
  }
};

AssetsLibrary::AssetsLibrary() = default;
AssetsLibrary::~AssetsLibrary() {
  // Only the main loop's callback is removed here; the Watch and its descriptor live on while a
  // scan holds them.
  if (watch_) watch_->stopWatching();
}

bool AssetsLibrary::isWatching() const { return watch_ && watch_->fd >= 0; }

std::shared_ptr<AssetsLibrary::Watch> AssetsLibrary::watchFolder(const std::string& folder) {
  // The same folder keeps the existing watch, even one whose inotify_init1 failed, so a failed
  // watch is not retried until the folder changes.
  if (watch_ && watch_->folder == folder) return watch_;
  if (watch_) watch_->stopWatching();
  watch_.reset();
  auto w = std::make_shared<Watch>();
  w->folder = folder;
  w->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // On failure the Watch is still stored with fd -1, so scans can call add() unconditionally and
  // isWatching reports false.
  if (w->fd < 0) {
    Log::error(std::string("photo library: no folder watch (") + std::strerror(errno) + ")");
    watch_ = w;
    return w;
  }
  // shared_from_this needs the library to be owned by a shared_ptr. Only weak pointers are
  // captured, so the callback keeps neither the library nor the Watch alive.
  std::weak_ptr<AssetsLibrary> weak = std::static_pointer_cast<AssetsLibrary>(shared_from_this());
  std::weak_ptr<Watch> weakWatch = w;
  MainLoop::main().watchSocket(w->fd, MainLoop::kReadable, [weak, weakWatch](int, int) {
    auto watch = weakWatch.lock();
    if (!watch || !watch->drain()) return;
    if (auto library = weak.lock())
      NotificationCenter::defaultCenter().post(kChangedNotification, std::shared_ptr<AssetsLibrary>(library));
  });
  watch_ = w;
  return w;
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, std::weak_ptr<const void> owner,
                                             std::function<void(std::shared_ptr<AssetsGroup>)> group,
                                             std::function<void(const LibraryError&)> failure) {
  const std::string folder = ImagePickerController::libraryFolder();
  // The watch starts before the scan is queued, and the scan adds each folder before listing it,
  // so a picture arriving during the listing still notifies.
  auto watch = watchFolder(folder);
  const std::string savedName = savedPhotosName();
  struct Scan {
    std::vector<std::shared_ptr<AssetsGroup>> groups;
    std::optional<LibraryError> error;
  };
  libraryQueue().async<Scan>(
      [folder, watch, types, savedName]() {
        Scan scan;
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec)) {
          scan.error = LibraryError{-1, "the pictures folder cannot be read: " + folder};
          return scan;
        }
        auto groupOf = [](std::string name, unsigned type, const fs::path& dir) {
          auto pictures = picturesIn(dir);
          // The poster is the thumbnail of the last picture in file-name order; an empty folder
          // gets a null image.
          Image poster = pictures.empty() ? Image() : loadSquareThumbnail(pictures.back(), Asset::kThumbnailPixels);
          return std::make_shared<AssetsGroup>(std::move(name), type, dir.string(), std::move(pictures),
                                               std::move(poster));
        };
        watch->add(folder);
        fs::directory_iterator it(folder, ec);
        if (ec) {
          scan.error = LibraryError{-1, "the pictures folder cannot be read: " + folder};
          return scan;
        }
        std::vector<fs::path> albums;
        for (const auto& e : it) {
          std::error_code dirEc;
          if (!hidden(e.path()) && e.is_directory(dirEc)) albums.push_back(e.path());
        }
        // Sorting full paths that share one parent orders the albums by folder name.
        std::sort(albums.begin(), albums.end());
        if (types & AssetsGroupSavedPhotos) scan.groups.push_back(groupOf(savedName, AssetsGroupSavedPhotos, folder));
        for (const auto& a : albums) {
          // Albums are watched whether or not their type was asked for, so pictures added to them
          // still notify.
          watch->add(a.string());
          if (types & AssetsGroupAlbum) scan.groups.push_back(groupOf(a.filename().string(), AssetsGroupAlbum, a));
        }
        return scan;
      },
      owner, [owner, group = std::move(group), failure = std::move(failure)](Scan scan) {
        // An error skips both the group callback and its null terminator.
        if (scan.error) {
          if (failure) failure(*scan.error);
          return;
        }
        // One group a turn, as they would arrive from a slower library, then the end.
        for (auto& g : scan.groups)
          MainLoop::main().post(owner, [group, g] {
            if (group) group(g);
          });
        MainLoop::main().post(owner, [group] {
          if (group) group(nullptr);
        });
      });
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(
    const Image& image, std::function<void(const std::string& path, std::optional<LibraryError>)> done) {
  // Every outcome, even an immediate argument error, reaches `done` later through a main-loop
  // post, never within this call.
  auto finish = [done](std::string path, std::optional<LibraryError> error) {
    MainLoop::main().post([done, path = std::move(path), error = std::move(error)] {
      if (done) done(path, error);
    });
  };
  const std::string folder = ImagePickerController::libraryFolder();
  std::error_code ec;
  // Code -2 means a null image, -1 an unusable folder and -3 a failed or impossible write.
  if (image.isNull()) return finish({}, LibraryError{-2, "no picture to store"});
  if (folder.empty() || !fs::is_directory(folder, ec))
    return finish({}, LibraryError{-1, "the pictures folder cannot be read: " + folder});
  // The JPEG is encoded at quality 0.9 on the calling thread, so the queued task holds only the
  // bytes.
  const auto bytes = image.jpegData(0.9);
  libraryQueue().async([folder, bytes, finish] {
    // The next free name "IMG_0001.JPG" on.
    for (int n = 1; n < 100000; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.JPG", n);
      const fs::path target = fs::path(folder) / name;
      std::error_code existsEc;
      // An error while checking counts as absent, since fs::exists then returns false.
      if (fs::exists(target, existsEc)) continue;
      const std::string_view jpeg(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (!OwnerOnlyFile::write(target.string(), jpeg))
        return finish({}, LibraryError{-3, "the picture could not be written to " + folder});
      return finish(target.string(), std::nullopt);
    }
    finish({}, LibraryError{-3, "no free picture name in " + folder});
  });
}

}  // namespace platform::media
