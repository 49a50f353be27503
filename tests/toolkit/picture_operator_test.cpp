// The picture operator end to end: the sheet, the platform's picker over a camera stand-in
// folder and the pictures folder, the stored picture or movie under the screen's id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Core/LocalFileManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PictureOperator.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/sandbox.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::media;
namespace fs = std::filesystem;

namespace {

// A screen that takes pictures the way the feature screens do.
class PickerScreen : public BaseViewController {
 public:
  void imageReady() override { ++imageReadyCalls; }
  void processImage() override { ++processImageCalls; }
  void videoReady() override { ++videoReadyCalls; }
  // When this returns true, the operator leaves picking to the screen and presents nothing.
  bool choosePhoto() override {
    ++choosePhotoCalls;
    return answersChoosePhoto;
  }
  void requestFailed(const std::string& text, std::int32_t code) override {
    failures.emplace_back(text, code);
    // Forwarding keeps the base handling, which the store test sees as the prompt text.
    BaseViewController::requestFailed(text, code);
  }
  int imageReadyCalls = 0, processImageCalls = 0, videoReadyCalls = 0, choosePhotoCalls = 0;
  bool answersChoosePhoto = false;
  std::vector<std::pair<std::string, std::int32_t>> failures;
};

class PictureOperatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = fs::path(h.sandbox()) / "camera";
    library = fs::path(h.sandbox()) / "library";
    fs::create_directories(camera);
    fs::create_directories(library);
    // The picker lists the files in these two sandbox folders as its camera and library sources.
    setenv("FIELDSTAFF_CAMERA_DIR", camera.c_str(), 1);
    setenv("FIELDSTAFF_PICTURES_DIR", library.c_str(), 1);
    screen = std::make_shared<PickerScreen>();
    h.showRoot(screen);
    op = PictureOperator::init();
    op->setDelegate(screen);
    op->setQulity(1);
    // Every picture or movie picked in these tests is stored under the id "pic-1".
    op->setPid("pic-1");
  }
  void TearDown() override {
    unsetenv("FIELDSTAFF_CAMERA_DIR");
    unsetenv("FIELDSTAFF_PICTURES_DIR");
  }

  std::shared_ptr<ImagePickerController> picker() {
    auto p = std::dynamic_pointer_cast<ImagePickerController>(screen->presentedViewController());
    // Waits up to 30 s for the picker to list its entries.
    if (p) EXPECT_TRUE(h.runUntil([&] { return p->isLoaded(); }, 30));
    return p;
  }
  // Through the sheet, as a user: "拍照" or "选图".
  std::shared_ptr<ImagePickerController> openFromSheet(const std::string& button) {
    op->beginToWork();
    auto sheet = op->sheet();
    EXPECT_TRUE(sheet && sheet->isVisible());
    for (int i = 0; sheet && i < sheet->numberOfButtons(); ++i)
      if (sheet->buttonTitleAtIndex(i) == button) EXPECT_TRUE(h.tap(sheet->buttonAtIndex(i)));
    // Gives the tap's presentation time to finish; a null result means nothing was presented.
    h.advance(1);
    return picker();
  }
  std::string stored() const { return LocalFileManager::manager()->pathForImageFile("pic-1"); }

  fstest::Harness h;
  fs::path camera, library;
  std::shared_ptr<PickerScreen> screen;
  std::shared_ptr<PictureOperator> op;
};

TEST_F(PictureOperatorTest, SheetOffersTakeAndChooseWithCancelLast) {
  op->beginToWork();
  auto sheet = op->sheet();
  ASSERT_TRUE(sheet);
  std::vector<std::string> titles;
  for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
  EXPECT_EQ(titles, (std::vector<std::string>{"拍照", "选图", "取消"}));
  ASSERT_TRUE(h.tap(sheet->buttonAtIndex(sheet->cancelButtonIndex())));
  h.advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
}

// The sheet's choices come from the localisation table, and a translated choice still does
// what it says.
TEST_F(PictureOperatorTest, TranslatedChoicesKeepTheirMeaning) {
  const std::string resources = h.sandbox() + "/resources";
  fs::create_directories(resources + "/i18n");
  // Only the two choices are translated; "取消" stays as it is.
  std::ofstream(resources + "/i18n/en.json") << R"({"拍照": "Take photo", "选图": "Choose photo"})";
  const std::string saved = platform::Sandbox::resourcePath();
  platform::Sandbox::setResourcePath(resources);
  platform::Localization::setLanguage("en");
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 640, 480));
  auto p = openFromSheet("Take photo");
  // Settings are restored right after opening, before the checks.
  platform::Sandbox::setResourcePath(saved);
  platform::Localization::setLanguage("zh-Hans");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sourceType(), PickerSourceType::Camera);
}

TEST_F(PictureOperatorTest, CameraPhotoIsStoredFittedToTheQualityBound) {
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 3264, 2448));
  auto p = openFromSheet("拍照");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->sourceType(), PickerSourceType::Camera);
  ASSERT_EQ(p->entries().size(), 1u);
  ASSERT_TRUE(h.tap(p->entries()[0].cell));
  h.advance(1);
  EXPECT_EQ(screen->presentedViewController(), nullptr) << "the screen dismisses the picker";
  EXPECT_EQ(screen->processImageCalls, 1);
  ASSERT_TRUE(h.runUntil([&] { return screen->imageReadyCalls == 1; }, 30));
  // Quality 1 fits 3264x2448 into 300x225, keeping the 4:3 shape.
  EXPECT_EQ(pictureFileSize(stored()), (Size{300, 225}));
  EXPECT_TRUE(h.logContains("take photo"));
  EXPECT_TRUE(h.logContains("{3264, 2448}"));

  // A second pick under the same id replaces the file, at another quality.
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 1000, 2000));
  op->setQulity(2);
  // true opens the camera at once, with no sheet.
  op->showImagePicker(true);
  h.advance(1);
  auto again = picker();
  ASSERT_TRUE(again);
  ASSERT_TRUE(h.tap(again->entries()[0].cell));
  ASSERT_TRUE(h.runUntil([&] { return screen->imageReadyCalls == 2; }, 30));
  // Quality 2 fits 1000x2000 into 50x100, and the file under "pic-1" is replaced.
  EXPECT_EQ(pictureFileSize(stored()), (Size{50, 100}));
}

TEST_F(PictureOperatorTest, EditingStoresTheCropNotTheWholePhoto) {
  // The sample's dark square lies at x 220-340, y 110-170 of 400 x 200.
  ASSERT_TRUE(writeSamplePicture((library / "wide.jpg").string(), 400, 200));
  op->setNeedEdit(true);
  op->showImagePicker(false);
  h.advance(1);
  auto p = picker();
  ASSERT_TRUE(p);
  ASSERT_TRUE(h.tap(p->entries()[0].cell));
  ASSERT_TRUE(p->isEditing());
  // The move is clamped: a 200x200 square in a 400-wide picture can start at most at 400-200 =
  // 200.
  p->moveCrop({1000, 0});
  EXPECT_EQ(p->cropRect(), Rect(200, 0, 200, 200));
  ASSERT_TRUE(h.tap(p->useButton()));
  ASSERT_TRUE(h.runUntil([&] { return screen->imageReadyCalls == 1; }, 30));
  // The 200x200 crop is stored at 1.5 times, 300x300.
  EXPECT_EQ(pictureFileSize(stored()), (Size{300, 300})) << "the square crop, not the 2:1 photo";
  // Stored at 1.5 times: (100, 200) is (266, 133) of the photo, inside the dark square; the
  // centred square would have put (166, 133) there, in the light gradient.
  auto out = Image::fromFile(stored());
  EXPECT_LT(out.pixelAt(100, 200).red255(), 120);
}

TEST_F(PictureOperatorTest, LibraryChoiceGoesToADelegateThatPicksItsOwnWay) {
  screen->answersChoosePhoto = true;
  ASSERT_TRUE(writeSamplePicture((library / "a.jpg").string(), 100, 100));
  // Choosing from the sheet goes to choosePhoto, so openFromSheet finds no picker.
  EXPECT_EQ(openFromSheet("选图"), nullptr);
  EXPECT_EQ(screen->choosePhotoCalls, 1);
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  EXPECT_TRUE(h.logContains("choose photo"));
}

TEST_F(PictureOperatorTest, UnavailableSourceOrNoScreenPresentsNothing) {
  unsetenv("FIELDSTAFF_PICTURES_DIR");
  // A pictures folder that does not exist makes the library source unavailable.
  setenv("FIELDSTAFF_PICTURES_DIR", (library / "missing").c_str(), 1);
  op->showImagePicker(false);
  EXPECT_EQ(screen->presentedViewController(), nullptr);

  struct ViewDelegate : PictureOperatorDelegate {};
  auto viewDelegate = std::make_shared<ViewDelegate>();
  auto loose = PictureOperator::init();
  loose->setDelegate(viewDelegate);
  // A delegate that is no view controller gives no presenting screen, so neither call below
  // presents anything or makes a sheet.
  EXPECT_EQ(loose->needVC(), nullptr);
  loose->showImagePicker(true);
  loose->beginToWork();
  EXPECT_EQ(loose->sheet(), nullptr);
  // A view delegate names the screen that presents.
  loose->setViewControlldelegate(screen);
  EXPECT_EQ(loose->needVC(), screen);
}

TEST_F(PictureOperatorTest, APictureThatCannotBeStoredIsReportedNotReady) {
  ASSERT_TRUE(writeSamplePicture((camera / "IMG.jpg").string(), 640, 480));
  // The cache folder replaced by a file: nothing can be written below it, not even by root.
  const std::string folder = LocalFileManager::manager()->thumbnailFolder();
  fs::remove_all(folder);
  { std::ofstream(folder) << "in the way"; }
  op->showImagePicker(true);
  h.advance(1);
  auto p = picker();
  ASSERT_TRUE(p);
  ASSERT_TRUE(h.tap(p->entries()[0].cell));
  ASSERT_TRUE(h.runUntil([&] { return !screen->failures.empty(); }, 30));
  EXPECT_EQ(screen->imageReadyCalls, 0);
  // The failure reaches requestFailed with the operator's own text and code, and imageReady never
  // runs.
  EXPECT_EQ(screen->failures[0], std::make_pair(std::string(PictureOperator::kStoreFailedText),
                                                PictureOperator::kStoreFailedCode));
  EXPECT_EQ(h.promptText(), PictureOperator::kStoreFailedText);
}

class VideoOperatorTest : public PictureOperatorTest {
 protected:
  void SetUp() override {
    PictureOperatorTest::SetUp();
    std::string error;
    // Names give the lengths: a 3-second clip and a 12-second one, on either side of the 8 s
    // limit.
    ASSERT_TRUE(writeSampleClip((library / "a-3s.mov").string(), 3, 320, 240, 15, true, &error)) << error;
    ASSERT_TRUE(writeSampleClip((library / "b-12s.mov").string(), 12, 160, 120, 10, false, &error)) << error;
  }
};

TEST_F(VideoOperatorTest, AShortClipIsExportedUnderTheIdALongOneCannotBeChosen) {
  { std::ofstream(stored()) << "left over from an earlier export"; }
  op->showAvPicker(false);
  h.advance(1);
  auto p = picker();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->videoMaximumDuration(), 8.0);
  ASSERT_EQ(p->entries().size(), 2u);
  // chooseEntry refuses the 12 s clip, over the 8 s limit.
  EXPECT_FALSE(p->chooseEntry(1)) << "12 s is over the limit";
  ASSERT_TRUE(h.tap(p->entries()[0].cell));
  EXPECT_TRUE(h.overlayShowing(PictureOperator::kProcessingVideoText));
  ASSERT_TRUE(h.runUntil([&] { return screen->videoReadyCalls == 1; }, 60));
  const MovieInfo info = probeMovie(stored());
  EXPECT_TRUE(info.valid);
  // The export comes out 640x480 from a 320x240 clip, so its size is the export's own.
  EXPECT_EQ(info.width, 640);
  EXPECT_EQ(info.height, 480);
  EXPECT_NEAR(info.duration, 3.0, 0.2);
  // The movie is stored under the bare id, with no extension.
  EXPECT_EQ(fs::path(stored()).extension(), "");
}

TEST_F(VideoOperatorTest, AFailedExportAlertsACancelledOneStillHidesTheOverlay) {
  // Failure: a picked file that is no movie.
  ImagePickerController any;
  PickedMedia bad;
  bad.mediaType = PickerMediaType::Movie;
  bad.path = (library / "nothing.mov").string();
  // Calls the delegate method directly with a path that holds no movie; the overlay shows at once,
  // then an alert with a single "确认" button replaces it.
  op->imagePickerControllerDidFinishPickingMediaWithInfo(any, bad);
  EXPECT_TRUE(h.overlayShowing(PictureOperator::kProcessingVideoText));
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }, 60));
  auto alert = h.visibleAlert();
  EXPECT_EQ(alert->message(), PictureOperator::kVideoFailedText);
  EXPECT_EQ(alert->tag(), PictureOperator::kVideoFailedAlertTag);
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"确认"}));
  EXPECT_FALSE(h.overlayShowing(PictureOperator::kProcessingVideoText));
  EXPECT_EQ(screen->videoReadyCalls, 0);
  ASSERT_TRUE(h.tapAlertButton("确认"));

  // Cancelled: no alert, no videoReady, and the overlay no longer blocks the screen.
  PickedMedia good = bad;
  good.path = (library / "a-3s.mov").string();
  op->imagePickerControllerDidFinishPickingMediaWithInfo(any, good);
  ASSERT_TRUE(op->exportSession());
  // Cancelling the export hides the overlay with no alert, no videoReady and no file under the id.
  op->exportSession()->cancelExport();
  ASSERT_TRUE(h.runUntil([&] { return !h.overlayShowing(PictureOperator::kProcessingVideoText); }, 60));
  EXPECT_EQ(h.visibleAlert(), nullptr);
  EXPECT_EQ(screen->videoReadyCalls, 0);
  EXPECT_FALSE(fs::exists(stored()));
}

}  // namespace
