#include "platform/foundation/keychain.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/foundation/log.h"
#include "platform/foundation/module.h"
#include "platform/foundation/serial_queue.h"

namespace platform {
namespace {
// Held through every call to the Secret Service (libsecret's sync calls from several threads).
std::mutex g_mutex;
// What this process last read or wrote per (service, account): nothing while the secret is
// known to be absent. Its own lock, held only briefly, so that asking whether an answer is
// known never waits for a lookup under way.
std::mutex g_cacheMutex;
std::map<std::pair<std::string, std::string>, std::optional<std::string>>& cache() {
  static auto* m = new std::map<std::pair<std::string, std::string>, std::optional<std::string>>();
  return *m;
}
void remember(const std::string& service, const std::string& account, std::optional<std::string> secret) {
  std::lock_guard lock(g_cacheMutex);
  cache()[{service, account}] = std::move(secret);
}
void forget(const std::string& service, const std::string& account) {
  std::lock_guard lock(g_cacheMutex);
  cache().erase({service, account});
}
// The cached answer, if any: an outer nothing when not known.
std::optional<std::optional<std::string>> cached(const std::string& service, const std::string& account) {
  std::lock_guard lock(g_cacheMutex);
  auto it = cache().find({service, account});
  if (it == cache().end()) return std::nullopt;
  return it->second;
}
// FIELDSTAFF_KEYCHAIN_SERVICE names another service (a benchmark's own entries).
std::string g_service = [] {
  const char* named = std::getenv("FIELDSTAFF_KEYCHAIN_SERVICE");
  return std::string(named && *named ? named : "fieldstaff-client");
}();
bool g_usingService = false;
std::map<std::pair<std::string, std::string>, std::string>& memory() {
  static auto* m = new std::map<std::pair<std::string, std::string>, std::string>();
  return *m;
}

const SecretSchema* schema() {
  static const SecretSchema s = {"org.fieldstaff.Client.Password",
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// libsecret and the libraries it brings (GIO, GObject, libmount...) are opened with the
// first call, which the start-up prefetch makes on its own queue: the first frame waits
// for none of them. Without them every call acts as with no Secret Service reachable.
struct Secret {
  SharedLibrary library{"libsecret-1.so.0"};
  decltype(&::secret_password_store_sync) store = nullptr;
  decltype(&::secret_password_lookup_sync) lookup = nullptr;
  decltype(&::secret_password_clear_sync) clear = nullptr;
  decltype(&::secret_password_free) freePassword = nullptr;
  decltype(&::g_error_free) freeError = nullptr;

  Secret() {
    library.bind(store, "secret_password_store_sync");
    library.bind(lookup, "secret_password_lookup_sync");
    library.bind(clear, "secret_password_clear_sync");
    library.bind(freePassword, "secret_password_free");
    library.bind(freeError, "g_error_free");
  }
};

// Called with g_mutex held; null when libsecret cannot be had.
const Secret* secret() {
  static const Secret* s = new Secret();  // lives for the process, like the library
  return s->library.loaded() ? s : nullptr;
}

// Logs why the Secret Service could not be used (never the secret itself).
void noteFailure(GError* error) {
  if (!error) return;
  Log::error(std::string("keychain unavailable, keeping the secret in memory: ") + error->message);
  secret()->freeError(error);
}
}  // namespace

bool Keychain::set(const std::string& account, const std::string& secret) {
  std::lock_guard lock(g_mutex);
  GError* error = nullptr;
  const std::string label = g_service + " " + account;
  const Secret* lib = platform::secret();
  const gboolean ok = lib && lib->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                        &error, "service", g_service.c_str(), "account", account.c_str(), nullptr);
  g_usingService = ok && !error;
  remember(g_service, account, secret);
  if (g_usingService) {
    memory().erase({g_service, account});
    return true;
  }
  noteFailure(error);
  memory()[{g_service, account}] = secret;
  return true;
}

std::optional<std::string> Keychain::get(const std::string& account) {
  if (auto known = cached(service(), account)) return *known;
  std::lock_guard lock(g_mutex);
  // A lookup that held the lock meanwhile (the prefetch) may have found it.
  if (auto known = cached(g_service, account)) return *known;
  auto it = memory().find({g_service, account});
  if (it != memory().end()) return it->second;
  const Secret* lib = secret();
  if (!lib) {
    g_usingService = false;
    return std::nullopt;
  }
  GError* error = nullptr;
  gchar* pw =
      lib->lookup(schema(), nullptr, &error, "service", g_service.c_str(), "account", account.c_str(), nullptr);
  if (error) {
    g_usingService = false;
    noteFailure(error);
    return std::nullopt;
  }
  g_usingService = true;
  if (!pw) {
    remember(g_service, account, std::nullopt);
    return std::nullopt;
  }
  std::string out(pw);
  lib->freePassword(pw);
  remember(g_service, account, out);
  return out;
}

void Keychain::prefetch(const std::string& account) {
  SerialQueue::named("keychain").async([account] { get(account); });
}

Keychain::Kept Keychain::kept(const std::string& account) {
  auto known = cached(service(), account);
  if (!known) return Kept::Unknown;
  return *known ? Kept::Yes : Kept::No;
}

bool Keychain::remove(const std::string& account) {
  std::lock_guard lock(g_mutex);
  forget(g_service, account);
  memory().erase({g_service, account});
  const Secret* lib = secret();
  GError* error = nullptr;
  if (lib)
    lib->clear(schema(), nullptr, &error, "service", g_service.c_str(), "account", account.c_str(), nullptr);
  g_usingService = lib && !error;
  if (error) noteFailure(error);
  return true;
}

void Keychain::setService(const std::string& service) {
  std::lock_guard lock(g_mutex);
  std::lock_guard cacheLock(g_cacheMutex);
  g_service = service;
}

// Written under both locks, so either one is enough to read it; the cache's lock is never
// held through a lookup.
std::string Keychain::service() {
  std::lock_guard lock(g_cacheMutex);
  return g_service;
}

bool Keychain::usingSecretService() {
  std::lock_guard lock(g_mutex);
  return g_usingService;
}

void Keychain::clearMemoryFallback() {
  std::lock_guard lock(g_mutex);
  memory().clear();
  std::lock_guard cacheLock(g_cacheMutex);
  cache().clear();
}

}  // namespace platform
