// The address book with the whole of a large company.
//
// BM_TenThousandAddressesGrouped: 10,000 people put in sections as each page does with a
// reply (staff by the first letter of the name's pinyin, departments by name with their
// initials as the side index), every reading remembered. Goal: within one frame (16 ms).
//
// BM_ScrollAddressBook: the staff page with 10,000 people in a window, scrolled from the
// first row to the last, 50 points a frame, each frame painted at the phone's scale.
// Goal: each frame under 4 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <memory>
#include <string>
#include <vector>

#include "Customers/ZOVAddressView.h"
#include "bench_support.h"
#include "platform/foundation/pinyin.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/view_controller.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kStep = 50;
const char* const kDepartments[] = {"销售部", "行政部", "采购部", "财务部", "技术部", "市场部", "", "客服部"};

std::vector<std::shared_ptr<ZOVAddress>> tenThousandAddresses() {
  std::vector<std::shared_ptr<ZOVAddress>> out;
  out.reserve(10000);
  std::size_t i = 0;
  for (const auto& name : fsbench::tenThousandNames()) {
    auto a = std::make_shared<ZOVAddress>();
    a->name = name;
    a->department = kDepartments[i++ % std::size(kDepartments)];
    a->telephone = "139" + std::to_string(10000000 + i);
    out.push_back(std::move(a));
  }
  return out;
}

RecordList asRecords(const std::vector<std::shared_ptr<ZOVAddress>>& entries) {
  return RecordList(entries.begin(), entries.end());
}

void BM_TenThousandAddressesGrouped(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  const auto entries = tenThousandAddresses();
  platform::pinyin::waitUntilReady();
  ZOVAddressView::arrange(type, entries);  // every reading remembered
  for (auto _ : state) benchmark::DoNotOptimize(ZOVAddressView::arrange(type, entries));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);
}
BENCHMARK(BM_TenThousandAddressesGrouped)->Arg(ZOVAddressView::kStaff)->Arg(ZOVAddressView::kDepartments)
    ->Unit(benchmark::kMillisecond);

void BM_ScrollAddressBook(benchmark::State& state) {
  fstest::Harness h;
  fsbench::resetPeakResident();
  const auto entries = tenThousandAddresses();
  platform::pinyin::waitUntilReady();
  auto screen = std::make_shared<ViewController>();
  h.showRoot(screen);
  auto page = ZOVAddressView::initWithFrame(screen->view()->bounds(), ZOVAddressView::kStaff);
  screen->view()->addSubview(page);
  // Shown without a server: the reply handed over as the client would.
  page->finishGetList(asRecords(entries));
  h.advance(1);
  auto window = h.window();
  auto table = page->tableView();
  qt::FrameCanvas canvas(Device::current().scale());
  canvas.paintEverything(*window);
  fsbench::scrollEndToEnd(state, *table, *window, canvas, kStep);
  state.counters["sections"] = static_cast<double>(table->numberOfSections());
}
BENCHMARK(BM_ScrollAddressBook)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
