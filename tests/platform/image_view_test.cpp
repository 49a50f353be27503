// Frame animations of image views on virtual time.
#include <gtest/gtest.h>

#include <memory>

#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

TEST(ImageViewAnimation, StepsThroughTheFramesAndStopsAfterItsCycles) {
  fstest::Harness h;
  const Image still = Image::named("Audio_play4");
  const std::vector<Image> frames{Image::named("Audio_play1"), Image::named("Audio_play2"),
                                  Image::named("Audio_play3")};
  auto view = std::make_shared<ImageView>(Rect{0, 0, 110, 110});
  view->setImage(still);
  view->startAnimating();  // no frames yet: nothing to animate
  EXPECT_FALSE(view->isAnimating());

  view->setAnimationImages(frames);
  view->setAnimationDuration(1.5);
  view->setAnimationRepeatCount(2);
  view->startAnimating();
  std::vector<Image> shown{view->displayedImage()};
  for (int i = 0; i < 5; ++i) {
    h.advance(0.5);
    shown.push_back(view->displayedImage());
  }
  EXPECT_EQ(shown, (std::vector<Image>{frames[0], frames[1], frames[2], frames[0], frames[1], frames[2]}));
  EXPECT_TRUE(view->isAnimating());
  h.advance(0.5);  // two cycles done
  EXPECT_FALSE(view->isAnimating());
  EXPECT_EQ(view->displayedImage(), still);

  // Without a repeat count it goes on until stopped; new frames stop it as well.
  view->setAnimationRepeatCount(0);
  view->startAnimating();
  h.advance(100);
  EXPECT_TRUE(view->isAnimating());
  view->stopAnimating();
  EXPECT_EQ(view->displayedImage(), still);
  view->startAnimating();
  view->setAnimationImages({frames[2]});
  EXPECT_FALSE(view->isAnimating());
}

}  // namespace
