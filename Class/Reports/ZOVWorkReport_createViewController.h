#pragma once
// The new daily report.
#include "Toolkit/FeatureScreen.h"

class ZOVWorkReport_createViewController : public FeatureScreen {
 public:
  ZOVWorkReport_createViewController() : FeatureScreen("一键日报") {}
};
