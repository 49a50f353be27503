// Capture speed: a 3264 x 2448 camera JPEG scaled to 300 x 225 and stored, on the
// "processImg" queue with the hand-back to the main loop (goal: under 150 ms), and an 8 s
// 960 x 540 clip with sound exported to 640 x 480 QuickTime (goal: faster than real time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

#include "bench_support.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "support/harness.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::media;

struct Files {
  std::string dir, photo, clip;
  Files() {
    dir = (fs::temp_directory_path() / ("fieldstaff-bench-capture-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    photo = dir + "/IMG_0001.jpg";
    clip = dir + "/clip-8s.mov";
    writeSamplePicture(photo, 3264, 2448);
    writeSampleClip(clip, 8, 960, 540, 30, true);
  }
  ~Files() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};
Files& files() {
  static Files f;
  return f;
}

void BM_StorePhoto3264x2448(benchmark::State& state) {
  const std::string out = files().dir + "/stored";
  for (auto _ : state) {
    bool done = false, ok = false;
    platform::SerialQueue::named("processImg")
        .async<bool>([&] { return storeScaledPicture(files().photo, std::nullopt, {300, 300}, 0.5, out); }, {},
                     [&](bool r) {
                       ok = r;
                       done = true;
                     });
    if (!fsbench::waitFor([&] { return done; }, 10) || !ok) state.SkipWithError("not stored");
  }
}
BENCHMARK(BM_StorePhoto3264x2448)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Export8sClip(benchmark::State& state) {
  const std::string out = files().dir + "/exported";
  for (auto _ : state) {
    auto session = std::make_shared<VideoExportSession>(files().clip, out);
    bool done = false;
    session->exportAsynchronously([&] { done = true; });
    if (!fsbench::waitFor([&] { return done; }, 60) || session->status() != ExportStatus::Completed)
      state.SkipWithError("not exported");
  }
}
BENCHMARK(BM_Export8sClip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Prints as usual, then each figure beside its goal.
class GoalReporter : public fsbench::TimesReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const struct {
      const char* name;
      const char* what;
      double goal;
    } goals[] = {{"BM_StorePhoto3264x2448/real_time", "3264x2448 JPEG scaled and stored", 150},
                 {"BM_Export8sClip/iterations:3/real_time", "8 s clip exported", 8000}};
    for (const auto& g : goals)
      if (ms_.count(g.name))
        std::printf("%s: %.1f ms (goal under %.0f ms) %s\n", g.what, ms_[g.name], g.goal,
                    ms_[g.name] < g.goal ? "met" : "MISSED");
  }
};

}  // namespace

int main(int argc, char** argv) {
  fstest::ensureApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
