#pragma once
// Records linear PCM (16-bit integers) into a WAV file from the input AudioDevices names: a
// fed WAV file paced by the main loop's clock, or the microphone. Events reach the delegate
// on the main thread.
#include <memory>
#include <string>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/object.h"
#include "platform/media/audio_session.h"

namespace platform::media {

class AudioRecorder;

struct RecordSettings {
  double sampleRate = 44100.0;
  int channels = 1;        // 1 or 2
  int bitsPerSample = 16;  // the only width recorded
};

class AudioRecorderDelegate {
 public:
  virtual ~AudioRecorderDelegate() = default;
  // The recording ended (stop, the duration reached, or a failure) and its file is complete.
  virtual void audioRecorderDidFinishRecording(AudioRecorder& recorder, bool successfully) {}
  // Writing or taking in failed; the recording then finishes unsuccessfully.
  virtual void audioRecorderEncodeErrorDidOccur(AudioRecorder& recorder, const std::string& error) {}
  // The system took the audio away; the recording is paused.
  virtual void audioRecorderBeginInterruption(AudioRecorder& recorder) {}
};

class AudioRecorder : public Object, public AudioInterruptible {
 public:
  // A recorder into the WAV file at `path`; nothing (with `error`) for settings it cannot
  // record. The file is not touched until prepareToRecord or record.
  static std::shared_ptr<AudioRecorder> make(const std::string& path, const RecordSettings& settings,
                                             std::string* error = nullptr);
  ~AudioRecorder() override;

  void setDelegate(std::weak_ptr<AudioRecorderDelegate> delegate) { delegate_ = std::move(delegate); }
  const std::string& path() const { return path_; }
  const RecordSettings& settings() const { return settings_; }

  // Creates (or empties) the file, ready for a quick start. False when it cannot be made.
  bool prepareToRecord();
  // Starts, or resumes after pause. False, with lastError(), when the file cannot be made or
  // there is no input; nothing is told to the delegate then.
  bool record();
  // Records until the recording holds `seconds` in all, then finishes by itself.
  bool recordForDuration(double seconds);
  // Stops taking in; record() carries on in the same file.
  void pause();
  // Completes the file and tells the delegate (when a recording was under way or paused).
  void stop();
  // Removes the file; refused while recording or paused.
  bool deleteRecording();

  bool isRecording() const { return state_ == State::Recording; }
  // Seconds recorded so far (0 when no recording is under way or paused).
  double currentTime() const;
  const std::string& lastError() const { return lastError_; }

  // Levels in dBFS (-160 for silence) over what was recorded since the previous update.
  void setMeteringEnabled(bool enabled) { metering_ = enabled; }
  bool isMeteringEnabled() const { return metering_; }
  void updateMeters();
  float averagePowerForChannel(int channel) const;
  float peakPowerForChannel(int channel) const;

  void beginInterruption() override;

 private:
  enum class State { Idle, Prepared, Recording, Paused };
  AudioRecorder(std::string path, const RecordSettings& settings);
  struct Impl;

  // record() and recordForDuration(): starts or resumes, then (re)arms the duration limit.
  bool start();
  // Takes in what the paced input owes up to now (and no further than the duration limit).
  void catchUp();
  void append(const std::int16_t* samples, std::size_t count);
  void scheduleTick();
  // Ends the recording: completes the file, then tells the delegate.
  void finish(bool successfully);
  void fail(const std::string& error);
  std::uint64_t framesDueNow() const;

  std::string path_;
  RecordSettings settings_;
  std::weak_ptr<AudioRecorderDelegate> delegate_;
  std::unique_ptr<Impl> d_;
  State state_ = State::Idle;
  std::string lastError_;
  bool metering_ = false;
  Timer tick_;
  Timer limitTimer_;
};

}  // namespace platform::media
