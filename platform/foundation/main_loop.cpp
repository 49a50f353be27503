#include "platform/foundation/main_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/foundation/clock.h"

namespace platform {

namespace {
bool isUnset(const std::weak_ptr<const void>& w) {
  std::weak_ptr<const void> empty;
  return !w.owner_before(empty) && !empty.owner_before(w);
}

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int readyEvents(short revents, int watched) {
  int ready = 0;
  if (revents & (POLLIN | POLLHUP | POLLERR)) ready |= MainLoop::kReadable;
  if (revents & (POLLOUT | POLLHUP | POLLERR)) ready |= MainLoop::kWritable;
  return ready & watched;
}
}  // namespace

struct Timer::State {
  double due = 0;
  double interval = 0;  // repeating: seconds between firings; 0: one-shot
  std::uint64_t seq = 0;
  bool hasOwner = false;
  bool done = false;
  std::weak_ptr<const void> owner;
  std::function<void()> fn;
};

void Timer::cancel() {
  if (!state_) return;
  state_->done = true;
  state_->fn = nullptr;
}

bool Timer::isActive() const { return state_ && !state_->done; }

double Timer::fireDate() const { return state_ ? state_->due : 0; }

void Timer::setFireDate(double monotonicSeconds) {
  if (!isActive()) return;
  state_->due = monotonicSeconds;
  // The driver may be waiting for the old date.
  MainLoop::main().post([] {});
}

struct MainLoop::Impl {
  std::thread::id mainThread = std::this_thread::get_id();
  mutable std::mutex mutex;
  std::vector<std::function<void()>> posted;
  // The room of the last batch run, handed back to `posted` by the next one, so that
  // posting and running tasks allocate nothing once the loop has warmed up. Main thread.
  std::vector<std::function<void()>> spare;
  std::vector<std::shared_ptr<Timer::State>> timers;  // unsorted; few at a time
  std::uint64_t nextSeq = 0;
  std::function<void()> waker;
  int runDepth = 0;  // runPending calls under way (main thread)

  // Sockets (main thread only).
  struct Watch {
    int events = 0;
    SocketHandler handler;
  };
  std::unordered_map<int, Watch> sockets;
  SocketWatcher watcher;
  double socketDeadline = -1;  // real seconds; negative: none
  std::function<void()> deadlineFn;
  std::vector<pollfd> pollSet;

  // Woken when work is posted from another thread while waitForWork() waits.
  int wakeFd = -1;
  std::atomic<bool> waiting{false};
  bool closed = false;  // under `mutex`

  // Posted from inside runPending on the main thread: its own loop runs the work, so
  // nobody needs waking (a wake costs the driver a system call or two).
  bool wakeNeeded() const { return std::this_thread::get_id() != mainThread || runDepth == 0; }

  // Only another thread can find the main thread asleep in waitForWork.
  void wakeWaiter() {
    if (!waiting.load() || wakeFd < 0 || std::this_thread::get_id() == mainThread) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
  }

  void wake() {
    wakeWaiter();
    std::function<void()> w;
    {
      std::lock_guard lock(mutex);
      w = waker;
    }
    if (w) w();
  }

  // The earliest live timer, or null.
  std::shared_ptr<Timer::State> earliest() {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](auto& t) { return t->done; }), timers.end());
    std::shared_ptr<Timer::State> best;
    for (auto& t : timers)
      if (!best || t->due < best->due || (t->due == best->due && t->seq < best->seq)) best = t;
    return best;
  }

  static void fire(const std::shared_ptr<Timer::State>& t) {
    if (t->done) return;
    if (t->interval > 0) return fireRepeating(t);
    t->done = true;
    auto fn = std::move(t->fn);
    t->fn = nullptr;
    if (t->hasOwner) {
      auto alive = t->owner.lock();
      if (!alive) return;
      if (fn) fn();
    } else if (fn) {
      fn();
    }
  }

  static void fireRepeating(const std::shared_ptr<Timer::State>& t) {
    auto alive = t->owner.lock();
    if (t->hasOwner && !alive) {
      t->done = true;
      t->fn = nullptr;
      return;
    }
    // Due again one interval on (missed firings are not made up); moved first, so the
    // task may move or cancel its own timer.
    t->due = std::max(t->due + t->interval, Clock::monotonic());
    auto fn = t->fn;  // the task may cancel the timer and so drop its own copy
    if (fn) fn();
  }
};

MainLoop::MainLoop() : d_(std::make_unique<Impl>()) {}

MainLoop& MainLoop::main() {
  static MainLoop* loop = new MainLoop();  // lives for the process
  return *loop;
}

Timer MainLoop::after(double seconds, std::weak_ptr<const void> owner, std::function<void()> fn) {
  auto state = std::make_shared<Timer::State>();
  if (isClosed()) {
    state->done = true;  // never fires
    return Timer(state);
  }
  state->due = Clock::monotonic() + std::max(0.0, seconds);
  state->hasOwner = !isUnset(owner);
  state->owner = std::move(owner);
  state->fn = std::move(fn);
  state->seq = d_->nextSeq++;
  d_->timers.push_back(state);
  if (d_->wakeNeeded()) d_->wake();
  return Timer(state);
}

Timer MainLoop::after(double seconds, std::function<void()> fn) {
  return after(seconds, std::weak_ptr<const void>{}, std::move(fn));
}

Timer MainLoop::every(double interval, std::weak_ptr<const void> owner, std::function<void()> fn) {
  // A repeating timer needs a step: less than a millisecond would spin the loop.
  const double step = std::max(interval, 0.001);
  Timer t = after(step, std::move(owner), std::move(fn));
  t.state_->interval = step;
  return t;
}

void MainLoop::post(std::function<void()> fn) {
  {
    std::unique_lock lock(d_->mutex);
    if (d_->closed) {
      lock.unlock();
      return;  // `fn` and what it holds go here, never run
    }
    d_->posted.push_back(std::move(fn));
  }
  if (d_->wakeNeeded()) d_->wake();
}

void MainLoop::post(std::weak_ptr<const void> owner, std::function<void()> fn) {
  if (isUnset(owner)) {
    post(std::move(fn));
    return;
  }
  post([owner = std::move(owner), fn = std::move(fn)]() {
    if (auto alive = owner.lock()) fn();
  });
}

int MainLoop::runPending() { return runPendingWork(d_->watcher == nullptr); }

int MainLoop::runPendingWork(bool pollSockets) {
  ++d_->runDepth;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{d_->runDepth};
  int ran = pollSockets && !d_->sockets.empty() ? dispatchSockets(0) : 0;
  if (d_->socketDeadline >= 0 && realSeconds() >= d_->socketDeadline) {
    d_->socketDeadline = -1;
    auto fn = std::move(d_->deadlineFn);
    d_->deadlineFn = nullptr;
    if (fn) fn();
    ++ran;
  }
  // Posted tasks first (including those posted while running), then due timers.
  for (;;) {
    std::vector<std::function<void()>> batch = std::move(d_->spare);
    d_->spare.clear();
    {
      std::lock_guard lock(d_->mutex);
      batch.swap(d_->posted);
    }
    for (auto& fn : batch) {
      if (fn) fn();
      ++ran;
    }
    batch.clear();
    if (batch.capacity() > d_->spare.capacity()) d_->spare = std::move(batch);
    auto t = d_->earliest();
    const bool timerDue = t && t->due <= Clock::monotonic();
    if (timerDue) {
      Impl::fire(t);
      ++ran;
      continue;
    }
    std::lock_guard lock(d_->mutex);
    if (d_->posted.empty()) break;
  }
  return ran;
}

int MainLoop::dispatchSockets(int timeoutMs) {
  auto& set = d_->pollSet;
  set.clear();
  for (const auto& [fd, watch] : d_->sockets) {
    short events = 0;
    if (watch.events & kReadable) events |= POLLIN;
    if (watch.events & kWritable) events |= POLLOUT;
    set.push_back(pollfd{fd, events, 0});
  }
  const std::size_t socketCount = set.size();
  if (timeoutMs != 0 && d_->wakeFd >= 0) set.push_back(pollfd{d_->wakeFd, POLLIN, 0});
  if (set.empty()) return 0;
  if (::poll(set.data(), set.size(), timeoutMs) <= 0) return 0;
  if (set.size() > socketCount && set.back().revents) {
    std::uint64_t count;
    [[maybe_unused]] auto n = ::read(d_->wakeFd, &count, sizeof count);
  }
  // Copied first: a handler may change the watches (and so the poll set).
  std::vector<std::pair<int, short>> ready;
  for (std::size_t i = 0; i < socketCount; ++i)
    if (set[i].revents) ready.emplace_back(set[i].fd, set[i].revents);
  int ran = 0;
  for (auto [fd, revents] : ready) {
    auto it = d_->sockets.find(fd);
    if (it == d_->sockets.end()) continue;
    if (revents & POLLNVAL) {  // closed behind the watch's back: nothing will come of it
      d_->sockets.erase(it);
      continue;
    }
    const int events = readyEvents(revents, it->second.events);
    if (!events) continue;
    auto handler = it->second.handler;  // it may unwatch itself
    if (handler) handler(fd, events);
    ++ran;
  }
  return ran;
}

void MainLoop::watchSocket(int fd, int events, SocketHandler handler) {
  if (events == 0) {
    if (d_->sockets.erase(fd) && d_->watcher) d_->watcher(fd, 0);
    return;
  }
  auto& watch = d_->sockets[fd];
  const bool changed = watch.events != events;
  watch.events = events;
  watch.handler = std::move(handler);
  if (changed && d_->watcher) d_->watcher(fd, events);
}

void MainLoop::setSocketDeadline(double seconds, std::function<void()> fn) {
  if (seconds < 0) {
    d_->socketDeadline = -1;
    d_->deadlineFn = nullptr;
    return;
  }
  d_->socketDeadline = realSeconds() + seconds;
  d_->deadlineFn = std::move(fn);
  if (d_->wakeNeeded()) d_->wake();
}

double MainLoop::secondsUntilSocketDeadline() const {
  if (d_->socketDeadline < 0) return -1;
  return std::max(0.0, d_->socketDeadline - realSeconds());
}

void MainLoop::setSocketWatcher(SocketWatcher watcher) {
  if (d_->watcher)
    for (const auto& [fd, watch] : d_->sockets) d_->watcher(fd, 0);
  d_->watcher = std::move(watcher);
  if (d_->watcher)
    for (const auto& [fd, watch] : d_->sockets) d_->watcher(fd, watch.events);
}

void MainLoop::socketReady(int fd, int events) {
  auto it = d_->sockets.find(fd);
  if (it == d_->sockets.end() || !(events & it->second.events)) return;
  auto handler = it->second.handler;
  if (handler) handler(fd, events & it->second.events);
}

int MainLoop::waitForWork(double seconds) {
  int ran = runPendingWork(false);
  if (ran) return ran;
  double wait = std::max(0.0, seconds);
  if (const double deadline = secondsUntilSocketDeadline(); deadline >= 0) wait = std::min(wait, deadline);
  if (!Clock::isVirtual())
    if (const double timer = secondsUntilNextTimer(); timer >= 0) wait = std::min(wait, timer);
  if (d_->wakeFd < 0) d_->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  d_->waiting.store(true);
  bool posted;
  {
    std::lock_guard lock(d_->mutex);
    posted = !d_->posted.empty();
  }
  if (!posted) {
    const int ms = static_cast<int>(std::ceil(wait * 1000));
    if (d_->watcher) {
      // The watcher has the sockets; wait for posted work only.
      pollfd p{d_->wakeFd, POLLIN, 0};
      if (::poll(&p, 1, ms) > 0) {
        std::uint64_t count;
        [[maybe_unused]] auto n = ::read(d_->wakeFd, &count, sizeof count);
      }
    } else {
      ran += dispatchSockets(ms);
    }
  }
  d_->waiting.store(false);
  return ran + runPendingWork(false);
}

double MainLoop::secondsUntilNextTimer() const {
  auto t = d_->earliest();
  if (!t || t->due >= Timer::kDistantFuture) return -1;  // parked timers wake nobody
  return std::max(0.0, t->due - Clock::monotonic());
}

void MainLoop::advance(double seconds) {
  const double target = Clock::monotonic() + std::max(0.0, seconds);
  runPending();
  for (;;) {
    auto t = d_->earliest();
    if (!t || t->due > target) break;
    const double step = t->due - Clock::monotonic();
    if (step > 0) Clock::advanceVirtual(step);
    runPending();
  }
  const double rest = target - Clock::monotonic();
  if (rest > 0) Clock::advanceVirtual(rest);
  runPending();
}

void MainLoop::setWaker(std::function<void()> waker) {
  std::lock_guard lock(d_->mutex);
  d_->waker = std::move(waker);
}

bool MainLoop::isMainThread() const { return std::this_thread::get_id() == d_->mainThread; }

void MainLoop::reset() {
  // Taken out first: what a dropped task holds may add a timer or post as it goes.
  auto timers = std::move(d_->timers);
  d_->timers.clear();
  for (auto& t : timers) {
    t->done = true;
    t->fn = nullptr;
  }
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(d_->mutex);
    d_->posted.swap(dropped);
  }
}

void MainLoop::close() {
  {
    std::lock_guard lock(d_->mutex);
    d_->closed = true;
  }
  reset();
}

bool MainLoop::isClosed() const {
  std::lock_guard lock(d_->mutex);
  return d_->closed;
}

}  // namespace platform
