// Lays out 1,000 instruction records of mixed kinds, as a list reply or the cache fills a
// trace screen, and reports the time per record (goal: under 50 microseconds). Every text
// is new (a running number and a name change in each), so no layout comes from a cache
// filled by an earlier record or run.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <memory>
#include <string>
#include <vector>

#include "Model/CLMessage.h"
#include "platform/foundation/log.h"
#include "support/harness.h"

namespace {

constexpr int kRecords = 1000;

const std::vector<std::string>& sampleTexts() {
  static const std::vector<std::string> texts = {
      "今天上午拜访了客户，对方对新产品很感兴趣，下周再跟进。",
      "@王五 请把报价单发给我 (微笑)",
      "Visited the supplier in Hangzhou; samples arrive on Friday, invoice follows next week.",
      "到达仓库\n清点完毕，缺货三件\n已通知 @采购部",
      "OK",
      "(大笑)(赞)签约成功!!! @张三 @李四 辛苦了",
      "http://intranet.example.com/reports/2026/03/weekly-summary-of-the-eastern-region.pdf 请查收",
      "路上堵车，预计晚到20分钟 (难过)",
  };
  return texts;
}

// The i-th text: one of the samples with numbers and a name of its own.
std::string uniqueText(long i) {
  static const char* names[] = {"王五", "张三", "李四", "赵六", "陈七", "刘八"};
  const auto& base = sampleTexts()[static_cast<std::size_t>(i) % sampleTexts().size()];
  return base + " #" + std::to_string(i) + " @" + names[i % 6] + std::to_string(i / 6);
}

std::shared_ptr<CLMessage> makeRecord(int i, long serial) {
  static const char* kinds[] = {"text", "text", "text", "text", "signin", "image", "voice", "video", "text", "task"};
  auto m = std::make_shared<CLMessage>();
  m->setMid(std::to_string(1773106200 + i));
  m->setType(kinds[i % 10]);
  m->setTextString(uniqueText(serial));
  m->setDescription(i % 2 ? "签到" : "完成本周客户回访");
  m->setImageIndex("http://files.example/img/" + std::to_string(i) + ".jpg");
  m->setVoiceIndex("http://files.example/voice/" + std::to_string(i) + ".amr");
  m->setVideoIndex("http://files.example/video/" + std::to_string(i) + ".mp4");
  return m;
}

void BM_InstructionLayout(benchmark::State& state) {
  fstest::ensureApplication();
  // Every frame of a layout writes a debug line; the terminal is not what is measured.
  auto previousSink = platform::Log::setSink([](const std::string&) {});
  std::vector<std::shared_ptr<CLMessage>> records;
  records.reserve(kRecords);
  long serial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    records.clear();
    for (int i = 0; i < kRecords; ++i) records.push_back(makeRecord(i, serial++));
    state.ResumeTiming();
    for (auto& m : records) {
      m->buildMessageContent("smallImg" + m->mid());
      benchmark::DoNotOptimize(m->height());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  // Seconds per record (shown with a unit prefix, "u" for microseconds).
  state.counters["per_record"] =
      benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  platform::Log::setSink(std::move(previousSink));
}

}  // namespace

BENCHMARK(BM_InstructionLayout)->Unit(benchmark::kMillisecond);
FIELDSTAFF_BENCHMARK_MAIN()
