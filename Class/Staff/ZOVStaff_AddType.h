#pragma once
// The add-staff chooser: import from the contacts or add by hand.
#include <memory>

#include "Toolkit/FeatureScreen.h"

class ZOVStaff_AddType : public FeatureScreen {
 public:
  ZOVStaff_AddType() : FeatureScreen("添加员工") {}

  // The staff list, told to reload after a person was added; not kept alive here.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

 private:
  std::weak_ptr<BaseViewController> delegate_;
};
