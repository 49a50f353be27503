/*
 * Runs queued operations one at a time on a named serial queue and hands each one back on the main
 * loop. addOperation() records the operation under mutex_ and schedules it. The worker runs main()
 * unless the operation is cancelled, marks it finished and posts finished(). finished() drops it
 * from the list and calls completed() only if it is still not cancelled.
 */
#include "Toolkit/SEAOperationQueue.h"

#include <algorithm>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"

namespace {
// Work is sent to this one queue by name, so operations run in the order they were added.
platform::SerialQueue& worker() { return platform::SerialQueue::named("SEAOperationQueue"); }
}  // namespace

SEAOperationQueue& SEAOperationQueue::mainQueue() {
  // Lives as long as the process: operations may still be on their way back at exit.
  static auto* queue = new SEAOperationQueue();
  return *queue;
}

void SEAOperationQueue::addOperation(const std::shared_ptr<SEAOperation>& operation) {
  // A null operation is ignored, and so is one still in the list, until its finished() has run.
  if (!operation) return;
  {
    std::lock_guard lock(mutex_);
    if (std::find(operations_.begin(), operations_.end(), operation) != operations_.end()) return;
    operations_.push_back(operation);
  }
  worker().async([this, operation] {
    // A cancelled operation skips main() but is still marked finished and removed from the list.
    if (!operation->isCancelled()) {
      operation->executing_ = true;
      operation->main();
      operation->executing_ = false;
    }
    operation->finished_ = true;
    // The operation stays listed and counted until this posted call runs on the main loop.
    platform::MainLoop::main().post([this, operation] { finished(operation); });
  });
}

void SEAOperationQueue::finished(const std::shared_ptr<SEAOperation>& operation) {
  {
    std::lock_guard lock(mutex_);
    operations_.erase(std::remove(operations_.begin(), operations_.end(), operation), operations_.end());
  }
  if (!operation->isCancelled()) operation->completed();
}

std::vector<std::shared_ptr<SEAOperation>> SEAOperationQueue::operations() const {
  std::lock_guard lock(mutex_);
  return operations_;
}

int SEAOperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(operations_.size());
}

void SEAOperationQueue::removeOperationsWithDelegate(const platform::Object* delegate) {
  if (!delegate) return;
  // Works on a copy taken under the lock, so cancel() and setDelegate() run without holding it;
  // operations are matched by the stored raw pointer.
  for (const auto& operation : operations()) {
    if (operation->delegatePointer() != delegate) continue;
    operation->setDelegate(nullptr);
    operation->cancel();
  }
}
