#pragma once
// The tasks screen ("任务管理"), opened from the carousel and the menu.
#include "Toolkit/FeatureScreen.h"

class ZOVTaskViewController : public FeatureScreen {
 public:
  ZOVTaskViewController() : FeatureScreen("任务管理") {}
};
