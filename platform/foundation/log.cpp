#include "platform/foundation/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/text.h"

namespace platform {
namespace {
std::mutex g_mutex;
Log::Sink g_sink;

void emit(const char* prefix, const std::string& text) {
  // Addresses reach the log from many places (requests, picture downloads): the secrets
  // in their parameters are masked here, once for every line.
  const std::string line = std::string(prefix) + Log::maskQuery(text);
  Log::Sink sink;
  {
    std::lock_guard lock(g_mutex);
    sink = g_sink;
  }
  if (sink) sink(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

bool isSecretKey(std::string_view key) {
  const std::string k = text::toLowerAscii(std::string(key));
  // "...Index" values ("indexStr", "resourceIndex", "imageIndex", ...) and avatars
  // ("avatar", "userAvatar", "chargeAvatar") are addresses of uploaded files and media,
  // which open without signing in, just as a media key does.
  return k.find("sessioncode") != std::string::npos || k.find("password") != std::string::npos ||
         k.find("token") != std::string::npos || k.ends_with("key") || k.find("index") != std::string::npos ||
         k.ends_with("avatar");
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool endsValue(char c) {
  return c == '&' || c == '#' || c == '"' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::atomic<bool> Log::debugOn_{[] {
  const char* env = std::getenv("FIELDSTAFF_DEBUG_LOG");
  return env && *env && std::strcmp(env, "0") != 0;
}()};

void Log::debug(const std::string& text) {
  if (debugEnabled()) emit("Debug:", text);
}
void Log::info(const std::string& text) { emit("Info:", text); }
void Log::error(const std::string& text) { emit("Error:", text); }

Log::Sink Log::setSink(Sink sink) {
  std::lock_guard lock(g_mutex);
  auto old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

std::string Log::maskQuery(const std::string& in) {
  if (in.find('=') == std::string::npos) return in;
  std::string out;
  out.reserve(in.size());
  std::size_t copied = 0;
  for (std::size_t eq = in.find('='); eq != std::string::npos; eq = in.find('=', eq + 1)) {
    std::size_t start = eq;
    while (start > 0 && isNameChar(in[start - 1])) --start;
    if (start == eq || (start > 0 && in[start - 1] != '?' && in[start - 1] != '&' && in[start - 1] != ';')) continue;
    if (!isSecretKey(std::string_view(in).substr(start, eq - start))) continue;
    std::size_t end = eq + 1;
    while (end < in.size() && !endsValue(in[end])) ++end;
    if (end == eq + 1) continue;
    out.append(in, copied, eq + 1 - copied);
    out += "***";
    copied = end;
    eq = end - 1;
  }
  out.append(in, copied, std::string::npos);
  return out;
}

std::string Log::maskAddress(const std::string& address) {
  if (address.empty()) return address;
  const auto scheme = address.find("://");
  if (scheme == std::string::npos) return "***";
  const auto path = address.find_first_of("/?#", scheme + 3);
  return (path == std::string::npos ? address : address.substr(0, path)) + "/***";
}

nlohmann::json Log::maskSecrets(const nlohmann::json& value) {
  // Leaves are copied as they are (texts masked); containers are made empty of their kind
  // and filled from a stack of (source, copy) pairs. An array gets its full size before
  // any element is taken by address, so the addresses stay valid.
  auto shell = [](const nlohmann::json& v) -> nlohmann::json {
    if (v.is_object()) return nlohmann::json::object();
    if (v.is_array()) return nlohmann::json::array();
    if (v.is_string()) return maskQuery(v.get_ref<const std::string&>());
    return v;
  };
  nlohmann::json out = shell(value);
  std::vector<std::pair<const nlohmann::json*, nlohmann::json*>> todo;
  if (value.is_structured()) todo.emplace_back(&value, &out);
  while (!todo.empty()) {
    auto [from, to] = todo.back();
    todo.pop_back();
    if (from->is_object()) {
      for (auto it = from->begin(); it != from->end(); ++it) {
        nlohmann::json& slot = (*to)[it.key()];
        if (isSecretKey(it.key()) && !it.value().is_null()) {
          slot = "***";
          continue;
        }
        slot = shell(it.value());
        if (it.value().is_structured()) todo.emplace_back(&it.value(), &slot);
      }
    } else {
      auto& items = to->get_ref<nlohmann::json::array_t&>();
      items.resize(from->size());
      for (std::size_t i = 0; i < from->size(); ++i) {
        const nlohmann::json& item = (*from)[i];
        items[i] = shell(item);
        if (item.is_structured()) todo.emplace_back(&item, &items[i]);
      }
    }
  }
  return out;
}

}  // namespace platform
