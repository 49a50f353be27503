#pragma once
// The secure credential store, over the desktop's Secret Service (libsecret). When no
// Secret Service is reachable, secrets live in memory for the process only: never in a
// plain file. What this process read or wrote is kept in memory for it (another process
// changing the entry meanwhile is not seen), so the secret is looked up once per run.
//
// Writes (set, remove) return at once and land on the "keychain" queue, in order: a slow
// Secret Service never holds up the caller. Until a write has landed, reads of its entry
// get the value written; the queue runs what it holds before the program ends, and a write
// made after the end of the process's queues lands on the caller's thread. No lock is held
// through a call to the Secret Service: a read never waits for a write's call.
#include <functional>
#include <optional>
#include <string>

namespace platform {

class Keychain {
 public:
  static bool set(const std::string& account, const std::string& secret);
  static std::optional<std::string> get(const std::string& account);
  static bool remove(const std::string& account);

  // Looks the account's secret up on a queue of its own, so that a later get() finds it
  // without reaching the Secret Service (its first answer waits for a session to open).
  static void prefetch(const std::string& account);
  // Whether a secret is kept for the account, as far as is known without waiting: Unknown
  // until it was read or written in this process. Never gives the secret itself.
  enum class Kept { Unknown, No, Yes };
  static Kept kept(const std::string& account);

  // The service under which this app's entries live ("fieldstaff-client", or
  // FIELDSTAFF_KEYCHAIN_SERVICE from the environment; the test harness picks a private one
  // per test).
  static void setService(const std::string& service);
  static std::string service();
  // True when the last operation reached the Secret Service (the writes queued so far
  // landed first).
  static bool usingSecretService();
  // Waits until every write queued so far has landed. Not on the "keychain" queue itself.
  static void finishWrites();
  // Entries with a write not landed yet.
  static int writesInFlight();
  // Removes every entry of the current service, after the writes queued before it (a
  // test's own service at its end). Asks nothing of the Secret Service when this process
  // wrote nothing under the service.
  static void removeAll();
  // Forgets the in-memory secrets and what was read (the next get() asks the service).
  static void clearMemoryFallback();
  // Runs `hook` on the calling thread just before each call to the Secret Service, with the
  // call ("lookup", "store", "clear") and the account ("" for a whole service); nothing:
  // no hook. Tests stall the service with it.
  static void setServiceCallHookForTesting(
      std::function<void(const std::string& call, const std::string& account)> hook);
};

}  // namespace platform
