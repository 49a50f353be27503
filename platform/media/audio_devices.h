#pragma once
// Where recorded sound comes from and where played sound goes.
//
// Input: a WAV file fed in place of a microphone (set here, or named by the environment's
// FIELDSTAFF_AUDIO_INPUT), else the machine's default microphone. The file is delivered at
// the main loop clock's pace, so on virtual time advancing 5 s records exactly 5 s; each
// recording starts at the file's beginning and hears silence past its end.
// Output: the machine's default speaker, or a silent output paced by the main loop clock
// where there is none, and always on virtual time (a sound card cannot follow it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/wav.h"

namespace platform::media {

class AudioDevices {
 public:
  // The WAV file fed to recordings. An empty path means none (the microphone, if any).
  static void setInputFile(const std::string& path);
  // Forgets setInputFile: the environment decides again.
  static void useEnvironmentInput();
  static std::string inputFile();

  // The machine's default devices, as Qt Multimedia sees them (never used on virtual time).
  static bool hasMicrophone();
  static bool hasSpeaker();
  // True when played sound goes to the clock-paced silent output.
  static bool usesSilentOutput();
};

// A source of 16-bit interleaved samples for one recording.
class AudioInput {
 public:
  using Samples = std::function<void(const std::int16_t* samples, std::size_t count)>;
  using Failure = std::function<void(const std::string& error)>;

  virtual ~AudioInput() = default;
  // The fed file if there is one, else the microphone; nothing (with `error`) when neither
  // exists or the fed file cannot be read.
  static std::unique_ptr<AudioInput> open(int sampleRate, int channels, std::string* error);

  // Paced inputs deliver only what the recorder pulls as its clock moves on; the others
  // push samples as the device hands them over.
  virtual bool isPaced() const = 0;
  // Paced: the next `frames` frames, appended to `out`.
  virtual void pull(std::size_t frames, std::vector<std::int16_t>& out) {}
  // Device: starts (or resumes) delivering; `onFailure` when the device gives up.
  virtual bool start(Samples onSamples, Failure onFailure, std::string* error) { return true; }
  virtual void suspend() {}
};

// Where a player's sound goes.
class AudioOutput {
 public:
  using Ended = std::function<void()>;
  using Failure = std::function<void(const std::string& error)>;

  virtual ~AudioOutput() = default;
  // The speaker when there is one and time is real, else the clock-paced silent output.
  static std::unique_ptr<AudioOutput> open(const WavData& sound, std::string* error);

  // Plays from `seconds` into the sound; `onEnded` once it has all been played.
  virtual bool start(double seconds, Ended onEnded, Failure onFailure, std::string* error) = 0;
  // Stops sounding; position() stays where it stopped.
  virtual void halt() = 0;
  virtual double position() const = 0;
  virtual void setVolume(float volume) = 0;
};

}  // namespace platform::media
