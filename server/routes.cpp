/*
 * Helpers every route uses: readers that turn loosely typed "data" members into checked numbers
 * and texts, the reply envelope, field lookup, guarded JSON parsing, a file handle for answers
 * read from disk, and the table routes are found in. A reader signals bad input by throwing
 * BadParameter, which the dispatcher turns into errorcode 3, so handlers need not check each
 * value. The registry locks on each call.
 */
#include "server/routes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>

namespace standin {

namespace {

// A non-object "data", a missing key, JSON null and "" all count as absent, so every reader treats
// them alike.
const nlohmann::json* member(const nlohmann::json& data, const char* key) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  if (it == data.end() || it->is_null()) return nullptr;
  if (it->is_string() && it->get_ref<const std::string&>().empty()) return nullptr;
  return &*it;
}

[[noreturn]] void refuse(const char* key) { throw BadParameter(std::string("参数错误: ") + key); }

}  // namespace

std::shared_ptr<const OpenFile> OpenFile::open(const std::string& path) {
  // O_CLOEXEC keeps the descriptor out of any child process; the OpenFile then owns it and closes
  // it in its destructor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd < 0 ? nullptr : std::make_shared<const OpenFile>(fd);
}

OpenFile::~OpenFile() { ::close(fd_); }

std::uint64_t OpenFile::size() const {
  struct stat st {};
  // A failing fstat reads as size 0, the same as an empty file.
  return ::fstat(fd_, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool jsonNestingWithin(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    // Inside a string, a backslash makes the next character plain, so an escaped quote does not
    // end the string and brackets in strings never count: in [{"a":"[["}] the depth reaches 2.
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<std::int64_t> wholeParam(const nlohmann::json& data, const char* key, std::int64_t min,
                                       std::int64_t max) {
  const nlohmann::json* v = member(data, key);
  if (!v) return std::nullopt;
  std::int64_t out = 0;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    // Checked before the cast, since a value above the signed range would wrap to a negative
    // number.
    if (u > static_cast<std::uint64_t>(max)) refuse(key);
    out = static_cast<std::int64_t>(u);
  } else if (v->is_number_integer()) {
    out = v->get<std::int64_t>();
  } else if (v->is_number_float()) {
    // Compared as doubles first: converting one outside the range is undefined.
    const double d = v->get<double>();
    // 3.0 is taken as 3; 3.5, infinities and values past the range are refused.
    if (!std::isfinite(d) || d != std::trunc(d) || d < static_cast<double>(min) || d > static_cast<double>(max))
      refuse(key);
    out = static_cast<std::int64_t>(d);
  } else if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // The whole text must be a number: "12" is read, while "12a", " 12" and "+12" are refused.
    auto [end, ec] = std::from_chars(b, e, out);
    if (ec != std::errc() || end != e) refuse(key);
  } else {
    refuse(key);
  }
  // The one range check for every branch.
  if (out < min || out > max) refuse(key);
  return out;
}

std::optional<double> realParam(const nlohmann::json& data, const char* key, double min, double max) {
  const nlohmann::json* v = member(data, key);
  if (!v) return std::nullopt;
  double out = 0;
  if (v->is_number()) {
    out = v->get<double>();
  } else if (v->is_string()) {
    const auto& s = v->get_ref<const std::string&>();
    // The texts "inf" and "nan" parse, and are then refused as not finite.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    if (ec != std::errc() || end != s.data() + s.size()) refuse(key);
  } else {
    refuse(key);
  }
  if (!std::isfinite(out) || out < min || out > max) refuse(key);
  return out;
}

std::string textParam(const nlohmann::json& data, const char* key, std::size_t maxBytes) {
  const nlohmann::json* v = member(data, key);
  std::string out;
  if (!v) return out;
  if (v->is_string()) out = v->get<std::string>();
  else if (v->is_number() || v->is_boolean()) out = v->dump();
  else refuse(key);
  if (out.size() > maxBytes) refuse(key);
  return out;
}

std::optional<std::string> RecordedRequest::field(const std::string& key) const {
  const std::string* v = fieldValue(key);
  if (!v) return std::nullopt;
  return *v;
}

const std::string* RecordedRequest::fieldValue(const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return &v;
  return nullptr;
}

nlohmann::json RecordedRequest::data() const {
  const std::string* d = fieldValue("data");
  // Size and depth are checked first, so the parser's recursion never sees deeply nested input.
  if (!d || d->size() > kMaxDataBytes || !jsonNestingWithin(*d, kMaxDataDepth)) return nullptr;
  // Parsing without exceptions: bad text becomes discarded and then null, which dispatch tells
  // apart from absent "data" by looking at the raw field.
  auto parsed = nlohmann::json::parse(*d, nullptr, false);
  if (parsed.is_discarded()) return nullptr;
  return parsed;
}

Reply jsonReply(const nlohmann::json& value, int status) {
  Reply r;
  r.status = status;
  // Invalid UTF-8 in a string is replaced rather than thrown on, and non-ASCII text such as the
  // Chinese messages goes out as UTF-8.
  r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Reply envelope(int errorcode, const std::string& msg, const nlohmann::json& ret) {
  nlohmann::json e = {{"errorcode", errorcode}, {"msg", msg}};
  // A null result leaves "ret" out, so the envelope then has only "errorcode" and "msg".
  if (!ret.is_null()) e["ret"] = ret;
  return jsonReply(e);
}

Reply success(const nlohmann::json& ret, const std::string& msg) { return envelope(0, msg, ret); }

void RouteRegistry::add(const std::string& path, Access access, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  // Adding a path again replaces its earlier route.
  routes_[path] = Route{access, std::move(handler)};
}

void RouteRegistry::addPrefix(const std::string& prefix, Access access, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  prefixes_.emplace_back(prefix, Route{access, std::move(handler)});
}

std::optional<Route> RouteRegistry::find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = routes_.find(path);
  if (it != routes_.end()) return it->second;
  // An exact route wins over any prefix; prefixes are tried in the order added and the first match
  // is used.
  for (const auto& [prefix, route] : prefixes_)
    if (path.compare(0, prefix.size(), prefix) == 0) return route;
  return std::nullopt;
}

std::vector<std::string> RouteRegistry::paths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  // Only exact routes, in the map's sorted order; prefixes are not listed.
  for (const auto& [p, r] : routes_) out.push_back(p);
  return out;
}

}  // namespace standin
