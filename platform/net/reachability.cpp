#include "platform/net/reachability.h"

#include <QCoreApplication>
#include <QNetworkInformation>

#include <mutex>

#include "platform/foundation/resettable.h"

namespace platform::net {

namespace {
std::mutex g_mutex;
std::optional<NetworkStatus> g_override;

void registerReset() {
  static std::once_flag once;
  std::call_once(once, [] {
    Resettable::add([] {
      std::lock_guard lock(g_mutex);
      g_override.reset();
    });
  });
}

// The system's network information, loaded once (it needs the application object).
QNetworkInformation* systemInformation() {
  static bool tried = false;
  if (!tried && QCoreApplication::instance()) {
    tried = true;
    QNetworkInformation::loadDefaultBackend();
  }
  return QNetworkInformation::instance();
}
}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  registerReset();
  return std::make_shared<Reachability>();
}

NetworkStatus Reachability::currentReachabilityStatus() const {
  {
    std::lock_guard lock(g_mutex);
    if (g_override) return *g_override;
  }
  auto* info = systemInformation();
  // Without a backend the system cannot tell: assume a connection and let requests decide.
  if (!info) return NetworkStatus::ReachableViaWiFi;
  if (info->reachability() == QNetworkInformation::Reachability::Disconnected) return NetworkStatus::NotReachable;
  return info->transportMedium() == QNetworkInformation::TransportMedium::Cellular ? NetworkStatus::ReachableViaWWAN
                                                                                   : NetworkStatus::ReachableViaWiFi;
}

void Reachability::setStatusOverride(std::optional<NetworkStatus> status) {
  registerReset();
  std::lock_guard lock(g_mutex);
  g_override = status;
}

}  // namespace platform::net
