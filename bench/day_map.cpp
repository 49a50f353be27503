// A busy day on the day map: 500 trace entries along a walk through a district. Timed by
// the wall clock: laying the day out (500 pins, 499 lines) as the screen does each time
// it shows, and painting the phone window with the map on it, both against a goal of 8 ms
// (a frame and a half: the map is up before the push's animation ends).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <cmath>
#include <memory>
#include <vector>

#include "Home/ZOVNavigationController.h"
#include "Model/CLMessage.h"
#include "Staff/ZOVMapViewController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/qt/render.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kEntries = 500;

std::shared_ptr<Alllocus_log> busyDay() {
  auto day = std::make_shared<Alllocus_log>();
  day->setAddTime(1773106200);
  std::vector<std::shared_ptr<CLMessage>> entries;
  for (int i = 0; i < kEntries; ++i) {
    auto m = std::make_shared<CLMessage>();
    // A spiral walk about two kilometres across, so pins and lines crowd the screen.
    const double a = i * 0.21;
    m->setLatitude(static_cast<float>(39.9087 + 0.00004 * i * std::sin(a) / 5));
    m->setLongitude(static_cast<float>(116.3975 + 0.00004 * i * std::cos(a) / 5));
    m->setAddTime(1773106200 - i * 90);
    m->setDescription("拜访客户");
    entries.push_back(m);
  }
  day->setChildList(std::move(entries));
  return day;
}

class BenchHost : public BaseViewController {};

struct DayMapScreen {
  fstest::Harness h;
  std::shared_ptr<ZOVMapViewController> map;
  DayMapScreen() {
    auto nav = std::make_shared<ZOVNavigationController>(std::make_shared<BenchHost>());
    h.showRoot(nav);
    h.advance(0.1);
    map = std::make_shared<ZOVMapViewController>();
    map->setLocus_log(busyDay());
    nav->pushViewController(map, false);
    h.advance(1);
  }
};

void BM_DayMapLayOut500Entries(benchmark::State& state) {
  DayMapScreen screen;
  for (auto _ : state) screen.map->drawDay();
  state.counters["pins"] = static_cast<double>(screen.map->mapView()->annotations().size());
  state.counters["lines"] = static_cast<double>(screen.map->mapView()->overlays().size());
}
BENCHMARK(BM_DayMapLayOut500Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DayMapPaint500Entries(benchmark::State& state) {
  DayMapScreen screen;
  auto window = screen.h.window();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);  // warm the picture and glyph caches
  for (auto _ : state) canvas.paintEverything(*window);
}
BENCHMARK(BM_DayMapPaint500Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
