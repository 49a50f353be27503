#pragma once
// The one navigation stack of the client, around the home screen: portrait only.
#include <memory>

#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"

// The platform's orientation values (landscape right 3, landscape left 4).
namespace InterfaceOrientation = platform::ui::InterfaceOrientation;
namespace InterfaceOrientationMask = platform::ui::InterfaceOrientationMask;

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
