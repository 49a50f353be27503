/*
 * Keeps a process-wide list of reset callbacks; add appends one under a mutex and resetAll runs
 * them all in the order they were added.
 */
#include "platform/foundation/resettable.h"

#include <mutex>
#include <vector>

namespace platform {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>>& resets() {
  static auto* list = new std::vector<std::function<void()>>();
  return *list;
}
}  // namespace

void Resettable::add(std::function<void()> reset) {
  std::lock_guard lock(g_mutex);
  resets().push_back(std::move(reset));
}

void Resettable::resetAll() {
  std::vector<std::function<void()>> copy;
  {
    std::lock_guard lock(g_mutex);
    // Copied under the lock and run outside it, so a callback may call add without deadlocking;
    // what it adds waits for the next resetAll.
    copy = resets();
  }
  for (auto& r : copy) r();
}

}  // namespace platform
