// A long text measured as a text view or a wrapping label lays it out: 1 MB and 2 MB of
// mixed Chinese and Latin text in one paragraph wrapped at 300 points, each time a text
// never laid out before. Reports the time per megabyte; a layout in linear time takes the same for both
// (goal: well under a second for 1 MB, so the main thread is never held for long).
// Then a list row's one-line title holding a whole file's worth of text (1 and 16 MiB),
// drawn the first time: only what the line shows is laid out (goal: within a frame, a few
// milliseconds, whatever the length). The row's font is used once before (a short title
// drawn), so neither length pays for the font's first use; BM_RowTitleFontFirstUse reports
// that first use on its own.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <string>

#include "bench_support.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/graphics/painter.h"
#include "platform/qt/qt_graphics.h"
#include "platform/ui/label.h"
#include "support/harness.h"

namespace {

std::string longText(std::size_t bytes, long serial) {
  const char* pieces[] = {"今天上午拜访了客户，", "samples arrive on Friday, ", "清点完毕，缺货三件。", "invoice follows. "};
  std::string out = std::to_string(serial) + " ";
  for (int i = 0; out.size() < bytes; ++i) out += pieces[i % 4];
  return out;
}

// A list row's title label in the row's font.
std::shared_ptr<platform::ui::Label> rowTitle() {
  auto label = std::make_shared<platform::ui::Label>(platform::Rect{0, 0, 160, 15});
  label->setFont(platform::Font::named("Verdana", 16));
  return label;
}

platform::Image drawn(platform::ui::Label& label) {
  return platform::Image::drawn({160, 15}, 2, false, [&](platform::Painter& p) { label.draw(p, label.bounds()); });
}

// A short title of the long titles' kind (Chinese and Latin) drawn in the row's font.
void drawShortTitle() {
  auto label = rowTitle();
  label->setText(longText(64, 0));
  benchmark::DoNotOptimize(drawn(*label));
}

// The first short title drawn in the row's font in this process, before any other text:
// what the font's first use costs (its faces opened, their tables and glyphs readied),
// apart from any length.
void BM_RowTitleFontFirstUse(benchmark::State& state) {
  fstest::Harness h;
  for (auto _ : state) drawShortTitle();
  state.counters["load_1min"] = fsbench::loadAverage();
}
BENCHMARK(BM_RowTitleFontFirstUse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_MeasureLongText(benchmark::State& state) {
  fstest::Harness h;
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  const platform::Font font = platform::Font::systemFont(15);
  long serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string text = longText(bytes, ++serial);
    state.ResumeTiming();
    benchmark::DoNotOptimize(font.measure(text, 300));
  }
  state.counters["MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MeasureLongText)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_LongRowTitleFirstDrawn(benchmark::State& state) {
  fstest::Harness h;
  const auto bytes = static_cast<std::size_t>(state.range(0)) << 20;
  drawShortTitle();  // the font's first use is not this length's cost
  auto label = rowTitle();
  static long serial = 1000;  // apart from every text laid out before, the other lengths' too
  std::size_t work = 0;
  const double peakBefore = fsbench::peakResidentMiB();
  fsbench::resetPeakResident();
  const double residentBefore = fsbench::residentMiB();
  for (auto _ : state) {
    state.PauseTiming();
    label->setText(longText(bytes, ++serial));
    state.ResumeTiming();
    const std::size_t before = platform::qt::layoutWorkOnThisThread();
    benchmark::DoNotOptimize(drawn(*label));
    work = platform::qt::layoutWorkOnThisThread() - before;
  }
  state.counters["MiB"] = static_cast<double>(state.range(0));
  state.counters["layout_work"] = static_cast<double>(work);
  state.counters["peak_over_start_MiB"] = fsbench::peakResidentMiB() - residentBefore;
  state.counters["peak_before_MiB"] = peakBefore;
  state.counters["load_1min"] = fsbench::loadAverage();
}
BENCHMARK(BM_LongRowTitleFirstDrawn)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
