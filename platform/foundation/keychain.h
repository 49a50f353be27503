#pragma once
// The secure credential store, over the desktop's Secret Service (libsecret). When no
// Secret Service is reachable, secrets live in memory for the process only: never in a
// plain file.
#include <optional>
#include <string>

namespace platform {

class Keychain {
 public:
  static bool set(const std::string& account, const std::string& secret);
  static std::optional<std::string> get(const std::string& account);
  static bool remove(const std::string& account);

  // The service under which this app's entries live ("fieldstaff-client", or
  // FIELDSTAFF_KEYCHAIN_SERVICE from the environment; the test harness picks a private one
  // per test).
  static void setService(const std::string& service);
  static std::string service();
  // True when the last operation reached the Secret Service.
  static bool usingSecretService();
  static void clearMemoryFallback();
};

}  // namespace platform
