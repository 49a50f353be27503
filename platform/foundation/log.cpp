#include "platform/foundation/log.h"

#include <cstdio>
#include <mutex>

#include "platform/foundation/text.h"

namespace platform {
namespace {
std::mutex g_mutex;
Log::Sink g_sink;

void emit(const char* prefix, const std::string& text) {
  const std::string line = std::string(prefix) + text;
  Log::Sink sink;
  {
    std::lock_guard lock(g_mutex);
    sink = g_sink;
  }
  if (sink) sink(line);
  else std::fprintf(stderr, "%s\n", line.c_str());
}

bool isSecretKey(const std::string& key) {
  const std::string k = text::toLowerAscii(key);
  return k.find("sessioncode") != std::string::npos || k.find("password") != std::string::npos ||
         k.find("token") != std::string::npos;
}
}  // namespace

void Log::debug(const std::string& text) { emit("Debug:", text); }
void Log::info(const std::string& text) { emit("Info:", text); }
void Log::error(const std::string& text) { emit("Error:", text); }

Log::Sink Log::setSink(Sink sink) {
  std::lock_guard lock(g_mutex);
  auto old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

nlohmann::json Log::maskSecrets(const nlohmann::json& value) {
  if (value.is_object()) {
    nlohmann::json out = nlohmann::json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
      out[it.key()] = isSecretKey(it.key()) && !it.value().is_null() ? nlohmann::json("***") : maskSecrets(it.value());
    return out;
  }
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& v : value) out.push_back(maskSecrets(v));
    return out;
  }
  return value;
}

}  // namespace platform
