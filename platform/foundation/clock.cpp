/*
 * Both clocks read the system clocks until useVirtualTime switches them, under one mutex, to two
 * stored values that advanceVirtual moves by the same amount; useRealTime switches back without
 * clearing them.
 */
#include "platform/foundation/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
bool g_virtual = false;
double g_virtualWall = 0;
double g_virtualMono = 0;
}  // namespace

double Clock::now() {
  {
    std::lock_guard lock(g_mutex);
    if (g_virtual) return g_virtualWall;
  }
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double Clock::monotonic() {
  {
    std::lock_guard lock(g_mutex);
    if (g_virtual) return g_virtualMono;
  }
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Clock::useVirtualTime(double wallStart) {
  std::lock_guard lock(g_mutex);
  g_virtual = true;
  g_virtualWall = wallStart;
  // The monotonic clock restarts at 1000 seconds each time virtual time begins, whatever wallStart
  // is.
  g_virtualMono = 1000.0;
}

void Clock::useRealTime() {
  std::lock_guard lock(g_mutex);
  g_virtual = false;
}

bool Clock::isVirtual() {
  std::lock_guard lock(g_mutex);
  return g_virtual;
}

void Clock::advanceVirtual(double seconds) {
  std::lock_guard lock(g_mutex);
  // Zero or negative steps are ignored, so virtual time never goes back.
  if (!g_virtual || seconds <= 0) return;
  g_virtualWall += seconds;
  g_virtualMono += seconds;
}

}  // namespace platform
