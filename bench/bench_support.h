#pragma once
// Helpers shared by the benchmarks.
#include <chrono>
#include <functional>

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

}  // namespace fsbench
