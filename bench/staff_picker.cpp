// The staff picker's grouping: 10,000 people keyed by the first letter of their names'
// pinyin and put in sorted sections, as the picker does with a reply. The first pass, with
// no character's reading remembered yet, is printed; the measured passes find every
// reading remembered. Goal: 10,000 names grouped within one frame (16 ms), memo warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Customers/ZOVCustomer_StaffViewController.h"
#include "bench_support.h"
#include "platform/foundation/pinyin.h"
#include "support/end_of_main.h"

namespace {

std::vector<std::shared_ptr<ZOVStaff>> tenThousandPeople() {
  std::vector<std::shared_ptr<ZOVStaff>> people;
  people.reserve(10000);
  std::int32_t id = 0;
  for (const auto& name : fsbench::tenThousandNames()) {
    auto s = std::make_shared<ZOVStaff>();
    s->setStaffID(++id);
    s->setRealname(name);
    people.push_back(std::move(s));
  }
  return people;
}

void BM_TenThousandPeopleGroupedWarm(benchmark::State& state) {
  const auto people = tenThousandPeople();
  for (auto _ : state) benchmark::DoNotOptimize(ZOVCustomer_StaffViewController::group(people));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_TenThousandPeopleGroupedWarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const auto people = tenThousandPeople();
  platform::pinyin::waitUntilReady();
  const auto start = std::chrono::steady_clock::now();
  const auto sections = ZOVCustomer_StaffViewController::group(people);
  std::printf("10,000 people grouped, memo cold: %.2f ms (%zu sections)\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
              sections.keyArray.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
