#pragma once
// The customer form: a new customer, or one to edit, with its contacts and address.
#include <memory>

#include "Customers/ZOVCustomer.h"
#include "Toolkit/FeatureScreen.h"

class ZOVCustomer_addController : public FeatureScreen {
 public:
  ZOVCustomer_addController() : FeatureScreen("添加客户") {}

  // The record to edit; none for a new customer.
  void setCustomer(std::shared_ptr<ZOVCustomer> customer) { customer_ = std::move(customer); }
  const std::shared_ptr<ZOVCustomer>& customer() const { return customer_; }
  // The opener, told to reload after a save; not kept alive by the form.
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }
  void setIsShow(bool isShow) { isShow_ = isShow; }

 private:
  std::shared_ptr<ZOVCustomer> customer_;
  std::weak_ptr<BaseViewController> delegate_;
  bool isShow_ = false;
};
