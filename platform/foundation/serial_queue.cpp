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
  bool stopping = false;
  std::thread worker;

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
      std::lock_guard lock(mutex);
      running = 0;
      if (jobs.empty()) idle.notify_all();
    }
  }
};

SerialQueue::SerialQueue(std::string name) : d_(std::make_unique<Impl>()) {
  d_->name = std::move(name);
  d_->worker = std::thread([this] { d_->loop(); });
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(d_->mutex);
    d_->stopping = true;
  }
  d_->cv.notify_all();
  if (d_->worker.joinable()) d_->worker.join();
}

const std::string& SerialQueue::name() const { return d_->name; }

void SerialQueue::async(std::function<void()> job) {
  {
    std::lock_guard lock(d_->mutex);
    d_->jobs.push_back(std::move(job));
  }
  d_->cv.notify_one();
}

void SerialQueue::waitUntilIdle() {
  std::unique_lock lock(d_->mutex);
  d_->idle.wait(lock, [&] { return d_->jobs.empty() && d_->running == 0; });
}

int SerialQueue::pending() const {
  std::lock_guard lock(d_->mutex);
  return static_cast<int>(d_->jobs.size()) + d_->running;
}

namespace {
struct NamedQueues {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<SerialQueue>> queues;
};
NamedQueues& namedQueues() {
  static auto* all = new NamedQueues();  // process lifetime
  return *all;
}
}  // namespace

SerialQueue& SerialQueue::named(const std::string& name) {
  auto& all = namedQueues();
  std::lock_guard lock(all.mutex);
  auto& q = all.queues[name];
  if (!q) q = std::make_unique<SerialQueue>(name);
  return *q;
}

void SerialQueue::waitForNamedQueues() {
  std::vector<SerialQueue*> queues;
  {
    auto& all = namedQueues();
    std::lock_guard lock(all.mutex);
    for (auto& [name, q] : all.queues) queues.push_back(q.get());
  }
  for (auto* q : queues) q->waitUntilIdle();
}

}  // namespace platform
