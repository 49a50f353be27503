// The history of daily reports with a long list.
//
// BM_ScrollReportHistory: the real history screen on its navigation stack, signed in to
// the stand-in server, whose answer holds 10,000 reports (one a day, every count and a
// text longer than the row); the list is scrolled from the first row to the last, 50
// points a frame, each frame painted at the phone's scale into a canvas kept between
// frames. Goals: each frame under 4 ms, cells never more than the rows in view plus a few.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "Reports/ReportListLook.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReport_historyViewController.h"
#include "bench_support.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kStep = 50;

// A list answer of `count` reports of the signed-in person, newest day first.
std::string historyReply(int count, std::int64_t author) {
  nlohmann::json ret = nlohmann::json::array();
  const auto today = static_cast<std::int64_t>(fstest::kDefaultStart);
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = today - static_cast<std::int64_t>(i) * 86400;
    ret.push_back({{"id", i + 1},
                   {"userId", author},
                   {"content", "日报总结:个人销售记录" + std::to_string(i % 7) + "条,个人轨迹" + std::to_string(i % 11) +
                                   "条\r\n上午拜访客户，下午整理报价资料，明天继续沟通合同细节。"},
                   {"date", at},
                   {"addTime", at},
                   {"realname", "测试员"},
                   {"isReadStatus", i % 3 == 0 ? 0 : 1},
                   {"instructionNum", i % 11},
                   {"customerTraceNum", i % 7},
                   {"auditNum", i % 4},
                   {"msgNum", i % 5}});
  }
  return nlohmann::json{{"errorcode", 0}, {"ret", ret}}.dump();
}

void BM_ScrollReportHistory(benchmark::State& state) {
  const auto rows = static_cast<std::size_t>(state.range(0));
  fstest::Harness h;
  fstest::ServerFixture server;
  const auto who = fstest::signIn(h, server, "|3|");
  fsbench::resetPeakResident();
  server->addFault(standin::Fault::answer(fstest::body(historyReply(static_cast<int>(rows), who.userId)),
                                          ZOVWorkReportManager::kListPath));
  auto history = std::make_shared<ZOVWorkReport_historyViewController>();
  history->setSearchUserId(static_cast<std::int32_t>(who.userId));
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(nav);
  nav->pushViewController(history, false);
  if (!h.runUntil([&] { return history->messArray().size() == rows; }, 300)) {
    state.SkipWithError("the reports did not show");
    return;
  }
  h.advance(1);
  auto window = h.window();
  auto table = history->tableview();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  const auto visibleRows =
      static_cast<std::size_t>(std::ceil(table->bounds().height() / ReportListLook::kRowHeight)) + 1;
  fsbench::scrollEndToEnd(state, *table, *window, canvas, kStep);
  state.counters["rows_in_view"] = static_cast<double>(visibleRows);
}
// Two passes: the first fills the caches, the second shows what stays.
BENCHMARK(BM_ScrollReportHistory)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
