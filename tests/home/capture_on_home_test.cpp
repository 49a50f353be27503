// The picture operator as the home would use it: over the signed-in home, the photo sheet
// opens the platform's picker on the pictures folder (docs/screens/picker.png is a copy of
// the picture this test takes).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Toolkit/PictureOperator.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/ui/application.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using namespace platform::media;

TEST(CaptureOnHome, TheLibraryChoiceOpensThePickerOnThePicturesFolder) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  // The folder lives in the harness's sandbox, so each run fills its own copy.
  const fs::path pictures = fs::path(h.sandbox()) / "Pictures";
  fs::create_directories(pictures);
  // Six pictures in landscape, portrait and square sizes; their count is what the picker must
  // list.
  const int sizes[][2] = {{3264, 2448}, {2448, 3264}, {1600, 1200}, {1200, 1200}, {800, 600}, {640, 960}};
  // Names run from IMG_0000 to IMG_0005, one per size.
  for (std::size_t i = 0; i < std::size(sizes); ++i)
    ASSERT_TRUE(writeSamplePicture((pictures / ("IMG_000" + std::to_string(i) + ".jpg")).string(), sizes[i][0],
                                   sizes[i][1]));
  // A movie in the same folder, which the picker must leave out.
  ASSERT_TRUE(writeSampleClip((pictures / "MOV_0001.mov").string(), 3, 320, 240, 15, true));
  // Set before launch so the app reads this sandbox folder; the 1 overwrites any earlier value.
  setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);

  fstest::HomeClient c(h, server);
  c.launch();
  h.advance(0.2);
  ASSERT_TRUE(c.waitForAddress());
  c.signIn();

  auto op = PictureOperator::init();
  op->setDelegate(c.home());
  op->setQulity(1);
  op->setPid("home-shot");
  // beginToWork shows the operator's sheet; the picker opens only after the sheet's library button
  // is tapped.
  op->beginToWork();
  ASSERT_TRUE(op->sheet());
  ASSERT_TRUE(h.tap(op->sheet()->buttonAtIndex(1)));  // "选图"
  h.advance(1);
  auto picker = std::dynamic_pointer_cast<ImagePickerController>(c.home()->presentedViewController());
  ASSERT_TRUE(picker) << "the home presents the picker";
  // The folder loads after presentation, so the test waits for it within a limit of 30 before
  // counting entries.
  ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
  EXPECT_EQ(picker->sourceType(), PickerSourceType::PhotoLibrary);
  EXPECT_EQ(picker->entries().size(), std::size(sizes)) << "pictures only: the movie is not offered";
  EXPECT_EQ(h.topScreen(), picker);
  EXPECT_EQ(platform::ui::Application::sharedApplication().statusBarStyle(), platform::ui::StatusBarStyle::Default)
      << "dark status text over the picker's light bar";
  h.screenshot("picker");

  // Cancel must dismiss the picker and bring back the light status text the home uses.
  ASSERT_TRUE(h.tap(picker->cancelButton()));
  h.advance(1);
  EXPECT_EQ(c.home()->presentedViewController(), nullptr);
  EXPECT_EQ(platform::ui::Application::sharedApplication().statusBarStyle(),
            platform::ui::StatusBarStyle::LightContent);
  // Clearing the variable keeps later tests in this process from reading this sandbox's folder.
  unsetenv("FIELDSTAFF_PICTURES_DIR");
}
