#include "platform/foundation/keychain.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/log.h"
#include "platform/foundation/module.h"
#include "platform/foundation/serial_queue.h"

namespace platform {
namespace {
using Entry = std::pair<std::string, std::string>;  // (service, account)

// No lock of the keychain is ever held through a call to the Secret Service: a stalled
// service (a keyring being unlocked, a busy session bus) must not hold up a read of
// another entry, or of one already known, while a write waits for its answer. The calls
// are made from the "keychain" queue (writes, the prefetch) and from a reader's thread.

// The secrets kept in memory where the Secret Service could not take them, and whether the
// last operation reached the service.
std::mutex g_memoryMutex;
std::map<Entry, std::string>& memory() {
  static auto* m = new std::map<Entry, std::string>();
  return *m;
}
std::atomic<bool> g_usingService{false};
// What this process last read or wrote per (service, account): nothing while the secret is
// known to be absent. Held only briefly, so that asking whether an answer is known never
// waits for a lookup under way. The writes not yet landed are kept under it too.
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
// The number of the last write of each entry written in this process, so that a lookup
// answered after a write of its entry was made does not stand for the entry.
std::map<Entry, std::uint64_t>& lastWrite() {
  static auto* m = new std::map<Entry, std::uint64_t>();
  return *m;
}
// The services this process wrote under (removeAll need not ask the Secret Service about others).
std::set<std::string>& written() {
  static auto* s = new std::set<std::string>();
  return *s;
}
// A Secret Service slow to answer holds up its caller for seconds: writes are made on this
// queue, never on the caller's thread.
SerialQueue& writer() { return SerialQueue::named("keychain"); }

// Told before each call to the Secret Service (tests stall the service with it).
std::mutex g_hookMutex;
std::function<void(const std::string&, const std::string&)> g_hook;
void beforeServiceCall(const std::string& call, const std::string& account) {
  std::function<void(const std::string&, const std::string&)> hook;
  {
    std::lock_guard lock(g_hookMutex);
    hook = g_hook;
  }
  if (hook) hook(call, account);
}

// The cached answer, if any: an outer nothing when not known.
std::optional<std::optional<std::string>> cachedLocked(const Entry& e) {
  if (auto it = pending().find(e); it != pending().end()) return it->second.secret;
  auto it = cache().find(e);
  if (it == cache().end()) return std::nullopt;
  return it->second;
}
// The answer of a lookup that started once `asked` writes had been made: remembered and
// given, unless a write of the entry was made since (its value is newer and is the answer;
// a removal that has landed leaves the entry absent).
std::optional<std::string> settleLookup(const Entry& e, std::optional<std::string> found, std::uint64_t asked) {
  std::lock_guard lock(g_cacheMutex);
  const auto last = lastWrite().find(e);
  if (last != lastWrite().end() && last->second > asked) {
    if (auto known = cachedLocked(e)) return *known;
    return std::nullopt;
  }
  auto [it, added] = cache().try_emplace(e, std::move(found));
  return it->second;
}
// FIELDSTAFF_KEYCHAIN_SERVICE names another service (a benchmark's own entries).
std::string g_service = [] {
  const char* named = std::getenv("FIELDSTAFF_KEYCHAIN_SERVICE");
  return std::string(named && *named ? named : "fieldstaff-client");
}();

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

// Null when libsecret cannot be had.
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
// The secret stored for the entry, or the entry removed; kept in memory when the Secret
// Service does not take it.
void store(const Entry& e, const std::optional<std::string>& secret) {
  const auto& [service, account] = e;
  GError* error = nullptr;
  const Secret* lib = platform::secret();
  {
    std::lock_guard lock(g_memoryMutex);
    memory().erase(e);
  }
  if (secret) {
    const std::string label = service + " " + account;
    if (lib) beforeServiceCall("store", account);
    const gboolean ok = lib && lib->store(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret->c_str(), nullptr,
                                          &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    g_usingService = ok && !error;
    if (g_usingService) return;
    noteFailure(error);
    std::lock_guard lock(g_memoryMutex);
    memory()[e] = *secret;
    return;
  }
  if (lib) {
    beforeServiceCall("clear", account);
    lib->clear(schema(), nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
  }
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
  store(e, secret);
  std::lock_guard cacheLock(g_cacheMutex);
  auto it = pending().find(e);
  if (it != pending().end() && it->second.number == number) pending().erase(it);
}

// Runs keychain work on the "keychain" queue, behind the writes before it. After the end
// of the process's queues it is done here, on the caller's thread, once the queue has run
// what it took: a write handed over then still lands, never only seems to.
void onWriter(std::function<void()> work) {
  auto& queue = writer();
  if (queue.async(work)) return;
  queue.stop();  // the writes taken before the end land first
  work();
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
    lastWrite()[e] = number;
    written().insert(g_service);
  }
  onWriter([e = std::move(e), number] { land(e, number); });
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
  Entry e;
  std::uint64_t asked = 0;
  {
    std::lock_guard lock(g_cacheMutex);
    e = {g_service, account};
    if (auto known = cachedLocked(e)) return *known;
    asked = g_writes;
  }
  {
    std::lock_guard lock(g_memoryMutex);
    auto it = memory().find(e);
    if (it != memory().end()) return it->second;
  }
  const Secret* lib = secret();
  if (!lib) {
    g_usingService = false;
    return std::nullopt;
  }
  beforeServiceCall("lookup", account);
  GError* error = nullptr;
  gchar* pw = lib->lookup(schema(), nullptr, &error, "service", e.first.c_str(), "account", account.c_str(), nullptr);
  if (error) {
    g_usingService = false;
    noteFailure(error);
    return std::nullopt;
  }
  g_usingService = true;
  std::optional<std::string> found;
  if (pw) {
    found = std::string(pw);
    lib->freePassword(pw);
  }
  return settleLookup(e, std::move(found), asked);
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
  onWriter([service] {
    const auto ofService = [&](const auto& entry) { return entry.first.first == service; };
    {
      std::lock_guard lock(g_memoryMutex);
      std::erase_if(memory(), ofService);
    }
    const Secret* lib = secret();
    GError* error = nullptr;
    // Every entry of the service at once: only the service is matched.
    if (lib) {
      beforeServiceCall("clear", "");
      lib->clear(schema(), nullptr, &error, "service", service.c_str(), nullptr);
    }
    g_usingService = lib && !error;
    noteFailure(error);
    std::lock_guard cacheLock(g_cacheMutex);
    std::erase_if(cache(), ofService);
  });
}

void Keychain::setService(const std::string& service) {
  std::lock_guard lock(g_cacheMutex);
  g_service = service;
}

std::string Keychain::service() {
  std::lock_guard lock(g_cacheMutex);
  return g_service;
}

bool Keychain::usingSecretService() {
  finishWrites();  // the last operation is the last write, once it has landed
  return g_usingService;
}

void Keychain::clearMemoryFallback() {
  {
    std::lock_guard lock(g_memoryMutex);
    memory().clear();
  }
  std::lock_guard cacheLock(g_cacheMutex);
  cache().clear();
}

void Keychain::setServiceCallHookForTesting(std::function<void(const std::string& call, const std::string& account)> hook) {
  std::lock_guard lock(g_hookMutex);
  g_hook = std::move(hook);
}

}  // namespace platform
