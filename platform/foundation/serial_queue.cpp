#include "platform/foundation/serial_queue.h"

#include <condition_variable>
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
  bool stopping = false;  // no new job taken; the thread leaves once the queue is empty
  std::thread worker;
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
      if (jobs.empty()) idle.notify_all();
    }
  }

  bool add(std::function<void()>& job) {
    {
      std::lock_guard lock(mutex);
      if (stopping) return false;
      jobs.push_back(std::move(job));
    }
    cv.notify_one();
    return true;
  }

  int pending() const {
    std::lock_guard lock(mutex);
    return static_cast<int>(jobs.size()) + running;
  }

  void waitUntilIdle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [&] { return jobs.empty() && running == 0; });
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
  std::unique_lock lock(r.mutex);
  if (auto it = r.named.find(name); it != r.named.end()) return *it->second;
  lock.unlock();  // the new queue registers itself
  auto made = std::make_unique<SerialQueue>(name);
  lock.lock();
  auto& slot = r.named[name];
  if (!slot) slot = std::move(made);
  return *slot;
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

void SerialQueue::stopAll() {
  // First every queue runs dry, work that one job hands on to another queue included (the
  // trace cache writer's rows go through the database's queue, a name's pinyin waits for
  // the set-up's): nothing is lost on its way. A pass that finds every queue idle ends it,
  // as no job is left that could queue another; a job queuing itself for ever cannot hold
  // the end up beyond a bounded number of passes.
  for (int pass = 0; pass < 1000; ++pass) {
    bool idle = true;
    for (auto& q : liveQueues()) {
      if (q->pending() == 0) continue;
      idle = false;
      q->waitUntilIdle();
    }
    if (idle) break;
  }
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.stopped = true;
  }
  // Then no queue takes a new job, and each thread is joined once what it holds has run.
  auto queues = liveQueues();
  for (auto& q : queues) q->close();
  for (auto& q : queues) q->join();
}

}  // namespace platform
