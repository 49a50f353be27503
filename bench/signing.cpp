// The signing cost of every request: MD5 of the URL-encoded JSON parameters (the session
// code appended), on a 4 KiB parameter text with Chinese texts and reserved characters.
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "Core/Utility.h"

namespace {

// Valid JSON of exactly 4096 bytes: records up to the limit, then a filler text.
std::string parameters4KiB() {
  nlohmann::json data = {{"companyId", "1024"}, {"userId", "77"}, {"type", "text"}, {"records", nlohmann::json::array()}};
  for (int i = 0;; ++i) {
    nlohmann::json next = data;
    next["records"].push_back({{"id", i}, {"content", "今天拜访客户 & 签约 (第" + std::to_string(i) + "次) 100% ok?"},
                               {"latitude", "31.230416"}, {"longitude", "121.473701"}});
    if (next.dump().size() + 12 > 4096) break;
    data = std::move(next);
  }
  data["note"] = "";
  data["note"] = std::string(4096 - data.dump().size(), 'x');
  return data.dump();
}

void BM_RequestSignature(benchmark::State& state) {
  const std::string text = parameters4KiB();
  const std::string sessionCode = "0123456789abcdef0123456789abcdef";
  for (auto _ : state) {
    auto token = Utility::stringFromMD5(Utility::encodeURL(text) + sessionCode);
    benchmark::DoNotOptimize(token);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_RequestSignature)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
