#pragma once
// A screen that edits the staff record it is given ("编辑信息"): the base of the two
// personal settings screens.
#include <memory>

#include "Model/ZOVStaff.h"
#include "Toolkit/FeatureScreen.h"

class StaffRecordScreen : public FeatureScreen {
 public:
  StaffRecordScreen() : FeatureScreen("编辑信息") {}

  const std::shared_ptr<ZOVStaff>& staff() const { return staff_; }
  void setStaff(const std::shared_ptr<ZOVStaff>& staff) { staff_ = staff; }
  // A registration flow would set it; editing one's own record leaves it off.
  bool isReg() const { return isReg_; }
  void setIsReg(bool v) { isReg_ = v; }

 private:
  std::shared_ptr<ZOVStaff> staff_;
  bool isReg_ = false;
};
