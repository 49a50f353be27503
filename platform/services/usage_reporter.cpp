/*
 * Records the start parameters of the usage reporter and answers update checks. shared() makes the
 * one instance on first use and registers its reset with Resettable. availableUpdate prefers a
 * version set with setAvailableUpdate, then the environment; checkUpdate shows an alert only when
 * one of them supplies a version.
 */
#include "platform/services/usage_reporter.h"

#include <cstdlib>

#include "platform/foundation/log.h"
#include "platform/foundation/resettable.h"
#include "platform/ui/alert_view.h"

namespace platform::services {

UsageReporter& UsageReporter::shared() {
  static UsageReporter* reporter = [] {
    auto* r = new UsageReporter();
    Resettable::add([r] { r->reset(); });
    return r;
  }();
  return *reporter;
}

void UsageReporter::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  started_ = true;
  appKey_ = appKey;
  reportPolicy_ = reportPolicy;
  channelId_ = channelId;
  Log::debug(appKey.empty() ? "usage reporter started without an application key" : "usage reporter started");
}

std::optional<std::string> UsageReporter::availableUpdate() const {
  if (update_) return update_;
  // A variable that is set but empty counts as no update.
  if (const char* v = std::getenv("FIELDSTAFF_UPDATE_VERSION"); v && *v) return std::string(v);
  return std::nullopt;
}

std::shared_ptr<ui::AlertView> UsageReporter::checkUpdate(const std::string& title, const std::string& cancelTitle,
                                                          const std::string& otherTitle) {
  const auto version = availableUpdate();
  if (!version) return nullptr;
  // The alert is built with an empty delegate, so no delegate hears its buttons; the returned
  // pointer is the caller's only handle to it.
  auto alert = std::make_shared<ui::AlertView>(title, *version, std::weak_ptr<ui::AlertViewDelegate>{}, cancelTitle,
                                               std::vector<std::string>{otherTitle});
  alert->show();
  return alert;
}

void UsageReporter::reset() {
  started_ = false;
  appKey_.clear();
  reportPolicy_ = 0;
  channelId_.clear();
  update_.reset();
}

}  // namespace platform::services
