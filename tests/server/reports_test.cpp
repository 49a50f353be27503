// Daily reports on the stand-in server: who may list and read whose reports (one table
// against the access rule), the day's statistics, and what a report may carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "server/customers.h"
#include "server/instructions.h"
#include "server/reports.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;

namespace {

// Route paths that AccessCompany::call signs and posts for the named caller.
constexpr const char* kStatisticsRoute = "API/spot/workReport/dailyStatstic/get.do";
constexpr const char* kAddRoute = "API/spot/workReport/add.do";
constexpr const char* kListRoute = "API/spot/workReport/list.do";
constexpr const char* kGetRoute = "API/spot/workReport/get.do";
// 2026-03-10 00:00 in the company's time (UTC+8).
constexpr std::int64_t kReportDay = 1773072000;

// The company of the access rule; everyone wrote a report on kReportDay, its text their name.
struct ReportsCompany : fstest::AccessCompany {
  // Writes one report per person in ids, at 18:00 on kReportDay, with the person's name as the
  // text. That is how authorsOf maps list entries back to their authors.
  explicit ReportsCompany(fstest::ServerFixture& s) : AccessCompany(s) {
    for (const auto& [who, id] : ids) {
      standin::reports::NewReport r;
      r.userId = id;
      r.content = who;
      r.date = kReportDay + 18 * 3600;
      r.addTime = r.date;
      report[who] = standin::reports::storeReport(s->db(), r).id;
    }
  }
  // The authors of a list answer, sorted ("" when refused).
  static std::string authorsOf(const json& answer) {
    // A refusal gives "". An accepted but empty list also gives "", which is why the test checks
    // errorcode separately.
    if (answer.value("errorcode", -1) != 0) return "";
    std::vector<std::string> names;
    for (const auto& e : answer["ret"]) names.push_back(e["content"].get<std::string>());
    // Sorting makes the result independent of the server's order. For example, entries by staff
    // and manager give "manager staff".
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
  }
  // Person's name to the id of the fixture report they wrote on kReportDay.
  std::map<std::string, std::int64_t> report;
};

}  // namespace

TEST(ServerReports, EveryRouteFollowsTheAccessRule) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ReportsCompany c(s);
  struct Case {
    std::string who;
    std::string relation;
    std::string operation;  // "get", "list of", "list with own id", "list", "add as", "statistics as"
    std::string owner;      // whose report or list ("" nobody's), or whom the request claims to be
    int errorcode;
    std::string shown;  // the reports answered, by author
  };
  const std::vector<Case> cases = {
      {"staff", "own", "get", "staff", 0, "staff"},
      {"manager", "directly above", "get", "staff", 0, "staff"},
      {"manager", "two levels above", "get", "trainee", 0, "trainee"},
      {"boss", "boss of the company", "get", "peer", 0, "peer"},
      {"staff", "staff above a trainee", "get", "trainee", 3, ""},
      {"trainee", "below", "get", "staff", 3, ""},
      {"peer", "colleague", "get", "staff", 3, ""},
      {"otherManager", "manager not above", "get", "staff", 3, ""},
      {"outsider", "other company", "get", "staff", 3, ""},
      {"staff", "nobody's", "get", "", 3, ""},
      {"manager", "directly above", "list of", "staff", 0, "staff"},
      {"boss", "boss of the company", "list of", "trainee", 0, "trainee"},
      {"manager", "two levels above", "list of", "trainee", 0, "trainee"},
      {"peer", "colleague", "list of", "staff", 3, ""},
      {"otherManager", "manager not above", "list of", "trainee", 3, ""},
      {"outsider", "other company", "list of", "staff", 3, ""},
      {"staff", "nobody", "list of", "", 3, ""},
      {"boss", "boss of the company", "list with own id", "boss", 0,
       "boss manager otherManager peer staff trainee"},
      {"manager", "above three", "list with own id", "manager", 0, "manager peer staff trainee"},
      {"staff", "staff", "list with own id", "staff", 0, "staff"},
      {"outsider", "alone in a company", "list with own id", "outsider", 0, "outsider"},
      {"boss", "own", "list", "boss", 0, "boss"},
      {"trainee", "own", "list", "trainee", 0, "trainee"},
      {"manager", "someone else's user id", "add as", "staff", 3, ""},
      {"boss", "someone else's user id", "statistics as", "staff", 3, ""},
      {"boss", "someone else's user id", "list as", "staff", 3, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.who + " / " + k.relation + " / " + k.operation);
    json a;
    // An empty owner becomes "999999", which the cases use for nobody's report or list.
    const std::string owner = k.owner.empty() ? "999999" : c.id(k.owner);
    if (k.operation == "get") {
      const auto report = k.owner.empty() ? std::int64_t{999999} : c.report.at(k.owner);
      a = c.call(h, k.who, kGetRoute, {{"workReportId", std::to_string(report)}});
    } else if (k.operation == "list of" || k.operation == "list with own id") {
      // "list of" and "list with own id" send the same request and differ only in whether
      // searchUserId is the caller's own id.
      a = c.call(h, k.who, kListRoute, {{"searchUserId", owner}, {"page", "1"}, {"pageSize", "20"}});
    } else if (k.operation == "list") {
      a = c.call(h, k.who, kListRoute, {{"page", "1"}, {"pageSize", "20"}});
    } else if (k.operation == "add as") {
      a = c.call(h, k.who, kAddRoute, {{"userId", owner}, {"content", "冒名"}, {"date", "1773106200"}});
    } else if (k.operation == "statistics as") {
      a = c.call(h, k.who, kStatisticsRoute, {{"userId", owner}, {"date", "1773106200"}});
    } else {
      // The remaining "list as" case passes someone else's id as userId instead of searchUserId,
      // claiming to be them.
      a = c.call(h, k.who, kListRoute, {{"userId", owner}, {"page", "1"}, {"pageSize", "20"}});
    }
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << a.dump();
    // Authors are checked only for get and list. Add and statistics are checked by errorcode
    // alone.
    if (k.operation == "get" || k.operation.starts_with("list")) EXPECT_EQ(ReportsCompany::authorsOf(a), k.shown);
  }
  // Refused or not, nobody reads as someone else, and nothing was written for anyone.
  EXPECT_EQ(s->db().query("SELECT id FROM reports").size(), c.ids.size());
  // Still one report per person with its text unchanged, so the refused "add as" wrote nothing.
  EXPECT_EQ(s->db().queryOne("SELECT content FROM reports WHERE id = ?", {c.report.at("staff")}).value()["content"],
            "staff");
  // Unknown and unseen reports and people look the same.
  const auto unseen = c.call(h, "peer", kGetRoute, {{"workReportId", std::to_string(c.report.at("staff"))}});
  // The peer may not see staff's report, and 999999 names none. The two answers must match
  // exactly.
  const auto unknown = c.call(h, "peer", kGetRoute, {{"workReportId", "999999"}});
  EXPECT_EQ(unseen, unknown);
  EXPECT_EQ(c.call(h, "peer", kListRoute, {{"searchUserId", c.id("staff")}}),
            c.call(h, "peer", kListRoute, {{"searchUserId", "999999"}}));
}

TEST(ServerReports, AReaderAboveBecomesAReviewerAndSeesTheReportRead) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ReportsCompany c(s);
  const auto staffReport = std::to_string(c.report.at("staff"));
  // Staff wrote one report, so the first entry of their list is it. Its per-viewer fields show
  // what the given caller sees.
  auto staffReportAsSeenBy = [&](const std::string& who) {
    const auto a = c.call(h, who, kListRoute, {{"searchUserId", c.id("staff")}});
    return a["ret"].at(0);
  };
  // isReadStatus is per viewer: 0 for a manager who has not opened it, 1 for its author.
  EXPECT_EQ(staffReportAsSeenBy("manager")["isReadStatus"], 0);
  EXPECT_EQ(staffReportAsSeenBy("staff")["isReadStatus"], 1);  // one's own is read

  // Reading it oneself, or being refused it, makes nobody a reviewer.
  c.call(h, "staff", kGetRoute, {{"workReportId", staffReport}});
  // Neither the author's own get nor the peer's refused get counts as a review.
  c.call(h, "peer", kGetRoute, {{"workReportId", staffReport}});
  EXPECT_EQ(staffReportAsSeenBy("staff")["auditNum"], 0);

  // The manager's get makes them a reviewer, and that same answer already shows the report as read
  // with the manager listed.
  const auto got = c.call(h, "manager", kGetRoute, {{"workReportId", staffReport}});
  ASSERT_EQ(got["ret"].size(), 1u);
  EXPECT_EQ(got["ret"][0]["isReadStatus"], 1);
  const json manager = {{"userId", c.ids.at("manager")}, {"realname", "manager"}, {"avatar", "pictures/manager.png"}};
  EXPECT_EQ(got["ret"][0]["auditPeopleList"], json::array({manager}));
  // A repeated get by the same reader adds no second entry. The boss adds one, listed after the
  // manager in the order of reading.
  c.call(h, "manager", kGetRoute, {{"workReportId", staffReport}});  // once only
  c.call(h, "boss", kGetRoute, {{"workReportId", staffReport}});
  const auto seen = staffReportAsSeenBy("staff");
  EXPECT_EQ(seen["auditNum"], 2);
  EXPECT_EQ(seen["auditPeopleList"][0], manager);
  EXPECT_EQ(seen["auditPeopleList"][1]["realname"], "boss");
  EXPECT_EQ(staffReportAsSeenBy("manager")["isReadStatus"], 1);
  // With no searchUserId, the trainee's list shows only their own report, always read for its
  // author.
  EXPECT_EQ(c.call(h, "trainee", kListRoute, {})["ret"][0]["isReadStatus"], 1);  // the trainee's own
  // Staff are above the trainee yet may not list their reports.
  EXPECT_EQ(c.call(h, "staff", kListRoute, {{"searchUserId", c.id("trainee")}})["errorcode"], 3);
}

TEST(ServerReports, ListsNewestDayFirstWithEveryKeyInEveryElement) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ReportsCompany c(s);
  // Three older reports by the peer, each at noon of a day back = 1, 2, 3 days before kReportDay.
  for (int back = 1; back <= 3; ++back) {
    standin::reports::NewReport r;
    r.userId = c.ids.at("peer");
    r.content = "peer -" + std::to_string(back);
    r.date = r.addTime = kReportDay - back * 86400 + 12 * 3600;
    standin::reports::storeReport(s->db(), r);
  }
  // The manager's own-id list covers manager, peer, staff and trainee: four reports on kReportDay
  // plus the peer's three older ones, 7 in all. A page of 6 leaves one for page 2.
  const auto a = c.call(h, "manager", kListRoute, {{"searchUserId", c.id("manager")}, {"pageSize", "6"}});
  ASSERT_EQ(a["ret"].size(), 6u);
  // Every element carries every key, even when it has no value for it.
  const std::set<std::string> keys = {"id", "userId", "content", "date", "addTime", "address", "realname",
                                      "isReadStatus", "del", "instructionNum", "msgNum", "customerTraceNum",
                                      "auditNum", "longitude", "latitude", "customerTracesList", "auditPeopleList",
                                      "personalTracesList", "imageIndexList", "voiceIndex", "videoIndex"};
  // Starting at the largest value lets the first element pass. Only day starts are compared, so
  // the order within one day is not checked.
  std::int64_t previousDay = std::numeric_limits<std::int64_t>::max();
  for (const auto& e : a["ret"]) {
    std::set<std::string> got;
    for (const auto& [k, v] : e.items()) got.insert(k);
    EXPECT_EQ(got, keys) << e.dump();
    const auto day = standin::instructions::dayStart(e["date"].get<std::int64_t>());
    EXPECT_LE(day, previousDay) << e.dump();
    previousDay = day;
  }
  // Positions 0 to 3 hold the kReportDay reports, so the older ones follow newest first: one day
  // back, then two, with three days back on page 2.
  EXPECT_EQ(a["ret"][4]["content"], "peer -1");
  EXPECT_EQ(a["ret"][5]["content"], "peer -2");
  EXPECT_EQ(a["ret"][4]["realname"], "peer");
  const auto page2 = c.call(h, "manager", kListRoute, {{"searchUserId", c.id("manager")}, {"page", "2"}, {"pageSize", "6"}});
  ASSERT_EQ(page2["ret"].size(), 1u);
  EXPECT_EQ(page2["ret"][0]["content"], "peer -3");
  // A pageSize of 101 is refused with 3.
  EXPECT_EQ(c.call(h, "manager", kListRoute, {{"pageSize", "101"}})["errorcode"], 3);
}

// A day of one person: instructions and visits inside it, at its edges and outside, and
// someone else's visit to the same customer.
TEST(ServerReports, StatisticsCountTheCallersOwnDay) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ReportsCompany c(s);
  auto& db = s->db();
  const auto staff = c.ids.at("staff"), peer = c.ids.at("peer");
  const auto company = db.queryOne("SELECT company_id FROM users WHERE id = ?", {staff}).value()["company_id"].get<std::int64_t>();
  // day is the midnight after kReportDay, the start of a day on which nobody has a report.
  const std::int64_t day = kReportDay + 86400;  // the day after every report
  // Of day-1, day, day+3600, day+86399 and day+86400, only the middle three lie inside [day,
  // day+86400). That gives instructionNum 3.
  for (const std::int64_t at : {day - 1, day, day + 3600, day + 86399, day + 86400})
    standin::instructions::addInstruction(db, {staff, "text", "", "", 3, 0, 0, "", "", at});
  standin::instructions::addInstruction(db, {peer, "text", "", "", 3, 0, 0, "", "", day + 3600});
  // The customers are made the day before. Their status values, 4 and 1, come back in
  // customerTracesList.
  const auto shop = standin::customers::addCustomer(db, {company, staff, "甲商店", 4, "", 0, 0, day - 86400});
  const auto mill = standin::customers::addCustomer(db, {company, peer, "乙工厂", 1, "", 0, 0, day - 86400});
  // Staff visit mill twice and shop once inside the day, so traceNum is 3. The shop visit at
  // day-60 belongs to the previous day, and the peer's mill visit is the peer's.
  for (const auto& [customer, who, at] : std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>{
           {mill, staff, day + 8 * 3600},
           {shop, staff, day + 9 * 3600},
           {mill, staff, day + 15 * 3600},
           {shop, staff, day - 60},
           {mill, peer, day + 10 * 3600}})
    standin::customers::addVisit(db, {customer, who, "拜访", "", at});

  // The date given is noon, and the whole day containing it is counted.
  const auto a = c.call(h, "staff", kStatisticsRoute, {{"date", std::to_string(day + 12 * 3600)}});
  ASSERT_EQ(a.value("errorcode", -1), 0) << a.dump();
  EXPECT_EQ(a["ret"]["instructionNum"], 3);
  EXPECT_EQ(a["ret"]["traceNum"], 3);
  EXPECT_EQ(a["ret"]["hint"], 0);
  EXPECT_EQ(a["msg"], "");
  // Visits are grouped by customer with a count each: mill 2, shop 1.
  EXPECT_EQ(a["ret"]["customerTracesList"],
            json::array({{{"customerId", mill}, {"customerName", "乙工厂"}, {"status", 1}, {"traceNum", 2}},
                         {{"customerId", shop}, {"customerName", "甲商店"}, {"status", 4}, {"traceNum", 1}}}));
  // A day with its report written: hint 36 and a message; the report keeps the visits.
  const auto before = c.call(h, "staff", kStatisticsRoute, {{"date", std::to_string(kReportDay + 60)}});
  // kReportDay+60 falls on the day staff's fixture report covers. Its one visit is the shop visit
  // at day-60, a minute before that day ends.
  EXPECT_EQ(before["ret"]["hint"], 36);
  EXPECT_FALSE(before["msg"].get<std::string>().empty());
  EXPECT_EQ(before["ret"]["customerTracesList"].size(), 1u);  // the visit a minute before midnight
  // The report is added with the statistics' traces. Afterwards the day reads hint 36, as a day
  // with a written report does.
  c.call(h, "staff", kAddRoute, {{"content", "今天"}, {"date", std::to_string(day + 20 * 3600)},
                                 {"customerTraces", a["ret"]["customerTracesList"]}, {"instructionNum", "3"}});
  const auto after = c.call(h, "staff", kStatisticsRoute, {{"date", std::to_string(day)}});
  EXPECT_EQ(after["ret"]["hint"], 36);
  // The newest report, listed first, keeps the traces: customerTraceNum 3 is their sum, 2 + 1.
  const auto listed = c.call(h, "staff", kListRoute, {})["ret"][0];
  EXPECT_EQ(listed["customerTraceNum"], 3);
  EXPECT_EQ(listed["instructionNum"], 3);
  EXPECT_EQ(listed["customerTracesList"], a["ret"]["customerTracesList"]);
  // Another person's day is their own.
  EXPECT_EQ(c.call(h, "peer", kStatisticsRoute, {{"date", std::to_string(day)}})["ret"]["traceNum"], 1);
}

TEST(ServerReports, AReportCarriesOnlyItsAuthorsUploadsAndASecondOneThatDayReplacesIt) {
  fstest::Harness h;
  fstest::ServerFixture s;
  ReportsCompany c(s);
  // Uploads a file as the given person, signed with their session code, and returns the indexStr
  // address the server gives it. Voice bytes start with the AMR header.
  auto upload = [&](const std::string& who, const std::string& kind) {
    const auto company =
        s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {c.ids.at(who)}).value()["company_id"];
    const json data = {{"userId", c.id(who)}, {"companyId", std::to_string(company.get<std::int64_t>())}, {"type", kind}};
    const std::string bytes = kind == "voice" ? std::string("#!AMR\n") + std::string(32, '\x3c') : "jpeg";
    const auto a = fstest::postForm(h, s.url("API/spot/resource/" + kind + "/add.do"),
                                    fstest::signedFields(data.dump(), c.codes.at(who)),
                                    {{"data", "f.bin", "application/octet-stream", bytes}});
    return a.json["ret"]["indexStr"].get<std::string>();
  };
  const std::string photo = upload("staff", "image"), voice = upload("staff", "voice"),
                    theirs = upload("peer", "image"), theirVoice = upload("peer", "voice");
  // 09:00 on the day after kReportDay, so the fixture's report for kReportDay is not replaced.
  const std::string day = std::to_string(kReportDay + 86400 + 9 * 3600);
  const json base = {{"content", "拜访两家客户"}, {"date", day}, {"address", "文三路"}, {"longitude", "120.155100"},
                     {"latitude", "30.274100"}, {"customerTraces", json::array()}, {"imageIndexList", json::array()},
                     {"instructionNum", "2"}};
  // Copies base and overwrites only the keys given in extra.
  auto with = [&](json extra) {
    json j = base;
    j.update(extra);
    return j;
  };
  struct Case {
    std::string name;
    json data;
    int errorcode;
    std::string msg;
  };
  // The cases run in order, and the last one relies on the accepted report before it. Its date is
  // the last second of the same day, so it replaces that report. Blank text is accepted there,
  // while empty or missing text is refused.
  const std::vector<Case> cases = {
      {"empty text", with({{"content", ""}}), 3, "日报内容不能为空"},
      {"no text", [&] { json j = base; j.erase("content"); return j; }(), 3, "日报内容不能为空"},
      {"someone else's photo", with({{"imageIndexList", {photo, theirs}}}), 3, "只能使用自己上传的文件"},
      {"someone else's voice", with({{"voiceIndex", theirVoice}}), 3, "只能使用自己上传的文件"},
      {"a voice note as a photo", with({{"imageIndexList", {voice}}}), 3, "只能使用自己上传的文件"},
      {"an address never given", with({{"voiceIndex", s.url("files/0123456789abcdef.amr")}}), 3,
       "只能使用自己上传的文件"},
      {"an address elsewhere", with({{"videoIndex", "http://example.com/clip.mp4"}}), 3, "只能使用自己上传的文件"},
      {"photos not a list", with({{"imageIndexList", photo}}), 3, "参数错误"},
      {"own photo and voice", with({{"imageIndexList", {photo}}, {"voiceIndex", voice}}), 0, "提交成功"},
      {"the same day again, blanks only", with({{"content", "  "}, {"date", std::to_string(kReportDay + 86400 + 86399)}}),
       0, "日报已更新"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const auto a = c.call(h, "staff", kAddRoute, k.data);
    EXPECT_EQ(a.value("errorcode", -1), k.errorcode) << a.dump();
    EXPECT_EQ(a.value("msg", ""), k.msg);
  }
  // One report for the day (besides the fixture's), replaced whole: no photo or voice now.
  const auto listed = c.call(h, "staff", kListRoute, {});
  // Two reports: the fixture's and the day's single replaced one.
  ASSERT_EQ(listed["ret"].size(), 2u);
  EXPECT_EQ(listed["ret"][0]["content"], "  ");
  EXPECT_EQ(listed["ret"][0]["imageIndexList"], json::array());
  EXPECT_EQ(listed["ret"][0]["voiceIndex"], "");
  // report_num counts the fixture's report and the day's first. Replacing it added none.
  EXPECT_EQ(s->db().queryOne("SELECT report_num FROM users WHERE id = ?", {c.ids.at("staff")}).value()["report_num"], 2);

  // The addresses answered are those uploaded, for whoever reads them.
  c.call(h, "staff", kAddRoute, with({{"imageIndexList", {photo, photo}}, {"voiceIndex", voice}}));
  // A third add on the same day replaced the report again. The photo given twice comes back twice,
  // in order, to a reader above.
  const auto read = c.call(h, "manager", kListRoute, {{"searchUserId", c.id("staff")}})["ret"][0];
  EXPECT_EQ(read["imageIndexList"], json::array({photo, photo}));
  EXPECT_EQ(read["voiceIndex"], voice);
  EXPECT_EQ(read["address"], "文三路");
  // Longitude was sent as the string "120.155100" and is answered as a number.
  EXPECT_DOUBLE_EQ(read["longitude"].get<double>(), 120.1551);
}

TEST(ServerReports, DemonstrationReportsShowCustomersPhotosVoiceAndAClip) {
  fstest::Harness h;
  fstest::ServerFixture s(true);
  // The demonstration boss is found by kDemoMobile, and a session is opened to sign as them.
  const auto boss = s->db().queryOne("SELECT id FROM users WHERE mobile = ?", {standin::users::kDemoMobile}).value()["id"].get<std::int64_t>();
  const auto code = s.sessionFor(boss);
  // Every call claims the boss's userId and is signed with the boss's code.
  auto call = [&](const std::string& path, json data) {
    data["userId"] = std::to_string(boss);
    return fstest::postForm(h, s.url(path), fstest::signedFields(data.dump(), code)).json;
  };
  // Today in the demonstration data has visits and no report yet, so hint is 0.
  const auto statistics = call(kStatisticsRoute, {{"date", std::to_string(static_cast<std::int64_t>(std::time(nullptr)))}});
  EXPECT_GT(statistics["ret"]["customerTracesList"].size(), 0u) << statistics.dump();
  EXPECT_EQ(statistics["ret"]["hint"], 0);
  const auto all = call(kListRoute, {{"searchUserId", std::to_string(boss)}, {"pageSize", "100"}})["ret"];
  bool photos = false, voice = false, clip = false, reviewed = false;
  for (const auto& r : all) {
    photos = photos || !r["imageIndexList"].empty();
    reviewed = reviewed || r["auditNum"].get<int>() > 0;
    if (const std::string at = r["voiceIndex"]; !at.empty()) {
      voice = true;
      // The voice address is fetched and must start with the AMR header.
      EXPECT_EQ(fstest::postForm(h, at, {}).body.substr(0, 6), "#!AMR\n");
    }
    if (const std::string at = r["videoIndex"]; !at.empty()) {
      clip = true;
      // Bytes 4 to 7 of the clip must read "ftyp", the first box of an MP4 file.
      EXPECT_EQ(fstest::postForm(h, at, {}).body.substr(4, 4), "ftyp");
    }
  }
  // Each kind must appear in at least one report of the list.
  EXPECT_TRUE(photos && voice && clip && reviewed) << all.dump();
}
