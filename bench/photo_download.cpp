// The picture download centre fetching 200 pictures of about 50 KiB each from the stand-in
// server over loopback into an empty thumbnails cache: every picture asked for at once, at
// most 7 transfers at a time. Reports pictures per second.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <memory>
#include <string>

#include "Core/LocalFileManager.h"
#include "Model/PhotoObj.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "bench_support.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/file_download.h"
#include "server/pictures.h"
#include "server/server.h"
#include "support/harness.h"

namespace {

constexpr int kPictures = 200;
constexpr int kSide = 131;  // 131 x 131 RGB pixels, stored: about 50 KiB

// Each pass empties the thumbnails cache outside the timed part, posts one download request per
// picture, and counts finish notifications until all 200 have arrived.
void BM_PhotoDownload(benchmark::State& state) {
  fstest::Harness h;
  standin::Server::Options options;
  options.keepAlive = true;  // as a production web server does
  standin::Server server(options);
  if (server.start() < 0) {
    state.SkipWithError("the stand-in server did not start");
    return;
  }
  std::vector<std::shared_ptr<PhotoObj>> pictures;
  std::size_t bytes = 0;
  for (int i = 0; i < kPictures; ++i) {
    const std::string path = "pictures/bench/" + std::to_string(i) + ".png";
    const std::string png = standin::pictures::png(kSide, kSide, static_cast<std::uint32_t>(i), true);
    bytes += png.size();
    standin::pictures::put(server, path, png);
    auto p = std::make_shared<PhotoObj>();
    p->setPoid(std::to_string(i));
    p->setImgURL(server.baseURL() + path);
    pictures.push_back(p);
  }

  auto center = PhotoDownloadCenter::userAvatarCenter();
  center->setUp();
  int arrived = 0;
  auto owner = std::make_shared<int>(0);
  auto& notifications = platform::NotificationCenter::defaultCenter();
  notifications.addObserver(owner, PhotoDownloadCenter::finishPhotoDownloadName("userAvatar"),
                            [&](const platform::Notification&) { ++arrived; });

  for (auto _ : state) {
    state.PauseTiming();
    // Emptying the cache each time makes every pass fetch all pictures over the network again, not
    // from disk.
    LocalFileManager::manager()->removeThumbnails();
    arrived = 0;
    state.ResumeTiming();
    for (const auto& p : pictures)
      notifications.post(PhotoDownloadCenter::photoDownloadName("userAvatar"), p);
    // On timeout the benchmark is marked skipped and the loop left, so no later pass reuses a
    // half-filled count.
    if (!fsbench::waitFor([&] { return arrived == kPictures; }, 120)) {
      state.SkipWithError("the pictures did not all arrive");
      break;
    }
  }
  // kIsRate divides by elapsed time: for example, 3 passes of 200 pictures in 1.5 s give 400
  // pictures per second.
  state.counters["pictures_per_second"] =
      benchmark::Counter(static_cast<double>(kPictures) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  // Mean stored size: about 51,200 bytes per picture gives 50.
  state.counters["picture_KiB"] = static_cast<double>(bytes) / kPictures / 1024;
  center.reset();
  // The kept-alive connections are closed before the server they lead to stops.
  platform::net::FileDownload::closeIdleConnections();
  server.stop();
}
// Real time is used because the pass mostly waits on transfers, which the main thread's CPU time
// would not show.
BENCHMARK(BM_PhotoDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
