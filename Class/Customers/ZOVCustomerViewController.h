#pragma once
// The customers.
#include "Toolkit/FeatureScreen.h"

class ZOVCustomerViewController : public FeatureScreen {
 public:
  ZOVCustomerViewController() : FeatureScreen("我的客户") {}
};
