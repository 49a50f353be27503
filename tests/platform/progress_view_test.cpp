/*
 * Checks that ProgressView keeps progress within 0 to 1, with NaN kept as 0, and draws its done
 * share from the left in the progress tint over the track tint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/qt/render.h"
#include "platform/ui/progress_view.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

TEST(ProgressView, FillsItsShareFromTheLeftOverTheTrackAndClampsWhatItIsGiven) {
  fstest::Harness h;
  auto bar = std::make_shared<ProgressView>(Rect{0, 0, 100, 2});
  bar->setProgressTintColor(Color::rgb255(255, 0, 0));
  bar->setTrackTintColor(Color::rgb255(0, 0, 255));
  struct Case {
    double given, kept;
  };
  const Case cases[] = {{0.25, 0.25}, {1.5, 1}, {-0.2, 0}, {std::nan(""), 0}, {0.1, 0.1}};
  for (const auto& c : cases) {
    bar->setProgress(c.given, true);
    EXPECT_DOUBLE_EQ(bar->progress(), c.kept) << c.given;
  }
  bar->setProgress(0.25);
  // At scale 2 the 100-point bar is 200 pixels wide; 0.25 fills pixels 0 to 49, so pixel 48 is red
  // and pixel 52 is blue.
  const Image img = qt::renderView(*bar, 2);
  ASSERT_EQ(img.pixelWidth(), 200);
  EXPECT_EQ(img.pixelAt(10, 1), Color::rgb255(255, 0, 0));    // done
  EXPECT_EQ(img.pixelAt(48, 2), Color::rgb255(255, 0, 0));    // the last done pixel
  EXPECT_EQ(img.pixelAt(52, 1), Color::rgb255(0, 0, 255));    // still to come
  EXPECT_EQ(img.pixelAt(199, 3), Color::rgb255(0, 0, 255));
}
