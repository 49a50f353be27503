// Touch to frame on the signed-in home at 2x: taps on the menu, pans of the carousel and
// check-in presses, against the stand-in server. Each touch goes the way the phone window
// sends it (Window::sendTouch, the main loop's due work, the frame repainted into one
// canvas kept from frame to frame, only where something changed), timed by the wall clock
// from the touch to the frame drawn. Frames that follow without a touch (animations,
// replies) are drawn as well but not counted. Goal: every touch drawn within 4 ms at the
// 99th percentile.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

#include "Home/EAppDelegate.h"
#include "Home/EScrollView.h"
#include "Home/EcouseListView.h"
#include "Home/ZOVNavigationController.h"
#include "Home/ZOVChatMessageManager.h"
#include "Home/ZOVViewController.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/location/geocode_search.h"
#include "platform/location/position_source.h"
#include "platform/qt/render.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kGoalMs = 4.0;

class TouchRun {
 public:
  TouchRun(fstest::Harness& h, fstest::ServerFixture& server) : h_(h), canvas_(Device::current().scale()) {
    location::GeocodeSearch::setServiceUrl(server.url("geocode/reverse"));
    location::PositionSource::setNmeaFile(Sandbox::resourcePath() + "/tracks/beijing-walk.nmea");
    fstest::signIn(h, server, "|1|");
    app_ = std::make_shared<EAppDelegate>();
    app_->applicationDidFinishLaunchingWithOptions(nlohmann::json::object());
    h.pump();
    settle(1.0);
  }

  std::shared_ptr<ZOVViewController> home() const { return app_->mainControoler(); }
  const std::vector<double>& touches() const { return touchMs_; }
  const std::vector<double>& touchesCpu() const { return touchCpuMs_; }

  // One touch and the frame it leads to, timed.
  void touch(TouchPhase phase, Point p) {
    auto window = h_.window();
    const double cpu = threadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    window->sendTouch(1, phase, p);
    MainLoop::main().runPending();
    canvas_.paint(*window);
    touchMs_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    touchCpuMs_.push_back(threadCpuMs() - cpu);
  }

  // Time passing on the 60 Hz cadence of the window, each frame drawn (not counted).
  void settle(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      h_.advance(kFrame);
      canvas_.paint(*h_.window());
    }
  }

  void tapMenuEntry(std::size_t index) {
    const auto& buttons = home()->classView()->buttons();
    if (buttons.empty()) return;
    const auto& b = buttons[index % buttons.size()];
    const Rect r = b->convertRect(b->bounds(), nullptr);
    const Point p{r.midX(), r.midY()};
    touch(TouchPhase::Began, p);
    settle(0.1);
    touch(TouchPhase::Ended, p);
    settle(0.5);
    // Back to the home (not a touch of the home).
    app_->navigationController()->popViewControllerAnimated(true);
    settle(0.5);
  }

  void panCarousel(double dx) {
    // Across the top of the carousel, clear of its buttons' own presses and of the title
    // strip over its bottom.
    const Point from{dx < 0 ? 300.0 : 20.0, 30};
    touch(TouchPhase::Began, from);
    const int steps = 30;
    for (int i = 1; i <= steps; ++i) {
      h_.advance(kFrame);
      touch(TouchPhase::Moved, {from.x + dx * i / steps, from.y + i * 0.2});
    }
    touch(TouchPhase::Ended, {from.x + dx, from.y + steps * 0.2});
    settle(1.0);
  }

  void pressCheckIn() {
    // The check-in page first, as a person would scroll back to it.
    home()->scrollView()->scrollView()->setContentOffset({0, 0});
    settle(0.2);
    auto button = home()->scrollView()->clickBtu();
    const Rect r = button->convertRect(button->bounds(), nullptr);
    const Point p{r.midX(), r.midY()};
    touch(TouchPhase::Began, p);
    settle(1.0);
    touch(TouchPhase::Ended, p);
    // The server's answer and the prompts that follow.
    h_.runUntil([&] { return home()->chatMan() && home()->chatMan()->minionsArray().empty(); }, 5);
    settle(3.0);
    // Seen again: the check-in is ready once more.
    home()->goList();
    settle(0.5);
    app_->navigationController()->popViewControllerAnimated(true);
    settle(0.5);
  }

 private:
  fstest::Harness& h_;
  std::shared_ptr<EAppDelegate> app_;
  qt::FrameCanvas canvas_;
  // This thread's processor time: what the touch cost the client, whatever else the
  // machine is doing (the wall-clock figure is the goal's).
  static double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  }

  std::vector<double> touchMs_, touchCpuMs_;
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(std::min<double>(v.size() - 1, std::ceil(p * v.size()) - 1));
  return v[i];
}

void BM_TouchToFrameOnTheHome(benchmark::State& state) {
  fstest::Harness h;
  auto previousSink = Log::setSink([](const std::string&) {});
  fstest::ServerFixture server(true);
  TouchRun run(h, server);
  for (auto _ : state) {
    for (std::size_t i = 0; i < 9; ++i) run.tapMenuEntry(i);
    run.panCarousel(-200);
    run.panCarousel(-200);
    run.panCarousel(200);
    run.panCarousel(200);
    run.pressCheckIn();
  }
  const auto& ms = run.touches();
  const double p50 = percentile(ms, 0.5), p99 = percentile(ms, 0.99), worst = percentile(ms, 1.0);
  const auto over = std::count_if(ms.begin(), ms.end(), [](double t) { return t > kGoalMs; });
  state.counters["touches"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = worst;
  state.counters["over_4ms"] = static_cast<double>(over);
  state.counters["goal_p99_ms"] = kGoalMs;
  const double cpuP99 = percentile(run.touchesCpu(), 0.99);
  state.counters["cpu_p99_ms"] = cpuP99;
  std::printf("touch to frame on the home at 2x: %zu touches, median %.2f ms, p99 %.2f ms (goal %.0f), max %.2f ms, "
              "%ld over %.0f ms; processor time p99 %.2f ms\n",
              ms.size(), p50, p99, kGoalMs, worst, static_cast<long>(over), kGoalMs, cpuP99);
  Log::setSink(std::move(previousSink));
}
BENCHMARK(BM_TouchToFrameOnTheHome)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
