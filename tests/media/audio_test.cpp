// The recorder and the player on virtual time: a fed WAV file stands in for the microphone
// and a clock-paced silent output for the speaker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/sandbox.h"
#include "platform/media/audio_devices.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/audio_session.h"
#include "platform/media/wav.h"
#include "support/harness.h"

using namespace platform::media;

namespace {

// Appends the low bytes of v little-endian. For example put(s, 0x1234, 2) appends 0x34, then 0x12.
void put(std::string& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Builds a RIFF chunk: id, 4-byte size, body, plus a zero pad byte when the body length is odd. A
// non-zero claimedSize goes into the size field in place of the real length and turns off padding,
// which makes chunks that claim more than they hold.
std::string chunk(const std::string& id, const std::string& body, std::uint32_t claimedSize = 0) {
  std::string c = id;
  put(c, claimedSize ? claimedSize : static_cast<std::uint32_t>(body.size()), 4);
  c += body;
  if (body.size() % 2 && !claimedSize) c.push_back('\0');
  return c;
}

// Builds the 16-byte fmt body: tag, channels, rate, byte rate, block align, bits. At 8000 Hz,
// mono, 16 bits that gives a byte rate of 16000 and a block align of 2.
std::string fmtBody(int tag, int rate, int channels, int bits) {
  std::string b;
  put(b, static_cast<std::uint32_t>(tag), 2);
  put(b, static_cast<std::uint32_t>(channels), 2);
  put(b, static_cast<std::uint32_t>(rate), 4);
  put(b, static_cast<std::uint32_t>(rate * channels * bits / 8), 4);
  put(b, static_cast<std::uint32_t>(channels * bits / 8), 2);
  put(b, static_cast<std::uint32_t>(bits), 2);
  return b;
}

// The RIFF size covers the 4 bytes of "WAVE" plus every chunk after it.
std::string riff(const std::string& chunks) {
  std::string f = "RIFF";
  put(f, static_cast<std::uint32_t>(4 + chunks.size()), 4);
  return f + "WAVE" + chunks;
}

// Writes each signed sample as its 16-bit two's-complement bit pattern, low byte first.
std::string pcm16(const std::vector<std::int16_t>& samples) {
  std::string b;
  for (auto s : samples) put(b, static_cast<std::uint16_t>(s), 2);
  return b;
}

std::string wav16(int rate, int channels, const std::vector<std::int16_t>& samples) {
  return riff(chunk("fmt ", fmtBody(1, rate, channels, 16)) + chunk("data", pcm16(samples)));
}

std::string writeFile(const std::string& name, const std::string& bytes) {
  const std::string path = platform::Sandbox::join(platform::Sandbox::tmp(), name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A sawtooth, so that every sample is told from its neighbours.
std::vector<std::int16_t> ramp(std::size_t n) {
  std::vector<std::int16_t> s(n);
  // i * 7 mod 20000 shifted down by 10000 climbs 7 per sample over [-10000, 9999]. For example i =
  // 0 gives -10000, i = 1 gives -9993, and it wraps at i = 2858.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(static_cast<int>(i * 7 % 20000) - 10000);
  return s;
}

// Rebuilds signed little-endian 16-bit samples from the PCM bytes. This only makes sense for
// 16-bit data, and an odd trailing byte is ignored.
std::vector<std::int16_t> samplesOf(const WavData& wav) {
  std::vector<std::int16_t> s(wav.pcm.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(static_cast<unsigned char>(wav.pcm[2 * i]) |
                                     static_cast<unsigned char>(wav.pcm[2 * i + 1]) << 8);
  return s;
}

// Logs each delegate callback as a short phrase in call order, so tests can compare the whole
// sequence at once.
struct Events : AudioRecorderDelegate, AudioPlayerDelegate {
  std::vector<std::string> seen;
  void audioRecorderDidFinishRecording(AudioRecorder&, bool ok) override { seen.push_back(ok ? "recorded" : "record failed"); }
  void audioRecorderEncodeErrorDidOccur(AudioRecorder&, const std::string&) override { seen.push_back("encode error"); }
  void audioRecorderBeginInterruption(AudioRecorder&) override { seen.push_back("recorder interrupted"); }
  void audioPlayerDidFinishPlaying(AudioPlayer&, bool ok) override { seen.push_back(ok ? "played" : "play failed"); }
  void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const std::string&) override { seen.push_back("decode error"); }
  void audioPlayerBeginInterruption(AudioPlayer&) override { seen.push_back("player interrupted"); }
};

// 8000 Hz, mono, 16 bits: one second of recording is 8000 frames, or 16000 bytes.
const RecordSettings kVoice{8000.0, 1, 16};

class AudioTest : public ::testing::Test {
 protected:
  std::shared_ptr<AudioRecorder> recorder() {
    auto r = AudioRecorder::make(recording, kVoice);
    r->setDelegate(events);
    return r;
  }
  WavData recorded() {
    std::string error;
    auto wav = readWavFile(recording, &error);
    EXPECT_TRUE(wav) << error;
    return wav ? *wav : WavData{};
  }

  fstest::Harness h;
  std::shared_ptr<Events> events = std::make_shared<Events>();
  // Every recorder in a test writes to this one path, so each recording replaces the last.
  std::string recording = platform::Sandbox::join(platform::Sandbox::tmp(), "temp.wav");
  // 24000 frames of ramp. Anything recorded past 3 s is expected to be silence.
  std::vector<std::int16_t> voice = ramp(3 * 8000);  // 3 s of "speech", then the speaker falls silent
  std::string fed = writeFile("fed.wav", wav16(8000, 1, voice));
  // Member initialisers have already written fed.wav by the time SetUp runs, so it can be
  // installed as the input here.
  void SetUp() override { AudioDevices::setInputFile(fed); }
};

TEST_F(AudioTest, RecordsTheFedFileAtTheClocksPaceAndPlaysItBack) {
  auto r = recorder();
  // 5 s recorded from a 3 s feed gives 40000 frames. The first 24000 must equal the feed exactly,
  // and the rest must be zero.
  ASSERT_TRUE(r->record()) << r->lastError();
  h.advance(5);
  EXPECT_TRUE(r->isRecording());
  // The recorder's time follows the virtual clock exactly, with no device latency.
  EXPECT_DOUBLE_EQ(r->currentTime(), 5.0);
  EXPECT_TRUE(events->seen.empty());
  r->stop();
  EXPECT_EQ(events->seen, std::vector<std::string>{"recorded"});
  EXPECT_FALSE(r->isRecording());

  const WavData wav = recorded();
  EXPECT_EQ(wav.format, (PcmFormat{8000, 1, 16, false}));
  EXPECT_EQ(wav.frames(), 40000u);
  const auto samples = samplesOf(wav);
  ASSERT_EQ(samples.size(), 40000u);
  EXPECT_TRUE(std::equal(voice.begin(), voice.end(), samples.begin())) << "the fed samples, bit for bit";
  EXPECT_TRUE(std::all_of(samples.begin() + 24000, samples.end(), [](auto s) { return s == 0; }));
  // The header holds the final sizes, as a strict reader wants them.
  EXPECT_EQ(std::filesystem::file_size(recording), 44u + 80000u);
  EXPECT_EQ(wavHeader(8000, 1, 80000), [&] {
    std::ifstream in(recording, std::ios::binary);
    std::string head(44, '\0');
    in.read(head.data(), 44);
    return head;
  }());

  events->seen.clear();
  auto player = AudioPlayer::make(recording);
  ASSERT_TRUE(player);
  player->setDelegate(events);
  // 40000 frames / 8000 Hz = 5 s.
  EXPECT_DOUBLE_EQ(player->duration(), 5.0);
  ASSERT_TRUE(player->play());
  h.advance(4.9);
  EXPECT_TRUE(events->seen.empty());
  EXPECT_NEAR(player->currentTime(), 4.9, 1e-9);
  h.advance(0.1);
  // The finish arrives at exactly 5.0 s, after which the player rewinds to 0.
  EXPECT_EQ(events->seen, std::vector<std::string>{"played"});
  EXPECT_FALSE(player->isPlaying());
  EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
}

TEST_F(AudioTest, FedFilesOfOtherFormatsAreConvertedToTheRecordingsFormat) {
  struct Case {
    const char* name;
    std::string file;
    std::int16_t expected;
  };
  std::string float32;
  // One second of 0.25 at 44.1 kHz, stored as the float's raw 32-bit pattern.
  for (int i = 0; i < 44100; ++i) {
    const float v = 0.25f;
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    put(float32, bits, 4);
  }
  // Expected results: stereo 1000/1000 mixes to 1000. 8-bit unsigned 192 is 64 above the 128
  // midpoint, so 64 × 256 = 16384. Float 0.25 × 32768 = 8192. A step of 1 is allowed for rounding.
  const Case cases[] = {
      {"16 kHz stereo", wav16(16000, 2, std::vector<std::int16_t>(2 * 16000, 1000)), 1000},
      {"8-bit unsigned", riff(chunk("fmt ", fmtBody(1, 8000, 1, 8)) + chunk("data", std::string(8000, char(128 + 64)))), 16384},
      {"44.1 kHz float", riff(chunk("fmt ", fmtBody(3, 44100, 1, 32)) + chunk("data", float32)), 8192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites other.wav and uses a fresh recorder. One second of recording must
    // always give 8000 samples at the recording's rate.
    AudioDevices::setInputFile(writeFile("other.wav", c.file));
    auto r = recorder();
    ASSERT_TRUE(r->record()) << r->lastError();
    h.advance(1);
    r->stop();
    const auto samples = samplesOf(recorded());
    ASSERT_EQ(samples.size(), 8000u);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [&](auto s) { return std::abs(s - c.expected) <= 1; }))
        << samples.front() << " ... " << samples.back();
  }
}

TEST_F(AudioTest, StopEarlyAndPauseKeepExactlyWhatWasRecorded) {
  auto r = recorder();
  ASSERT_TRUE(r->record());
  h.advance(1.5);
  r->stop();
  // 1.5 s × 8000 = 12000 frames. After stop the time goes back to 0.
  EXPECT_EQ(recorded().frames(), 12000u);
  EXPECT_DOUBLE_EQ(r->currentTime(), 0.0);

  // A new recording starts the file (and the fed sound) over; a pause leaves no gap.
  ASSERT_TRUE(r->record());
  // 1 s, a 3 s pause, then 0.5 s: 12000 samples that must match the first 12000 of the feed. So
  // the feed is held during the pause and starts again from its beginning after stop.
  h.advance(1);
  r->pause();
  EXPECT_FALSE(r->isRecording());
  EXPECT_DOUBLE_EQ(r->currentTime(), 1.0);
  h.advance(3);
  EXPECT_DOUBLE_EQ(r->currentTime(), 1.0);
  ASSERT_TRUE(r->record());
  h.advance(0.5);
  r->stop();
  const auto samples = samplesOf(recorded());
  ASSERT_EQ(samples.size(), 12000u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), voice.begin()));
  EXPECT_EQ(events->seen, (std::vector<std::string>{"recorded", "recorded"}));

  r->stop();  // nothing under way: nothing to tell
  EXPECT_EQ(events->seen.size(), 2u);
}

TEST_F(AudioTest, RecordingForADurationFinishesByItself) {
  auto r = recorder();
  // The timed recording must end by itself at exactly 2 s, report once and hold 16000 frames. A
  // zero duration is refused.
  ASSERT_TRUE(r->recordForDuration(2));
  h.advance(1.9);
  EXPECT_TRUE(r->isRecording());
  h.advance(0.1);
  EXPECT_FALSE(r->isRecording());
  EXPECT_EQ(events->seen, std::vector<std::string>{"recorded"});
  h.advance(5);
  EXPECT_EQ(events->seen.size(), 1u);
  EXPECT_EQ(recorded().frames(), 16000u);
  EXPECT_FALSE(r->recordForDuration(0));
}

TEST_F(AudioTest, RecordingWithoutAUsableInputFailsClearly) {
  struct Case {
    const char* name;
    std::string input;
    std::string says;
  };
  // Each failure must name its cause in lastError and in the log, and send no delegate event. An
  // empty input path means there is no input at all.
  const Case cases[] = {
      {"no input at all", "", "no audio input"},
      {"a fed file that is not WAV", writeFile("notes.txt", "just some text"), "notes.txt"},
      {"a fed file that is missing", platform::Sandbox::join(platform::Sandbox::tmp(), "gone.wav"), "gone.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AudioDevices::setInputFile(c.input);
    auto r = recorder();
    EXPECT_FALSE(r->record());
    EXPECT_NE(r->lastError().find(c.says), std::string::npos) << r->lastError();
    EXPECT_FALSE(r->isRecording());
    h.advance(2);
    // Stopping a recorder that never started tells nothing.
    r->stop();
    EXPECT_TRUE(events->seen.empty());
    EXPECT_TRUE(h.logContains(c.says));
  }
}

TEST_F(AudioTest, TheEnvironmentNamesTheFedFile) {
  ::setenv("FIELDSTAFF_AUDIO_INPUT", fed.c_str(), 1);
  AudioDevices::useEnvironmentInput();
  auto r = recorder();
  const bool started = r->record();
  ::unsetenv("FIELDSTAFF_AUDIO_INPUT");
  ASSERT_TRUE(started) << r->lastError();
  h.advance(1);
  r->stop();
  const auto samples = samplesOf(recorded());
  ASSERT_EQ(samples.size(), 8000u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), voice.begin()));
}

TEST_F(AudioTest, PreparingCreatesTheFileAndDeletingWaitsForTheEnd) {
  auto r = recorder();
  // Preparing creates a valid WAV with no frames yet.
  ASSERT_TRUE(r->prepareToRecord());
  EXPECT_EQ(recorded().frames(), 0u);
  ASSERT_TRUE(r->record());
  h.advance(1);
  // Deleting is refused while recording goes on, and allowed once stopped.
  EXPECT_FALSE(r->deleteRecording());
  EXPECT_TRUE(r->isRecording());
  r->stop();
  EXPECT_TRUE(r->deleteRecording());
  EXPECT_FALSE(std::filesystem::exists(recording));

  std::string error;
  // 24-bit width and a zero rate are refused at make. A path under a regular file still yields a
  // recorder, but record fails.
  EXPECT_FALSE(AudioRecorder::make(recording, {8000.0, 1, 24}, &error));
  EXPECT_NE(error.find("width"), std::string::npos);
  EXPECT_FALSE(AudioRecorder::make(recording, {0.0, 1, 16}, &error));
  EXPECT_FALSE(AudioRecorder::make(platform::Sandbox::join(recording, "inside-a-file.wav"), kVoice)->record());
}

TEST_F(AudioTest, MetersFollowTheSound) {
  // Half of full scale (-6 dB) for 0.5 s, then silence.
  std::vector<std::int16_t> square(4000);
  // The sign alternates every sample at ±16384, so RMS equals peak, and both come to 20·log10(0.5)
  // ≈ -6.02 dB.
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 ? 16384 : -16384;
  AudioDevices::setInputFile(writeFile("square.wav", wav16(8000, 1, square)));
  auto r = recorder();
  r->setMeteringEnabled(true);
  ASSERT_TRUE(r->record());
  h.advance(0.5);
  r->updateMeters();
  EXPECT_NEAR(r->averagePowerForChannel(0), -6.02, 0.01);
  EXPECT_NEAR(r->peakPowerForChannel(0), -6.02, 0.01);
  h.advance(1);
  r->updateMeters();
  // By 1.5 s the feed has been silent for a second, so the meters sit at the -160 dB floor. An
  // out-of-range channel reads the same floor.
  EXPECT_EQ(r->averagePowerForChannel(0), -160.0f);
  EXPECT_EQ(r->peakPowerForChannel(1), -160.0f);  // no such channel
}

TEST_F(AudioTest, StoppedOrPausedPlayingSendsNoFinish) {
  const std::string file = writeFile("five.wav", wav16(8000, 1, ramp(5 * 8000)));
  auto player = AudioPlayer::make(file);
  ASSERT_TRUE(player);
  player->setDelegate(events);
  ASSERT_TRUE(player->play());
  h.advance(2);
  player->stop();
  h.advance(10);
  EXPECT_TRUE(events->seen.empty());
  // A stopped player keeps its position (2 s), unlike the recorder, which resets to 0 on stop. No
  // finish is sent.
  EXPECT_DOUBLE_EQ(player->currentTime(), 2.0);

  // Paused at 3 s, it plays the last 2 s when resumed.
  ASSERT_TRUE(player->play());
  h.advance(1);
  player->pause();
  h.advance(10);
  EXPECT_TRUE(events->seen.empty());
  // Play resumes from 3 s, so the 5 s file ends after exactly 2 more seconds.
  ASSERT_TRUE(player->play());
  h.advance(1.99);
  EXPECT_TRUE(events->seen.empty());
  h.advance(0.01);
  EXPECT_EQ(events->seen, std::vector<std::string>{"played"});

  // Dropped while playing: nothing is told afterwards.
  events->seen.clear();
  ASSERT_TRUE(player->play());
  // Once the player is released during playback, nothing reaches the delegate.
  player.reset();
  h.advance(10);
  EXPECT_TRUE(events->seen.empty());
}

TEST_F(AudioTest, FilesThatAreNotPlayableGiveNoPlayer) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string says;
  };
  const std::string fmt = chunk("fmt ", fmtBody(1, 8000, 1, 16));
  const Case cases[] = {
      {"empty", "", "RIFF"},
      {"text", "hello, this is not sound at all", "RIFF"},
      {"no data chunk", riff(fmt), "data"},
      {"data before fmt", riff(chunk("data", pcm16({1, 2})) + fmt), "before"},
      {"compressed", riff(chunk("fmt ", fmtBody(0x55, 8000, 1, 16)) + chunk("data", "xx")), "not linear PCM"},
      {"no channels", riff(chunk("fmt ", fmtBody(1, 8000, 0, 16)) + chunk("data", "xx")), "channel"},
      {"12-bit", riff(chunk("fmt ", fmtBody(1, 8000, 1, 12)) + chunk("data", "xx")), "width"},
      {"short fmt", riff(chunk("fmt ", "abcd") + chunk("data", "xx")), "short"},
  };
  // Every bad file must give no player, and an error that contains the case's key phrase.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(AudioPlayer::make(writeFile("bad.wav", c.bytes), &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(AudioPlayer::make(platform::Sandbox::join(platform::Sandbox::tmp(), "missing.wav"), &error));
  EXPECT_NE(error.find("missing.wav"), std::string::npos) << error;
}

TEST_F(AudioTest, WavFilesAreReadWhateverComesBeforeTheSamples) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t frames;
  };
  // Extensible fmt: tag 0xFFFE, then a 22-byte extension holding valid bits (2 bytes), channel
  // mask (4) and a 16-byte sub-format. The sub-format starts with the PCM tag and is padded with
  // 14 filler bytes.
  std::string extensible = fmtBody(0xFFFE, 8000, 2, 16);
  put(extensible, 22, 2);           // extension size
  put(extensible, 16, 2);           // valid bits
  put(extensible, 3, 4);            // channel mask
  put(extensible, 1, 2);            // sub-format: PCM
  extensible += std::string(14, '\x01');
  const std::string fmt = chunk("fmt ", fmtBody(1, 8000, 1, 16));
  // Expected frames: the odd-sized LIST is padded and skipped. A data chunk claiming 2^30 bytes is
  // cut to the 1601 bytes present, so 800 whole frames. 1600 stereo samples make 800 frames.
  const Case cases[] = {
      {"odd-sized chunk before data", riff(fmt + chunk("LIST", "INFOabc") + chunk("data", pcm16(ramp(800)))), 800},
      {"data claiming more than there is", riff(fmt + chunk("data", pcm16(ramp(800)) + "x", 1u << 30)), 800},
      {"extensible stereo", riff(chunk("fmt ", extensible) + chunk("data", pcm16(ramp(1600)))), 800},
      {"no samples", riff(fmt + chunk("data", "")), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    auto player = AudioPlayer::make(writeFile("ok.wav", c.bytes), &error);
    ASSERT_TRUE(player) << error;
    EXPECT_DOUBLE_EQ(player->duration(), static_cast<double>(c.frames) / 8000);
  }
}

TEST_F(AudioTest, AnInterruptionPausesRecorderAndPlayerAndTellsTheirDelegates) {
  auto r = recorder();
  auto player = AudioPlayer::make(fed);
  player->setDelegate(events);
  ASSERT_TRUE(r->record());
  ASSERT_TRUE(player->play());
  h.advance(1);
  // One interruption must pause both objects and tell the recorder's delegate before the player's.
  // Both clocks stay at 1.0 s for the whole time that follows.
  AudioSession::sharedInstance().beginInterruption();
  EXPECT_FALSE(r->isRecording());
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(events->seen, (std::vector<std::string>{"recorder interrupted", "player interrupted"}));
  h.advance(5);
  EXPECT_EQ(events->seen.size(), 2u);
  EXPECT_DOUBLE_EQ(r->currentTime(), 1.0);
  EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
  r->stop();
  // Only the second before the interruption is in the file: 8000 frames.
  EXPECT_EQ(recorded().frames(), 8000u);
}

}  // namespace
