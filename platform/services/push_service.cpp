/*
 * Holds the process-wide push state: the last requested notification types, a count of
 * registrations and the badge number. shared() makes the one instance on first use and registers
 * its reset with Resettable, which puts all three back to zero.
 */
#include "platform/services/push_service.h"

#include "platform/foundation/log.h"
#include "platform/foundation/resettable.h"

namespace platform::services {

PushService& PushService::shared() {
  static PushService* service = [] {
    auto* s = new PushService();
    Resettable::add([s] { s->reset(); });
    return s;
  }();
  return *service;
}

PushService::PushService() = default;

void PushService::registerForRemoteNotificationTypes(unsigned types) {
  types_ = types;
  ++registrations_;
  Log::debug("remote notifications requested; no push service here, no device token will come");
}

void PushService::reset() {
  types_ = RemoteNotificationType::None;
  registrations_ = 0;
  badge_ = 0;
}

}  // namespace platform::services
