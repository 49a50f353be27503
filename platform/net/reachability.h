#pragma once
// Network reachability: whether an internet connection is available, from the kernel's
// interface list (an interface other than loopback that is up, running and has an address;
// "wwan*" interfaces are the cellular network). When the list cannot be read, reachable.
#include <memory>
#include <optional>

namespace platform::net {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

class Reachability {
 public:
  // A monitor of the route to the internet.
  static std::shared_ptr<Reachability> reachabilityForInternetConnection();

  NetworkStatus currentReachabilityStatus() const;

  // Tests and demonstrations: every monitor reports this status (nothing: the system's).
  static void setStatusOverride(std::optional<NetworkStatus> status);
};

}  // namespace platform::net
