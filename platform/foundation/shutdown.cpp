#include "platform/foundation/shutdown.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"

namespace platform {
namespace {
std::mutex g_mutex;
std::atomic<bool> g_ran{false};
std::vector<std::function<void()>>& closers() {
  static auto* list = new std::vector<std::function<void()>>();  // lives for the process
  return *list;
}
}  // namespace

void Shutdown::add(std::function<void()> close) {
  std::lock_guard lock(g_mutex);
  closers().push_back(std::move(close));
}

void Shutdown::run() {
  if (g_ran.exchange(true)) return;
  // Queues first: their last jobs may still hand results to the main loop, which is closed
  // only once no thread of ours can post to it any more.
  SerialQueue::stopAll();
  MainLoop::main().close();
  std::vector<std::function<void()>> list;
  {
    std::lock_guard lock(g_mutex);
    list.swap(closers());
  }
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

bool Shutdown::hasRun() { return g_ran.load(); }

}  // namespace platform
