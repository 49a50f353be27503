/*
 * Keeps the application's preferences as one JSON object in memory, loaded lazily from
 * defaults.json in the sandbox's preferences folder and written back whole after every change.
 * Each public method takes the mutex and calls ensureLoaded first, which reads the file again
 * whenever the sandbox's preferences path differs from the one loaded, or after reload() forgets
 * it. The typed getters all read through objectForKey and convert loosely. The setters all go
 * through setObject, and bytes are stored as an object holding base64 text under kDataTag.
 */
#include "platform/foundation/user_defaults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/sandbox.h"

namespace platform {

namespace {
// Marks stored bytes, {"$data": "<base64>"}, so dataForKey tells them apart from other objects and
// from plain strings.
const char* kDataTag = "$data";
}  // namespace

// loadedPath names the file whose contents `values` holds; it is empty until the first load and
// after reload().
struct UserDefaults::Impl {
  std::mutex mutex;
  std::string loadedPath;
  nlohmann::json values = nlohmann::json::object();

  static std::string path() { return Sandbox::preferences() + "/defaults.json"; }

  // loadedPath is set before the read, so a missing or unparsable file counts as loaded, is not
  // retried on every call, and still receives later saves.
  void ensureLoaded() {
    const std::string p = path();
    if (p == loadedPath) return;
    loadedPath = p;
    values = nlohmann::json::object();
    // Plain reads: the first stream of the process would set up its locale here, on the
    // way to the first frame.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file leaves the store empty; the first save creates it.
    if (fd < 0) return;
    std::string text;
    char buf[16384];
    ssize_t got;
    while ((got = ::read(fd, buf, sizeof buf)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        text.clear();  // half a store read is none: the check below says so
        break;
      }
      text.append(buf, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // A result that is not a JSON object keeps `values` an empty object.
    auto parsed = platform::json::parse(text);
    if (parsed.is_object()) values = std::move(parsed);
    else Log::error("user defaults file unreadable; starting empty");
  }

  // The whole object is written with one-space indentation, to the path that was loaded rather
  // than the current one, after its folder is made.
  bool save() {
    Sandbox::makeFolders(Sandbox::preferences());
    // A crash never leaves a half-written store.
    return OwnerOnlyFile::write(loadedPath, values.dump(1));
  }
};

UserDefaults::UserDefaults() : d_(new Impl()) {}

// The instance is created once, thread-safely on first use, and is never destroyed.
UserDefaults& UserDefaults::standard() {
  static UserDefaults* ud = new UserDefaults();
  return *ud;
}

bool UserDefaults::hasKey(const std::string& key) const {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  return d_->values.contains(key);
}

std::optional<nlohmann::json> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  auto it = d_->values.find(key);
  if (it == d_->values.end()) return std::nullopt;
  return *it;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Strings count as true by prefix: "yes" and "2abc" give true, while "0", "01", "no" and "" give
// false; a number is true when it is non-zero, so 0.5 is true.
bool UserDefaults::boolForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    const auto s = v->get<std::string>();
    return s == "YES" || s == "yes" || s == "true" || (!s.empty() && s[0] >= '1' && s[0] <= '9');
  }
  return false;
}

// Strings and other types give 0, and true gives 1.
double UserDefaults::doubleForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v) return 0;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  return 0;
}

std::optional<std::vector<unsigned char>> UserDefaults::dataForKey(const std::string& key) const {
  auto v = objectForKey(key);
  if (!v || !v->is_object() || !v->contains(kDataTag) || !(*v)[kDataTag].is_string()) return std::nullopt;
  const std::string raw = crypto::base64Decode((*v)[kDataTag].get<std::string>());
  return std::vector<unsigned char>(raw.begin(), raw.end());
}

void UserDefaults::setObject(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  // Storing what is already stored writes nothing (start-up sets several keys again).
  if (auto it = d_->values.find(key); it != d_->values.end() && *it == value) return;
  // When the write fails, the new value stays in memory and is written by a later save.
  d_->values[key] = value;
  if (!d_->save()) Log::error("could not write user defaults");
}

void UserDefaults::setString(const std::string& key, const std::string& value) { setObject(key, value); }
void UserDefaults::setBool(const std::string& key, bool value) { setObject(key, value); }
void UserDefaults::setDouble(const std::string& key, double value) { setObject(key, value); }

void UserDefaults::setData(const std::string& key, const std::vector<unsigned char>& bytes) {
  setObject(key, nlohmann::json{{kDataTag, crypto::base64Encode(std::string(bytes.begin(), bytes.end()))}});
}

void UserDefaults::removeObject(const std::string& key) {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  // The file is written only when a key was actually removed.
  if (d_->values.erase(key) > 0 && !d_->save()) Log::error("could not write user defaults");
}

// The file is written even when nothing changed, and loading first keeps loadedPath set for save.
bool UserDefaults::synchronize() {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  return d_->save();
}

std::string UserDefaults::filePath() const { return Impl::path(); }

// path() is never empty, so the next ensureLoaded reads the file again; changes whose save failed
// are lost.
void UserDefaults::reload() {
  std::lock_guard lock(d_->mutex);
  d_->loadedPath.clear();
}

}  // namespace platform
