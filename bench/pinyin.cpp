// Pinyin of names: the one-time set-up of the transliterators (printed: it happens once per
// process), the first pass over 10,000 names with nothing remembered yet (printed), and the
// cost per name once every character has been seen (measured). Goal: 10,000 names keyed
// within one frame (16 ms) with the memo warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/foundation/pinyin.h"
#include "support/end_of_main.h"

namespace {

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_TenThousandNamesWarm(benchmark::State& state) {
  const auto names = fsbench::tenThousandNames();
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(platform::pinyin::fromName(n));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_TenThousandNamesWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto names = fsbench::tenThousandNames();
  auto start = std::chrono::steady_clock::now();
  platform::pinyin::waitUntilReady();
  std::printf("set-up: %.1f ms (off the main thread when prepared early)\n", msSince(start));
  start = std::chrono::steady_clock::now();
  for (const auto& n : names) benchmark::DoNotOptimize(platform::pinyin::fromName(n));
  std::printf("10,000 names, memo cold: %.2f ms\n", msSince(start));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
