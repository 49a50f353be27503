#include "server/routes.h"

namespace standin {

std::optional<std::string> RecordedRequest::field(const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  return std::nullopt;
}

nlohmann::json RecordedRequest::data() const {
  auto d = field("data");
  if (!d) return nullptr;
  auto parsed = nlohmann::json::parse(*d, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

Reply jsonReply(const nlohmann::json& value, int status) {
  Reply r;
  r.status = status;
  r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Reply envelope(int errorcode, const std::string& msg, const nlohmann::json& ret) {
  nlohmann::json e = {{"errorcode", errorcode}, {"msg", msg}};
  if (!ret.is_null()) e["ret"] = ret;
  return jsonReply(e);
}

Reply success(const nlohmann::json& ret, const std::string& msg) { return envelope(0, msg, ret); }

void RouteRegistry::add(const std::string& path, Access access, RouteHandler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = Route{access, std::move(handler)};
}

std::optional<Route> RouteRegistry::find(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = routes_.find(path);
  if (it == routes_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> RouteRegistry::paths() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [p, r] : routes_) out.push_back(p);
  return out;
}

}  // namespace standin
