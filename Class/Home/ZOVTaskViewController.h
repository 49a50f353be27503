#pragma once
// The tasks screen ("任务管理"), opened from the carousel and the menu.
#include <memory>
#include <optional>
#include <string>

#include "Toolkit/FeatureScreen.h"

// The home hears of every completed task, as of any sent instruction (same operation, so
// one override on the home serves both).
class TaskViewControllerDelegate {
 public:
  virtual ~TaskViewControllerDelegate() = default;
  virtual void finishSendMessage(const std::optional<std::string>& msg, const std::optional<std::string>& msgType,
                                 bool isShow) = 0;
};

class ZOVTaskViewController : public FeatureScreen {
 public:
  ZOVTaskViewController() : FeatureScreen("任务管理") {}
  std::shared_ptr<TaskViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TaskViewControllerDelegate> d) { delegate_ = std::move(d); }

 private:
  std::weak_ptr<TaskViewControllerDelegate> delegate_;
};
