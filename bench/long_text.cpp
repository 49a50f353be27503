// A long text measured as a text view or a wrapping label lays it out: 1 MB and 2 MB of
// mixed Chinese and Latin text in one paragraph wrapped at 300 points, each time a text
// never laid out before. Reports the time per megabyte; a layout in linear time takes the same for both
// (goal: well under a second for 1 MB, so the main thread is never held for long).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <string>

#include "platform/graphics/font.h"
#include "support/harness.h"

namespace {

std::string longText(std::size_t bytes, long serial) {
  const char* pieces[] = {"今天上午拜访了客户，", "samples arrive on Friday, ", "清点完毕，缺货三件。", "invoice follows. "};
  std::string out = std::to_string(serial) + " ";
  for (int i = 0; out.size() < bytes; ++i) out += pieces[i % 4];
  return out;
}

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

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
