/*
 * Chooses the input behind AudioInput::open and the output behind AudioOutput::open. For input, a
 * WAV file (set in-process, else named by FIELDSTAFF_AUDIO_INPUT) is read and converted once into
 * a PacedInput; otherwise the Qt microphone is wrapped in a MicrophoneInput that converts the
 * bytes the device pushes. For output, PCM is converted to the speaker's format when that differs,
 * and SilentOutput, timed by the main loop, is the fallback. Device callbacks are posted to the
 * main loop, guarded by an alive_ token, so they are dropped once the object is gone.
 */
#include "platform/media/audio_devices.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/media/multimedia_module.h"

namespace platform::media {

namespace {

// The override is allocated once and never freed. It registers with Resettable on first use, so a
// reset clears it back to "not set". An empty string stored here still overrides the environment
// and means no file.
std::optional<std::string>& inputOverride() {
  static auto* path = [] {
    auto* p = new std::optional<std::string>();
    Resettable::add([] { inputOverride().reset(); });
    return p;
  }();
  return *path;
}

// Qt Multimedia's devices, opened with the first question (never on virtual time, which no
// sound card can follow).
const multimedia::Devices* qtDevices() {
  // Also null when no QCoreApplication exists, so every caller treats the devices as absent in
  // that case too.
  if (Clock::isVirtual() || QCoreApplication::instance() == nullptr) return nullptr;
  return multimedia::devices();
}

// Writes little-endian 16-bit PCM whatever the host byte order is; for example, -2 becomes 0xFFFE
// and is written as 0xFE then 0xFF.
std::string toBytes(const std::vector<std::int16_t>& samples) {
  std::string out(samples.size() * 2, '\0');
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto v = static_cast<std::uint16_t>(samples[i]);
    out[2 * i] = static_cast<char>(v & 0xff);
    out[2 * i + 1] = static_cast<char>(v >> 8);
  }
  return out;
}

// --- Inputs ---

// Samples read ahead of time, handed out as the recorder's clock asks; silence past the end.
class PacedInput final : public AudioInput {
 public:
  PacedInput(std::vector<std::int16_t> samples, int channels) : samples_(std::move(samples)), channels_(channels) {}
  bool isPaced() const override { return true; }
  void pull(std::size_t frames, std::vector<std::int16_t>& out) override {
    const std::size_t want = frames * static_cast<std::size_t>(channels_);
    // next_ only grows by `have`, which is capped by samples_.size() - next_, so that difference
    // never underflows. For example, with stereo, 100 samples left and pull(80), 160 are wanted,
    // 100 are copied and 60 zeros are appended.
    const std::size_t have = std::min(want, samples_.size() - next_);
    out.insert(out.end(), samples_.begin() + static_cast<std::ptrdiff_t>(next_),
               samples_.begin() + static_cast<std::ptrdiff_t>(next_ + have));
    out.insert(out.end(), want - have, 0);
    next_ += have;
  }

 private:
  std::vector<std::int16_t> samples_;
  int channels_;
  std::size_t next_ = 0;
};

// The machine's microphone through Qt Multimedia, converted to the recording's format.
class MicrophoneInput final : public AudioInput {
 public:
  MicrophoneInput(std::unique_ptr<multimedia::Microphone> device, int sampleRate, int channels)
      : device_(std::move(device)), converter_(device_->format(), sampleRate, channels) {}

  bool isPaced() const override { return false; }

  // buffer_ is reused for every delivery, so the pointer passed to onSamples is only valid during
  // that call. The failure path holds only a weak alive token, so a failure posted after this
  // input is destroyed never runs.
  bool start(Samples onSamples, Failure onFailure, std::string* error) override {
    const std::weak_ptr<int> alive = alive_;
    const bool started = device_->start(
        [this, onSamples](std::string_view bytes) {
          buffer_.clear();
          converter_.convert(bytes, buffer_);
          if (!buffer_.empty()) onSamples(buffer_.data(), buffer_.size());
        },
        [alive, onFailure] {
          MainLoop::main().post(alive, [onFailure] { onFailure("the microphone stopped delivering sound"); });
        });
    if (!started && error) *error = "the microphone did not start";
    return started;
  }

  void suspend() override { device_->suspend(); }

 private:
  std::unique_ptr<multimedia::Microphone> device_;
  PcmConverter converter_;
  std::vector<std::int16_t> buffer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// --- Outputs ---

// Plays nothing, but takes exactly the sound's duration on the main loop's clock.
class SilentOutput final : public AudioOutput {
 public:
  explicit SilentOutput(double duration) : duration_(duration) {}
  ~SilentOutput() override { timer_.cancel(); }

  // Any running timer is halted first. The start is clamped to [0, duration]: with a duration of
  // 5, start(7) sets the position to 5, and a zero-delay timer reports the end on a later loop
  // turn.
  bool start(double seconds, Ended onEnded, Failure, std::string*) override {
    halt();
    position_ = std::clamp(seconds, 0.0, duration_);
    startedAt_ = Clock::monotonic();
    running_ = true;
    timer_ = MainLoop::main().after(duration_ - position_, alive_, [this, onEnded] {
      running_ = false;
      position_ = duration_;
      onEnded();
    });
    return true;
  }

  void halt() override {
    if (!running_) return;
    // The elapsed position is frozen before running_ is cleared, because position() only adds
    // clock time while running.
    position_ = position();
    running_ = false;
    timer_.cancel();
  }

  double position() const override {
    if (!running_) return position_;
    // Capped at duration_, so a late-firing timer never reports a position past the end.
    return std::min(duration_, position_ + (Clock::monotonic() - startedAt_));
  }

  void setVolume(float) override {}

 private:
  double duration_;
  double position_ = 0;
  double startedAt_ = 0;
  bool running_ = false;
  Timer timer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The machine's speaker through Qt Multimedia.
class SpeakerOutput final : public AudioOutput {
 public:
  SpeakerOutput(std::unique_ptr<multimedia::Speaker> device, const PcmFormat& format, std::size_t bytes)
      : device_(std::move(device)), format_(format), frames_(bytes / static_cast<std::size_t>(format.bytesPerFrame())) {}

  bool start(double seconds, Ended onEnded, Failure onFailure, std::string* error) override {
    device_->stop();
    playing_ = false;
    // The start is rounded to a whole frame within the sound. For example, 1.5 s at 44100 Hz gives
    // frame 66150, so startSeconds_ is that frame's exact time and the device starts at byte 66150
    // × bytesPerFrame.
    const auto frame = static_cast<std::size_t>(
        std::clamp<long long>(std::llround(seconds * format_.sampleRate), 0, static_cast<long long>(frames_)));
    startSeconds_ = static_cast<double>(frame) / format_.sampleRate;
    const std::weak_ptr<int> alive = alive_;
    // The device reports from inside its own signal: the end and the failure are handled
    // on the next turn of the main loop, where the device may be stopped.
    playing_ = device_->start(
        frame * static_cast<std::size_t>(format_.bytesPerFrame()),
        [this, alive, onEnded] {
          // halt() records the played position. It is then overwritten with the full length, so
          // position() reports the end after the sound finishes.
          MainLoop::main().post(alive, [this, onEnded] {
            halt();
            position_ = static_cast<double>(frames_) / format_.sampleRate;
            onEnded();
          });
        },
        [alive, onFailure] { MainLoop::main().post(alive, [onFailure] { onFailure("the speaker stopped playing"); }); });
    if (!playing_ && error) *error = "the speaker did not start";
    return playing_;
  }

  void halt() override {
    if (!playing_) return;
    position_ = position();
    device_->stop();
    playing_ = false;
  }

  double position() const override {
    if (!playing_) return position_;
    // The start offset plus the time the device reports as played since this start.
    return startSeconds_ + static_cast<double>(device_->playedMicroseconds()) / 1e6;
  }

  void setVolume(float volume) override { device_->setVolume(volume); }

 private:
  std::unique_ptr<multimedia::Speaker> device_;
  PcmFormat format_;
  std::size_t frames_;
  bool playing_ = false;
  double startSeconds_ = 0;
  double position_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Returns null when there are no devices, no usable format, or the speaker fails to open;
// AudioOutput::open then falls back to silence. The byte count is taken before pcm is moved into
// the device.
std::unique_ptr<AudioOutput> openSpeaker(const WavData& sound) {
  const auto* devices = qtDevices();
  if (!devices) return nullptr;
  const auto format = devices->speakerFormat(sound.format);
  if (!format || format->bytesPerFrame() <= 0) return nullptr;
  std::string pcm;
  if (*format == sound.format) {
    pcm = sound.pcm;
  } else {
    // 16-bit samples in the device's own rate and channels.
    PcmConverter converter(sound.format, format->sampleRate, format->channels);
    std::vector<std::int16_t> samples;
    converter.convert(sound.pcm, samples);
    // finish() flushes whatever the converter still holds, so the tail of the sound is not lost.
    converter.finish(samples);
    pcm = toBytes(samples);
  }
  const std::size_t bytes = pcm.size();
  auto device = devices->openSpeaker(*format, std::move(pcm));
  if (!device) return nullptr;
  return std::make_unique<SpeakerOutput>(std::move(device), *format, bytes);
}

}  // namespace

void AudioDevices::setInputFile(const std::string& path) { inputOverride() = path; }

void AudioDevices::useEnvironmentInput() { inputOverride().reset(); }

std::string AudioDevices::inputFile() {
  if (inputOverride()) return *inputOverride();
  const char* env = std::getenv("FIELDSTAFF_AUDIO_INPUT");
  return env ? std::string(env) : std::string();
}

bool AudioDevices::hasMicrophone() {
  const auto* devices = qtDevices();
  return devices && devices->hasMicrophone();
}

bool AudioDevices::hasSpeaker() {
  const auto* devices = qtDevices();
  return devices && devices->hasSpeaker();
}

bool AudioDevices::usesSilentOutput() { return !hasSpeaker(); }

// A configured file wins even when a microphone exists. An unreadable file fails outright instead
// of falling back to the microphone.
std::unique_ptr<AudioInput> AudioInput::open(int sampleRate, int channels, std::string* error) {
  const std::string file = AudioDevices::inputFile();
  if (!file.empty()) {
    std::string why;
    const auto wav = readWavFile(file, &why);
    if (!wav) {
      if (error) *error = "the audio input file cannot be used: " + why;
      return nullptr;
    }
    PcmConverter converter(wav->format, sampleRate, channels);
    std::vector<std::int16_t> samples;
    converter.convert(wav->pcm, samples);
    converter.finish(samples);
    return std::make_unique<PacedInput>(std::move(samples), channels);
  }
  if (AudioDevices::hasMicrophone()) {
    auto device = qtDevices()->openMicrophone(sampleRate, channels, error);
    // On failure, openMicrophone's own message is left in `error`.
    return device ? std::make_unique<MicrophoneInput>(std::move(device), sampleRate, channels) : nullptr;
  }
  if (error) *error = "no audio input: no microphone, and no input file (FIELDSTAFF_AUDIO_INPUT)";
  return nullptr;
}

// Never fails: `error` is left untouched and a silent output of the sound's length is returned
// whenever no speaker opens.
std::unique_ptr<AudioOutput> AudioOutput::open(const WavData& sound, std::string* error) {
  if (auto speaker = openSpeaker(sound)) return speaker;
  return std::make_unique<SilentOutput>(sound.duration());
}

}  // namespace platform::media
