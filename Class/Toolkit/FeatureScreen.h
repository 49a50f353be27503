#pragma once
// A screen that shows its title in the bar and nothing else yet: where a feature's own
// screen is still to come, the menu opens one of these under the feature's class name.
#include <string>

#include "Toolkit/BaseViewController.h"

class FeatureScreen : public BaseViewController {
 public:
  explicit FeatureScreen(const std::string& title) { setTitle(title); }

  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle(title());
  }
};
