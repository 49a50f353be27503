#pragma once
// The main thread's loop: posted tasks and one-shot cancellable timers bound to an owner.
#include <functional>
#include <memory>

namespace platform {

// Handle of a one-shot timer. Copies share the timer; cancelling any copy cancels it.
class Timer {
 public:
  Timer() = default;
  void cancel();
  // True until the timer has fired or been cancelled.
  bool isActive() const;

 private:
  friend class MainLoop;
  struct State;
  explicit Timer(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

class MainLoop {
 public:
  static MainLoop& main();

  // Runs `fn` on the main thread after `seconds` (monotonic clock). The task is skipped
  // when `owner` has died by then.
  Timer after(double seconds, std::weak_ptr<const void> owner, std::function<void()> fn);
  // Same without an owner: runs unless cancelled.
  Timer after(double seconds, std::function<void()> fn);

  // Queues `fn` to run on the main thread. Safe from any thread.
  void post(std::function<void()> fn);
  // Same, skipped when the owner died before the task runs.
  void post(std::weak_ptr<const void> owner, std::function<void()> fn);

  // Runs every posted task and every timer that is due now. Returns how many ran.
  int runPending();
  // Seconds until the next timer is due (0 when one is due, negative when none).
  double secondsUntilNextTimer() const;

  // Virtual time: moves the clock on by `seconds`, firing due timers in order at their own
  // times (posted tasks run between them).
  void advance(double seconds);

  // Called (from any thread) whenever work was posted or a timer was added, so that a
  // driver such as the Qt event loop can wake up and call runPending().
  void setWaker(std::function<void()> waker);

  bool isMainThread() const;
  // Drops every queued task and timer (tests, shutdown).
  void reset();

 private:
  MainLoop();
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
