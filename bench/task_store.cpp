// Storing a received task list in the instruction cache: 200 records in one transaction
// through TaskDao (its queue, a row replaced per record), beside bare SQLite doing the same
// delete-and-insert of 29 bound texts per record in one transaction on a file of its own,
// in the same run. Goal: the client under 50 ms per list; the ratio says what the cache
// costs over the bare statements.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Model/BaseDao/TaskDao.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/text.h"
#include "support/end_of_main.h"

namespace {

// Every list built here holds this many records, so each store in the three benchmarks writes 200
// rows.
constexpr int kRecords = 200;

// Builds the same list on each call: ids 10000 to 10199, kinds cycling through four, status
// alternating 0 and 3, add times a minute apart; record 5, for example, is a "voice" record (5 % 4
// = 1) with status 3 and an add time 300 seconds after record 0.
std::vector<std::shared_ptr<CLMessage>> taskList() {
  std::vector<std::shared_ptr<CLMessage>> list;
  const char* kinds[] = {"text", "voice", "image", "signin"};
  for (int i = 0; i < kRecords; ++i) {
    auto m = std::make_shared<CLMessage>();
    m->setInstructionId(10000 + i);
    m->setMid(std::to_string(10000 + i));
    m->setUserId(7);
    m->setFromUser(3);
    m->setType(kinds[i % 4]);
    m->setName("张伟");
    m->setDescription("下午去文三路拜访客户，带上报价单");
    m->setAddTime(1773000000 + i * 60);
    m->setStatus(i % 2 ? 3 : 0);
    m->setCity("杭州市");
    m->setProvince("浙江省");
    m->setAddress("浙江省杭州市西湖区文三路 1 号");
    m->setLongitude(120.125f);
    m->setLatitude(30.25f);
    m->setTextString("收到，马上出发");
    m->setImageIndex("http://files.example/p" + std::to_string(i) + ".jpg");
    list.push_back(std::move(m));
  }
  return list;
}

// The bare peer: one connection, one transaction, prepared statements reused.
class BareStore {
 public:
  // Creates the Task table with TaskDao's own create statement, so both stores write the same
  // columns, then prepares the delete and the insert once for reuse across every record and list.
  explicit BareStore(const std::string& path) {
    sqlite3_open(path.c_str(), &db_);
    sqlite3_exec(db_, TaskDao().getCreateSQL().c_str(), nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db_, "DELETE FROM Task WHERE taskid = ?1", -1, &del_, nullptr);
    std::string insert = "INSERT INTO Task VALUES (?1";
    // Appends ?2 through ?29 after ?1, giving 29 positional placeholders to match the 29 values
    // bound in store.
    for (int i = 2; i <= 29; ++i) insert += ", ?" + std::to_string(i);
    insert += ")";
    sqlite3_prepare_v2(db_, insert.c_str(), -1, &ins_, nullptr);
  }
  // Both statements are finalized before the connection they belong to is closed.
  ~BareStore() {
    sqlite3_finalize(del_);
    sqlite3_finalize(ins_);
    sqlite3_close(db_);
  }
  bool store(const std::vector<std::shared_ptr<CLMessage>>& list) {
    namespace text = platform::text;
    // BEGIN IMMEDIATE takes the write lock up front, so all 200 deletes and inserts commit
    // together.
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    bool ok = true;
    for (const auto& m : list) {
      const std::string id = text::formatInt(m->instructionId());
      // SQLITE_TRANSIENT makes SQLite copy the text, since id and values are destroyed at the end
      // of each record.
      sqlite3_bind_text(del_, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      // Deleting by taskid before the insert makes each record replace any earlier row with its
      // id, so repeated stores of the same list keep 200 rows.
      sqlite3_step(del_);
      sqlite3_reset(del_);
      // The insert names no columns, so this order must follow the table's column order; numbers
      // become text because every value is bound as text.
      const std::string values[29] = {id,
                                      m->mid(),
                                      text::formatInt(m->userId()),
                                      text::formatInt(m->fromUser()),
                                      text::formatInt(m->operatorer()),
                                      m->name(),
                                      m->type(),
                                      m->level(),
                                      m->description(),
                                      text::formatInt(m->addTime()),
                                      text::formatInt(m->updateTime()),
                                      text::formatInt(m->status()),
                                      text::formatInt(m->target()),
                                      m->memo(),
                                      text::formatInt(m->locationId()),
                                      m->country(),
                                      m->province(),
                                      m->city(),
                                      m->district(),
                                      m->address(),
                                      text::formatDouble(m->longitude()),
                                      text::formatDouble(m->latitude()),
                                      m->textString(),
                                      m->voiceIndex(),
                                      m->videoIndex(),
                                      m->imageIndex(),
                                      text::formatInt(m->startTime()),
                                      text::formatInt(m->endTime()),
                                      text::formatInt(m->senderStat())};
      for (int i = 0; i < 29; ++i) {
        // Empty strings go in as NULL, not as empty text.
        if (values[i].empty()) sqlite3_bind_null(ins_, i + 1);
        else sqlite3_bind_text(ins_, i + 1, values[i].data(), static_cast<int>(values[i].size()), SQLITE_TRANSIENT);
      }
      // Once an insert fails ok stays false, yet the remaining records are still written and the
      // commit still runs.
      ok = sqlite3_step(ins_) == SQLITE_DONE && ok;
      sqlite3_reset(ins_);
    }
    // True only when every insert finished and the commit succeeded.
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* ins_ = nullptr;
};

// A fresh temporary directory becomes the sandbox home, holding the TaskDao database and the bare
// files, and is removed with everything in it at exit.
struct Setup {
  Setup() {
    char pattern[] = "/tmp/bench_task_store-XXXXXX";
    home = mkdtemp(pattern);
    platform::Sandbox::setHome(home);
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }
  std::string home;
};

// Built on the first call and destroyed once at program exit, so every benchmark shares one home.
Setup& setup() {
  static Setup s;
  return s;
}

// Filled by BM_StoreRatio and printed by main after the run; they stay 0 when that benchmark is
// not run, which is why main checks before dividing.
double g_clientMs = 0;
double g_bareMs = 0;

// setup() comes before the TaskDao so the dao works inside the temporary home.
void BM_TaskDaoStoresAList(benchmark::State& state) {
  setup();
  TaskDao dao;
  const auto list = taskList();
  for (auto _ : state)
    if (!dao.insertQalProducts(list, false)) state.SkipWithError("store failed");
}

void BM_BareSQLiteStoresAList(benchmark::State& state) {
  // Its own file keeps the bare store apart from the TaskDao database.
  BareStore bare(platform::Sandbox::join(setup().home, "bare.db"));
  const auto list = taskList();
  for (auto _ : state)
    if (!bare.store(list)) state.SkipWithError("store failed");
}

// Interleaved rounds of both, by wall clock, for the ratio.
void BM_StoreRatio(benchmark::State& state) {
  TaskDao dao;
  BareStore bare(platform::Sandbox::join(setup().home, "bare-ratio.db"));
  const auto list = taskList();
  // Both stores run back to back in each round, so a change in machine load touches both alike.
  double client = 0, peer = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    dao.insertQalProducts(list, false);
    const auto t1 = std::chrono::steady_clock::now();
    bare.store(list);
    const auto t2 = std::chrono::steady_clock::now();
    client += std::chrono::duration<double, std::milli>(t1 - t0).count();
    peer += std::chrono::duration<double, std::milli>(t2 - t1).count();
  }
  // Per-round averages; with Iterations(30), n is 30.
  const double n = static_cast<double>(state.iterations());
  g_clientMs = client / n;
  g_bareMs = peer / n;
  state.counters["client_ms"] = g_clientMs;
  state.counters["bare_ms"] = g_bareMs;
  // Above 1 means the client is slower: 12 ms against 4 ms gives 3.
  state.counters["ratio"] = g_clientMs / g_bareMs;
  state.counters["goal_ms"] = 50;
}

}  // namespace

BENCHMARK(BM_TaskDaoStoresAList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSQLiteStoresAList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRatio)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Printed after the benchmark reports so the summary line comes last.
  std::printf("200 tasks stored in one transaction: client %.2f ms (goal 50), bare SQLite %.2f ms, ratio %.2f\n",
              g_clientMs, g_bareMs, g_bareMs > 0 ? g_clientMs / g_bareMs : 0.0);
  return 0;
}
