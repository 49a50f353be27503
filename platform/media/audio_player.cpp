/*
 * Plays a WavData through an AudioOutput that prepareToPlay opens lazily and stop drops. The
 * player keeps the position itself while not playing and asks the output for it while playing.
 * Output callbacks check a weak reference before touching the player. The end, failure and
 * interruption handlers hold a strong self-reference while they call the delegate, so the delegate
 * can release the player safely.
 */
#include "platform/media/audio_player.h"

#include <algorithm>

#include "platform/foundation/log.h"
#include "platform/media/audio_devices.h"

namespace platform::media {

std::shared_ptr<AudioPlayer> AudioPlayer::make(const std::string& path, std::string* error) {
  auto sound = readWavFile(path, error);
  if (!sound) return nullptr;
  // Registering with the shared AudioSession is how interruptions reach beginInterruption.
  std::shared_ptr<AudioPlayer> player(new AudioPlayer(path, std::move(*sound)));
  AudioSession::sharedInstance().addInterruptible(player);
  return player;
}

AudioPlayer::AudioPlayer(std::string path, WavData sound) : path_(std::move(path)), sound_(std::move(sound)) {}

AudioPlayer::~AudioPlayer() = default;

bool AudioPlayer::prepareToPlay() {
  if (output_) return true;
  std::string error;
  output_ = AudioOutput::open(sound_, &error);
  if (!output_) {
    lastError_ = error;
    Log::error("player: " + error);
    return false;
  }
  output_->setVolume(volume_);
  return true;
}

bool AudioPlayer::play() {
  if (playing_) return true;
  if (!prepareToPlay()) return false;
  std::weak_ptr<Object> weak = weak_from_this();
  std::string error;
  // The output resumes from position_. Both callbacks do nothing once the player has been
  // destroyed.
  const bool started = output_->start(
      position_, [this, weak] { if (weak.lock()) ended(); },
      [this, weak](const std::string& why) { if (weak.lock()) failed(why); }, &error);
  if (!started) {
    lastError_ = error;
    Log::error("player: " + error);
    return false;
  }
  playing_ = true;
  return true;
}

void AudioPlayer::pause() {
  if (!playing_) return;
  // Read before halt() so the stored position is exactly where playback stopped.
  position_ = output_->position();
  output_->halt();
  playing_ = false;
}

void AudioPlayer::stop() {
  pause();
  output_.reset();
}

double AudioPlayer::currentTime() const { return playing_ ? output_->position() : position_; }

void AudioPlayer::setCurrentTime(double seconds) {
  const bool wasPlaying = playing_;
  pause();
  position_ = std::clamp(seconds, 0.0, duration());
  // A seek while playing pauses, clamps and restarts. With a duration of 10 s, setCurrentTime(12)
  // resumes at 10 and the sound ends almost at once.
  if (wasPlaying) play();
}

void AudioPlayer::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (output_) output_->setVolume(volume_);
}

void AudioPlayer::ended() {
  playing_ = false;
  // Rewinding here is what makes the next play() start over.
  position_ = 0;
  // The delegate may drop its last reference to this player.
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, true);
}

void AudioPlayer::failed(const std::string& error) {
  // Ignored unless playing, so a failure reported after pause or stop sends nothing to the
  // delegate.
  if (!playing_) return;
  pause();
  lastError_ = error;
  Log::error("player: " + error);
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDecodeErrorDidOccur(*this, error);
  if (auto delegate = delegate_.lock()) delegate->audioPlayerDidFinishPlaying(*this, false);
}

void AudioPlayer::beginInterruption() {
  if (!playing_) return;
  pause();
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioPlayerBeginInterruption(*this);
}

}  // namespace platform::media
