// The customer list with a long list.
//
// BM_ScrollCustomers: the real screen on its navigation stack shows 1,000 or 10,000
// customers that the stand-in server answers in one page (every stage, one out of the
// table, names long and short); the list is scrolled from the first row to the last, 50
// points a frame, each frame painted at the phone's scale into a canvas kept between
// frames. Goals: each frame under 4 ms and the same for any length, cells never more than
// the rows in view plus a few, the heap's growth over the first pass within a few MiB
// whatever the length, and at the end of a later pass within 1 MiB of its start.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "Customers/ZOVCustomerManager.h"
#include "Customers/ZOVCustomerViewController.h"
#include "bench_support.h"
#include "platform/foundation/clock.h"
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

// A list reply of `count` customers as the server sends them.
std::string listReply(int count, std::int64_t now) {
  const char* names[] = {"北京明远贸易有限公司", "海晟电子", "天津百川纺织", "上海浦东瑞丰科技发展股份有限公司",
                         "广州绿源农业"};
  const char* people[] = {"王建国", "李秀英", "张伟", "刘芳"};
  nlohmann::json ret = nlohmann::json::array();
  for (int i = 0; i < count; ++i)
    ret.push_back({{"id", 1000 + i},
                   {"name", std::string(names[i % 5]) + std::to_string(i)},
                   {"status", i % 7},
                   {"chargeName", people[i % 4]},
                   {"followerNum", i % 4},
                   {"traceNum", i % 9},
                   {"lastConnectTime", now - static_cast<std::int64_t>(i) * 3600},
                   {"address", "浙江省杭州市西湖区文三路"},
                   {"latitude", 30.27},
                   {"longitude", 120.13},
                   {"customerContactEntityList", nlohmann::json::array()}});
  return nlohmann::json{{"errorcode", 0}, {"ret", ret}}.dump();
}

void BM_ScrollCustomers(benchmark::State& state) {
  const auto customers = static_cast<std::size_t>(state.range(0));
  fstest::Harness h;
  fsbench::resetPeakResident();
  fstest::ServerFixture server;
  fstest::signIn(h, server);
  server->addFault(standin::Fault::answer(
      fstest::body(listReply(static_cast<int>(customers), static_cast<std::int64_t>(Clock::now()))),
      ZOVCustomerManager::kListPath));
  auto screen = std::make_shared<ZOVCustomerViewController>();
  auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
  h.showRoot(nav);
  nav->pushViewController(screen, false);
  if (!h.runUntil([&] { return screen->messArray().size() == customers; }, 300)) {
    state.SkipWithError("the customers did not show");
    return;
  }
  h.advance(1);
  auto window = h.window();
  auto table = screen->tableView();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  const auto visibleRows =
      static_cast<std::size_t>(std::ceil(table->bounds().height() / CustomerListLook::kRowHeight)) + 1;

  fsbench::scrollEndToEnd(state, *table, *window, canvas, kStep);
  state.counters["rows_in_view"] = static_cast<double>(visibleRows);
}
// Two passes: the first fills the caches, the second shows what stays.
BENCHMARK(BM_ScrollCustomers)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
