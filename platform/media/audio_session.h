#pragma once
// The process's audio routing. Nothing here changes the machine's mixer: the category, the
// activation and the loudspeaker route are kept so that code and tests can read them. An
// interruption (the system taking the audio away, such as a call) reaches every live
// recorder and player.
#include <memory>
#include <vector>

namespace platform::media {

// A recorder or a player: what an interruption stops.
class AudioInterruptible {
 public:
  virtual ~AudioInterruptible() = default;
  // The system took the audio away: stop taking in or sounding, and tell the delegate.
  virtual void beginInterruption() = 0;
};

class AudioSession {
 public:
  enum class Category { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };
  enum class PortOverride { None, Speaker };

  static AudioSession& sharedInstance();

  // Always accepted (there is nothing to refuse them here).
  bool setCategory(Category category);
  Category category() const { return category_; }
  bool setActive(bool active);
  bool isActive() const { return active_; }
  // How many times the session went from inactive to active.
  int activationCount() const { return activations_; }
  bool overrideOutputAudioPort(PortOverride port);
  PortOverride portOverride() const { return port_; }

  // Interrupts every live recorder and player (each pauses and tells its delegate).
  void beginInterruption();
  // Recorders and players join when they are made; dead ones are dropped.
  void addInterruptible(std::weak_ptr<AudioInterruptible> who);

 private:
  AudioSession() = default;
  Category category_ = Category::SoloAmbient;
  bool active_ = false;
  int activations_ = 0;
  PortOverride port_ = PortOverride::None;
  std::vector<std::weak_ptr<AudioInterruptible>> members_;
};

}  // namespace platform::media
