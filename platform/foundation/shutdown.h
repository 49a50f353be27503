#pragma once
// The end of the process's own work, run before main returns (the client's quit and every
// test and benchmark program). Threads of ours still working while the process tears down
// Qt and the libraries crash it after its work is done, and a task handed back to the main
// loop then runs against freed objects; this stops both.
#include <functional>

namespace platform {

class Shutdown {
 public:
  // What a process-wide instance closes at the end (the HTTP engine's pool and its
  // resolver threads). Run after the queues have stopped and the main loop is closed, the
  // last added first.
  static void add(std::function<void()> close);
  // Stops every serial queue (SerialQueue::stopAll: what was queued runs, and what that
  // queues, for a bounded number of rounds; then no new job is taken, what is held runs,
  // each thread is joined), closes the main loop (what is posted or due is dropped, and so
  // is whatever is posted later), then runs what was added. Work handed to a queue after
  // this is refused, and its caller told so: it is then done where it was asked (the
  // database's queue, the keychain's writes) or not at all. Main thread; later calls do
  // nothing.
  static void run();
  static bool hasRun();
};

}  // namespace platform
