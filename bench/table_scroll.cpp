// Scrolling a long list: 10,000 and 100,000 rows of plain cells (picture, text, detail
// text, accessory) scrolled from the first row to the last, 50 points a frame, each frame
// painted at the phone's scale into one canvas kept between frames, as the window paints.
// Reports the time per frame (mean, 99th percentile and worst; goal: each under 4 ms, the
// same for any length), the cells alive (goal: the rows in view plus a few), how the heap
// in use moved from the first frame to the last of the first pass and of the last (goal:
// within a few MiB, whatever the length), from the end of one pass to the end of the
// next, and the peak resident memory.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include <cmath>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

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
  explicit PlainRows(int rows) : rows_(rows) {}
  Image icon = Image::named("37x-Checkmark.png");
  int tableViewNumberOfRowsInSection(TableView&, int) override { return rows_; }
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

 private:
  int rows_;
};

void BM_ScrollPlainRows(benchmark::State& state) {
  fstest::Harness h;
  fsbench::resetPeakResident();
  auto window = std::make_shared<Window>();
  auto rows = std::make_shared<PlainRows>(static_cast<int>(state.range(0)));
  auto table = std::make_shared<TableView>(Rect{0, 64, 320, window->bounds().height() - 64});
  table->setDataSource(rows);
  table->setDelegate(rows);
  window->addSubview(table);
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  const auto visibleRows = static_cast<std::size_t>(std::ceil(table->bounds().height() / kRowHeight)) + 1;
  fsbench::scrollEndToEnd(state, *table, *window, canvas, kStep);
  state.counters["rows_in_view"] = static_cast<double>(visibleRows);
  state.counters["cells_made"] = CountedCell::alive;
}
// Two passes: the first fills the caches, the second shows what stays.
BENCHMARK(BM_ScrollPlainRows)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
