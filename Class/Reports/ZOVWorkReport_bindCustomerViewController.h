#pragma once
// Ties one trace entry to one customer ("关联客户").
#include <memory>

#include "Model/CLMessage.h"
#include "Toolkit/FeatureScreen.h"

class ZOVWorkReport_bindCustomerViewController : public FeatureScreen {
 public:
  ZOVWorkReport_bindCustomerViewController() : FeatureScreen("关联客户") {}

  // The entry to bind.
  const std::shared_ptr<CLMessage>& massage() const { return massage_; }
  void setMassage(const std::shared_ptr<CLMessage>& massage) { massage_ = massage; }
  // The trace screen, told to reload after the binding; not kept alive here.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

 private:
  std::shared_ptr<CLMessage> massage_;
  std::weak_ptr<BaseViewController> delegate_;
};
