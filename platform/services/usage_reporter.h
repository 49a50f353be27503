#pragma once
// The usage-statistics and update-check reporter. Nothing is reported from here: the
// stand-in only records that it was started and, when it has been told of a newer version
// (setAvailableUpdate, or FIELDSTAFF_UPDATE_VERSION in the environment), answers an update
// check with an alert of the caller's titles.
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class AlertView;
}

namespace platform::services {

class UsageReporter {
 public:
  static UsageReporter& shared();

  void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
  bool isStarted() const { return started_; }
  const std::string& appKey() const { return appKey_; }
  int reportPolicy() const { return reportPolicy_; }
  const std::string& channelId() const { return channelId_; }

  // Shows "title" with the version as its message and the two buttons when a newer
  // version is known; otherwise nothing. The alert, when one was shown.
  std::shared_ptr<ui::AlertView> checkUpdate(const std::string& title, const std::string& cancelTitle,
                                             const std::string& otherTitle);
  // The newer version the stand-in knows of (nothing: the environment decides).
  void setAvailableUpdate(std::optional<std::string> version) { update_ = std::move(version); }
  std::optional<std::string> availableUpdate() const;

  void reset();

 private:
  UsageReporter() = default;
  bool started_ = false;
  std::string appKey_;
  int reportPolicy_ = 0;
  std::string channelId_;
  std::optional<std::string> update_;
};

}  // namespace platform::services
