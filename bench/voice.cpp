// Voice conversion of a 60 s recording both ways (WAV file -> AMR file -> WAV file), beside
// a bare codec loop over the same samples in memory (no files, no header walking) run in the
// same process, and the ratio of the two. A 60 s recording is encoded before every voice
// upload and decoded before every play.
//
// BM_MainThreadWhileSending60s: a 60 s recording encoded through AudioManager and sent as a
// voice instruction (ZOVChatMessageManager) to the stand-in server, which runs in a child
// process; reports the longest single task the main thread ran meanwhile (goal: under
// 16 ms, one frame).
#include <benchmark/benchmark.h>
#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <unistd.h>

#include "Core/CLAccount.h"
#include "Core/LocalFileManager.h"
#include "Home/AudioManager.h"
#include "Home/VoiceFileConversion.h"
#include "Home/ZOVChatMessageManager.h"
#include "bench_support.h"
#include "server_child.h"
#include "platform/foundation/main_loop.h"
#include "platform/media/wav.h"
#include "server/server.h"
#include "server/users.h"
#include "support/end_of_main.h"
#include "support/harness.h"

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 60;
constexpr int kFrames = kSeconds * kRate / voice::kPcmFrameSamples;

// Something speech-like enough to keep the codec busy: two drifting tones and noise.
const std::vector<short>& recording() {
  static const std::vector<short> samples = [] {
    std::vector<short> s(kSeconds * kRate);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
      const double t = double(i) / kRate;
      seed = seed * 1664525u + 1013904223u;
      const double v = 6000 * std::sin(2 * std::numbers::pi * (180 + 40 * std::sin(t)) * t) +
                       3000 * std::sin(2 * std::numbers::pi * 900 * t) + double(int(seed >> 20) - 2048);
      s[i] = static_cast<short>(v);
    }
    return s;
  }();
  return samples;
}

struct Files {
  std::string dir, wav, amr, decoded;
  Files() {
    dir = (std::filesystem::temp_directory_path() / ("fieldstaff-voice-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    wav = dir + "/rec.wav";
    amr = dir + "/rec.amr";
    decoded = dir + "/play.wav";
    FILE* f = std::fopen(wav.c_str(), "wb");
    writeWavHeader(f, kFrames);  // the same 8000 Hz mono 16-bit layout a recording has
    std::fwrite(recording().data(), sizeof(short), recording().size(), f);
    std::fclose(f);
    convertWavFileToAmr(wav.c_str(), amr.c_str(), 1, 16);
  }
  ~Files() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_Encode60s_Conversion(benchmark::State& state) {
  for (auto _ : state) {
    const int frames = convertWavFileToAmr(files().wav.c_str(), files().amr.c_str(), 1, 16);
    if (frames != kFrames) state.SkipWithError("encoding lost frames");
  }
}
BENCHMARK(BM_Encode60s_Conversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Encode60s_BareCodec(benchmark::State& state) {
  const auto& pcm = recording();
  std::vector<unsigned char> out(static_cast<std::size_t>(kFrames) * voice::kMaxAmrFrameBytes);
  for (auto _ : state) {
    void* enc = Encoder_Interface_init(0);
    std::size_t at = 0;
    for (int f = 0; f < kFrames; ++f)
      at += static_cast<std::size_t>(Encoder_Interface_Encode(enc, MR122, pcm.data() + f * voice::kPcmFrameSamples, out.data() + at, 0));
    Encoder_Interface_exit(enc);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_Encode60s_BareCodec)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode60s_Conversion(benchmark::State& state) {
  for (auto _ : state) {
    const int frames = convertAmrFileToWav(files().amr.c_str(), files().decoded.c_str());
    if (frames != kFrames) state.SkipWithError("decoding lost frames");
  }
}
BENCHMARK(BM_Decode60s_Conversion)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Decode60s_BareCodec(benchmark::State& state) {
  std::ifstream in(files().amr, std::ios::binary);
  const std::string amr{std::istreambuf_iterator<char>(in), {}};
  std::vector<short> pcm(static_cast<std::size_t>(kFrames) * voice::kPcmFrameSamples);
  for (auto _ : state) {
    void* dec = Decoder_Interface_init();
    for (int f = 0; f < kFrames; ++f)
      Decoder_Interface_Decode(dec, reinterpret_cast<const unsigned char*>(amr.data()) + 6 + f * 32,
                               pcm.data() + f * voice::kPcmFrameSamples, 0);
    Decoder_Interface_exit(dec);
    benchmark::DoNotOptimize(pcm.data());
  }
}
BENCHMARK(BM_Decode60s_BareCodec)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The main thread while a recording is encoded and sent

constexpr double kFrameGoalMs = 16.0;
const char* kMobile = "13800007777";
const char* kPassword = "voice bench";
std::string g_baseURL;

struct Sender : platform::Object, ChatMessageManagerDelegate {
  int signedIn = 0, sent = 0, failed = 0;
  void finishRegisterAction(const std::optional<std::string>& text) override { signedIn += text ? 0 : 1; }
  void finishSendMessage(const std::optional<std::string>&, const std::optional<std::string>&, bool) override { ++sent; }
  void requestFailed(const std::string&) override { ++failed; }
  void requestFailed(const std::string&, std::int32_t) override { ++failed; }
};

// Runs the main loop's work until `done`, timing each task the main thread runs; sleeps
// (waiting for the queue or the network) are not counted. Returns the longest in ms, or a
// negative value when `done` did not come within a minute.
double longestTaskUntil(const std::function<bool()>& done) {
  using clock = std::chrono::steady_clock;
  double longest = 0;
  const bool held = fsbench::waitFor(
      [&] {
        const auto t0 = clock::now();
        platform::MainLoop::main().runPending();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        return done();
      },
      60);
  return held ? longest : -1;
}

void BM_MainThreadWhileSending60s(benchmark::State& state) {
  fstest::Harness h;
  setenv("FIELDSTAFF_BASE_URL", g_baseURL.c_str(), 1);
  auto sender = std::make_shared<Sender>();
  auto client = std::make_shared<ZOVChatMessageManager>();
  client->setDelegate(sender);
  auto account = CLAccount::curAccount();
  account->setUsername(kMobile);
  account->setPassword(kPassword);
  client->loginAction();
  if (!fsbench::waitFor([&] { return sender->signedIn > 0; }, 10)) {
    state.SkipWithError("sign-in failed");
    return;
  }
  // The recording as the recorder leaves it.
  platform::media::WavWriter writer;
  writer.open(LocalFileManager::manager()->recordingPath(), kRate, 1, nullptr);
  writer.append(recording().data(), recording().size());
  writer.finish();
  auto audio = AudioManager::manager();

  double longest = 0;
  for (auto _ : state) {
    const int sentBefore = sender->sent;
    int frames = -1;
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    auto message = client->newAudioMessage();
    audio->setPid(message->mid());
    audio->convertCurAudioFile([&, message](int n) {
      frames = n;
      if (n > 0) client->submitAudioMsg(message);
    });
    audio->prepareForRecord();  // the next recording is made ready at once
    double worst = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    // prepareForRecord emptied the recording: put it back for the next round, untimed.
    writer.open(LocalFileManager::manager()->recordingPath(), kRate, 1, nullptr);
    writer.append(recording().data(), recording().size());
    writer.finish();
    const double waited = longestTaskUntil([&] { return sender->sent > sentBefore || sender->failed > 0 || frames == 0; });
    if (waited < 0 || frames != kFrames || sender->failed > 0) {
      state.SkipWithError("the voice was not encoded and sent");
      return;
    }
    longest = std::max({longest, worst, waited});
  }
  state.counters["longest_main_thread_task_ms"] = longest;
  std::printf("longest main-thread task while a 60 s recording is encoded and sent: %.2f ms (goal under %.0f ms)\n",
              longest, kFrameGoalMs);
}
BENCHMARK(BM_MainThreadWhileSending60s)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual, then each conversion's time against the bare loop of the same run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) ms_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* way : {"Encode60s", "Decode60s"}) {
      const std::string ours = std::string("BM_") + way + "_Conversion/real_time";
      const std::string peer = std::string("BM_") + way + "_BareCodec/real_time";
      if (!ms_.count(ours) || !ms_.count(peer)) continue;
      std::printf("%s: conversion %.1f ms, bare codec loop %.1f ms, ratio %.2f\n", way, ms_[ours], ms_[peer],
                  ms_[ours] / ms_[peer]);
    }
  }

 private:
  std::map<std::string, double> ms_;
};

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  fsbench::ServerChild server([](standin::Server& s) {
    standin::users::NewUser person;
    person.mobile = kMobile;
    person.password = kPassword;
    standin::users::addUser(s.db(), person);
  });
  if (!server.port()) return 1;
  g_baseURL = server.baseURL();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
