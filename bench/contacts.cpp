// The contacts: 5,000 people as vCard files read, sectioned by initial and sorted in the
// language's order, as the contacts picker fills its list. Goal: under 300 ms for all of it.
//
// BM_ScrollTenThousandContactsInThePicker: the contacts picker on its navigation stack
// showing 10,000 people, scrolled from the first row to the last, 50 points a frame, each
// frame painted at the phone's scale (2x). Goal: every frame under 4 ms.
//
// Address books made badly, read as the picker reads them (the folder, then its rows):
// BM_CardsSharingOneUid (7,500 to 30,000 cards with one UID) and BM_NumbersInOneCard
// (50,000 to 200,000 numbers in one card) grow in step with their size; goal: 30,000 cards
// as fast as 30,000 with their own UIDs (BM_CardsWithTheirOwnUids), under 2 s.
// BM_CardWithASixtyMegabyteFile: one card whose picture makes its file 60 MB; the picture
// is never shown, so the peak memory over the start stays near the file's own size.
// BM_TwoMillionNumbersInOneCard: one card of 2.2 million numbers (a 61.6 MB file, under the
// 64 MiB a file may have); goal: a peak memory over the start within a few times the file.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <filesystem>
#include <fstream>
#include <functional>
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

// A folder of its own holding one file made by `write`, made once per name.
std::string folderWith(const std::string& name, const std::function<void(std::ofstream&)>& write) {
  const auto dir = std::filesystem::temp_directory_path() / ("fieldstaff-bench-contacts-" + name);
  const auto file = dir / "people.vcf";
  if (!std::filesystem::exists(file)) {
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "people.tmp", std::ios::binary | std::ios::trunc);
    write(out);
    out.close();
    std::filesystem::rename(dir / "people.tmp", file);
  }
  return dir.string();
}

// The folder read and arranged into the picker's rows, as the picker does; the time and the
// number of people.
void readAsThePickerDoes(benchmark::State& state, const std::string& folder) {
  std::size_t people = 0, rows = 0;
  for (auto _ : state) {
    const auto read = platform::services::AddressBook::readFolder(folder);
    people = read.size();
    rows = 0;
    for (const auto& section : ZOVStaff_VJContactsMultiPickerController::arrangeRows(read)) rows += section.size();
  }
  state.counters["people"] = static_cast<double>(people);
  state.counters["rows"] = static_cast<double>(rows);
}

void cards(std::ofstream& out, int count, bool sharedUid) {
  for (int i = 0; i < count; ++i)
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" << (sharedUid ? std::string("same") : "p" + std::to_string(i))
        << "\r\nFN:Person " << i << "\r\nTEL:138 0013 " << 1000 + i << "\r\nEND:VCARD\r\n";
}

void BM_CardsSharingOneUid(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  readAsThePickerDoes(state, folderWith("shared-uid-" + std::to_string(count),
                                        [&](std::ofstream& out) { cards(out, count, true); }));
}
BENCHMARK(BM_CardsSharingOneUid)->Arg(7500)->Arg(15000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CardsWithTheirOwnUids(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  readAsThePickerDoes(state, folderWith("own-uids-" + std::to_string(count),
                                        [&](std::ofstream& out) { cards(out, count, false); }));
}
BENCHMARK(BM_CardsWithTheirOwnUids)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NumbersInOneCard(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  readAsThePickerDoes(state, folderWith("numbers-" + std::to_string(count), [&](std::ofstream& out) {
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Many Numbers\r\n";
    for (int i = 0; i < count; ++i) out << "TEL;TYPE=CELL:138 " << 10000000 + i << "\r\n";
    out << "END:VCARD\r\n";
  }));
}
BENCHMARK(BM_NumbersInOneCard)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The folder read as the picker reads it, with the file's size and the peak memory over the
// start of the read.
void readMeasuringThePeak(benchmark::State& state, const std::string& folder) {
  const double before = fsbench::residentMiB();
  fsbench::resetPeakResident();
  readAsThePickerDoes(state, folder);
  state.counters["file_MiB"] =
      static_cast<double>(std::filesystem::file_size(folder + "/people.vcf")) / (1024.0 * 1024.0);
  state.counters["peak_over_start_MiB"] = fsbench::peakResidentMiB() - before;
}

void BM_CardWithASixtyMegabyteFile(benchmark::State& state) {
  const std::string folder = folderWith("sixty-megabytes", [](std::ofstream& out) {
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Big Picture\r\nTEL:10086\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
    // 60 MB of picture in lines of 76 characters, folded as writers fold them.
    const std::string line = std::string(75, 'A') + "\r\n ";
    for (std::size_t written = 0; written < 60u * 1000 * 1000; written += line.size()) out << line;
    out << "AAAA\r\nEND:VCARD\r\n";
  });
  readMeasuringThePeak(state, folder);
}
BENCHMARK(BM_CardWithASixtyMegabyteFile)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TwoMillionNumbersInOneCard(benchmark::State& state) {
  readMeasuringThePeak(state, folderWith("numbers-2200000", [](std::ofstream& out) {
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Many Numbers\r\n";
    for (int i = 0; i < 2200000; ++i) out << "TEL;TYPE=CELL:138 " << 10000000 + i << "\r\n";
    out << "END:VCARD\r\n";
  }));
}
BENCHMARK(BM_TwoMillionNumbersInOneCard)->Unit(benchmark::kMillisecond)->Iterations(1);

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
