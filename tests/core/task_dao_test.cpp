// The local database and the instruction cache: seeding, the table check, round trips of
// every kind, replacement, day windows, failures and two connections writing at once.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "Model/BaseDao/TaskDao.h"
#include "Model/SubMessage.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/sandbox.h"
#include "support/harness.h"

namespace {

// Builds a minimal row for the Task table. instructionId is the key the DAO replaces rows by, and
// mid mirrors it as text. Status 3 is the value the day-window queries count as completed, and
// user 7 is the owner most tests read back.
std::shared_ptr<CLMessage> record(std::int32_t id, const std::string& type, std::int64_t addTime,
                                  std::int32_t userId = 7, std::int32_t status = 3) {
  auto m = std::make_shared<CLMessage>();
  m->setInstructionId(id);
  m->setMid(std::to_string(id));
  m->setUserId(userId);
  m->setType(type);
  m->setAddTime(addTime);
  m->setStatus(status);
  return m;
}

// Rows of the table as seen by a connection of its own.
int rowCount() {
  // A connection of its own sees only committed rows, not anything a DAO still holds open. The
  // result -1 means the prepare or the step failed.
  sqlite3* db = nullptr;
  sqlite3_open(DB::databasePath().c_str(), &db);
  sqlite3_stmt* st = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM Task", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// A table access class of a probe table, to hold the table check against.
class ProbeDao : public BaseDao {
 public:
  // The stored schema text is compared with this text verbatim, so even whitespace matters.
  std::string getCreateSQL() const override { return "CREATE TABLE Probe (a TEXT, b INTEGER)"; }
};

}  // namespace

// In the first block the default seed is copied into the sandbox with mode 0600, and its Task
// table already exists. In the second block the seed path points at a missing file, so an empty
// database opens and the table is absent until TaskDao creates it.
TEST(TaskDao, SeedIsCopiedOwnerOnlyAndAnEmptyDatabaseWithoutIt) {
  {
    fstest::Harness h;
    BaseDao plain;  // knows no create text: a present table answers 1
    EXPECT_EQ(plain.checkWithtableName("Task"), 1) << "the package's seed brings the table";
    struct stat st {};
    ASSERT_EQ(::stat(DB::databasePath().c_str(), &st), 0);
    // Only the owner read and write bits may be set; every group and other bit must be clear.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(TaskDao().checkWithtableName("Task"), 0) << "the seed's table text equals the class's own";
  }
  {
    fstest::Harness h;
    DB::setSeedPath(platform::Sandbox::join(h.sandbox(), "no-such-seed.db"));
    BaseDao plain;
    ASSERT_NE(plain.db(), nullptr);
    EXPECT_EQ(plain.checkWithtableName("Task"), 2);
    TaskDao dao;  // creates the missing table
    EXPECT_EQ(dao.checkWithtableName("Task"), 0);
    EXPECT_TRUE(dao.insertQalProduct(*record(1, "text", 100)));
  }
}

// checkWithtableName answers 2 for no such table, 1 for a table whose stored create text differs,
// and 0 for an identical text.
TEST(TaskDao, TableCheckTellsMissingChangedAndEqual) {
  fstest::Harness h;
  ProbeDao probe;
  EXPECT_EQ(probe.checkWithtableName("Probe"), 2);
  ASSERT_TRUE(probe.db()->executeUpdate("CREATE TABLE Probe (a TEXT,  b INTEGER)"));  // one blank more
  EXPECT_EQ(probe.checkWithtableName("Probe"), 1);
  ASSERT_TRUE(probe.db()->executeUpdate("DROP TABLE Probe"));
  ASSERT_TRUE(probe.db()->executeUpdate(probe.getCreateSQL()));
  // After dropping the table and recreating it from getCreateSQL, the stored text matches exactly.
  EXPECT_EQ(probe.checkWithtableName("Probe"), 0);
  // The name is bound, never part of the statement.
  EXPECT_EQ(probe.checkWithtableName("Probe' OR '1'='1"), 2);
}

// Every message kind is stored and read back column by column. Each read row must yield exactly
// one content part, whose height is fixed per kind except for text.
TEST(TaskDao, EveryKindComesBackFieldByFieldWithItsPart) {
  fstest::Harness h;
  struct Case {
    const char* type;
    double height;
  };
  // The heights are the fixed row heights expected per kind. A height of 0 marks text, whose
  // height depends on its content and is only checked to exceed kBaseHeight.
  const Case cases[] = {{"voice", 71}, {"image", 156}, {"signin", 66}, {"video", 105}, {"text", 0}};
  TaskDao dao;
  std::int32_t id = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Add times rise with the id, so the row just inserted is always the newest of user 7's rows.
    auto m = record(++id, c.type, 1773000000 + id);
    m->setMid("m" + std::to_string(id));
    m->setFromUser(3);
    m->setOperatorer(4);
    m->setName("张伟");
    m->setLevel("1");
    m->setDescription("去拜访客户");
    m->setUpdateTime(1773000500);
    m->setTarget(2);
    m->setMemo("备注");
    m->setLocationId(9);
    m->setCountry("浙江省");
    m->setProvince("浙江省");
    m->setCity("杭州市");
    m->setDistrict("西湖区");
    m->setAddress("文三路 1 号");
    m->setLongitude(120.125f);
    m->setLatitude(30.25f);
    m->setTextString("收到 (微笑)");
    m->setVoiceIndex("http://files.example/v.amr");
    m->setVideoIndex("http://files.example/v.mp4");
    m->setImageIndex("http://files.example/p.jpg");
    m->setStartTime(1772999000);
    m->setEndTime(1773001000);
    m->setSenderStat(1);
    ASSERT_TRUE(dao.insertQalProduct(*m));

    // getQalProduct returns the user's rows newest first, so front() is the record stored just
    // above.
    auto back = dao.getQalProduct(7);
    ASSERT_FALSE(back.empty());
    const auto& r = *back.front();  // the newest
    EXPECT_EQ(r.instructionId(), id);
    EXPECT_EQ(r.mid(), m->mid());
    EXPECT_EQ(r.userId(), 7);
    EXPECT_EQ(r.fromUser(), 3);
    EXPECT_EQ(r.operatorer(), 4);
    EXPECT_EQ(r.name(), "张伟");
    EXPECT_EQ(r.type(), c.type);
    EXPECT_EQ(r.level(), "1");
    EXPECT_EQ(r.description(), "去拜访客户");
    EXPECT_EQ(r.addTime(), m->addTime());
    EXPECT_EQ(r.updateTime(), 1773000500);
    EXPECT_EQ(r.status(), 3);
    EXPECT_EQ(r.target(), 2);
    EXPECT_EQ(r.memo(), "备注");
    EXPECT_EQ(r.locationId(), 9);
    EXPECT_EQ(r.province(), "浙江省");
    EXPECT_EQ(r.city(), "杭州市");
    EXPECT_EQ(r.district(), "西湖区");
    EXPECT_EQ(r.address(), "文三路 1 号");
    EXPECT_FLOAT_EQ(r.longitude(), 120.125f);
    EXPECT_FLOAT_EQ(r.latitude(), 30.25f);
    EXPECT_EQ(r.textString(), "收到 (微笑)");
    EXPECT_EQ(r.voiceIndex(), m->voiceIndex());
    EXPECT_EQ(r.videoIndex(), m->videoIndex());
    EXPECT_EQ(r.imageIndex(), m->imageIndex());
    EXPECT_EQ(r.startTime(), 1772999000);
    EXPECT_EQ(r.endTime(), 1773001000);
    EXPECT_EQ(r.senderStat(), 1);
    ASSERT_EQ(r.messageContent().size(), 1u);
    if (c.height > 0) EXPECT_EQ(r.height(), c.height);
    else EXPECT_GT(r.height(), CLMessage::kBaseHeight);
    // A picture part must carry its message's mid as poid, which ties the part back to its row.
    if (auto picture = std::dynamic_pointer_cast<PictureMessage>(r.messageContent()[0]))
      EXPECT_EQ(picture->poid(), m->mid());
  }
  // Five distinct ids leave five rows, so none replaced another.
  EXPECT_EQ(dao.getQalProduct(7).size(), std::size(cases));
}

// The two records with id 5 collapse into the later one, and the two id-0 records also share a
// single row. So four inputs leave two rows, each holding the last record given for its id.
TEST(TaskDao, ARecordReplacesTheRowOfItsIdAndIdZeroIsOneRow) {
  fstest::Harness h;
  TaskDao dao;
  auto first = record(5, "text", 100);
  first->setTextString("first");
  auto second = record(5, "text", 200);
  second->setTextString("second");
  ASSERT_TRUE(dao.insertQalProducts({first, record(0, "signin", 300), second, record(0, "voice", 400, 8)}, true));
  EXPECT_EQ(rowCount(), 2);
  // A user id of 0 selects every user's rows.
  const auto all = dao.getQalProduct(0);  // everyone's, newest first
  ASSERT_EQ(all.size(), 2u);
  // The id-0 row now holds the voice record, whose addTime of 400 is the newest, so it leads.
  EXPECT_EQ(all[0]->instructionId(), 0);
  EXPECT_EQ(all[0]->type(), "voice");
  EXPECT_EQ(all[0]->userId(), 8);
  EXPECT_EQ(all[1]->textString(), "second");
  EXPECT_EQ(dao.getQalProduct(8).size(), 1u);
  // An empty list succeeds and changes nothing.
  EXPECT_TRUE(dao.insertQalProducts({}, false));
  EXPECT_EQ(rowCount(), 2);
}

// getLocus groups completed rows into day windows of 86400 seconds counted back from now, with
// strict bounds. It pages through the windows page-size at a time and returns only non-empty
// windows. For example, page 1 of size 5 covers windows 0 to 4, and windows 2 and 4 are empty, so
// three groups come back.
TEST(TaskDao, DayWindowsCountBackFromNowInWholeDays) {
  fstest::Harness h;
  const auto now = static_cast<std::int64_t>(platform::Clock::now());
  constexpr std::int64_t kDay = 86400;
  TaskDao dao;
  ASSERT_TRUE(dao.insertQalProducts(
      {
          record(1, "text", now - 3600),             // window 0
          record(2, "text", now - 7200),             // window 0, older
          record(3, "text", now - kDay - 60),        // window 1
          record(4, "text", now - kDay),             // on the edge of windows 0 and 1: in neither
          record(5, "text", now - 3 * kDay - 60),    // window 3
          record(6, "text", now - 6 * kDay - 60),    // window 6: page 2
          record(7, "text", now - 60, 7, 0),         // not completed: never a window's
          record(8, "text", now - 60, 9),            // someone else's
      },
      false));
  struct Case {
    std::int32_t user, page, size;
    std::vector<std::vector<std::int32_t>> groups;
  };
  // User 0 takes every user's rows. With page size 1 only window 0 is searched, and there row 8 at
  // now-60 is newest. Page size 0 yields nothing, and page 3 of size 5 covers windows 10 to 14,
  // which are empty.
  const Case cases[] = {
      {7, 1, 5, {{1, 2}, {3}, {5}}},
      {7, 2, 5, {{6}}},
      {0, 1, 1, {{8, 1, 2}}},
      {7, 1, 0, {}},
      {7, 3, 5, {}},
      // 1 x 49711 days is past 32 bits of seconds; wrapped, it would land on yesterday
      {7, 49712, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "user " << c.user << " page " << c.page << " size " << c.size);
    const auto groups = dao.getLocus(c.user, c.page, c.size);
    ASSERT_EQ(groups.size(), c.groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      std::vector<std::int32_t> ids;
      for (const auto& m : groups[g]->childList()) ids.push_back(m->instructionId());
      EXPECT_EQ(ids, c.groups[g]);
      // A group's addTime is taken from its first and newest child.
      EXPECT_EQ(groups[g]->addTime(), groups[g]->childList().front()->addTime());
    }
  }
}

// The trigger rejects only rows named 'bad', so one particular store can be made to fail with
// SQLite's constraint error 19. The DAO is expected to log that code together with the trigger's
// message.
TEST(TaskDao, AFailedStoreAnswersNoAndLeavesTheCacheAsItWas) {
  fstest::Harness h;
  TaskDao dao;
  auto kept = record(5, "text", 100);
  kept->setTextString("kept");
  ASSERT_TRUE(dao.insertQalProduct(*kept));
  ASSERT_TRUE(dao.db()->executeUpdate(
      "CREATE TRIGGER refuse BEFORE INSERT ON Task WHEN NEW.name = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto bad = record(5, "text", 200);
  bad->setName("bad");
  EXPECT_FALSE(dao.insertQalProduct(*bad));
  auto back = dao.getQalProduct(7);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0]->textString(), "kept") << "the delete before the failed insert was rolled back";
  EXPECT_TRUE(std::any_of(h.logLines().begin(), h.logLines().end(),
                          [](const std::string& l) { return l.find("Error 19,refused") != std::string::npos; }));

  // A list is stored whole or not at all.
  EXPECT_FALSE(dao.insertQalProducts({record(6, "text", 300), record(7, "voice", 400), bad}, false));
  // The two good rows listed before the bad one were rolled back with it, leaving only the kept
  // row.
  EXPECT_EQ(rowCount(), 1);
  EXPECT_TRUE(dao.insertQalProducts({record(6, "text", 300), record(7, "voice", 400)}, false));
  // The same two rows now commit, giving three in all.
  EXPECT_EQ(rowCount(), 3);
}

// A directory at the database path makes opening fail, so db and queue stay null. Every call then
// answers false or empty instead of touching storage.
TEST(TaskDao, WithoutADatabaseNothingIsStoredAndNothingRead) {
  fstest::Harness h;
  std::filesystem::create_directories(DB::databasePath());  // a folder where the file should be
  TaskDao dao;
  EXPECT_EQ(dao.db(), nullptr);
  EXPECT_EQ(dao.queue(), nullptr);
  EXPECT_FALSE(dao.insertQalProduct(*record(1, "text", 100)));
  EXPECT_FALSE(dao.insertQalProducts({}, false));
  EXPECT_TRUE(dao.getQalProduct(0).empty());
  EXPECT_TRUE(dao.getLocus(0, 1, 5).empty());
}

TEST(TaskDao, TwoThreadsMakeOneOwnerAndTheirConnectionsWaitForEachOthersWrites) {
  fstest::Harness h;
  std::shared_ptr<DB> seen[2];
  {
    // Both threads race on the first call to sharedInstance and must receive the same object.
    std::thread a([&] { seen[0] = DB::sharedInstance(); });
    std::thread b([&] { seen[1] = DB::sharedInstance(); });
    a.join();
    b.join();
  }
  EXPECT_EQ(seen[0], seen[1]);

  // Each store is its own write transaction on its own connection; without a busy timeout
  // the loser of each race would fail at once.
  constexpr int kEach = 150;
  TaskDao first;
  TaskDao second;
  // Each TaskDao owns a distinct queue, so the two writers really do use separate connections.
  ASSERT_NE(first.queue(), second.queue());
  int failures[2] = {0, 0};
  auto writer = [&](TaskDao& dao, int base, int& failed) {
    for (int i = 0; i < kEach; ++i)
      if (!dao.insertQalProduct(*record(base + i, "text", base + i))) ++failed;
  };
  std::thread a([&] { writer(first, 1000, failures[0]); });
  std::thread b([&] { writer(second, 5000, failures[1]); });
  // Reads on the calling thread meanwhile go through a third connection.
  for (int i = 0; i < 20; ++i) (void)first.getQalProduct(7);
  a.join();
  b.join();
  EXPECT_EQ(failures[0] + failures[1], 0);
  EXPECT_EQ(rowCount(), 2 * kEach);
}

// updateProductState answers true at once but defers the delete to the main loop. The row is gone
// only after advance(0) lets the harness run pending main-thread work.
TEST(TaskDao, AStateUpdateDeletesTheRowLaterOnTheMainThread) {
  fstest::Harness h;
  TaskDao dao;
  ASSERT_TRUE(dao.insertQalProduct(*record(5, "text", 100)));
  EXPECT_TRUE(dao.updateProductState(*record(5, "text", 100)));
  EXPECT_EQ(rowCount(), 1);
  h.advance(0);
  EXPECT_EQ(rowCount(), 0);
}
