#pragma once
// Plain log lines: "Debug:%@", "Info:%@", "Error:%@". Secrets never go in: callers mask
// them (see maskSecrets).
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Log {
 public:
  static void debug(const std::string& text);
  static void info(const std::string& text);
  static void error(const std::string& text);

  // Where lines go (stderr by default); tests capture them. Returns the previous sink.
  using Sink = std::function<void(const std::string& line)>;
  static Sink setSink(Sink sink);

  // A copy of `value` with the values of secret keys ("sessionCode", "password", "token",
  // any key containing one of those, case-insensitive) replaced by "***", at every depth.
  static nlohmann::json maskSecrets(const nlohmann::json& value);
};

}  // namespace platform
