#pragma once
// The test harness: a private sandbox per test, virtual time, and helpers that drive the
// main loop. Make one `Harness` at the start of every test that touches the platform.
#include <functional>
#include <string>
#include <vector>

namespace fstest {

// 2026-03-10 09:30:00 in Asia/Shanghai (a Tuesday): the virtual "now" every test starts at.
constexpr double kDefaultStart = 1773106200.0;

class Harness {
 public:
  explicit Harness(double wallStart = kDefaultStart, const std::string& timeZone = "Asia/Shanghai");
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // Moves virtual time on, firing due timers in order (Qt events are pumped first).
  void advance(double seconds);
  // Pumps Qt events and the main loop (virtual time stands still) until `condition` holds
  // or `realTimeout` seconds of real time have passed. Returns whether it held.
  bool runUntil(const std::function<bool()>& condition, double realTimeout = 10.0);
  // One round of Qt events and posted main-loop work.
  void pump();

  const std::string& sandbox() const { return sandbox_; }
  // Every log line written since the harness was made.
  const std::vector<std::string>& logLines() const { return log_; }
  bool logContains(const std::string& needle) const;

  // A folder under the build tree for files a test wants to keep (screenshots).
  static std::string outputDir();

 private:
  std::string sandbox_;
  std::vector<std::string> log_;
};

// Makes the Qt application object (offscreen platform) once per process.
void ensureApplication();

}  // namespace fstest
