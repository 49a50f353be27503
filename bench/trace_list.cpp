// The own trace with a long timeline.
//
// BM_ScrollTrace: the real screen on its navigation stack, without a server, shows 10,000
// cached entries of every kind (texts with mentions and emoticons, pictures, voice notes,
// videos, check-ins) over its five days, read from the instruction cache as it reads them
// offline; the timeline is scrolled from the first row to the last, 50 points a frame,
// each frame painted at the phone's scale (2x) into a canvas kept between frames. Goals:
// every frame under 4 ms, cells never more than the rows in view plus a few.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Home/ZOVChatMessageManager.h"
#include "Model/BaseDao/TaskDao.h"
#include "Staff/ZOV_LocusViewController.h"
#include "bench_support.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/serial_queue.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kTraceDays = 5;
constexpr double kTraceStep = 50;

// Entries as the trace's day groups carry them, newest first, spread over five days.
std::vector<std::shared_ptr<CLMessage>> traceEntries(int count, std::int64_t now) {
  const char* kinds[] = {"text", "image", "voice", "video", "signin"};
  const char* texts[] = {"和 @王建国 一起拜访了老客户 (微笑)，下周再跟进报价", "门店陈列已经调整完毕",
                         "今天客流比昨天多了一倍，下午补货两次，晚上盘点"};
  std::vector<std::shared_ptr<CLMessage>> out;
  out.reserve(static_cast<std::size_t>(count));
  const int perDay = count / kTraceDays;
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = now - 60 - static_cast<std::int64_t>(i / perDay) * 86400 - (i % perDay) * 8;
    nlohmann::json o = {{"id", 200000 + i},
                        {"type", kinds[i % 5]},
                        {"textString", texts[i % 3]},
                        {"description", "签到"},
                        {"status", 3},
                        {"userId", 7},
                        {"addTime", at},
                        {"startTime", at},
                        {"endTime", at},
                        {"updateTime", at},
                        {"latitude", 30.27},
                        {"longitude", 120.15},
                        {"city", "杭州市"},
                        {"address", "浙江省杭州市西湖区文三路 90 号"},
                        {"isBind", i % 4 == 0 ? 1 : 0},
                        {"customerName", "百货商店"}};
    out.push_back(ZOVChatMessageManager::childFromJson(o));
  }
  return out;
}

void BM_ScrollTrace(benchmark::State& state) {
  const auto entries = static_cast<std::size_t>(state.range(0));
  fstest::Harness h;
  fsbench::resetPeakResident();
  // Nothing listens on port 1: the page fails at once and the cache answers it.
  setenv("FIELDSTAFF_BASE_URL", "http://127.0.0.1:1/", 1);
  if (!TaskDao().insertQalProducts(traceEntries(static_cast<int>(entries), static_cast<std::int64_t>(Clock::now())),
                                   true)) {
    state.SkipWithError("the entries could not be cached");
    return;
  }
  auto screen = std::make_shared<ZOV_LocusViewController>();
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(nav);
  nav->pushViewController(screen, false);
  auto shown = [&] {
    std::size_t n = 0;
    for (const auto& day : screen->messArray()) n += day->childList().size();
    return n;
  };
  if (!h.runUntil([&] { return shown() == entries; }, 300)) {
    state.SkipWithError("the cached entries did not show");
    return;
  }
  h.advance(1);
  SerialQueue::named("processImg").waitUntilIdle();
  auto window = h.window();
  auto table = screen->tableView();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);

  fsbench::scrollEndToEnd(state, *table, *window, canvas, kTraceStep, [&] { h.advance(0.5); });
  state.counters["sections"] = static_cast<double>(table->numberOfSections());
  state.counters["cells"] = static_cast<double>(table->cellsAlive());
  unsetenv("FIELDSTAFF_BASE_URL");
}
// Two passes: the first fills the caches, the second shows what stays.
BENCHMARK(BM_ScrollTrace)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
