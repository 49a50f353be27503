#pragma once
// Plays a WAV file of linear PCM on the speaker, or on a silent output paced by the main
// loop's clock where there is no speaker (and always on virtual time), so that a 5 s file
// ends 5 s after it started. Events reach the delegate on the main thread.
#include <memory>
#include <string>

#include "platform/foundation/object.h"
#include "platform/media/audio_session.h"
#include "platform/media/wav.h"

namespace platform::media {

class AudioOutput;
class AudioPlayer;

class AudioPlayerDelegate {
 public:
  virtual ~AudioPlayerDelegate() = default;
  // The sound played to its end (successfully), or the output failed on the way (not).
  // stop() and pause() send nothing.
  virtual void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) {}
  // The output failed while playing; audioPlayerDidFinishPlaying(false) follows.
  virtual void audioPlayerDecodeErrorDidOccur(AudioPlayer& player, const std::string& error) {}
  // The system took the audio away; the player is paused.
  virtual void audioPlayerBeginInterruption(AudioPlayer& player) {}
};

class AudioPlayer : public Object, public AudioInterruptible {
 public:
  // A player of the WAV file at `path`, read whole now. Nothing (with `error`) when the
  // file is missing or is not a WAV file of linear PCM.
  static std::shared_ptr<AudioPlayer> make(const std::string& path, std::string* error = nullptr);
  ~AudioPlayer() override;

  void setDelegate(std::weak_ptr<AudioPlayerDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& path() const { return path_; }
  const PcmFormat& format() const { return sound_.format; }

  // Opens the output. False (with lastError()) when it cannot be opened.
  bool prepareToPlay();
  // Plays from currentTime(); after the end the next play starts over.
  bool play();
  void pause();
  // Stops without a finish event; currentTime() stays where it stopped.
  void stop();

  bool isPlaying() const { return playing_; }
  double duration() const { return sound_.duration(); }
  double currentTime() const;
  void setCurrentTime(double seconds);
  float volume() const { return volume_; }
  void setVolume(float volume);
  const std::string& lastError() const { return lastError_; }

  void beginInterruption() override;

 private:
  AudioPlayer(std::string path, WavData sound);
  void ended();
  void failed(const std::string& error);

  std::string path_;
  WavData sound_;
  std::weak_ptr<AudioPlayerDelegate> delegate_;
  std::unique_ptr<AudioOutput> output_;
  bool playing_ = false;
  double position_ = 0;  // while not playing
  float volume_ = 1.0f;
  std::string lastError_;
};

}  // namespace platform::media
