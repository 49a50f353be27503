#pragma once
// Adds a staff member or edits one: the staff list opens it to edit, the add chooser to add.
#include <memory>

#include "Model/ZOVStaff.h"
#include "Toolkit/FeatureScreen.h"

class ZOVStaff_AddViewController : public FeatureScreen {
 public:
  ZOVStaff_AddViewController() : FeatureScreen("添加员工") {}

  // On: a new person; off: the record given by setStaff.
  bool isReg() const { return isReg_; }
  void setIsReg(bool v) { isReg_ = v; }
  const std::shared_ptr<ZOVStaff>& staff() const { return staff_; }
  void setStaff(const std::shared_ptr<ZOVStaff>& staff) { staff_ = staff; }
  // The opener, told to reload after a save; not kept alive by the form.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

 private:
  bool isReg_ = false;
  std::shared_ptr<ZOVStaff> staff_;
  std::weak_ptr<BaseViewController> delegate_;
};
