#include "platform/foundation/serial_queue.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

struct SerialQueue::Impl {
  std::string name;
  mutable std::mutex mutex;
  std::condition_variable cv;
  std::condition_variable idle;
  std::deque<std::function<void()>> jobs;
  int running = 0;
  // Jobs taken and jobs run since the queue was made: a wait for "what was queued so far"
  // waits for `finished` to reach `taken` as it was, so a job that queues itself again
  // cannot make the wait endless.
  std::uint64_t taken = 0;
  std::uint64_t finished = 0;
  bool stopping = false;  // no new job taken; the thread leaves once the queue is empty
  std::thread worker;
  std::thread::id workerId;  // set once, as the thread is made; read without the lock
  std::once_flag joined;

  void loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (jobs.empty()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
        running = 1;
      }
      job();
      job = nullptr;  // what it captured goes on this thread, before the queue counts as idle
      std::lock_guard lock(mutex);
      running = 0;
      ++finished;
      idle.notify_all();
    }
  }

  bool add(std::function<void()>& job) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return false;
      jobs.push_back(std::move(job));
      ++taken;
    }
    cv.notify_one();
    return true;
  }

  int pending() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(jobs.size()) + running;
  }

  // Waits for the jobs queued before the call, not for those they queue in turn.
  void waitUntilIdle() {
    std::unique_lock lock(mutex);
    const std::uint64_t target = taken;
    idle.wait(lock, [&] { return finished >= target; });
  }

  void close() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    cv.notify_all();
  }

  void join() {
    close();
    if (std::this_thread::get_id() == workerId) return;  // a job stopping its own queue
    std::call_once(joined, [this] {
      if (worker.joinable()) worker.join();
    });
  }
};

namespace {
// Every queue alive, named or not, so that the end of the process can stop them all.
struct Registry {
  std::mutex mutex;
  std::map<SerialQueue::Impl*, std::weak_ptr<SerialQueue::Impl>> live;
  std::map<std::string, std::unique_ptr<SerialQueue>> named;
  bool stopped = false;
};
Registry& registry() {
  static auto* all = new Registry();  // process lifetime
  return *all;
}

std::vector<std::shared_ptr<SerialQueue::Impl>> liveQueues() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<SerialQueue::Impl>> out;
  for (auto& [key, weak] : r.live)
    if (auto q = weak.lock()) out.push_back(std::move(q));
  return out;
}
}  // namespace

SerialQueue::SerialQueue(std::string name) : d_(std::make_shared<Impl>()) {
  d_->name = std::move(name);
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.live[d_.get()] = d_;
  if (r.stopped) {
    d_->stopping = true;  // made after the end: no thread, nothing taken
    return;
  }
  d_->worker = std::thread([impl = d_.get()] { impl->loop(); });
  d_->workerId = d_->worker.get_id();
}

SerialQueue::~SerialQueue() {
  stop();
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.live.erase(d_.get());
}

const std::string& SerialQueue::name() const { return d_->name; }

bool SerialQueue::async(std::function<void()> job) { return d_->add(job); }

void SerialQueue::waitUntilIdle() { d_->waitUntilIdle(); }

int SerialQueue::pending() const { return d_->pending(); }

void SerialQueue::stop() { d_->join(); }

bool SerialQueue::isStopped() const {
  std::lock_guard lock(d_->mutex);
  return d_->stopping;
}

SerialQueue& SerialQueue::named(const std::string& name) {
  auto& r = registry();
  {
    std::lock_guard lock(r.mutex);
    if (auto it = r.named.find(name); it != r.named.end()) return *it->second;
  }
  // Made without the lock: the new queue registers itself under it.
  auto made = std::make_unique<SerialQueue>(name);
  SerialQueue* shared = nullptr;
  {
    std::lock_guard lock(r.mutex);
    auto& slot = r.named[name];
    if (!slot) slot = std::move(made);
    shared = slot.get();
  }
  // A queue made at the same time by another caller for the same name lost: it goes here,
  // with the lock released, as its destructor takes the lock again.
  made.reset();
  return *shared;
}

void SerialQueue::waitForNamedQueues() {
  std::vector<SerialQueue*> queues;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto& [name, q] : r.named) queues.push_back(q.get());
  }
  for (auto* q : queues) q->waitUntilIdle();
}

bool SerialQueue::waitForAllQueues() {
  bool busy = false;
  for (auto& q : liveQueues()) {
    if (q->pending() == 0) continue;
    busy = true;
    q->waitUntilIdle();
  }
  return busy;
}

void SerialQueue::stopAll() {
  // First every queue runs what it holds, work that one job hands on to another queue
  // included (the trace cache writer's rows go through the database's queue, a name's
  // pinyin waits for the set-up's): nothing is lost on its way. Each pass waits for what
  // was queued when it looked, never for what that queues in turn; a pass that finds every
  // queue idle ends it. A job that keeps queuing more work (itself, or a ring of queues)
  // gets kEndPasses turns at most: the end is bounded.
  constexpr int kEndPasses = 100;
  for (int pass = 0; pass < kEndPasses && waitForAllQueues(); ++pass) {
  }
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.stopped = true;
  }
  // Then no queue takes a new job, and each thread is joined once what it holds has run.
  // What is handed over from here on is refused, and its caller told so (`async` answers
  // false): the database's queue and the keychain then do the work on the caller's thread.
  auto queues = liveQueues();
  for (auto& q : queues) q->close();
  for (auto& q : queues) q->join();
}

}  // namespace platform
