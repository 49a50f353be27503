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
  // Stops every named serial queue (no new job taken, what was queued runs, each thread
  // joined), closes the main loop (what is posted or due is dropped, and so is whatever is
  // posted later), then runs what was added. Main thread; later calls do nothing.
  static void run();
  static bool hasRun();
};

}  // namespace platform
