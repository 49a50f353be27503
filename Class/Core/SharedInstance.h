#pragma once
// Holder of a process-wide single instance: made on first use (once, also when the first
// calls come from two threads at once) and forgotten by Resettable::resetAll(), so every
// test starts from a fresh process state.
#include <memory>
#include <mutex>

#include "platform/foundation/resettable.h"

template <class T>
class SharedInstance {
 public:
  // The instance; `make` builds it when there is none.
  template <class Make>
  std::shared_ptr<T> get(Make&& make) {
    std::lock_guard lock(mutex_);
    if (!instance_) {
      if (!registered_) {
        registered_ = true;
        platform::Resettable::add([this] { reset(); });
      }
      instance_ = make();
    }
    return instance_;
  }

  // The instance when one exists, without making it.
  std::shared_ptr<T> current() {
    std::lock_guard lock(mutex_);
    return instance_;
  }

  void reset() {
    std::shared_ptr<T> old;
    {
      std::lock_guard lock(mutex_);
      old.swap(instance_);
    }
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<T> instance_;
  bool registered_ = false;
};
