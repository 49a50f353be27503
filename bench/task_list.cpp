// The tasks screen with a long list, and the store of each list it receives.
//
// BM_ScrollTasks: the real screen on its navigation stack, without a server, shows 1,000,
// 10,000 or 100,000 cached tasks (ten a day, every kind, a third done) grouped by day; the
// list is scrolled from the first row to the last, 50 points a frame, each frame painted at
// the phone's scale into a canvas kept between frames. Goals: each frame under 4 ms and
// the same for any length, cells never more than the rows in view plus a few, the heap's
// growth over the first pass within a few MiB whatever the length, and at the end of a
// later pass within 1 MiB of its start.
//
// BM_StoreTwoHundredReceivedTasks: a list reply of 200 tasks read into records and stored
// the way the screen stores it (a new TaskDao, one transaction). Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Home/ZOVChatMessageManager.h"
#include "Home/ZOVTaskViewController.h"
#include "Model/BaseDao/TaskDao.h"
#include "bench_support.h"
#include "platform/foundation/clock.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kPerDay = 10;
constexpr int kStoredList = 200;
constexpr double kStep = 50;

// Elements of "API/spot/instruction/list.do" as the server sends them, newest first.
nlohmann::json listReply(int count, std::int64_t now) {
  const char* kinds[] = {"text", "image", "voice", "video", "signin"};
  const char* notes[] = {"本周内回访三家重点客户，把客户的反馈整理后发给我", "拍一张新品陈列的照片",
                         "用语音说一下今天拜访的情况", "录一段门店客流的视频", "明天上午九点前到文三路门店签到"};
  nlohmann::json ret = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = now - 3600 - static_cast<std::int64_t>(i / kPerDay) * 86400 - (i % kPerDay) * 600;
    ret.push_back({{"id", 100000 + i},
                   {"type", kinds[i % 5]},
                   {"description", notes[i % 5]},
                   {"status", i % 3 == 0 ? 3 : 0},
                   {"userId", 7},
                   {"fromUser", 3},
                   {"operator", 3},
                   {"addTime", at},
                   {"startTime", at},
                   {"endTime", at},
                   {"updateTime", at},
                   {"city", "杭州市"},
                   {"address", "浙江省杭州市西湖区文三路"}});
  }
  return ret;
}

std::vector<std::shared_ptr<CLMessage>> records(const nlohmann::json& reply) {
  std::vector<std::shared_ptr<CLMessage>> out;
  for (const auto& item : reply) out.push_back(ZOVChatMessageManager::listItemFromJson(item));
  return out;
}

void BM_ScrollTasks(benchmark::State& state) {
  const auto tasks = static_cast<std::size_t>(state.range(0));
  fstest::Harness h;
  fsbench::resetPeakResident();
  // Nothing listens on port 1: the list call fails at once and the screen shows the cache.
  setenv("FIELDSTAFF_BASE_URL", "http://127.0.0.1:1/", 1);
  if (!TaskDao().insertQalProducts(records(listReply(static_cast<int>(tasks), static_cast<std::int64_t>(Clock::now()))), true)) {
    state.SkipWithError("the tasks could not be cached");
    return;
  }
  auto screen = std::make_shared<ZOVTaskViewController>();
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(nav);
  nav->pushViewController(screen, false);
  if (!h.runUntil([&] { return screen->messArray().size() == tasks; }, 300)) {
    state.SkipWithError("the cached tasks did not show");
    return;
  }
  h.advance(1);
  auto window = h.window();
  auto table = screen->tableview();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  const auto visibleRows =
      static_cast<std::size_t>(std::ceil(table->bounds().height() / TaskLook::kRowHeight)) + 1;

  fsbench::scrollEndToEnd(state, *table, *window, canvas, kStep);
  state.counters["rows_in_view"] = static_cast<double>(visibleRows);
  state.counters["sections"] = static_cast<double>(table->numberOfSections());
  unsetenv("FIELDSTAFF_BASE_URL");
}
// Two passes: the first fills the caches, the second shows what stays.
BENCHMARK(BM_ScrollTasks)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_StoreTwoHundredReceivedTasks(benchmark::State& state) {
  fstest::Harness h;
  const auto reply = listReply(kStoredList, static_cast<std::int64_t>(Clock::now()));
  for (auto _ : state) {
    // Read afresh each time, as each reply is; only the store is timed.
    state.PauseTiming();
    auto list = records(reply);
    state.ResumeTiming();
    if (!TaskDao().insertQalProducts(list, true)) state.SkipWithError("the list was not stored");
  }
}
BENCHMARK(BM_StoreTwoHundredReceivedTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
