#include "platform/media/audio_devices.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QAudioSource>
#include <QBuffer>
#include <QCoreApplication>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"

namespace platform::media {

namespace {

std::optional<std::string>& inputOverride() {
  static auto* path = [] {
    auto* p = new std::optional<std::string>();
    Resettable::add([] { inputOverride().reset(); });
    return p;
  }();
  return *path;
}

bool qtDevicesUsable() { return !Clock::isVirtual() && QCoreApplication::instance() != nullptr; }

std::optional<PcmFormat> pcmFormatOf(const QAudioFormat& f) {
  PcmFormat p;
  p.sampleRate = f.sampleRate();
  p.channels = f.channelCount();
  switch (f.sampleFormat()) {
    case QAudioFormat::UInt8: p.bitsPerSample = 8; break;
    case QAudioFormat::Int16: p.bitsPerSample = 16; break;
    case QAudioFormat::Int32: p.bitsPerSample = 32; break;
    case QAudioFormat::Float: p.bitsPerSample = 32; p.isFloat = true; break;
    default: return std::nullopt;
  }
  if (p.sampleRate <= 0 || p.channels <= 0) return std::nullopt;
  return p;
}

std::optional<QAudioFormat> qtFormatOf(const PcmFormat& p) {
  QAudioFormat f;
  f.setSampleRate(p.sampleRate);
  f.setChannelCount(p.channels);
  if (p.isFloat && p.bitsPerSample == 32) f.setSampleFormat(QAudioFormat::Float);
  else if (p.isFloat) return std::nullopt;
  else if (p.bitsPerSample == 8) f.setSampleFormat(QAudioFormat::UInt8);
  else if (p.bitsPerSample == 16) f.setSampleFormat(QAudioFormat::Int16);
  else if (p.bitsPerSample == 32) f.setSampleFormat(QAudioFormat::Int32);
  else return std::nullopt;
  return f;
}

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
  MicrophoneInput(int sampleRate, int channels) : rate_(sampleRate), channels_(channels) {}
  ~MicrophoneInput() override {
    if (source_) source_->stop();
    delete source_;
  }

  bool isPaced() const override { return false; }

  bool start(Samples onSamples, Failure onFailure, std::string* error) override {
    if (source_) {
      source_->resume();
      return true;
    }
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull()) {
      if (error) *error = "no microphone";
      return false;
    }
    QAudioFormat format;
    format.setSampleRate(rate_);
    format.setChannelCount(channels_);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) format = device.preferredFormat();
    const auto pcm = pcmFormatOf(format);
    if (!pcm) {
      if (error) *error = "the microphone offers no usable sample format";
      return false;
    }
    converter_.emplace(*pcm, rate_, channels_);
    source_ = new QAudioSource(device, format);
    QIODevice* io = source_->start();
    if (!io || source_->error() != QAudio::NoError) {
      if (error) *error = "the microphone did not start";
      return false;
    }
    const auto alive = alive_;
    QObject::connect(io, &QIODevice::readyRead, source_, [this, io, onSamples] {
      const QByteArray bytes = io->readAll();
      buffer_.clear();
      converter_->convert(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), buffer_);
      if (!buffer_.empty()) onSamples(buffer_.data(), buffer_.size());
    });
    QObject::connect(source_, &QAudioSource::stateChanged, source_, [this, alive, onFailure](QAudio::State state) {
      if (state != QAudio::StoppedState || source_->error() == QAudio::NoError) return;
      std::weak_ptr<int> weak = alive;
      MainLoop::main().post(weak, [onFailure] { onFailure("the microphone stopped delivering sound"); });
    });
    return true;
  }

  void suspend() override {
    if (source_) source_->suspend();
  }

 private:
  int rate_;
  int channels_;
  QAudioSource* source_ = nullptr;
  std::optional<PcmConverter> converter_;
  std::vector<std::int16_t> buffer_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// --- Outputs ---

// Plays nothing, but takes exactly the sound's duration on the main loop's clock.
class SilentOutput final : public AudioOutput {
 public:
  explicit SilentOutput(double duration) : duration_(duration) {}
  ~SilentOutput() override { timer_.cancel(); }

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
    position_ = position();
    running_ = false;
    timer_.cancel();
  }

  double position() const override {
    if (!running_) return position_;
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
  SpeakerOutput(const QAudioDevice& device, QAudioFormat format, QByteArray bytes, int bytesPerFrame)
      : device_(device), format_(format), bytes_(std::move(bytes)), bytesPerFrame_(bytesPerFrame) {}
  ~SpeakerOutput() override { destroySink(); }

  bool start(double seconds, Ended onEnded, Failure onFailure, std::string* error) override {
    destroySink();
    const qint64 frames = bytes_.size() / bytesPerFrame_;
    const qint64 frame = std::clamp<qint64>(std::llround(seconds * format_.sampleRate()), 0, frames);
    startSeconds_ = static_cast<double>(frame) / format_.sampleRate();
    buffer_ = new QBuffer(&bytes_);
    buffer_->open(QIODevice::ReadOnly);
    buffer_->seek(frame * bytesPerFrame_);
    sink_ = new QAudioSink(device_, format_);
    sink_->setVolume(volume_);
    const auto alive = std::weak_ptr<int>(alive_);
    QObject::connect(sink_, &QAudioSink::stateChanged, sink_, [this, alive, onEnded, onFailure](QAudio::State state) {
      if (state == QAudio::IdleState && buffer_->atEnd()) {
        MainLoop::main().post(alive, [this, onEnded] {
          halt();
          position_ = static_cast<double>(bytes_.size() / bytesPerFrame_) / format_.sampleRate();
          onEnded();
        });
      } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
        MainLoop::main().post(alive, [onFailure] { onFailure("the speaker stopped playing"); });
      }
    });
    sink_->start(buffer_);
    if (sink_->error() != QAudio::NoError) {
      if (error) *error = "the speaker did not start";
      destroySink();
      return false;
    }
    return true;
  }

  void halt() override {
    if (!sink_) return;
    position_ = position();
    destroySink();
  }

  double position() const override {
    if (!sink_) return position_;
    return startSeconds_ + static_cast<double>(sink_->processedUSecs()) / 1e6;
  }

  void setVolume(float volume) override {
    volume_ = volume;
    if (sink_) sink_->setVolume(volume);
  }

 private:
  void destroySink() {
    if (sink_) {
      // Qt reports the stop through stateChanged; nobody is listening any more.
      QObject::disconnect(sink_, nullptr, nullptr, nullptr);
      sink_->stop();
    }
    delete sink_;
    delete buffer_;
    sink_ = nullptr;
    buffer_ = nullptr;
  }

  QAudioDevice device_;
  QAudioFormat format_;
  QByteArray bytes_;
  int bytesPerFrame_;
  QAudioSink* sink_ = nullptr;
  QBuffer* buffer_ = nullptr;
  double startSeconds_ = 0;
  double position_ = 0;
  float volume_ = 1.0f;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

std::unique_ptr<AudioOutput> openSpeaker(const WavData& sound) {
  if (!qtDevicesUsable()) return nullptr;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return nullptr;
  if (auto format = qtFormatOf(sound.format); format && device.isFormatSupported(*format)) {
    return std::make_unique<SpeakerOutput>(device, *format, QByteArray(sound.pcm.data(), static_cast<qsizetype>(sound.pcm.size())),
                                           sound.format.bytesPerFrame());
  }
  // 16-bit samples in the device's own rate and channels.
  QAudioFormat format = device.preferredFormat();
  format.setSampleFormat(QAudioFormat::Int16);
  if (!device.isFormatSupported(format)) return nullptr;
  PcmConverter converter(sound.format, format.sampleRate(), format.channelCount());
  std::vector<std::int16_t> samples;
  converter.convert(sound.pcm, samples);
  converter.finish(samples);
  const std::string bytes = toBytes(samples);
  return std::make_unique<SpeakerOutput>(device, format, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                         2 * format.channelCount());
}

}  // namespace

void AudioDevices::setInputFile(const std::string& path) { inputOverride() = path; }

void AudioDevices::useEnvironmentInput() { inputOverride().reset(); }

std::string AudioDevices::inputFile() {
  if (inputOverride()) return *inputOverride();
  const char* env = std::getenv("FIELDSTAFF_AUDIO_INPUT");
  return env ? std::string(env) : std::string();
}

bool AudioDevices::hasMicrophone() { return qtDevicesUsable() && !QMediaDevices::defaultAudioInput().isNull(); }

bool AudioDevices::hasSpeaker() { return qtDevicesUsable() && !QMediaDevices::defaultAudioOutput().isNull(); }

bool AudioDevices::usesSilentOutput() { return !hasSpeaker(); }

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
  if (AudioDevices::hasMicrophone()) return std::make_unique<MicrophoneInput>(sampleRate, channels);
  if (error) *error = "no audio input: no microphone, and no input file (FIELDSTAFF_AUDIO_INPUT)";
  return nullptr;
}

std::unique_ptr<AudioOutput> AudioOutput::open(const WavData& sound, std::string* error) {
  if (auto speaker = openSpeaker(sound)) return speaker;
  return std::make_unique<SilentOutput>(sound.duration());
}

}  // namespace platform::media
