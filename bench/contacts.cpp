// The contacts: 5,000 people as vCard files read, sectioned by initial and sorted in the
// language's order, as the contacts picker fills its list. Goal: under 300 ms for all of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "platform/foundation/collation.h"
#include "platform/services/contacts.h"

namespace {

// 5,000 cards in one file, names Chinese and Latin, two numbers and an e-mail each.
std::string fiveThousandCardsFolder() {
  const auto dir = std::filesystem::temp_directory_path() / "fieldstaff-bench-contacts";
  std::filesystem::create_directories(dir);
  const auto names = fsbench::tenThousandNames();
  std::ofstream out(dir / "people.vcf", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < 5000; ++i) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    out << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:p" << i << "\r\nFN:" << name << "\r\nN:" << name << ";;;;\r\n"
        << "TEL;TYPE=CELL:138 0013 " << 1000 + i << "\r\nTEL;TYPE=WORK:(010) 6552-" << 1000 + i
        << "\r\nEMAIL:p" << i << "@example.com\r\nEND:VCARD\r\n";
  }
  return dir.string();
}

void BM_FiveThousandContactsReadSectionedSorted(benchmark::State& state) {
  const std::string folder = fiveThousandCardsFolder();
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

}  // namespace

BENCHMARK_MAIN();
