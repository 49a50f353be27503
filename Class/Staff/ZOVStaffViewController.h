#pragma once
// The staff list.
#include "Toolkit/FeatureScreen.h"

class ZOVStaffViewController : public FeatureScreen {
 public:
  ZOVStaffViewController() : FeatureScreen("我的员工") {}
};
