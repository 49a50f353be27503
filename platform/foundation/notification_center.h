#pragma once
// Named broadcast notifications, delivered synchronously on the main thread.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
  std::string name;
  std::any object;           // the posted object, if any
  nlohmann::json userInfo;   // null when none
};

class NotificationCenter {
 public:
  static NotificationCenter& defaultCenter();

  using Handler = std::function<void(const Notification&)>;
  // The observer is held weakly; it is dropped once it dies, and removed by owner.
  void addObserver(std::weak_ptr<const void> owner, const std::string& name, Handler handler);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);

  void post(const std::string& name, std::any object = {}, nlohmann::json userInfo = nullptr);
  // Observers currently registered for `name` (tests).
  int observerCount(const std::string& name) const;
  void reset();

 private:
  NotificationCenter();
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace platform
