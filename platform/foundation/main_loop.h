#pragma once
// The main thread's loop: posted tasks and one-shot cancellable timers bound to an owner.
#include <functional>
#include <memory>

namespace platform {

// Handle of a timer (one-shot, or repeating). Copies share the timer; cancelling any copy
// cancels it.
class Timer {
 public:
  Timer() = default;
  void cancel();
  // True until the timer has fired or been cancelled (a repeating one: until cancelled).
  bool isActive() const;
  // The same test under the name timers are asked it by: a timer that is no longer valid
  // never fires again and cannot be moved.
  bool isValid() const { return isActive(); }
  void invalidate() { cancel(); }

  // When the timer fires next, on the monotonic clock (kDistantFuture while parked; 0 for
  // an empty handle).
  double fireDate() const;
  // Moves the next firing to `monotonicSeconds` (kDistantFuture parks the timer until it
  // is moved again). An invalid timer is left alone.
  void setFireDate(double monotonicSeconds);
  static constexpr double kDistantFuture = 1e300;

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
  // Runs `fn` every `interval` seconds (the first time after one interval) until cancelled
  // or `owner` died; each firing is due one interval after the one before.
  Timer every(double interval, std::weak_ptr<const void> owner, std::function<void()> fn);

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

  // ---- Sockets (the HTTP engine's), run on the main thread like everything else

  static constexpr int kReadable = 1;
  static constexpr int kWritable = 2;
  using SocketHandler = std::function<void(int fd, int events)>;
  // Watches `fd` for `events` (kReadable | kWritable); 0 stops watching it. The handler
  // runs on the main thread with the events that are ready. Main thread only.
  void watchSocket(int fd, int events, SocketHandler handler);
  // The socket owner's one deadline, on the real monotonic clock whatever virtual time does
  // (the engine's own protocol time-outs; time-outs of requests are ordinary timers):
  // `fn` runs from runPending once `seconds` have passed; a negative value clears it.
  void setSocketDeadline(double seconds, std::function<void()> fn);

  // A driver that watches the sockets itself (the Qt event loop's socket notifiers): told
  // of every change of a socket's watched events (0: no longer watched); it calls
  // socketReady() when one is ready. Without one, runPending polls the sockets without
  // waiting and waitForWork() waits on them.
  using SocketWatcher = std::function<void(int fd, int events)>;
  void setSocketWatcher(SocketWatcher watcher);
  // Runs the handler of a watched socket with the events that are ready.
  void socketReady(int fd, int events);
  // Seconds of real time until the socket deadline (negative when none).
  double secondsUntilSocketDeadline() const;

  // For drivers without an event loop of their own (the test harness, benchmarks): waits
  // up to `seconds` of real time for a watched socket to become ready, for work posted
  // from another thread or for the socket deadline, then runs what is pending. Returns how
  // many tasks, timers and socket handlers ran.
  int waitForWork(double seconds);

  bool isMainThread() const;
  // Drops every queued task and timer (tests, shutdown). Watched sockets and the socket
  // deadline stay: their owner keeps track of them.
  void reset();
  // The end of the process (Shutdown::run): drops what is queued, as reset() does, and
  // whatever is posted or set to run later, from any thread.
  void close();
  bool isClosed() const;

 private:
  MainLoop();
  int runPendingWork(bool pollSockets);
  int dispatchSockets(int timeoutMs);
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
