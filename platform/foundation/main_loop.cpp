#include "platform/foundation/main_loop.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/clock.h"

namespace platform {

namespace {
bool isUnset(const std::weak_ptr<const void>& w) {
  std::weak_ptr<const void> empty;
  return !w.owner_before(empty) && !empty.owner_before(w);
}
}  // namespace

struct Timer::State {
  double due = 0;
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

struct MainLoop::Impl {
  std::thread::id mainThread = std::this_thread::get_id();
  mutable std::mutex mutex;
  std::deque<std::function<void()>> posted;
  std::vector<std::shared_ptr<Timer::State>> timers;  // unsorted; few at a time
  std::uint64_t nextSeq = 0;
  std::function<void()> waker;

  void wake() {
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
};

MainLoop::MainLoop() : d_(std::make_unique<Impl>()) {}

MainLoop& MainLoop::main() {
  static MainLoop* loop = new MainLoop();  // lives for the process
  return *loop;
}

Timer MainLoop::after(double seconds, std::weak_ptr<const void> owner, std::function<void()> fn) {
  auto state = std::make_shared<Timer::State>();
  state->due = Clock::monotonic() + std::max(0.0, seconds);
  state->hasOwner = !isUnset(owner);
  state->owner = std::move(owner);
  state->fn = std::move(fn);
  state->seq = d_->nextSeq++;
  d_->timers.push_back(state);
  d_->wake();
  return Timer(state);
}

Timer MainLoop::after(double seconds, std::function<void()> fn) {
  return after(seconds, std::weak_ptr<const void>{}, std::move(fn));
}

void MainLoop::post(std::function<void()> fn) {
  {
    std::lock_guard lock(d_->mutex);
    d_->posted.push_back(std::move(fn));
  }
  d_->wake();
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

int MainLoop::runPending() {
  int ran = 0;
  // Posted tasks first (including those posted while running), then due timers.
  for (;;) {
    std::deque<std::function<void()>> batch;
    {
      std::lock_guard lock(d_->mutex);
      batch.swap(d_->posted);
    }
    for (auto& fn : batch) {
      if (fn) fn();
      ++ran;
    }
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

double MainLoop::secondsUntilNextTimer() const {
  auto t = d_->earliest();
  if (!t) return -1;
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
  for (auto& t : d_->timers) {
    t->done = true;
    t->fn = nullptr;
  }
  d_->timers.clear();
  std::lock_guard lock(d_->mutex);
  d_->posted.clear();
}

}  // namespace platform
