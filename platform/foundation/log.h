#pragma once
// Plain log lines: "Debug:%@", "Info:%@", "Error:%@". Secrets never go in: every line has
// the secret parameters of addresses masked (maskQuery), and callers mask the secret
// values of JSON they log (maskSecrets).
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

  // A copy of `value` with the values of secret keys replaced by "***" and every text
  // passed through maskQuery, at every depth. Secret keys: any containing "sessionCode",
  // "password" or "token", and "key" or any ending in it (media keys: whoever holds one
  // opens the file without signing in); case-insensitive. Walks with a stack of its own,
  // so no nesting can exhaust the thread's stack.
  static nlohmann::json maskSecrets(const nlohmann::json& value);
  // The text with the values of secret parameters ("name=value" after "?", "&", ";" or at
  // the start, names as above) replaced by "***": addresses carry push tokens and media
  // keys.
  static std::string maskQuery(const std::string& text);
};

}  // namespace platform
