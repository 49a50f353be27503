#pragma once
// The signed-in user's own trace.
#include "Toolkit/FeatureScreen.h"

class ZOV_LocusViewController : public FeatureScreen {
 public:
  ZOV_LocusViewController() : FeatureScreen("个人轨迹") {}
};
