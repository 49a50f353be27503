#pragma once
// The one navigation stack of the client, around the home screen: portrait only.
#include <memory>

#include "platform/ui/navigation_controller.h"

namespace InterfaceOrientation {
constexpr int Portrait = 1;
constexpr int PortraitUpsideDown = 2;
constexpr int LandscapeLeft = 3;
constexpr int LandscapeRight = 4;
}  // namespace InterfaceOrientation

namespace InterfaceOrientationMask {
constexpr unsigned Portrait = 1u << InterfaceOrientation::Portrait;
}  // namespace InterfaceOrientationMask

class ZOVNavigationController : public platform::ui::NavigationController {
 public:
  explicit ZOVNavigationController(const std::shared_ptr<platform::ui::ViewController>& root = nullptr)
      : NavigationController(root) {}

  bool shouldAutorotate() const { return false; }
  unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }
  bool shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == InterfaceOrientation::Portrait;
  }
};
