#pragma once
// One customer, as the customer list, the reports and the sales records open it.
#include <cstdint>

#include "Toolkit/FeatureScreen.h"

class ZOVCustomer_ContentViewController : public FeatureScreen {
 public:
  ZOVCustomer_ContentViewController() : FeatureScreen("客户详情") {}

  // The customer shown; the screen asks for the customer itself.
  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t customerId) { customerId_ = customerId; }

 private:
  std::int32_t customerId_ = 0;
};
