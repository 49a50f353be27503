// The photo library over a real pictures folder in the sandbox: groups, assets in order,
// EXIF GPS positions, thumbnails, writing to saved photos, and the folder watch.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/foundation/notification_center.h"
#include "platform/media/photo_library.h"
#include "platform/media/picture_file.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test its own Pictures folder inside the harness sandbox and drives the
// asynchronous library calls to completion through the harness loop.
class PhotoLibraryTest : public ::testing::Test {
 protected:
  // The library takes its folder from FIELDSTAFF_PICTURES_DIR, as MissingFolderIsAFailure shows by
  // pointing it elsewhere, so the variable must be set before the test body makes any
  // AssetsLibrary.
  void SetUp() override {
    dir = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(dir);
    setenv("FIELDSTAFF_PICTURES_DIR", dir.c_str(), 1);
  }
  // Unset so that no later test sees this test's sandbox path.
  void TearDown() override { unsetenv("FIELDSTAFF_PICTURES_DIR"); }

  // Writes a sample JPEG, 64 by 48 by default, then stamps a GPS position on it when one is given;
  // an ASSERT failure inside a void helper returns only from the helper, not from the test.
  void picture(const fs::path& path, std::optional<location::Coordinate> where = std::nullopt, int w = 64,
               int hgt = 48) {
    ASSERT_TRUE(writeSamplePicture(path.string(), w, hgt));
    if (where) ASSERT_TRUE(writePictureLocation(path.string(), *where));
  }

  // Every group the library hands over, until the end mark; or the failure.
  struct Listing {
    std::vector<std::shared_ptr<AssetsGroup>> groups;
    bool ended = false;
    std::optional<LibraryError> error;
  };
  // The lambdas hold the Listing through a shared_ptr captured by value, so a callback that fires
  // after list() returns still writes into a live object; the caller gets a copy of whatever had
  // arrived by then.
  Listing list(const std::shared_ptr<AssetsLibrary>& library, unsigned types = AssetsGroupAll) {
    auto listing = std::make_shared<Listing>();
    library->enumerateGroupsWithTypes(
        types, library,
        [listing](std::shared_ptr<AssetsGroup> g) {
          // A null group is the end mark, not an empty album.
          if (g) listing->groups.push_back(g);
          else listing->ended = true;
        },
        [listing](const LibraryError& e) { listing->error = e; });
    // Stops on the end mark or on the first error, whichever comes first, with a limit of 30.
    EXPECT_TRUE(h.runUntil([&] { return listing->ended || listing->error.has_value(); }, 30));
    return *listing;
  }
  std::vector<std::shared_ptr<Asset>> assetsOf(const std::shared_ptr<AssetsGroup>& group) {
    std::optional<std::vector<std::shared_ptr<Asset>>> out;
    auto owner = std::make_shared<int>(0);
    // The callback fills a local by reference, so the loop below must see it arrive before this
    // function returns.
    group->enumerateAssets(owner, [&](std::vector<std::shared_ptr<Asset>> a) { out = std::move(a); });
    EXPECT_TRUE(h.runUntil([&] { return out.has_value(); }, 30));
    // On timeout the EXPECT above fails and an empty list is returned.
    return out.value_or(std::vector<std::shared_ptr<Asset>>{});
  }

  fstest::Harness h;
  fs::path dir;
};

// The top folder counts only its two readable JPEGs: the text file and the broken JPEG are
// skipped, and the dot-prefixed folder is not listed. Albums follow saved photos in byte order, so
// "Empty" (0x45) comes before the UTF-8 name, whose first byte is 0xE6.
TEST_F(PhotoLibraryTest, PicturesFolderIsSavedPhotosAndSubFoldersAreAlbums) {
  picture(dir / "IMG_0002.jpg");
  picture(dir / "IMG_0001.jpg", location::Coordinate{39.9087, 116.3975});
  { std::ofstream(dir / "notes.txt") << "not a picture"; }
  { std::ofstream(dir / "broken.jpg") << "not a JPEG either"; }
  fs::create_directories(dir / "旅行");
  picture(dir / "旅行" / "a.jpg");
  fs::create_directories(dir / "Empty");
  fs::create_directories(dir / ".hidden");
  picture(dir / ".hidden" / "x.jpg");

  auto library = std::make_shared<AssetsLibrary>();
  const Listing listing = list(library);
  ASSERT_FALSE(listing.error);
  ASSERT_EQ(listing.groups.size(), 3u);
  EXPECT_EQ(listing.groups[0]->type(), AssetsGroupSavedPhotos);
  EXPECT_EQ(listing.groups[0]->name(), "相机胶卷");
  EXPECT_EQ(listing.groups[0]->numberOfAssets(), 2);
  EXPECT_FALSE(listing.groups[0]->posterImage().isNull());
  EXPECT_EQ(listing.groups[1]->name(), "Empty");
  EXPECT_EQ(listing.groups[1]->numberOfAssets(), 0);
  EXPECT_TRUE(listing.groups[1]->posterImage().isNull());
  EXPECT_EQ(listing.groups[2]->name(), "旅行");
  EXPECT_EQ(listing.groups[2]->type(), AssetsGroupAlbum);
  EXPECT_EQ(listing.groups[2]->numberOfAssets(), 1);
  // Setting the filter to videos changes the count on the same group object, so one JPEG becomes
  // zero.
  listing.groups[2]->setAssetsFilter(AssetsFilter::AllVideos);
  EXPECT_EQ(listing.groups[2]->numberOfAssets(), 0);

  // Only the types asked for.
  const Listing albumsOnly = list(library, AssetsGroupAlbum);
  // Asking only for albums leaves out the saved photos group, which leaves the two folders.
  ASSERT_EQ(albumsOnly.groups.size(), 2u);
  EXPECT_EQ(albumsOnly.groups[0]->name(), "Empty");

  // Assets in file-name order, with their positions, thumbnails and addresses.
  const auto assets = assetsOf(listing.groups[0]);
  ASSERT_EQ(assets.size(), 2u);
  // IMG_0001 comes first even though it was written second, because assets follow file-name order,
  // not creation order.
  EXPECT_EQ(fs::path(assets[0]->path()).filename(), "IMG_0001.jpg");
  ASSERT_TRUE(assets[0]->location());
  EXPECT_NEAR(assets[0]->location()->latitude, 39.9087, 1e-5);
  EXPECT_NEAR(assets[0]->location()->longitude, 116.3975, 1e-5);
  EXPECT_FALSE(assets[1]->location());
  EXPECT_EQ(assets[0]->dimensions(), (Size{64, 48}));
  // The thumbnail is square at kThumbnailPixels on both sides, even though the source is 64 by 48.
  EXPECT_EQ(assets[0]->thumbnail().pixelWidth(), Asset::kThumbnailPixels);
  EXPECT_EQ(assets[0]->thumbnail().pixelHeight(), Asset::kThumbnailPixels);
  ASSERT_EQ(assets[0]->urls().size(), 1u);
  EXPECT_EQ(assets[0]->urls().begin()->first, "image/jpeg");
  EXPECT_EQ(assets[0]->urls().begin()->second, "file://" + (dir / "IMG_0001.jpg").string());
  // Fitted to the screen's pixels, never enlarged.
  EXPECT_EQ(assets[0]->fullScreenImage().pixelWidth(), 64);
}

TEST_F(PhotoLibraryTest, GpsPositionsReadBackWithTheirHemispheres) {
  struct Case {
    location::Coordinate where;
  } cases[] = {{{39.9087, 116.3975}}, {{-33.8568, 151.2153}}, {{40.6892, -74.0445}}, {{-22.9519, -43.2105}},
               {{0, 0}}};
  int i = 0;
  for (const auto& c : cases) {
    const fs::path p = dir / ("p" + std::to_string(i++) + ".jpg");
    picture(p, c.where);
    const auto read = pictureLocation(p.string());
    ASSERT_TRUE(read) << p;
    EXPECT_NEAR(read->latitude, c.where.latitude, 1e-5) << p;
    EXPECT_NEAR(read->longitude, c.where.longitude, 1e-5) << p;
    // The picture is still a picture of the same size.
    EXPECT_EQ(pictureFileSize(p.string()), (Size{64, 48}));
  }
  picture(dir / "plain.jpg");
  EXPECT_FALSE(pictureLocation((dir / "plain.jpg").string()));
  EXPECT_FALSE(pictureLocation((dir / "missing.jpg").string()));
  // A position off the globe is no position.
  picture(dir / "bad.jpg", location::Coordinate{95, 10});
  // Writing latitude 95 succeeded, since picture() asserts it, but reading it back yields nothing
  // because the value is beyond ±90.
  EXPECT_FALSE(pictureLocation((dir / "bad.jpg").string()));
  { std::ofstream(dir / "text.jpg") << "text"; }
  // Writing a position into a file that is not a JPEG fails and returns false.
  EXPECT_FALSE(writePictureLocation((dir / "text.jpg").string(), {1, 1}));
}

TEST_F(PhotoLibraryTest, MissingFolderIsAFailure) {
  setenv("FIELDSTAFF_PICTURES_DIR", (dir / "nowhere").c_str(), 1);
  const Listing listing = list(std::make_shared<AssetsLibrary>());
  // A missing folder is reported as an error whose description names the path. No groups arrive
  // and there is no end mark.
  ASSERT_TRUE(listing.error);
  EXPECT_NE(listing.error->description.find("nowhere"), std::string::npos);
  EXPECT_TRUE(listing.groups.empty());
  EXPECT_FALSE(listing.ended);
}

TEST_F(PhotoLibraryTest, ChangesOfPicturesAndAlbumsAreAnnounced) {
  picture(dir / "a.jpg");
  fs::create_directories(dir / "Album");
  auto library = std::make_shared<AssetsLibrary>();
  int changes = 0;
  auto observer = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(observer, AssetsLibrary::kChangedNotification,
                                                  [&](const Notification&) { ++changes; });
  // Watching starts only once the groups have been enumerated, not when the library is
  // constructed.
  EXPECT_FALSE(library->isWatching());
  list(library);
  EXPECT_TRUE(library->isWatching());

  // Each kind of change, one after the other: the watch announces it.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"a picture added to an album", [&] { picture(dir / "Album" / "b.jpg"); }},
      {"a picture added to saved photos", [&] { picture(dir / "c.jpg"); }},
      {"a picture removed", [&] { fs::remove(dir / "a.jpg"); }},
      {"an album added", [&] { fs::create_directories(dir / "New"); }},
      {"a picture renamed", [&] { fs::rename(dir / "c.jpg", dir / "d.jpg"); }},
  };
  // Each step needs at least one announcement within 10; the number of notifications per change is
  // not fixed.
  for (const auto& [what, step] : steps) {
    const int before = changes;
    step();
    EXPECT_TRUE(h.runUntil([&] { return changes > before; }, 10)) << what;
  }
  // A library that is gone watches nothing.
  library.reset();
  h.pump();
  const int before = changes;
  picture(dir / "e.jpg");
  for (int i = 0; i < 5; ++i) h.pump();
  EXPECT_EQ(changes, before);
}

TEST_F(PhotoLibraryTest, WritingToSavedPhotos) {
  auto library = std::make_shared<AssetsLibrary>();
  struct Result {
    bool done = false;
    std::string path;
    std::optional<LibraryError> error;
  };
  auto write = [&](const Image& image) {
    Result r;
    library->writeImageToSavedPhotosAlbum(image, [&](const std::string& path, std::optional<LibraryError> e) {
      // The callback overwrites the whole local Result, and done tells the wait that it arrived.
      r = {true, path, e};
    });
    EXPECT_TRUE(h.runUntil([&] { return r.done; }, 10));
    return r;
  };
  // Nothing to write: an error and no file.
  const Result none = write(Image());
  EXPECT_TRUE(none.error);
  // An empty image produces an error and leaves the folder empty.
  EXPECT_TRUE(fs::is_empty(dir));

  picture(dir / "IMG_0001.JPG");
  const Result stored = write(loadPictureFile((dir / "IMG_0001.JPG").string(), {100, 100}));
  ASSERT_FALSE(stored.error);
  // The new file takes the number after the existing IMG_0001.JPG and keeps its upper-case
  // extension.
  EXPECT_EQ(stored.path, (dir / "IMG_0002.JPG").string());
  // The image was loaded with a 100 by 100 limit, yet it is stored at 64 by 48, because fitting
  // never enlarges.
  EXPECT_EQ(pictureFileSize(stored.path), (Size{64, 48}));
}

}  // namespace
