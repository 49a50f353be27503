/*
 * Keeps, for each notification name, a list of shared entries holding a weak owner, the owner's
 * address as a removal key and a handler. post() calls every entry whose owner is still alive,
 * synchronously. Removal marks entries before erasing them, and post() delivers from a copy of the
 * list. So a handler may add or remove observers mid-delivery without breaking the loop, and a
 * removed observer is not called afterwards.
 */
#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <map>
#include <vector>

namespace platform {

struct NotificationCenter::Impl {
  struct Entry {
    std::weak_ptr<const void> owner;
    // Taken once at registration, so removeObserver can match by raw address even after the weak
    // pointer expires; null if the owner was already dead when added.
    const void* key = nullptr;
    Handler handler;
    // Set before erasing so that an entry still held in a post() snapshot is skipped.
    bool removed = false;
  };
  std::map<std::string, std::vector<std::shared_ptr<Entry>>> byName;
};

NotificationCenter::NotificationCenter() : d_(std::make_unique<Impl>()) {}

NotificationCenter& NotificationCenter::defaultCenter() {
  static NotificationCenter* center = new NotificationCenter();
  return *center;
}

void NotificationCenter::addObserver(std::weak_ptr<const void> owner, const std::string& name, Handler handler) {
  auto e = std::make_shared<Impl::Entry>();
  e->key = owner.lock().get();
  e->owner = std::move(owner);
  e->handler = std::move(handler);
  d_->byName[name].push_back(std::move(e));
}

void NotificationCenter::removeObserver(const void* owner) {
  for (auto& [name, list] : d_->byName) {
    for (auto& e : list)
      if (e->key == owner) e->removed = true;
    std::erase_if(list, [](auto& e) { return e->removed; });
  }
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  auto it = d_->byName.find(name);
  if (it == d_->byName.end()) return;
  for (auto& e : it->second)
    if (e->key == owner) e->removed = true;
  std::erase_if(it->second, [](auto& e) { return e->removed; });
}

void NotificationCenter::post(const std::string& name, std::any object, nlohmann::json userInfo) {
  auto it = d_->byName.find(name);
  if (it == d_->byName.end()) return;
  // Dead owners are pruned only here, when their name is posted; observerCount filters them
  // instead.
  std::erase_if(it->second, [](auto& e) { return e->removed || e->owner.expired(); });
  auto snapshot = it->second;  // observers may come and go while we deliver
  Notification n{name, std::move(object), std::move(userInfo)};
  for (auto& e : snapshot) {
    if (e->removed) continue;
    // The strong reference keeps the owner alive for the whole handler call.
    auto alive = e->owner.lock();
    if (!alive) continue;
    e->handler(n);
  }
}

int NotificationCenter::observerCount(const std::string& name) const {
  auto it = d_->byName.find(name);
  if (it == d_->byName.end()) return 0;
  return static_cast<int>(std::count_if(it->second.begin(), it->second.end(),
                                        [](auto& e) { return !e->removed && !e->owner.expired(); }));
}

void NotificationCenter::reset() { d_->byName.clear(); }

}  // namespace platform
