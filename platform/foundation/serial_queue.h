#pragma once
// A named serial queue running jobs off the main thread, one at a time, in order.
#include <functional>
#include <memory>
#include <string>

namespace platform {

class SerialQueue {
 public:
  explicit SerialQueue(std::string name);
  ~SerialQueue();  // waits for queued jobs to finish
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& name() const;
  // Runs `job` on the queue's thread. Copy what the job needs before calling. Once the
  // queue has stopped the job is dropped unrun, and the answer is false.
  bool async(std::function<void()> job);
  // Runs `job` on the queue, then `done` with its result on the main thread, skipped when
  // `owner` has died.
  template <class R>
  void async(std::function<R()> job, std::weak_ptr<const void> owner, std::function<void(R)> done);
  // Blocks until every job queued so far has run (none queued from the queue itself after).
  void waitUntilIdle();
  // Jobs queued or running.
  int pending() const;
  // Takes no new job, runs what was queued, then joins the thread. Any thread but the
  // queue's own; later calls do nothing.
  void stop();
  bool isStopped() const;

  // A queue shared by name (e.g. "processImg", "showPhoto").
  static SerialQueue& named(const std::string& name);
  // Waits until every named queue has run what was queued on it (the end of a test).
  static void waitForNamedQueues();
  // The end of the process (Shutdown::run), for every queue alive, named or not: each runs
  // dry (jobs that queue further jobs included), then takes no new job and its thread is
  // joined; a queue made later has no thread and takes nothing.
  static void stopAll();

  struct Impl;

 private:
  std::shared_ptr<Impl> d_;
};

}  // namespace platform

#include "platform/foundation/main_loop.h"

template <class R>
void platform::SerialQueue::async(std::function<R()> job, std::weak_ptr<const void> owner,
                                  std::function<void(R)> done) {
  async([job = std::move(job), owner = std::move(owner), done = std::move(done)]() mutable {
    auto result = std::make_shared<R>(job());
    MainLoop::main().post(owner, [result, done = std::move(done)]() { done(std::move(*result)); });
  });
}
