/*
 * Keeps the shared audio session's settings in memory and fans each interruption out to the
 * registered recorders and players. Expired members are pruned on every registration and every
 * interruption.
 */
#include "platform/media/audio_session.h"

#include <algorithm>

#include "platform/foundation/resettable.h"

namespace platform::media {

// Created once on first use and never deleted. The callback given to Resettable::add assigns a
// default-constructed session over it, which also empties the member list.
AudioSession& AudioSession::sharedInstance() {
  static AudioSession* session = [] {
    auto* s = new AudioSession();
    Resettable::add([] { sharedInstance() = AudioSession(); });
    return s;
  }();
  return *session;
}

bool AudioSession::setCategory(Category category) {
  category_ = category;
  return true;
}

bool AudioSession::setActive(bool active) {
  // Only an inactive-to-active change counts, so calling setActive(true) twice in a row adds one.
  if (active && !active_) ++activations_;
  active_ = active;
  return true;
}

bool AudioSession::overrideOutputAudioPort(PortOverride port) {
  port_ = port;
  return true;
}

void AudioSession::beginInterruption() {
  std::erase_if(members_, [](const auto& m) { return m.expired(); });
  // A delegate may make or drop recorders and players while it hears of the interruption.
  const auto members = members_;
  for (const auto& m : members)
    if (auto who = m.lock()) who->beginInterruption();
}

void AudioSession::addInterruptible(std::weak_ptr<AudioInterruptible> who) {
  std::erase_if(members_, [](const auto& m) { return m.expired(); });
  members_.push_back(std::move(who));
}

}  // namespace platform::media
