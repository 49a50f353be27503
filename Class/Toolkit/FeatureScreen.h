#pragma once
// A screen that shows its title in the bar and nothing else: a plain host that tests push
// the client's screens from and come back to.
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
