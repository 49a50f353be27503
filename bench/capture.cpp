// Capture speed: a 3264 x 2448 camera JPEG scaled to 300 x 225 and stored, on the
// "processImg" queue with the hand-back to the main loop (goal: under 150 ms), and an 8 s
// 960 x 540 clip with sound exported to 640 x 480 QuickTime (goal: faster than real time).
// The daily report editor's picked photos: each prepared off the main thread (goal: under
// 60 ms), the main thread's longest task meanwhile (goal: under 4 ms).
// The photo is made here to look like one to the decoder: texture, grain and hard edges
// fill it with detail, where a smooth gradient of the same size decodes several times
// faster than any real photo would.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "Reports/ZOVWorkReport_createViewController.h"
#include "bench_support.h"
#include "platform/foundation/serial_queue.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "support/end_of_main.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::media;

// A street scene as far as a JPEG decoder can tell: light falling across the frame, blocks
// of wall and window with hard edges, a surface texture at two scales and sensor grain,
// saved at a camera's quality. Returns the file's size in bytes (0 when not written).
std::uintmax_t writePhotoLikePicture(const std::string& path, int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  std::mt19937 random(20261214);
  std::uniform_real_distribution<float> unit(0, 1);
  // Value noise: random values on a grid of `cell` pixels, blended in between.
  struct Noise {
    int cell, columns;
    std::vector<float> values;
    float at(int x, int y) const {
      const int cx = x / cell, cy = y / cell;
      const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
      const auto v = [&](int i, int j) { return values[static_cast<std::size_t>(j) * columns + i]; };
      return (v(cx, cy) * (1 - fx) + v(cx + 1, cy) * fx) * (1 - fy) + (v(cx, cy + 1) * (1 - fx) + v(cx + 1, cy + 1) * fx) * fy;
    }
  };
  const auto noise = [&](int cell) {
    Noise n{cell, width / cell + 2, {}};
    n.values.resize(static_cast<std::size_t>(n.columns) * (height / cell + 2));
    for (auto& v : n.values) v = unit(random);
    return n;
  };
  const Noise coarse = noise(24), fine = noise(5);
  std::normal_distribution<float> grain(0, 10);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const float texture = 0.7f * coarse.at(x, y) + 0.3f * fine.at(x, y);
      const float light = 0.55f + 0.45f * static_cast<float>(x + y) / static_cast<float>(width + height);
      const float base = (60 + 140 * texture) * light;
      const auto channel = [&](float tint) {
        return static_cast<int>(std::clamp(base * tint + grain(random), 0.0f, 255.0f));
      };
      line[x] = qRgb(channel(1.05f), channel(0.95f), channel(0.85f));
    }
  }
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  std::uniform_int_distribution<int> px(0, width), py(0, height), side(width / 40, width / 8), shade(20, 235);
  for (int i = 0; i < 120; ++i) {
    p.setPen(QPen(QColor(shade(random), shade(random), shade(random)), 2));
    p.setBrush(QColor(shade(random), shade(random), shade(random), 140));
    const QRect r(px(random), py(random), side(random), side(random));
    if (i % 3 == 0) p.drawEllipse(r);
    else p.drawRect(r);
  }
  p.end();
  QImageWriter writer(QString::fromStdString(path), "jpeg");
  writer.setQuality(92);
  if (!writer.write(img)) return 0;
  std::error_code ec;
  const auto bytes = fs::file_size(path, ec);
  return ec ? 0 : bytes;
}

struct Files {
  std::string dir, photo, clip;
  std::uintmax_t photoBytes = 0;
  Files() {
    dir = (fs::temp_directory_path() / ("fieldstaff-bench-capture-" + std::to_string(::getpid()))).string();
    fs::create_directories(dir);
    photo = dir + "/IMG_0001.jpg";
    clip = dir + "/clip-8s.mov";
    photoBytes = writePhotoLikePicture(photo, 3264, 2448);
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
  state.counters["jpeg_KiB"] = static_cast<double>(files().photoBytes) / 1024;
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

// The daily report editor's multi-photo path: one picked 8-megapixel photo fitted to the
// screen's pixels and stored at the highest quality, as the editor's queue does it (goal:
// under 60 ms a photo).
void BM_PickedPhotoPrepared3264x2448(benchmark::State& state) {
  const std::string out = files().dir + "/picked";
  const platform::Size bound = platform::ui::Device::current().currentModeSize();
  for (auto _ : state)
    if (!ZOVWorkReport_createViewController::preparePickedPhoto(files().photo, out, bound))
      state.SkipWithError("not stored");
}
BENCHMARK(BM_PickedPhotoPrepared3264x2448)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three picked 8-megapixel photos handed to the editor: the longest single task its main
// thread runs from the hand-over until the three uploads have been answered by the
// stand-in server on loopback (the client's own work: making the upload items, queueing
// the preparation, reading each stored file, starting its upload and taking its answer
// into the strip). Goal: under 4 ms.
void BM_ThreePickedPhotosMainThread(benchmark::State& state) {
  fstest::Harness h;
  fstest::ServerFixture server;
  fstest::signIn(h, server);
  auto editor = std::make_shared<ZOVWorkReport_createViewController>();
  h.showRoot(std::make_shared<platform::ui::NavigationController>(editor));
  fsbench::waitFor([] { return fstest::idle(); }, 10);
  KZAssetList assets;
  for (int i = 0; i < 3; ++i)
    assets.push_back(std::make_shared<platform::media::Asset>(files().photo, platform::Size{3264, 2448},
                                                              std::nullopt, platform::Image()));
  using clock = std::chrono::steady_clock;
  double longest = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    sent += assets.size();
    const auto t0 = clock::now();
    editor->preparePicked(assets);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - t0).count());
    const bool held = fsbench::waitFor(
        [&] {
          const auto t1 = clock::now();
          platform::MainLoop::main().runPending();
          longest = std::max(longest, std::chrono::duration<double, std::milli>(clock::now() - t1).count());
          return editor->ImgStrList().size() == sent && fstest::idle();
        },
        30);
    if (!held) state.SkipWithError("the uploads were not answered");
  }
  state.counters["longest_main_thread_task_ms"] = longest;
  std::printf("longest main-thread task while three picked photos are prepared and sent: %.2f ms (goal under 4 ms)\n",
              longest);
}
BENCHMARK(BM_ThreePickedPhotosMainThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
                 {"BM_Export8sClip/iterations:3/real_time", "8 s clip exported", 8000},
                 {"BM_PickedPhotoPrepared3264x2448/real_time", "picked 3264x2448 photo prepared for upload", 60}};
    for (const auto& g : goals)
      if (ms_.count(g.name))
        std::printf("%s: %.1f ms (goal under %.0f ms) %s\n", g.what, ms_[g.name], g.goal,
                    ms_[g.name] < g.goal ? "met" : "MISSED");
  }
};

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  fstest::ensureApplication();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
