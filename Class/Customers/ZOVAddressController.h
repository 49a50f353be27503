#pragma once
// The address book.
#include "Toolkit/FeatureScreen.h"

class ZOVAddressController : public FeatureScreen {
 public:
  ZOVAddressController() : FeatureScreen("通讯录") {}
};
