// Movie export and the platform's picker over a folder, with pictures and clips the tests
// make themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/media/image_picker.h"
#include "platform/media/movie_player.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/qt/render.h"
#include "platform/ui/button.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// Writes a clip of the given length and size at 15 frames per second. A failure only marks the
// test as failed, and the path is returned anyway.
std::string clip(const fs::path& dir, const std::string& name, double seconds, int w = 320, int h = 240) {
  const std::string path = (dir / name).string();
  std::string error;
  EXPECT_TRUE(writeSampleClip(path, seconds, w, h, 15, true, &error)) << error;
  return path;
}

TEST(VideoExport, ExportsToQuickTime640x480WithH264AndAac) {
  fstest::Harness h;
  const fs::path dir = h.sandbox();
  // A wide clip is fitted inside 640 x 480 (black bars), never cut or stretched.
  const std::string source = clip(dir, "wide.mp4", 3, 480, 270);
  const std::string out = (dir / "exported").string();  // cache names have no extension
  auto session = std::make_shared<VideoExportSession>(source, out);
  bool ended = false;
  session->exportAsynchronously([&] { ended = true; });
  // Export runs asynchronously. runUntil keeps the loop going for up to 60 s until the completion
  // block sets ended.
  ASSERT_TRUE(h.runUntil([&] { return ended; }, 60));
  ASSERT_EQ(session->status(), ExportStatus::Completed) << session->error();
  const MovieInfo info = probeMovie(out);
  ASSERT_TRUE(info.valid);
  // 480×270 is 16:9. Fitted into 640×480 the picture takes 640×360, leaving bars, while the file
  // stays 640×480.
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 480);
  EXPECT_EQ(info.videoCodec, "h264");
  EXPECT_EQ(info.audioCodec, "aac");
  EXPECT_NEAR(info.duration, 3.0, 0.2);
}

TEST(VideoExport, FailedAndCancelledExportsLeaveNoFile) {
  fstest::Harness h;
  const fs::path dir = h.sandbox();
  const std::string notAMovie = (dir / "notes.mov").string();
  { std::ofstream(notAMovie) << "not a movie"; }
  const std::string source = clip(dir, "ok.mov", 2);
  struct Case {
    std::string source;
    bool cancel;
    ExportStatus expected;
  } cases[] = {{notAMovie, false, ExportStatus::Failed}, {(dir / "missing.mov").string(), false, ExportStatus::Failed},
               {source, true, ExportStatus::Cancelled}};
  for (const auto& c : cases) {
    const std::string out = (dir / "out").string();
    auto session = std::make_shared<VideoExportSession>(c.source, out);
    bool ended = false;
    // Cancelling before the export starts must end in Cancelled rather than an export.
    if (c.cancel) session->cancelExport();
    session->exportAsynchronously([&] { ended = true; });
    ASSERT_TRUE(h.runUntil([&] { return ended; }, 60));
    EXPECT_EQ(session->status(), c.expected) << c.source;
    // None of the three may leave an output file behind, not even a partial one.
    EXPECT_FALSE(fs::exists(out)) << c.source;
  }
}

TEST(PictureFile, StoresFittedPicturesUprightAndAtomically) {
  fstest::Harness h;
  const fs::path dir = h.sandbox();
  struct Case {
    int w, h;
    Size bound;
    std::optional<Rect> crop;
    Size stored;
  } cases[] = {
      {3264, 2448, {300, 300}, std::nullopt, {300, 225}},
      {200, 100, {300, 300}, std::nullopt, {300, 150}},  // smaller pictures are enlarged
      {1000, 2000, {100, 100}, std::nullopt, {50, 100}},
      {400, 200, {300, 300}, Rect(200, 0, 200, 200), {300, 300}},
  };
  for (const auto& c : cases) {
    const std::string source = (dir / "in.jpg").string();
    ASSERT_TRUE(writeSamplePicture(source, c.w, c.h));
    const std::string out = (dir / "out").string();
    ASSERT_TRUE(storeScaledPicture(source, c.crop, c.bound, 0.5, out));
    EXPECT_EQ(pictureFileSize(out), c.stored) << c.w << "x" << c.h;
  }
  std::string error;
  EXPECT_FALSE(storeScaledPicture((dir / "none.jpg").string(), std::nullopt, {300, 300}, 0.5,
                                  (dir / "out2").string(), &error));
  EXPECT_FALSE(error.empty());
  // A failed store must not leave the output file.
  EXPECT_FALSE(fs::exists(dir / "out2"));
  // A folder that cannot hold the file: nothing is written and the reason is given.
  EXPECT_FALSE(storeScaledPicture((dir / "in.jpg").string(), std::nullopt, {300, 300}, 0.5,
                                  (dir / "in.jpg" / "x").string(), &error));
}

// The picture folder holds one 640×480 photo, a 3 s and a 12 s clip, and a text file. The
// environment variable points the picker at it, and TearDown removes the variable.
class PickerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(dir);
    ASSERT_TRUE(writeSamplePicture((dir / "a-photo.jpg").string(), 640, 480));
    clip(dir, "b-short.mov", 3);
    clip(dir, "c-long.mov", 12);
    { std::ofstream(dir / "d-notes.txt") << "not media"; }
    setenv("FIELDSTAFF_PICTURES_DIR", dir.c_str(), 1);
  }
  void TearDown() override { unsetenv("FIELDSTAFF_PICTURES_DIR"); }

  struct Recorder : ImagePickerControllerDelegate {
    std::vector<PickedMedia> picked;
    void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMedia& info) override {
      picked.push_back(info);
    }
  };

  // Shows a picker limited to the given types and longest movie length, then waits up to 30 s for
  // it to list the folder.
  std::shared_ptr<ImagePickerController> open(std::vector<PickerMediaType> types, double limit) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setMediaTypes(std::move(types));
    picker->setVideoMaximumDuration(limit);
    picker->setDelegate(recorder);
    h.showRoot(picker);
    EXPECT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    return picker;
  }

  fstest::Harness h;
  fs::path dir;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(PickerFolder, OffersOnlyTheKindAskedForAndRefusesMoviesOverTheLimit) {
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(PickerSourceType::PhotoLibrary));
  auto pictures = open({PickerMediaType::Image}, 8);
  // Asking for images only offers the photo alone. The text file is never listed.
  ASSERT_EQ(pictures->entries().size(), 1u);
  EXPECT_EQ(pictures->entries()[0].pixelSize, (Size{640, 480}));

  auto movies = open({PickerMediaType::Movie}, 8);
  ASSERT_EQ(movies->entries().size(), 2u);
  const auto& shortClip = movies->entries()[0];
  const auto& longClip = movies->entries()[1];
  EXPECT_TRUE(shortClip.selectable);
  // With an 8 s limit the 3 s clip can be chosen and the 12 s one cannot.
  EXPECT_FALSE(longClip.selectable);
  // The 12 s clip's cell is disabled and choosing it does nothing; the 3 s one is handed over.
  EXPECT_FALSE(longClip.cell->isEnabled());
  EXPECT_FALSE(movies->chooseEntry(1));
  EXPECT_TRUE(recorder->picked.empty());
  // Tapping the short clip hands it over at once with its path and its length of about 3 s.
  ASSERT_TRUE(h.tap(shortClip.cell));
  ASSERT_EQ(recorder->picked.size(), 1u);
  EXPECT_EQ(recorder->picked[0].mediaType, PickerMediaType::Movie);
  EXPECT_EQ(recorder->picked[0].path, (dir / "b-short.mov").string());
  EXPECT_NEAR(recorder->picked[0].duration, 3.0, 0.2);
}

TEST_F(PickerFolder, EditingCropsAMovableSquareKeptInsideThePicture) {
  auto picker = std::make_shared<ImagePickerController>();
  picker->setAllowsEditing(true);
  picker->setDelegate(recorder);
  h.showRoot(picker);
  ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  ASSERT_TRUE(picker->isEditing());
  EXPECT_TRUE(recorder->picked.empty());
  // On 640×480 the square side is the shorter edge, 480, centred at x = (640 − 480) / 2 = 80.
  EXPECT_EQ(picker->cropRect(), Rect(80, 0, 480, 480));  // centred at first
  // Dragged far to the left: it stops at the picture's edge.
  h.pan(picker->cropFrame(), {100, 100}, {-300, 100});
  EXPECT_EQ(picker->cropRect(), Rect(0, 0, 480, 480));
  picker->moveCrop({1000, 1000});
  // Moving far to the right clamps x at 640 − 480 = 160.
  EXPECT_EQ(picker->cropRect(), Rect(160, 0, 480, 480));
  ASSERT_TRUE(h.tap(picker->useButton()));
  ASSERT_EQ(recorder->picked.size(), 1u);
  // The delegate receives the crop as it stood when Use was tapped, and editing ends.
  EXPECT_EQ(recorder->picked[0].cropRect, Rect(160, 0, 480, 480));
  EXPECT_FALSE(picker->isEditing());
}

TEST_F(PickerFolder, ACameraNeedsARealOneOrItsStandInFolder) {
  unsetenv("FIELDSTAFF_CAMERA_DIR");
  const bool realCamera = ImagePickerController::isSourceTypeAvailable(PickerSourceType::Camera);
  setenv("FIELDSTAFF_CAMERA_DIR", (dir / "nowhere").c_str(), 1);
  // A camera folder that does not exist changes nothing compared with the machine's own camera. An
  // existing folder makes the camera available.
  EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(PickerSourceType::Camera), realCamera);
  setenv("FIELDSTAFF_CAMERA_DIR", dir.c_str(), 1);
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(PickerSourceType::Camera));
  unsetenv("FIELDSTAFF_CAMERA_DIR");
  setenv("FIELDSTAFF_PICTURES_DIR", (dir / "nowhere").c_str(), 1);
  // Without an existing pictures folder the photo library is not available.
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(PickerSourceType::PhotoLibrary));
}

}  // namespace

namespace {

TEST(MoviePlayer, ShowsTheMovieFullScreenAndClosesOnDone) {
  fstest::Harness h;
  const std::string path = clip(h.sandbox(), "play.mov", 1, 320, 240);
  auto root = std::make_shared<platform::ui::ViewController>();
  h.showRoot(root);
  auto player = std::make_shared<MoviePlayerViewController>(path);
  bool ended = false;
  player->setFinishedHandler([&] { ended = true; });
  root->presentViewController(player, true);
  h.advance(1);
  // Waits until a first frame is shown or an error appears, so a failure shows up as an error
  // instead of a timeout.
  ASSERT_TRUE(h.runUntil([&] { return !player->currentFrame().isNull() || !player->errorText().empty(); }, 20));
  ASSERT_EQ(player->errorText(), "");
  EXPECT_EQ(player->currentFrame().pixelWidth(), 320);
  EXPECT_TRUE(h.runUntil([&] { return ended; }, 20)) << "a 1 s movie plays to its end";
  // Done dismisses the player, leaving the root with nothing presented.
  ASSERT_TRUE(h.tap(player->doneButton()));
  h.advance(1);
  EXPECT_EQ(root->presentedViewController(), nullptr);

  // Something that is no movie: a readable reason on screen, no crash.
  const std::string junk = (fs::path(h.sandbox()) / "junk.mov").string();
  { std::ofstream(junk) << "not a movie"; }
  auto bad = std::make_shared<MoviePlayerViewController>(junk);
  root->presentViewController(bad, true);
  h.advance(1);
  // Junk must end in a non-empty error text shown by the player.
  EXPECT_TRUE(h.runUntil([&] { return !bad->errorText().empty(); }, 20));
}

}  // namespace

namespace {

// A 4:3 movie on the tall portrait screen: fitted it leaves black bands above and below;
// filled it covers the screen and its sides are cut off, centred.
TEST(MoviePlayer, AspectFillCoversTheScreenAndCutsTheSides) {
  fstest::Harness h;
  const std::string path = clip(h.sandbox(), "fill.mov", 2, 320, 240);
  auto root = std::make_shared<platform::ui::ViewController>();
  h.showRoot(root);
  auto player = std::make_shared<MoviePlayerViewController>(path);
  // Players start in aspect-fit mode.
  EXPECT_EQ(player->scalingMode(), MovieScalingMode::AspectFit);
  root->presentViewController(player, false);
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return !player->currentFrame().isNull() || !player->errorText().empty(); }, 20));
  ASSERT_EQ(player->errorText(), "");
  auto v = player->view();
  const Rect b = v->bounds();
  // A pixel counts as lit when its summed RGB exceeds 0.05, so a pixel that is nearly black still
  // counts as band.
  auto lit = [](const Color& c) { return c.r + c.g + c.b > 0.05; };
  // Whether anything of the picture shows in the outermost rows and columns (the moving
  // pattern may be dark in places, so a whole line is looked at).
  auto edgesLit = [&] {
    const Image shot = platform::qt::renderView(*v, 1);
    const int w = shot.pixelWidth(), ht = shot.pixelHeight();
    auto row = [&](int y) {
      for (int x = 0; x < w; ++x)
        if (lit(shot.pixelAt(x, y))) return true;
      return false;
    };
    auto column = [&](int x) {
      for (int y = 0; y < ht; ++y)
        if (lit(shot.pixelAt(x, y))) return true;
      return false;
    };
    // Checks the top and bottom rows and the left and right columns, each one pixel in from the
    // edge.
    return std::vector<bool>{row(1), row(ht - 2), column(1), column(w - 2)};
  };
  // On a tall portrait screen a 4:3 picture fills the width, so the bands lie above and below.
  EXPECT_EQ(edgesLit(), (std::vector<bool>{false, false, true, true})) << "fitted: bands above and below";

  player->setScalingMode(MovieScalingMode::AspectFill);
  EXPECT_EQ(edgesLit(), (std::vector<bool>{true, true, true, true})) << "filled: no band anywhere";
  // Filled, the picture's height equals the screen's, its width is height × 4/3, and it is shifted
  // left by half the overflow.
  const Rect r = MoviePlayerViewController::pictureRect(Size{320, 240}, b, MovieScalingMode::AspectFill);
  EXPECT_NEAR(r.height(), b.height(), 1e-6);
  EXPECT_NEAR(r.width(), b.height() * 4 / 3, 1e-6);
  EXPECT_NEAR(r.x(), -(r.width() - b.width()) / 2, 1e-6) << "cut evenly at both sides";
  const Rect wide = MoviePlayerViewController::pictureRect(Size{1000, 100}, Rect(0, 0, 200, 100),
                                                           MovieScalingMode::AspectFill);
  // 1000×100 into 200×100: the fill scale is max(200/1000, 100/100) = 1, so the picture stays
  // 1000×100 and x = −(1000 − 200) / 2 = −400.
  EXPECT_EQ(wide, Rect(-400, 0, 1000, 100));
  root->dismissViewControllerAnimated(false);
  h.advance(1);
}

}  // namespace
