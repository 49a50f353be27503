// Pinyin of names: the one-time set-up of the transliterators (printed: it happens once per
// process), the first pass over 10,000 names with nothing remembered yet (printed), and the
// cost per name once every character has been seen (measured). Goal: 10,000 names keyed
// within one frame (16 ms) with the memo warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/pinyin.h"

namespace {

// 10,000 names of two or three characters from common surnames and given-name characters.
std::vector<std::string> tenThousandNames() {
  static const char* const surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "周", "吴",
                                         "曾", "单", "徐", "孙", "马", "朱", "胡", "郭", "何", "林"};
  static const char* const given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                      "勇", "艳", "杰", "娟", "涛", "明", "超", "秀", "霞", "平",
                                      "刚", "桂", "英", "华", "玉", "萍", "红", "文", "辉", "建"};
  std::vector<std::string> names;
  names.reserve(10000);
  for (unsigned i = 0; names.size() < 10000; ++i) {
    std::string n = surnames[i % 20];
    n += given[(i / 20) % 30];
    if (i % 3) n += given[(i * 7 + 3) % 30];
    names.push_back(std::move(n));
  }
  return names;
}

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_TenThousandNamesWarm(benchmark::State& state) {
  const auto names = tenThousandNames();
  for (auto _ : state)
    for (const auto& n : names) benchmark::DoNotOptimize(platform::pinyin::fromName(n));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_TenThousandNamesWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto names = tenThousandNames();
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
