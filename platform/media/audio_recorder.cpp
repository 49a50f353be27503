/*
 * Records 16-bit PCM into a WAV file through the states Idle, Prepared, Recording and Paused.
 * prepareToRecord opens the WavWriter and start opens the input. A paced input is pulled by
 * catchUp every 0.1 s to match the main loop clock; a device input pushes samples into append.
 * recordForDuration adds a total-frame limit enforced by a timer. finish closes the file, returns
 * to Idle and informs the delegate. append gathers per-channel peak and sum of squares, which
 * updateMeters turns into decibels.
 */
#include "platform/media/audio_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/media/audio_devices.h"
#include "platform/media/wav.h"

namespace platform::media {

namespace {
// How often a paced input hands its samples over (and the file grows) while recording.
constexpr double kTickSeconds = 0.1;

// Converts a linear amplitude to dB, floored at -160 for silence. For example, 0.5 gives
// 20·log10(0.5) ≈ -6.02 dB.
float powerDb(double level) { return level <= 0 ? -160.0f : std::max(-160.0f, static_cast<float>(20.0 * std::log10(level))); }
}  // namespace

struct AudioRecorder::Impl {
  int rate = 0;
  WavWriter writer;
  std::unique_ptr<AudioInput> input;
  std::vector<std::int16_t> scratch;
  // Paced input: frames recorded before the current run, and when that run began.
  std::uint64_t segmentBase = 0;
  double segmentStart = 0;
  std::optional<std::uint64_t> limitFrames;  // recordForDuration's total
  // Metering since the previous update, per channel.
  std::vector<double> peak, sumSquares;
  std::uint64_t meteredFrames = 0;
  std::vector<float> average, peakDb;
};

std::shared_ptr<AudioRecorder> AudioRecorder::make(const std::string& path, const RecordSettings& settings,
                                                   std::string* error) {
  std::string why;
  // The rate must be a whole number from 1 to 384000; NaN fails the first test. Only the first
  // failing check is reported.
  if (!(settings.sampleRate >= 1 && settings.sampleRate <= 384000) || settings.sampleRate != std::round(settings.sampleRate))
    why = "unsupported sample rate";
  else if (settings.channels != 1 && settings.channels != 2)
    why = "unsupported channel count " + std::to_string(settings.channels);
  else if (settings.bitsPerSample != 16)
    why = "unsupported sample width " + std::to_string(settings.bitsPerSample);
  else if (path.empty())
    why = "no file to record into";
  if (!why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  std::shared_ptr<AudioRecorder> recorder(new AudioRecorder(path, settings));
  AudioSession::sharedInstance().addInterruptible(recorder);
  return recorder;
}

AudioRecorder::AudioRecorder(std::string path, const RecordSettings& settings)
    : path_(std::move(path)), settings_(settings), d_(std::make_unique<Impl>()) {
  d_->rate = static_cast<int>(settings.sampleRate);
  d_->peak.assign(static_cast<std::size_t>(settings.channels), 0);
  d_->sumSquares.assign(static_cast<std::size_t>(settings.channels), 0);
  d_->average.assign(static_cast<std::size_t>(settings.channels), -160.0f);
  d_->peakDb.assign(static_cast<std::size_t>(settings.channels), -160.0f);
}

AudioRecorder::~AudioRecorder() {
  tick_.cancel();
  limitTimer_.cancel();
  d_->input.reset();
  d_->writer.finish();  // whatever was recorded stays a complete file
}

bool AudioRecorder::prepareToRecord() {
  if (state_ == State::Recording || state_ == State::Paused) return true;
  std::string error;
  if (!d_->writer.open(path_, d_->rate, settings_.channels, &error)) {
    lastError_ = error;
    Log::error("recorder: " + error);
    state_ = State::Idle;
    return false;
  }
  d_->segmentBase = 0;
  state_ = State::Prepared;
  return true;
}

bool AudioRecorder::record() {
  // A fresh recording clears any earlier duration limit. Resuming from Paused keeps the limit.
  if (state_ == State::Idle || state_ == State::Prepared) d_->limitFrames.reset();
  return start();
}

bool AudioRecorder::recordForDuration(double seconds) {
  if (!(seconds > 0)) {
    lastError_ = "the duration must be positive";
    return false;
  }
  // The limit counts all frames in the file, including earlier segments. For example, 2.5 s at
  // 44100 Hz gives 110250 frames.
  d_->limitFrames = static_cast<std::uint64_t>(std::llround(seconds * d_->rate));
  return start();
}

bool AudioRecorder::start() {
  // When already recording, setup is skipped and only the limit timer is re-armed below.
  if (state_ != State::Recording) {
    lastError_.clear();
    if (state_ == State::Idle && !prepareToRecord()) return false;
    std::string error;
    if (!d_->input) d_->input = AudioInput::open(d_->rate, settings_.channels, &error);
    if (!d_->input) {
      lastError_ = error;
      Log::error("recorder: " + error);
      return false;
    }
    if (d_->input->isPaced()) {
      // A resumed paced segment counts clock time only from now, added to the frames already in
      // the file, so time spent paused is not recorded.
      d_->segmentBase = d_->writer.framesWritten();
      d_->segmentStart = Clock::monotonic();
      scheduleTick();
    } else {
      std::weak_ptr<Object> weak = weak_from_this();
      const bool started = d_->input->start(
          [this, weak](const std::int16_t* samples, std::size_t count) {
            // Samples that arrive while paused or after finishing are dropped.
            if (weak.lock() && state_ == State::Recording) append(samples, count);
          },
          [this, weak](const std::string& why) {
            if (weak.lock() && (state_ == State::Recording || state_ == State::Paused)) fail(why);
          },
          &error);
      if (!started) {
        d_->input.reset();
        lastError_ = error;
        Log::error("recorder: " + error);
        return false;
      }
    }
    state_ = State::Recording;
  }
  limitTimer_.cancel();
  if (d_->limitFrames) {
    const std::uint64_t written = d_->writer.framesWritten();
    // The time left comes from frames written. For example, a limit of 110250 with 44100 written
    // at 44100 Hz leaves 1.5 s. catchUp runs first, so a paced input delivers its last frames
    // before finishing.
    const double left = written >= *d_->limitFrames ? 0.0 : static_cast<double>(*d_->limitFrames - written) / d_->rate;
    limitTimer_ = MainLoop::main().after(left, weak_from_this(), [this] {
      catchUp();
      if (state_ == State::Recording) finish(true);
    });
  }
  return true;
}

void AudioRecorder::scheduleTick() {
  tick_ = MainLoop::main().after(kTickSeconds, weak_from_this(), [this] {
    catchUp();
    if (state_ == State::Recording) scheduleTick();
  });
}

std::uint64_t AudioRecorder::framesDueNow() const {
  const double elapsed = std::max(0.0, Clock::monotonic() - d_->segmentStart);
  std::uint64_t due = d_->segmentBase + static_cast<std::uint64_t>(std::llround(elapsed * d_->rate));
  // Capped at the limit, but never below segmentBase, so the due count cannot fall under what was
  // already counted.
  if (d_->limitFrames) due = std::min(due, std::max(*d_->limitFrames, d_->segmentBase));
  return due;
}

void AudioRecorder::catchUp() {
  if (state_ != State::Recording || !d_->input || !d_->input->isPaced()) return;
  const std::uint64_t written = d_->writer.framesWritten();
  const std::uint64_t due = framesDueNow();
  // Nothing is pulled when a tick comes early or the limit has been reached.
  if (due <= written) return;
  d_->scratch.clear();
  d_->input->pull(static_cast<std::size_t>(due - written), d_->scratch);
  append(d_->scratch.data(), d_->scratch.size());
}

void AudioRecorder::append(const std::int16_t* samples, std::size_t count) {
  if (!d_->writer.append(samples, count)) {
    fail("cannot write the recording to " + path_);
    return;
  }
  if (!metering_) return;
  const auto channels = static_cast<std::size_t>(settings_.channels);
  for (std::size_t i = 0; i < count; ++i) {
    // Each sample is scaled to [-1, 1). Because samples are interleaved, the index modulo the
    // channel count gives its channel.
    const double v = samples[i] / 32768.0;
    d_->peak[i % channels] = std::max(d_->peak[i % channels], std::abs(v));
    d_->sumSquares[i % channels] += v * v;
  }
  d_->meteredFrames += count / channels;
}

void AudioRecorder::pause() {
  if (state_ != State::Recording) return;
  catchUp();
  if (state_ != State::Recording) return;  // the last write failed and ended the recording
  tick_.cancel();
  limitTimer_.cancel();
  if (d_->input) d_->input->suspend();
  state_ = State::Paused;
}

void AudioRecorder::stop() {
  if (state_ == State::Recording || state_ == State::Paused) {
    catchUp();
    if (state_ != State::Idle) finish(true);  // a failed write may have finished it already
  } else if (state_ == State::Prepared) {
    d_->writer.finish();
    state_ = State::Idle;
  }
}

void AudioRecorder::finish(bool successfully) {
  tick_.cancel();
  limitTimer_.cancel();
  d_->input.reset();
  // The writer is closed even on failure, so whatever was recorded becomes a complete file. Only a
  // successful recording whose close fails reports that close error.
  const bool written = d_->writer.finish();
  if (!written && successfully) {
    lastError_ = "cannot complete the recording " + path_;
    Log::error("recorder: " + lastError_);
  }
  state_ = State::Idle;
  d_->segmentBase = 0;
  // The delegate may drop its last reference to this recorder.
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioRecorderDidFinishRecording(*this, successfully && written);
}

void AudioRecorder::fail(const std::string& error) {
  lastError_ = error;
  Log::error("recorder: " + error);
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioRecorderEncodeErrorDidOccur(*this, error);
  // The delegate hears the error first. The recording is then finished unsuccessfully, unless it
  // had already ended.
  if (state_ == State::Recording || state_ == State::Paused) finish(false);
}

bool AudioRecorder::deleteRecording() {
  if (state_ == State::Recording || state_ == State::Paused) {
    lastError_ = "cannot delete a recording under way";
    return false;
  }
  if (state_ == State::Prepared) {
    d_->writer.finish();
    state_ = State::Idle;
  }
  // Removes the file whether or not anything was recorded; the result is false when removal fails,
  // such as when there is no file.
  return std::remove(path_.c_str()) == 0;
}

double AudioRecorder::currentTime() const {
  // While recording from a paced input, the time comes from the clock rather than written frames,
  // so it moves smoothly between ticks.
  if (state_ == State::Recording && d_->input && d_->input->isPaced())
    return static_cast<double>(framesDueNow()) / d_->rate;
  if (state_ == State::Recording || state_ == State::Paused)
    return static_cast<double>(d_->writer.framesWritten()) / d_->rate;
  return 0;
}

void AudioRecorder::updateMeters() {
  if (!metering_) return;
  catchUp();
  for (std::size_t c = 0; c < d_->peak.size(); ++c) {
    // RMS over the frames metered since the last update. With none it is 0, giving -160. A
    // constant amplitude of 0.5 reads about -6 dB.
    const double rms = d_->meteredFrames ? std::sqrt(d_->sumSquares[c] / static_cast<double>(d_->meteredFrames)) : 0.0;
    d_->average[c] = powerDb(rms);
    d_->peakDb[c] = powerDb(d_->peak[c]);
    d_->peak[c] = 0;
    d_->sumSquares[c] = 0;
  }
  d_->meteredFrames = 0;
}

float AudioRecorder::averagePowerForChannel(int channel) const {
  // Out-of-range channels read as -160 dB.
  return channel >= 0 && channel < settings_.channels ? d_->average[static_cast<std::size_t>(channel)] : -160.0f;
}

float AudioRecorder::peakPowerForChannel(int channel) const {
  return channel >= 0 && channel < settings_.channels ? d_->peakDb[static_cast<std::size_t>(channel)] : -160.0f;
}

// Only an active recording is interrupted; the delegate hears of it only after a successful pause.
void AudioRecorder::beginInterruption() {
  if (state_ != State::Recording) return;
  pause();
  if (state_ != State::Paused) return;  // it failed and has ended instead
  const auto self = shared_from_this();
  if (auto delegate = delegate_.lock()) delegate->audioRecorderBeginInterruption(*this);
}

}  // namespace platform::media
