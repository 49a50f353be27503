#pragma once
// Helpers shared by the benchmarks.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/foundation/main_loop.h"

namespace fsbench {

// Drives the Qt event loop and the main loop the way the application does: sleeping
// until there is work (the test harness polls instead, which would count as client CPU and
// delay posted work). Returns whether `condition` held within `seconds`.
inline bool waitFor(const std::function<bool()>& condition, double seconds) {
  auto* dispatcher = QCoreApplication::eventDispatcher();
  platform::MainLoop::main().setWaker([dispatcher] { dispatcher->wakeUp(); });
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool held = false;
  while (!(held = condition()) && std::chrono::steady_clock::now() < end) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    platform::MainLoop::main().runPending();
  }
  platform::MainLoop::main().setWaker(nullptr);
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
