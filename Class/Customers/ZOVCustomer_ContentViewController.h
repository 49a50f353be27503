#pragma once
// One customer, as the customer list, the reports and the sales records open it.
#include <cstdint>
#include <memory>

#include "Customers/ZOVCustomer.h"
#include "Toolkit/FeatureScreen.h"

class ZOVCustomer_ContentViewController : public FeatureScreen {
 public:
  ZOVCustomer_ContentViewController() : FeatureScreen("客户详情") {}

  // The customer shown; the screen asks for the customer itself.
  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t customerId) { customerId_ = customerId; }
  // The opener's very record (the list's row): what changes here shows there on return.
  const std::shared_ptr<ZOVCustomer>& customer() const { return customer_; }
  void setCustomer(std::shared_ptr<ZOVCustomer> customer) { customer_ = std::move(customer); }
  // The opener, told to reload after a change; not kept alive by the detail.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

 private:
  std::int32_t customerId_ = 0;
  std::shared_ptr<ZOVCustomer> customer_;
  std::weak_ptr<BaseViewController> delegate_;
};
