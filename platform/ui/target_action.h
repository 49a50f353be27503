#pragma once
// Target-action lists: actions that run while their target lives. Controls, gesture
// recognisers and bar items keep one each.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

// True for a weak pointer that never pointed at anything (no target given), as opposed
// to one whose target has died.
inline bool isUnsetTarget(const std::weak_ptr<const void>& w) {
  std::weak_ptr<const void> empty;
  return !w.owner_before(empty) && !empty.owner_before(w);
}

template <class Sender>
class TargetActionList {
 public:
  using Action = std::function<void(Sender&)>;

  // `events` is a bit set; lists without events use the default (every send).
  void add(std::weak_ptr<const void> target, Action action, unsigned events = ~0u) {
    if (!action || events == 0) return;
    const bool has = !isUnsetTarget(target);
    entries_.push_back({std::move(target), has, std::move(action), events});
  }

  // Drops the target's actions for `events` (a null target: every target's).
  void remove(const void* target, unsigned events = ~0u) {
    for (auto& e : entries_)
      if (!target || (e.hasTarget && e.target.lock().get() == target)) e.events &= ~events;
    std::erase_if(entries_, [](const Entry& e) { return e.events == 0; });
  }

  // Runs every action registered for any of `events` whose target still lives. The list
  // may change while it runs; the actions run are those registered when it started.
  void send(Sender& sender, unsigned events = ~0u) const {
    const auto copy = entries_;
    for (const auto& e : copy) {
      if (!(e.events & events)) continue;
      if (!e.hasTarget) {
        e.action(sender);
        continue;
      }
      if (auto alive = e.target.lock()) e.action(sender);
    }
  }

  int count(unsigned events = ~0u) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
      return (e.events & events) && (!e.hasTarget || !e.target.expired());
    }));
  }

 private:
  struct Entry {
    std::weak_ptr<const void> target;
    bool hasTarget;
    Action action;
    unsigned events;
  };
  std::vector<Entry> entries_;
};

}  // namespace platform::ui
