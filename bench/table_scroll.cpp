// Scrolling a long list: 10,000 rows of plain cells (picture, text, detail text, accessory)
// scrolled from the first row to the last, 50 points a frame, each frame painted at the
// phone's scale into one canvas kept between frames, as the window paints. Reports the
// time per frame (mean, 99th percentile and worst; goal: each under 4 ms), the cells alive
// (goal: the rows in view plus a few) and how the heap in use moved from the first frame to
// the last (goal: within 1 MiB), and from the end of one pass to the end of the next.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr int kRows = 10000;
constexpr double kRowHeight = 60;
constexpr double kStep = 50;

class CountedCell : public TableViewCell {
 public:
  static inline int alive = 0;
  CountedCell() : TableViewCell(TableViewCellStyle::Subtitle, "plain") { ++alive; }
  ~CountedCell() override { --alive; }
};

class PlainRows : public Object, public TableViewDataSource, public TableViewDelegate {
 public:
  Image icon = Image::named("37x-Checkmark.png");
  int tableViewNumberOfRowsInSection(TableView&, int) override { return kRows; }
  std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("plain");
    if (!cell) {
      cell = std::make_shared<CountedCell>();
      cell->setAccessoryType(TableViewCellAccessory::DisclosureIndicator);
      cell->imageView()->setImage(icon);
    }
    cell->textLabel()->setText("任务 " + std::to_string(p.row) + " 华东建材 拜访");
    cell->detailTextLabel()->setText("2026-12-14 09:" + std::to_string(10 + p.row % 50) + " 张伟");
    return cell;
  }
  std::optional<double> tableViewHeightForRowAtIndexPath(TableView&, IndexPath) override { return kRowHeight; }
};

std::size_t heapInUse() { return mallinfo2().uordblks; }

// This thread's processor time in milliseconds: on a busy machine the wall clock also
// counts the time other processes had the processor.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Spread {
  double mean = 0, p99 = 0, worst = 0, over4 = 0;
  explicit Spread(std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    for (double f : ms) mean += f, over4 += f > 4 ? 1 : 0;
    mean /= static_cast<double>(ms.size());
    p99 = ms[ms.size() * 99 / 100];
    worst = ms.back();
  }
};

void BM_ScrollTenThousandPlainRows(benchmark::State& state) {
  fstest::Harness h;
  auto window = std::make_shared<Window>();
  auto rows = std::make_shared<PlainRows>();
  auto table = std::make_shared<TableView>(Rect{0, 64, 320, window->bounds().height() - 64});
  table->setDataSource(rows);
  table->setDelegate(rows);
  window->addSubview(table);
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  const double end = table->maximumContentOffset().y;
  const auto visibleRows = static_cast<std::size_t>(std::ceil(table->bounds().height() / kRowHeight)) + 1;

  std::vector<double> frames, cpuFrames;
  std::size_t mostCells = 0;
  long heapGrowth = 0, sincePreviousPass = 0;
  std::size_t previousEnd = 0;
  for (auto _ : state) {
    table->setContentOffset({0, 0});
    canvas.paint(*window);
    frames.clear();
    cpuFrames.clear();
    const std::size_t heapAtStart = heapInUse();
    for (double y = kStep; y < end + kStep; y += kStep) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = threadMs();
      table->setContentOffset({0, std::min(y, end)});
      canvas.paint(*window);
      cpuFrames.push_back(threadMs() - c0);
      frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      mostCells = std::max(mostCells, table->cellsAlive());
    }
    const std::size_t heapAtEnd = heapInUse();
    heapGrowth = static_cast<long>(heapAtEnd) - static_cast<long>(heapAtStart);
    if (previousEnd) sincePreviousPass = static_cast<long>(heapAtEnd) - static_cast<long>(previousEnd);
    previousEnd = heapAtEnd;
  }
  const Spread wall(frames), cpu(cpuFrames);
  state.counters["frames"] = static_cast<double>(frames.size());
  state.counters["mean_ms"] = wall.mean;
  state.counters["p99_ms"] = wall.p99;
  state.counters["worst_ms"] = wall.worst;
  state.counters["over_4ms"] = wall.over4;
  state.counters["cpu_mean_ms"] = cpu.mean;
  state.counters["cpu_p99_ms"] = cpu.p99;
  state.counters["cpu_worst_ms"] = cpu.worst;
  state.counters["cpu_over_4ms"] = cpu.over4;
  state.counters["rows_in_view"] = static_cast<double>(visibleRows);
  state.counters["cells_alive_most"] = static_cast<double>(mostCells);
  state.counters["cells_made"] = CountedCell::alive;
  state.counters["heap_growth_KiB"] = static_cast<double>(heapGrowth) / 1024;
  // The same pass again ends where the last one did, but for the text layout cache's
  // fill (it holds up to 4,097 layouts and empties when full).
  state.counters["pass_to_pass_KiB"] = static_cast<double>(sincePreviousPass) / 1024;
}
BENCHMARK(BM_ScrollTenThousandPlainRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
