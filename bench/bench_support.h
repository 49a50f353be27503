#pragma once
// Helpers shared by the benchmarks.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include "platform/foundation/main_loop.h"

namespace fsbench {

// Drives the main loop the way a driver without socket notifiers does: sleeping on the
// network's sockets until there is work (polling would count as client CPU and delay the
// answers), with a look at Qt's events whenever nothing came. Returns whether `condition`
// held within `seconds`.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool held = false;
  while (!(held = condition()) && std::chrono::steady_clock::now() < end)
    if (platform::MainLoop::main().waitForWork(0.01) == 0) QCoreApplication::processEvents(QEventLoop::AllEvents);
  return held;
}

// Prints as usual and keeps each benchmark's real time per iteration in milliseconds, so
// that Finalize can print figures beside their goals or peers.
class TimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

 protected:
  std::map<std::string, double> ms_;
};

}  // namespace fsbench
