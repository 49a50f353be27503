#pragma once
// The screen under a staff screen in the tests (the staff list's place): counts the reloads
// it is asked for when it is shown again.
#include "Toolkit/BaseViewController.h"

namespace fstest {

class ReloadCountingScreen : public BaseViewController {
 public:
  int reloads = 0;
  void viewDidAppear(bool animated) override {
    if (isNeedDisplay()) ++reloads;
    BaseViewController::viewDidAppear(animated);
  }
};

}  // namespace fstest
