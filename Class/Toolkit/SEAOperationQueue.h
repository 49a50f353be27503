#pragma once
// The process-wide operation queue: operations run one after another off the main thread
// and report back on the main thread; a screen that goes away cancels the operations it
// is the delegate of, so none of them calls it back.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/object.h"

class SEAOperationQueue;

class SEAOperation : public platform::Object {
 public:
  // Whom the operation reports to; read and changed on the main thread only.
  std::shared_ptr<platform::Object> delegate() const { return delegate_.lock(); }
  const platform::Object* delegatePointer() const { return delegatePointer_; }
  void setDelegate(const std::shared_ptr<platform::Object>& d) {
    delegate_ = d;
    delegatePointer_ = d.get();
  }

  // A cancelled operation that has not started never runs; one that runs is told through
  // isCancelled() and does not report back.
  void cancel() { cancelled_ = true; }
  bool isCancelled() const { return cancelled_; }
  bool isExecuting() const { return executing_; }
  bool isFinished() const { return finished_; }

 protected:
  // The work, on the queue's thread: it uses only what it was given before it was queued.
  virtual void main() {}
  // Back on the main thread after main(), unless cancelled meanwhile.
  virtual void completed() {}

 private:
  friend class SEAOperationQueue;
  std::weak_ptr<platform::Object> delegate_;
  const platform::Object* delegatePointer_ = nullptr;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> executing_{false};
  std::atomic<bool> finished_{false};
};

class SEAOperationQueue {
 public:
  // The one instance, made on first use and never freed.
  static SEAOperationQueue& mainQueue();
  SEAOperationQueue(const SEAOperationQueue&) = delete;
  SEAOperationQueue& operator=(const SEAOperationQueue&) = delete;

  void addOperation(const std::shared_ptr<SEAOperation>& operation);
  // The operations queued or running (main thread).
  std::vector<std::shared_ptr<SEAOperation>> operations() const;
  int operationCount() const;
  // Every operation whose delegate is `delegate` loses its delegate and is cancelled; the
  // others go on.
  void removeOperationsWithDelegate(const platform::Object* delegate);

 private:
  SEAOperationQueue() = default;
  void finished(const std::shared_ptr<SEAOperation>& operation);

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<SEAOperation>> operations_;
};
