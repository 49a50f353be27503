#include "platform/foundation/user_defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/crypto.h"
#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"

namespace platform {

namespace {
const char* kDataTag = "$data";

// Writes the whole file next to its place and renames it over, so a crash never leaves a
// half-written store; only the owner may read it.
bool writeAtomically(const std::string& path, const std::string& content) {
  const std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::fchmod(fd, 0600);
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::fsync(fd);
  ::close(fd);
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}
}  // namespace

struct UserDefaults::Impl {
  std::mutex mutex;
  std::string loadedPath;
  nlohmann::json values = nlohmann::json::object();

  static std::string path() { return Sandbox::preferences() + "/defaults.json"; }

  void ensureLoaded() {
    const std::string p = path();
    if (p == loadedPath) return;
    loadedPath = p;
    values = nlohmann::json::object();
    std::ifstream in(p, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    auto parsed = platform::json::parse(ss.str());
    if (parsed.is_object()) values = std::move(parsed);
    else Log::error("user defaults file unreadable; starting empty");
  }

  bool save() {
    Sandbox::makeFolders(Sandbox::preferences());
    return writeAtomically(loadedPath, values.dump(1));
  }
};

UserDefaults::UserDefaults() : d_(new Impl()) {}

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
  if (d_->values.erase(key) > 0 && !d_->save()) Log::error("could not write user defaults");
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(d_->mutex);
  d_->ensureLoaded();
  return d_->save();
}

std::string UserDefaults::filePath() const { return Impl::path(); }

void UserDefaults::reload() {
  std::lock_guard lock(d_->mutex);
  d_->loadedPath.clear();
}

}  // namespace platform
