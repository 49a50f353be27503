#pragma once
// The shared files.
#include "Toolkit/FeatureScreen.h"

class ZOVShareResourceViewController : public FeatureScreen {
 public:
  ZOVShareResourceViewController() : FeatureScreen("共享资料") {}
};
