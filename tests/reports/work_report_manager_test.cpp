// The work-report client: what each operation sends, how the statistics, the lists and a
// submission's reply reach the delegate, and the re-login in between.
#include <gtest/gtest.h>

#include "Reports/ZOVReportRecords.h"
#include "Reports/ZOVWorkReportManager.h"
#include "platform/net/form_request.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using M = ZOVWorkReportManager;

namespace {

// Records the two delegate callbacks this class overrides by storing their arguments and appending
// the callback's name to events. The other entries the tests wait for, such as requestFailed:…,
// finishGetList:N and signedIn, and the list field, come from fstest::Recording, since nothing
// here defines them.
class ReportRecorder : public fstest::Recording<WorkReportManagerDelegate> {
 public:
  json traces, dictionary;
  // These start at -1 so a callback that never ran differs from a reply of zeros. The "bare
  // figures" row expects 0 0 0, which a default of 0 would pass unseen.
  std::int32_t traceNum = -1, instructionNum = -1, hint = -1;
  // This stays empty until the statistics callback runs. A null "msg" in the reply also arrives as
  // no value, which the row check prints as "-".
  std::optional<std::string> msg;

  void getCallBackForDictionary(const json& reply) override {
    dictionary = reply;
    events.push_back("getCallBackForDictionary");
  }
  void finishGetListSucceed(const json& customers, std::int32_t t, std::int32_t i, std::int32_t status,
                            const std::optional<std::string>& m) override {
    // All five fields are stored before the name is pushed, so a wait that sees the event reads
    // this reply's values.
    traces = customers, traceNum = t, instructionNum = i, hint = status, msg = m;
    events.push_back("finishGetListSucceed");
  }
};

// Each Client owns a fresh manager, wired to its own recorder before any call. Every table row
// therefore starts with an empty events list, and no answer from an earlier row can be counted.
struct Client {
  std::shared_ptr<ReportRecorder> delegate = std::make_shared<ReportRecorder>();
  std::shared_ptr<M> manager = std::make_shared<M>();
  Client() { manager->setDelegate(delegate); }
};

using fstest::idle;

using fstest::body;

// at() throws on a short list, so the test fails instead of reading past the end. The cast returns
// null if the element is not a ZOVWorkReport.
std::shared_ptr<ZOVWorkReport> report(const RecordList& list, std::size_t i) {
  return std::dynamic_pointer_cast<ZOVWorkReport>(list.at(i));
}

}  // namespace

// For each row, a fresh client runs one operation. The whole parameter set that reaches the row's
// path is compared with row.sent, so a missing key and an extra key both fail. with() builds the
// expected set from the account's keys plus the given ones.
TEST(WorkReportManager, EachOperationSendsItsKeys) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  const json account = fstest::accountKeys(who);
  auto with = [&](const json& extra) { return fstest::accountKeys(who, extra); };
  ZOVWorkReport bare;
  bare.content = "今天拜访两家";
  bare.date = 1773100000;
  bare.longitude = 121.5;
  bare.latitude = 31.25;
  bare.instructionNum = 4;
  // This is not a JSON list. bareKeys expects customerTraces to go out as an empty array rather
  // than as this string.
  bare.customerTraces = "not a list";
  ZOVWorkReport full = bare;
  full.address = "上海市";
  full.customerTraces = json::array({{{"customerId", 7}, {"customerName", "甲"}, {"status", 2}, {"traceNum", 1}}});
  full.imageIndex = json::array({"http://h/1", "http://h/2"});
  full.voiceIndex = "http://h/v";
  full.videoIndex = "http://h/c";
  full.msgNum = 9;  // never sent
  // Numbers go out as strings, and coordinates carry six decimals: 121.5 becomes "121.500000". An
  // empty address is sent as "", while an empty voiceIndex or videoIndex is not sent at all.
  const json bareKeys = with({{"content", "今天拜访两家"},
                              {"date", "1773100000"},
                              {"address", ""},
                              {"longitude", "121.500000"},
                              {"latitude", "31.250000"},
                              {"customerTraces", json::array()},
                              {"imageIndexList", json::array()},
                              {"instructionNum", "4"}});
  // update() replaces the address and both lists and adds the two media keys. The full report
  // differs from the bare one in just those keys.
  json fullKeys = bareKeys;
  fullKeys.update({{"address", "上海市"},
                   {"customerTraces", full.customerTraces},
                   {"imageIndexList", full.imageIndex},
                   {"voiceIndex", "http://h/v"},
                   {"videoIndex", "http://h/c"}});
  struct Row {
    const char* name;
    const char* path;
    std::function<void(M&)> call;
    json sent;
  };
  // Target user 0 sends no searchUserId. A detail id of 0 sends the account keys alone. A date
  // before 1970 goes out as its negative number.
  const std::vector<Row> rows = {
      {"own list", M::kListPath, [](M& m) { m.getWorkReportList(0, 1, 20); }, with({{"page", "1"}, {"pageSize", "20"}})},
      {"someone's list", M::kListPath, [](M& m) { m.getWorkReportList(42, 3, 20); },
       with({{"searchUserId", "42"}, {"page", "3"}, {"pageSize", "20"}})},
      {"detail without an id", M::kDetailPath, [](M& m) { m.getWorkReportDetail(0); }, account},
      {"detail", M::kDetailPath, [](M& m) { m.getWorkReportDetail(15); }, with({{"workReportId", "15"}})},
      {"statistics before 1970", M::kStatisticsPath, [](M& m) { m.getdailyStatstic(-86400); },
       with({{"date", "-86400"}})},
      {"bare report", M::kAddPath, [&](M& m) { m.createWorkReport(bare); }, bareKeys},
      {"full report", M::kAddPath, [&](M& m) { m.createWorkReport(full); }, fullKeys},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Client c;
    EXPECT_EQ(fstest::sentParameters(h, s, row.path, [&] { row.call(*c.manager); }), row.sent);
  }
}

// First, one well-formed reply is checked field by field. Then each malformed or failed reply must
// produce exactly one event: either the success callback with what could be read, or requestFailed
// with its text.
TEST(WorkReportManager, StatisticsReachTheDelegateOrEndTheWait) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  {
    Client c;
    // traceNum arrives as the string "3" and is read as 3. In customerTracesList the "text"
    // element is dropped, while both objects pass through and the second keeps its string id.
    const json reply = {{"errorcode", 0},
                        {"msg", "今日已提交"},
                        {"ret",
                         {{"hint", 37},
                          {"traceNum", "3"},
                          {"instructionNum", 5},
                          {"customerTracesList", json::array({{{"customerId", 1}}, "text", {{"customerId", "2"}}})}}}};
    // The server answers the next request to the statistics path with this body instead of its
    // own.
    s->addFault(Fault::answer(body(reply.dump()), M::kStatisticsPath));
    c.manager->getdailyStatstic(1773100000);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishGetListSucceed"});
    EXPECT_EQ(c.delegate->traces, json::array({{{"customerId", 1}}, {{"customerId", "2"}}}));
    EXPECT_EQ(c.delegate->traceNum, 3);
    EXPECT_EQ(c.delegate->instructionNum, 5);
    EXPECT_EQ(c.delegate->hint, 37);
    EXPECT_EQ(c.delegate->msg, "今日已提交");
  }
  struct Row {
    const char* name;
    Fault fault;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"bare figures", Fault::answer(body(R"({"errorcode":0,"msg":null,"ret":{}})"), M::kStatisticsPath),
       "finishGetListSucceed 0 0 0 -"},
      // The editor waits under its overlay for these figures.
      {"ret a list", Fault::answer(body(R"({"errorcode":0,"ret":[1]})"), M::kStatisticsPath),
       "requestFailed:操作失败，请稍后再试"},
      {"refused", Fault::refuse(3, "无权查看", M::kStatisticsPath), "requestFailed:无权查看"},
      {"refused without a text", Fault::refuse(3, "", M::kStatisticsPath), "requestFailed:操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(M::kStatisticsPath), "requestFailed:操作失败，请稍后再试"},
      {"dropped", Fault::drop(M::kStatisticsPath), "requestFailed:网络好像有点问题:3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Client c;
    s->addFault(row.fault);
    c.manager->getdailyStatstic(1773100000);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    auto got = c.delegate->events.at(0);
    // On success the recorded figures are appended, so one string compares the name, counts, hint
    // and message. Failures compare the event text alone.
    if (got == "finishGetListSucceed")
      got += " " + std::to_string(c.delegate->traceNum) + " " + std::to_string(c.delegate->instructionNum) + " " +
             std::to_string(c.delegate->hint) + " " + c.delegate->msg.value_or("-");
    EXPECT_EQ(got, row.expected);
    // There is exactly one event: a reply never yields both the success callback and a failure.
    EXPECT_EQ(c.delegate->events.size(), 1u);
    // Faults are cleared after each row so that one row's answer cannot answer the next row's
    // request.
    s->clearFaults();
  }
}

// The page has three elements: a report with mixed and wrong types, a plain string and an empty
// object. The string is dropped and the empty object becomes a report of defaults, hence
// finishGetList:2.
TEST(WorkReportManager, ListElementsAreBoundByTheirRules) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  Client c;
  const json reply = {
      {"errorcode", 0},
      {"ret", json::array({
                  {{"id", "15"}, {"userId", 3}, {"content", "日报"}, {"date", 1773100000}, {"addTime", "1773100500"},
                   {"address", nullptr}, {"realname", "张三"}, {"isReadStatus", 1}, {"msgNum", 2.7},
                   {"latitude", 31.25}, {"longitude", "121.5"}, {"imageIndexList", nullptr},
                   {"auditPeopleList", json::array({{{"userId", 1}, {"realname", "王"}}})},
                   {"customerTracesList", {{"not", "a list"}}}, {"voiceIndex", "http://h/v"}},
                  "not an object",
                  json::object(),
              })}};
  s->addFault(Fault::answer(body(reply.dump()), M::kListPath));
  c.manager->getWorkReportList(0, 1, 20);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetList:2"});
  const auto& r = *report(c.delegate->list, 0);
  // The id "15" and the addTime string are parsed as numbers, and a null address becomes "".
  // msgNum 2.7 is truncated to 2, and the longitude string "121.5" becomes 121.5. A null image
  // list, and an object in place of the traces list, both become empty arrays. Keys absent from
  // the reply, videoIndex and companyId, keep their defaults.
  EXPECT_EQ(r.reportID, 15);
  EXPECT_EQ(r.userId, 3);
  EXPECT_EQ(r.content, "日报");
  EXPECT_EQ(r.date, 1773100000);
  EXPECT_EQ(r.addTime, 1773100500);
  EXPECT_EQ(r.address, "");
  EXPECT_EQ(r.realname, "张三");
  EXPECT_EQ(r.isReadStatus, 1);
  EXPECT_EQ(r.msgNum, 2);
  EXPECT_DOUBLE_EQ(r.latitude, 31.25);
  EXPECT_DOUBLE_EQ(r.longitude, 121.5);
  EXPECT_EQ(r.imageIndex, json::array());
  EXPECT_EQ(r.customerTraces, json::array());
  EXPECT_EQ(r.auditPeople.size(), 1u);
  EXPECT_EQ(r.voiceIndex, "http://h/v");
  EXPECT_EQ(r.videoIndex, "");
  EXPECT_EQ(r.companyId, 0);
  // Element 1 is the empty object, because the string before it was dropped.
  const auto& empty = *report(c.delegate->list, 1);
  EXPECT_EQ(empty.reportID, 0);
  EXPECT_EQ(empty.personalTraces, json::array());

  // "ret" that is no list is an empty page, not a failure.
  c.delegate->events.clear();
  s->addFault(Fault::answer(body(R"({"errorcode":0,"ret":{"id":1}})"), M::kDetailPath));
  // A detail request reports through the same list callback as a page, here with no reports.
  c.manager->getWorkReportDetail(1);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishGetList:0"});
}

// A submission's reply goes to getCallBackForDictionary whatever it says. A refusal arrives as its
// whole dictionary, and a body that is not JSON arrives as null rather than as requestFailed.
TEST(WorkReportManager, ASubmissionsReplyIsHandedOverWholeAfterAnyReLogin) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  ZOVWorkReport r;
  r.content = "x";
  struct Row {
    const char* name;
    Fault fault;
    json expected;
  };
  const std::vector<Row> rows = {
      {"refused", Fault::refuse(3, "今日已提交", M::kAddPath), json{{"errorcode", 3}, {"msg", "今日已提交"}}},
      {"not JSON", Fault::notJson(M::kAddPath), nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Client c;
    s->addFault(row.fault);
    c.manager->createWorkReport(r);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{"getCallBackForDictionary"});
    // Only the expected keys are compared, so the reply may carry more.
    if (row.expected.is_null()) EXPECT_TRUE(c.delegate->dictionary.is_null());
    else for (const auto& [k, v] : row.expected.items()) EXPECT_EQ(c.delegate->dictionary[k], v) << k;
    s->clearFaults();
  }

  // An expired session: signed in again, sent again once, stored once, and only that
  // answer reported.
  s->clearRecord();
  Client c;
  // The next signed request finds its session expired. The manager signs in again, reported as
  // signedIn, and sends the report once more. The path therefore sees two requests, while the
  // reports table gains one row.
  s->expireSessions();
  r.date = 1773106200;
  c.manager->createWorkReport(r);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && idle(); }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"signedIn", "getCallBackForDictionary"}));
  EXPECT_EQ(c.delegate->dictionary["errorcode"], 0);
  EXPECT_EQ(c.delegate->dictionary["msg"], "提交成功");
  EXPECT_EQ(s->requests(M::kAddPath).size(), 2u);
  EXPECT_EQ(s->db().query("SELECT id FROM reports").size(), 1u);
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

// The road of a report against the server's own routes: the day's figures seed it, it is
// sent with a photo its author uploaded, it comes back in the list as it was sent, and the
// day then counts as reported.
TEST(WorkReportManager, ADayIsCountedReportedAndListedBackByTheServer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  auto& db = s->db();
  const auto company =
      (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
  const std::int64_t moment = 1773106200;  // 09:30 of the harness's day
  // The customer dates from the day before and its visit from an hour before moment. That gives
  // the day one customer trace carrying the customer's status 2, and the instruction ten minutes
  // before gives instructionNum 1.
  const auto shop = standin::customers::addCustomer(db, {company, who.userId, "甲商店", 2, "", 0, 0, moment - 86400});
  standin::customers::addVisit(db, {shop, who.userId, "拜访", "", moment - 3600});
  standin::instructions::addInstruction(db, {who.userId, "signin", "", "签到", 3, 0, 0, "", "", moment - 600});
  // The photo is uploaded through the image route as the signed-in person. Its returned indexStr
  // goes into the report's image list and is expected back unchanged.
  const json upload = {{"userId", std::to_string(who.userId)}, {"companyId", std::to_string(company)}, {"type", "image"}};
  const auto photo = fstest::postForm(h, s.url("API/spot/resource/image/add.do"),
                                      fstest::signedFields(upload.dump(), who.sessionCode),
                                      {{"data", "image.jpg", "image/jpeg", "jpeg"}})
                         .json["ret"]["indexStr"]
                         .get<std::string>();
  Client c;
  // The recorder keeps every event of this one client, so each step waits for the total count to
  // reach its own number.
  auto answered = [&](std::size_t n) { return h.runUntil([&] { return c.delegate->events.size() == n && idle(); }); };

  c.manager->getdailyStatstic(moment);
  ASSERT_TRUE(answered(1));
  EXPECT_EQ(c.delegate->traceNum, 1);
  EXPECT_EQ(c.delegate->instructionNum, 1);
  // hint is 0 before the report; after it, the same day's figures give 36 and a message.
  EXPECT_EQ(c.delegate->hint, 0);
  const json traces = json::array({{{"customerId", shop}, {"customerName", "甲商店"}, {"status", 2}, {"traceNum", 1}}});
  EXPECT_EQ(c.delegate->traces, traces);

  ZOVWorkReport r;
  // The trailing CRLF must survive the round trip, because the listed content is compared with
  // this string byte for byte.
  r.content = "日报总结:个人销售记录1条,个人轨迹1条\r\n";
  r.date = moment;
  r.address = "文三路";
  r.longitude = 120.1551;
  r.latitude = 30.2741;
  r.customerTraces = c.delegate->traces;
  r.imageIndex = json::array({photo});
  r.instructionNum = c.delegate->instructionNum;
  c.manager->createWorkReport(r);
  ASSERT_TRUE(answered(2));
  EXPECT_EQ(c.delegate->dictionary["errorcode"], 0);
  EXPECT_EQ(c.delegate->dictionary["msg"], "提交成功");

  c.manager->getWorkReportList(0, 1, 20);
  ASSERT_TRUE(answered(3));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  const auto back = report(c.delegate->list, 0);
  EXPECT_EQ(back->userId, who.userId);
  EXPECT_EQ(back->content, r.content);
  EXPECT_EQ(back->date, moment);
  EXPECT_EQ(back->address, "文三路");
  EXPECT_DOUBLE_EQ(back->longitude, 120.1551);
  EXPECT_EQ(back->customerTraces, traces);
  EXPECT_EQ(back->imageIndex, json::array({photo}));
  EXPECT_EQ(back->voiceIndex, "");
  // customerTraceNum was never set on r, yet it comes back as 1, matching the one trace sent.
  EXPECT_EQ(back->customerTraceNum, 1);
  EXPECT_EQ(back->instructionNum, 1);
  EXPECT_EQ(back->isReadStatus, 1);
  // realname is the account's name as the server stores it; the report never carried it.
  EXPECT_EQ(back->realname, "测试员");

  // Later that day the figures say so.
  c.manager->getdailyStatstic(moment + 3600);
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(c.delegate->hint, 36);
  EXPECT_FALSE(c.delegate->msg.value_or("").empty());

  // The author opening their own report is no reviewer of it.
  c.manager->getWorkReportDetail(back->reportID);
  ASSERT_TRUE(answered(5));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(report(c.delegate->list, 0)->content, r.content);
  EXPECT_EQ(report(c.delegate->list, 0)->auditPeople, json::array());
}

// Fresh records carry these defaults, which the parsing test above relies on where keys are
// absent.
TEST(WorkReportRecords, NewRecordsStartEmpty) {
  ZOVWorkReport r;
  EXPECT_EQ(r.reportID, 0);
  EXPECT_EQ(r.imageIndex, json::array());
  EXPECT_EQ(r.profile_record, nullptr);
  ZOVAudioForWorkReport audio;
  EXPECT_FLOAT_EQ(audio.height, 56);
  EXPECT_FALSE(audio.isAudioMessage);
  EXPECT_FALSE(audio.mid.has_value());
  ZOVDaily daily;
  EXPECT_EQ(daily.dailyid, 0);
  EXPECT_EQ(daily.username, "");
}
