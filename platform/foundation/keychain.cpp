#include "platform/foundation/keychain.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/log.h"
#include "platform/foundation/module.h"
#include "platform/foundation/serial_queue.h"

namespace platform {
namespace {
using Entry = std::pair<std::string, std::string>;  // (service, account)

// Held through every call to the Secret Service (libsecret's sync calls from several threads).
std::mutex g_mutex;
// What this process last read or wrote per (service, account): nothing while the secret is
// known to be absent. Its own lock, held only briefly, so that asking whether an answer is
// known never waits for a lookup under way. The writes not yet landed are kept under it too.
std::mutex g_cacheMutex;
std::map<Entry, std::optional<std::string>>& cache() {
  static auto* m = new std::map<Entry, std::optional<std::string>>();
  return *m;
}
// A write waiting on the queue for its entry: the latest value (nothing for a removal) and
// its number. Reads of the entry get that value until the write lands.
struct Pending {
  std::uint64_t number = 0;
  std::optional<std::string> secret;
};
std::map<Entry, Pending>& pending() {
  static auto* m = new std::map<Entry, Pending>();
  return *m;
}
std::uint64_t g_writes = 0;  // under g_cacheMutex
// The services this process wrote under (removeAll need not ask the Secret Service about others).
std::set<std::string>& written() {
  static auto* s = new std::set<std::string>();
  return *s;
}
// A Secret Service slow to answer (a keyring being unlocked, a busy session bus) holds up
// its caller for seconds: writes are made on this queue, never on the caller's thread.
SerialQueue& writer() { return SerialQueue::named("keychain"); }

// The cached answer, if any: an outer nothing when not known.
std::optional<std::optional<std::string>> cached(const Entry& e) {
  std::lock_guard lock(g_cacheMutex);
  if (auto it = pending().find(e); it != pending().end()) return it->second.secret;
  auto it = cache().find(e);
  if (it == cache().end()) return std::nullopt;
  return it->second;
}
// What a lookup found, unless a write of the entry came in meanwhile (its value is newer).
void rememberLookup(const Entry& e, std::optional<std::string> secret) {
  std::lock_guard lock(g_cacheMutex);
  if (pending().count(e) || cache().count(e)) return;
  cache()[e] = std::move(secret);
}
// FIELDSTAFF_KEYCHAIN_SERVICE names another service (a benchmark's own entries).
std::string g_service = [] {
  const char* named = std::getenv("FIELDSTAFF_KEYCHAIN_SERVICE");
  return std::string(named && *named ? named : "fieldstaff-client");
}();
bool g_usingService = false;
std::map<Entry, std::string>& memory() {
  static auto* m = new std::map<Entry, std::string>();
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

namespace {
// Called with g_mutex held: the secret stored for the entry, or the entry removed.
void store(const Entry& e, const std::optional<std::string>& secret) {
  const auto& [service, account] = e;
  GError* error = nullptr;
  const Secret* lib = platform::secret();
  memory().erase(e);
  if (secret) {
    const std::string label = service + " " + account;
    const gboolean ok = lib && lib->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret->c_str(), nullptr,
                                          &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    g_usingService = ok && !error;
    if (g_usingService) return;
    noteFailure(error);
    memory()[e] = *secret;
    return;
  }
  if (lib) lib->clear(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
  g_usingService = lib && !error;
  noteFailure(error);
}

// The write numbered `number` of the entry lands, unless a later one has replaced it (that
// one lands instead). Reads keep getting the pending value until the entry is written.
void land(const Entry& e, std::uint64_t number) {
  std::optional<std::string> secret;
  {
    std::lock_guard lock(g_cacheMutex);
    auto it = pending().find(e);
    if (it == pending().end() || it->second.number != number) return;
    secret = it->second.secret;
  }
  std::lock_guard lock(g_mutex);
  store(e, secret);
  std::lock_guard cacheLock(g_cacheMutex);
  auto it = pending().find(e);
  if (it != pending().end() && it->second.number == number) pending().erase(it);
}

// Queues the write of the entry: the value is what the process sees from now on.
void write(const std::string& account, std::optional<std::string> secret) {
  std::uint64_t number = 0;
  Entry e;
  {
    std::lock_guard lock(g_cacheMutex);
    e = {g_service, account};
    number = ++g_writes;
    if (secret) cache()[e] = secret;
    else cache().erase(e);  // a removed entry is unknown again, as one never read
    pending()[e] = {number, std::move(secret)};
    written().insert(g_service);
  }
  writer().async([e = std::move(e), number] { land(e, number); });
}
}  // namespace

bool Keychain::set(const std::string& account, const std::string& secret) {
  write(account, secret);
  return true;
}

bool Keychain::remove(const std::string& account) {
  write(account, std::nullopt);
  return true;
}

std::optional<std::string> Keychain::get(const std::string& account) {
  const Entry e{service(), account};
  if (auto known = cached(e)) return *known;
  std::lock_guard lock(g_mutex);
  // A lookup that held the lock meanwhile (the prefetch) may have found it.
  if (auto known = cached(e)) return *known;
  auto it = memory().find(e);
  if (it != memory().end()) return it->second;
  const Secret* lib = secret();
  if (!lib) {
    g_usingService = false;
    return std::nullopt;
  }
  GError* error = nullptr;
  gchar* pw = lib->lookup(schema(), nullptr, &error, "service", e.first.c_str(), "account", account.c_str(), nullptr);
  if (error) {
    g_usingService = false;
    noteFailure(error);
    return std::nullopt;
  }
  g_usingService = true;
  if (!pw) {
    rememberLookup(e, std::nullopt);
    return std::nullopt;
  }
  std::string out(pw);
  lib->freePassword(pw);
  rememberLookup(e, out);
  return out;
}

void Keychain::prefetch(const std::string& account) {
  writer().async([account] { get(account); });
}

Keychain::Kept Keychain::kept(const std::string& account) {
  std::lock_guard lock(g_cacheMutex);
  auto it = cache().find({g_service, account});
  if (it == cache().end()) return Kept::Unknown;
  return it->second ? Kept::Yes : Kept::No;
}

void Keychain::finishWrites() { writer().waitUntilIdle(); }

int Keychain::writesInFlight() {
  std::lock_guard lock(g_cacheMutex);
  return static_cast<int>(pending().size());
}

void Keychain::removeAll() {
  std::string service;
  {
    std::lock_guard lock(g_cacheMutex);
    service = g_service;
    if (!written().erase(service)) return;
  }
  writer().async([service] {
    std::lock_guard lock(g_mutex);
    const auto ofService = [&](const auto& entry) { return entry.first.first == service; };
    std::erase_if(memory(), ofService);
    const Secret* lib = secret();
    GError* error = nullptr;
    // Every entry of the service at once: only the service is matched.
    if (lib) lib->clear(schema(), nullptr, &error, "service", service.c_str(), nullptr);
    g_usingService = lib && !error;
    noteFailure(error);
    std::lock_guard cacheLock(g_cacheMutex);
    std::erase_if(cache(), ofService);
  });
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
  finishWrites();  // the last operation is the last write, once it has landed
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
