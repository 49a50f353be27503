// The contacts: 5,000 people as vCard files read, sectioned by initial and sorted in the
// language's order, as the contacts picker fills its list. Goal: under 300 ms for all of it.
//
// BM_ScrollTenThousandContactsInThePicker: the contacts picker on its navigation stack
// showing 10,000 people, scrolled from the first row to the last, 50 points a frame, each
// frame painted at the phone's scale (2x). Goal: every frame under 4 ms.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Staff/ZOVStaff_VJContactsMultiPickerController.h"
#include "bench_support.h"
#include "platform/foundation/collation.h"
#include "platform/foundation/user_defaults.h"
#include "platform/qt/render.h"
#include "platform/services/contacts.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

namespace {

// `count` cards (up to 10,000) in one file, two numbers and an e-mail each.
std::string cardsFolder(int count) {
  const auto dir = std::filesystem::temp_directory_path() / ("fieldstaff-bench-contacts-" + std::to_string(count));
  std::filesystem::create_directories(dir);
  const auto names = fsbench::tenThousandNames();
  std::ofstream out(dir / "people.vcf", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < count; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p" << i << "\r\nFN:" << name << "\r\nN:" << name << ";;;;\r\n"
        << "TEL;TYPE=CELL:138 0013 " << 1000 + i << "\r\nTEL;TYPE=WORK:(010) 6552-" << 1000 + i
        << "\r\nEMAIL:p" << i << "@example.com\r\nEND:VCARD\r\n";
  }
  return dir.string();
}

void BM_FiveThousandContactsReadSectionedSorted(benchmark::State& state) {
  const std::string folder = cardsFolder(5000);
  const auto& collation = platform::IndexedCollation::current();
  for (auto _ : state) {
    const auto people = platform::services::AddressBook::readFolder(folder);
    std::vector<std::string> names;
    names.reserve(people.size());
    for (const auto& p : people) names.push_back(p.compositeName.value_or(""));
    benchmark::DoNotOptimize(collation.arrange(names));
  }
}
BENCHMARK(BM_FiveThousandContactsReadSectionedSorted)->Unit(benchmark::kMillisecond);

void BM_ScrollTenThousandContactsInThePicker(benchmark::State& state) {
  fstest::Harness h;
  platform::services::AddressBook::setContactsFolder(cardsFolder(10000));
  // Access given before: the picker reads at once.
  platform::UserDefaults::standard().setBool("ContactsAccessGranted", true);
  auto picker = std::make_shared<ZOVStaff_VJContactsMultiPickerController>();
  h.showRoot(std::make_shared<platform::ui::NavigationController>(picker));
  if (!h.runUntil([&] { return picker->isLoaded(); }, 120)) {
    state.SkipWithError("the contacts did not show");
    return;
  }
  h.advance(1);
  auto window = h.window();
  auto table = picker->tableView();
  platform::qt::FrameCanvas canvas(platform::ui::Device::current().scale());
  canvas.paintEverything(*window);
  fsbench::scrollEndToEnd(state, *table, *window, canvas, 50);
  state.counters["sections"] = static_cast<double>(table->numberOfSections());
}
BENCHMARK(BM_ScrollTenThousandContactsInThePicker)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
