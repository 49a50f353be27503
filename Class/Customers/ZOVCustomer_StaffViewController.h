#pragma once
// Chooses one colleague of the company, grouped by the pinyin initial of the name.
#include <cstdint>
#include <memory>
#include <string>

#include "Customers/ZOVCustomer.h"
#include "Toolkit/FeatureScreen.h"

// The opener of the staff picker: told the chosen person's name and staff id.
class SelectStaffDelegate {
 public:
  virtual ~SelectStaffDelegate() = default;
  virtual void selectStaffCallBack(const std::string& realname, std::int32_t staffId) = 0;
};

class ZOVCustomer_StaffViewController : public FeatureScreen {
 public:
  ZOVCustomer_StaffViewController() : FeatureScreen("选择联合跟进人") {}

  void setDelegate(std::weak_ptr<SelectStaffDelegate> delegate) { delegate_ = std::move(delegate); }
  // The customer whose follower is chosen; none to choose a subordinate.
  void setCurCustomer(std::shared_ptr<ZOVCustomer> customer) { curCustomer_ = std::move(customer); }

 private:
  std::weak_ptr<SelectStaffDelegate> delegate_;
  std::shared_ptr<ZOVCustomer> curCustomer_;
};
