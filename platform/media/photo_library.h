#pragma once
// The photo library: the pictures folder (the one the platform's picker reads,
// ImagePickerController::libraryFolder()) is the saved-photos group and each of its
// sub-folders an album. Assets are the pictures directly in a group's folder, in file-name
// order; their positions come from the pictures' EXIF GPS tags. Folders are read and
// pictures decoded off the main thread; everything is handed back on the main loop.
// From its first enumeration on, the library watches the folders and posts
// kChangedNotification on the main loop when pictures or albums come or go.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/location/coordinate.h"

namespace platform::media {

// Group types, as bits of a mask.
enum AssetsGroupType : unsigned {
  AssetsGroupLibrary = 1,
  AssetsGroupAlbum = 2,
  AssetsGroupEvent = 4,
  AssetsGroupFaces = 8,
  AssetsGroupSavedPhotos = 16,
  AssetsGroupPhotoStream = 32,
  AssetsGroupAll = 0xFFFFFFFFu,
};

enum class AssetsFilter { AllAssets, AllPhotos, AllVideos };

struct LibraryError {
  int code = 0;
  std::string description;
};

// One picture of the library.
class Asset : public Object {
 public:
  Asset(std::string path, Size dimensions, std::optional<location::Coordinate> location, Image thumbnail);

  const std::string& path() const { return path_; }
  // Its representations: media type ("image/jpeg") to the file's address.
  const std::map<std::string, std::string>& urls() const { return urls_; }
  // Where it was taken, from its EXIF GPS tags; none when it has none.
  const std::optional<location::Coordinate>& location() const { return location_; }
  // Upright size in pixels.
  Size dimensions() const { return dimensions_; }
  // A square of the picture's middle, kThumbnailPixels a side.
  const Image& thumbnail() const { return thumbnail_; }
  // The picture fitted to the screen's pixels. Decodes the file: a disk and codec job, so
  // call it off the main thread where the picture may be large.
  Image fullScreenImage() const;

  static constexpr int kThumbnailPixels = 150;

 private:
  std::string path_;
  std::map<std::string, std::string> urls_;
  std::optional<location::Coordinate> location_;
  Size dimensions_;
  Image thumbnail_;
};

class AssetsGroup : public Object {
 public:
  // `pictures`: the readable pictures of the folder, in the library's order.
  AssetsGroup(std::string name, unsigned type, std::string folder, std::vector<std::string> pictures, Image poster);

  const std::string& name() const { return name_; }
  unsigned type() const { return type_; }
  const std::string& folder() const { return folder_; }
  AssetsFilter assetsFilter() const { return filter_; }
  void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
  // Under the filter: the folder holds pictures only, so "all videos" counts none.
  int numberOfAssets() const;
  // The newest picture's thumbnail.
  const Image& posterImage() const { return poster_; }

  // Reads the group's pictures (size, position, thumbnail) off the main thread and hands
  // them over on the main loop in the library's order; skipped once `owner` died.
  void enumerateAssets(std::weak_ptr<const void> owner, std::function<void(std::vector<std::shared_ptr<Asset>>)> done);

 private:
  std::string name_;
  unsigned type_;
  std::string folder_;
  std::vector<std::string> pictures_;
  Image poster_;
  AssetsFilter filter_ = AssetsFilter::AllAssets;
};

class AssetsLibrary : public Object {
 public:
  AssetsLibrary();
  ~AssetsLibrary() override;

  // Posted (object: the library) when the watched folders change.
  static constexpr const char* kChangedNotification = "AssetsLibraryChangedNotification";

  // Reads the pictures folder off the main thread, then hands each group of a type in
  // `types` to `group` on the main loop (saved photos first, then the albums by name), and
  // a null group at the end. A missing or unreadable pictures folder goes to `failure`
  // instead. Both are skipped once `owner` died.
  void enumerateGroupsWithTypes(unsigned types, std::weak_ptr<const void> owner,
                                std::function<void(std::shared_ptr<AssetsGroup>)> group,
                                std::function<void(const LibraryError&)> failure);

  // Stores the picture as a new JPEG in the saved-photos folder and hands its path (or an
  // error: no picture, no folder, a failed write) to `done` on the main loop.
  void writeImageToSavedPhotosAlbum(const Image& image,
                                    std::function<void(const std::string& path, std::optional<LibraryError>)> done);

  // Whether the folders are being watched (after the first enumeration).
  bool isWatching() const;

 private:
  struct Watch;
  std::shared_ptr<Watch> watchFolder(const std::string& folder);
  std::shared_ptr<Watch> watch_;
};

// The EXIF GPS position of a picture file; none without a valid one.
std::optional<location::Coordinate> pictureLocation(const std::string& path);
// Writes an EXIF block with the GPS position into a JPEG file, for made-up pictures (tests,
// sample media). False when the file is no JPEG or cannot be rewritten.
bool writePictureLocation(const std::string& path, location::Coordinate position);

}  // namespace platform::media
