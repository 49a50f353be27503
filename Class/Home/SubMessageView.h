#pragma once
// The base view of an instruction part's view in the trace screens.
#include <memory>

#include "platform/ui/view.h"

class SubMessageViewDelegate {
 public:
  virtual ~SubMessageViewDelegate() = default;
};

class SubMessageView : public platform::ui::View {
 public:
  using View::View;  // a clear background

  std::weak_ptr<SubMessageViewDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<SubMessageViewDelegate> d) { delegate_ = std::move(d); }

 private:
  std::weak_ptr<SubMessageViewDelegate> delegate_;
};
