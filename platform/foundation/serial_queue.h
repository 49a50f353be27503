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
  // Blocks until every job queued so far has run; a job those jobs queue in turn is not
  // waited for (a job that queues itself again would make the wait endless).
  void waitUntilIdle();
  // Jobs queued or running.
  int pending() const;
  // Takes no new job, runs what was queued, then joins the thread; later calls do nothing.
  // Called by a job of the queue itself it only closes the queue (the thread leaves once
  // what it holds has run).
  void stop();
  bool isStopped() const;

  // A queue shared by name (e.g. "processImg", "showPhoto").
  static SerialQueue& named(const std::string& name);
  // Waits until every named queue has run what was queued on it so far.
  static void waitForNamedQueues();
  // Waits until every queue alive, named or not, has run what was queued on it so far.
  // Answers whether any had work (the end of a test asks until none has).
  static bool waitForAllQueues();
  // The end of the process (Shutdown::run), for every queue alive, named or not: each runs
  // what it holds, and what those jobs queue in turn, for a bounded number of rounds (a job
  // that queues itself for ever cannot hold the end up); then it takes no new job, runs
  // what it still holds and its thread is joined. A job handed over after that is refused
  // (`async` answers false) and a queue made later has no thread and takes nothing.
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
