#include "platform/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>
#include <string>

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

// The kernel's view: an interface other than loopback that is up, has a carrier and an
// address is a route out. A mobile-broadband interface counts as the cellular network.
NetworkStatus systemStatus() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkStatus::ReachableViaWiFi;  // cannot tell: let requests decide
  NetworkStatus best = NetworkStatus::NotReachable;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
      continue;
    const int family = i->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const std::string name = i->ifa_name ? i->ifa_name : "";
    if (name.rfind("wwan", 0) != 0) {
      best = NetworkStatus::ReachableViaWiFi;
      break;
    }
    best = NetworkStatus::ReachableViaWWAN;
  }
  freeifaddrs(list);
  return best;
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
  return systemStatus();
}

void Reachability::setStatusOverride(std::optional<NetworkStatus> status) {
  registerReset();
  std::lock_guard lock(g_mutex);
  g_override = status;
}

}  // namespace platform::net
