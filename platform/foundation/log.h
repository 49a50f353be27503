#pragma once
// Plain log lines: "Debug:%@", "Info:%@", "Error:%@". Secrets never go in: every line has
// the secret parameters of addresses masked (maskQuery), and callers mask the secret
// values of JSON they log (maskSecrets). Debug lines are written only while debug logging
// is on (FIELDSTAFF_DEBUG_LOG=1, or setDebugEnabled; the test harness turns it on); while it
// is off they cost nothing, masking included, when made through debugLazy.
#include <atomic>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

class Log {
 public:
  static void debug(const std::string& text);
  // Writes the debug line `make()` returns; neither makes nor masks it while debug logging
  // is off.
  template <class Make>
  static void debugLazy(Make&& make) {
    if (debugEnabled()) debug(make());
  }
  static bool debugEnabled() { return debugOn_.load(std::memory_order_relaxed); }
  static void setDebugEnabled(bool on) { debugOn_.store(on, std::memory_order_relaxed); }
  static void info(const std::string& text);
  static void error(const std::string& text);

  // Where lines go (stderr by default); tests capture them. Returns the previous sink.
  using Sink = std::function<void(const std::string& line)>;
  static Sink setSink(Sink sink);

  // A copy of `value` with the values of secret keys replaced by "***" and every text
  // passed through maskQuery, at every depth. Secret keys: any containing "sessionCode",
  // "password" or "token", "key" or any ending in it (media keys: whoever holds one
  // opens the file without signing in), any containing "index" and any ending in "avatar"
  // (the addresses of uploaded files, media and avatars, which open without signing in
  // too); case-insensitive. Walks
  // with a stack of its own, so no nesting can exhaust the thread's stack.
  static nlohmann::json maskSecrets(const nlohmann::json& value);
  // The text with the values of secret parameters ("name=value" after "?", "&", ";" or at
  // the start, names as above) replaced by "***": addresses carry push tokens and media
  // keys.
  static std::string maskQuery(const std::string& text);
  // An address to log whose path may itself open a file without signing in (an uploaded
  // picture, a download): only its scheme and host are kept, "http://h:1/***"; a text
  // that is no address is "***" (empty stays empty).
  static std::string maskAddress(const std::string& address);

 private:
  static std::atomic<bool> debugOn_;
};

}  // namespace platform
