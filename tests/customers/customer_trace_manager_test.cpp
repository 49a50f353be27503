// The visit and follower client: what each operation sends, how replies and failures reach
// the delegate (the follower add answered without its follower included), the records'
// binding, a re-login in between, and the client against the server's own routes.
#include <gtest/gtest.h>

#include <fstream>

#include "Core/LocalFileManager.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Home/ZOVphotoManager.h"
#include "server/customers.h"
#include "server/messages.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using CTM = ZOVCustomer_traceManager;

namespace {

class TraceRecorder : public fstest::Recording<ZOVCustomer_traceManagerDelegate>, public PhotoManagerDelegate {
 public:
  std::shared_ptr<ZOVCustomer_follower> added;
  void finishCreateCustomertrace(const std::string& t) override { events.push_back("finishCreateCustomertrace:" + t); }
  void finishCreateFollower(const std::shared_ptr<ZOVCustomer_follower>& f) override {
    added = f;
    events.push_back(f ? "finishCreateFollower:" + std::to_string(f->followerId) : "finishCreateFollower:none");
  }
  void finishAddPhotoMessage(const std::optional<std::string>& id) override {
    events.push_back("uploaded");
    uploads.push_back(id.value_or(""));
  }
  void finishVoiceMessage(const std::optional<std::string>& id) override {
    events.push_back("uploaded");
    uploads.push_back(id.value_or(""));
  }
  std::vector<std::string> uploads;
};

struct TraceClient {
  std::shared_ptr<TraceRecorder> delegate = std::make_shared<TraceRecorder>();
  std::shared_ptr<CTM> manager = std::make_shared<CTM>();
  TraceClient() { manager->setDelegate(delegate); }
};

template <class R>
std::shared_ptr<R> traceRecordAt(const RecordList& list, std::size_t i) {
  return std::dynamic_pointer_cast<R>(list.at(i));
}

ZOVCustomer_trace traceVisit(std::int32_t customerId, const std::string& content) {
  ZOVCustomer_trace t;
  t.customerId = customerId;
  t.content = content;
  return t;
}

}  // namespace

// One table drives every operation: each row builds a fresh client, runs one call, and compares
// the keys the server received on that row's path with the expected set. All values go out as
// strings, and doubles are printed with six decimals, so 120.1551 is sent as "120.155100".
TEST(CustomerTraceManager, EachOperationSendsItsKeys) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  // Merges the signed-in account's own keys with each call's keys, so each expected set lists only
  // what the operation adds.
  auto with = [&](const json& extra) { return fstest::accountKeys(who, extra); };
  ZOVCustomer_trace full = traceVisit(12, "上门拜访");
  full.address = "文三路";
  full.longitude = 120.1551;
  full.latitude = 30.2741;
  full.imageIndex = std::vector<std::string>{"http://h/files/a.jpg", "http://h/files/b.jpg"};
  full.voiceIndex = "http://h/files/v.amr";
  // auditPeople is set but never appears in any expected set, so the add request never sends it.
  // The checks after the loop then confirm it is still an array.
  full.auditPeople = json::array();
  ZOVCustomer_trace emptyList = traceVisit(12, "");
  // emplace engages the optional with an empty vector. Compared with the unset list above, this is
  // what decides whether imageIndexList is sent as [] (plainWithList) or left out (plain).
  emptyList.imageIndex.emplace();
  ZOVCustomer_follower follower;
  follower.customerId = 12;
  follower.userId = 31;
  // These are the keys for a visit with only a customer: content and address are sent as empty
  // text and the coordinates as zero, while an unset voiceIndex is not sent at all.
  const json plain = {{"customerId", "12"}, {"content", ""}, {"address", ""},
                      {"longitude", "0.000000"}, {"latitude", "0.000000"}};
  json plainWithList = plain;
  plainWithList["imageIndexList"] = json::array();
  struct Row {
    const char* name;
    const char* path;
    std::function<void(TraceClient&)> call;
    json sent;
  };
  // A zero id is left out rather than sent. Listing by writer (customer 0, staff 7) sends staffId
  // and no customerId, customer 12 with staff 0 sends no staffId, and getFollowerList(0) sends
  // only the account keys.
  const std::vector<Row> rows = {
      {"visits of a customer", CTM::kTraceListPath, [](TraceClient& c) { c.manager->getCustomertraceList(12, 0, 1, 20); },
       with({{"customerId", "12"}, {"page", "1"}, {"pageSize", "20"}})},
      {"visits of a writer", CTM::kTraceListPath, [](TraceClient& c) { c.manager->getCustomertraceList(0, 7, 2, 20); },
       with({{"staffId", "7"}, {"page", "2"}, {"pageSize", "20"}})},
      {"a full visit", CTM::kTraceAddPath, [&](TraceClient& c) { c.manager->createCustomertrace(full); },
       with({{"customerId", "12"}, {"content", "上门拜访"}, {"address", "文三路"}, {"longitude", "120.155100"},
             {"latitude", "30.274100"}, {"imageIndexList", {"http://h/files/a.jpg", "http://h/files/b.jpg"}},
             {"voiceIndex", "http://h/files/v.amr"}})},
      {"no photo list, empty voice", CTM::kTraceAddPath,
       [](TraceClient& c) { c.manager->createCustomertrace(traceVisit(12, "")); }, with(plain)},
      {"an empty photo list", CTM::kTraceAddPath, [&](TraceClient& c) { c.manager->createCustomertrace(emptyList); },
       with(plainWithList)},
      {"a follower", CTM::kFollowerAddPath, [&](TraceClient& c) { c.manager->createFollower(follower); },
       with({{"customerId", "12"}, {"followersUserId", "31"}})},
      {"followers", CTM::kFollowerListPath, [](TraceClient& c) { c.manager->getFollowerList(12); },
       with({{"customerId", "12"}})},
      {"followers of no customer", CTM::kFollowerListPath, [](TraceClient& c) { c.manager->getFollowerList(0); },
       with(json::object())},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A new TraceClient per row keeps one row's manager state and recorded events from reaching
    // the next row.
    TraceClient c;
    EXPECT_EQ(fstest::sentParameters(h, s, row.path, [&] { row.call(c); }), row.sent);
  }
  // The record handed over is not changed by sending it.
  EXPECT_EQ(full.imageIndex->size(), 2u);
  EXPECT_TRUE(full.auditPeople.is_array());
}

// Each row injects one server fault or reply on a single path and expects exactly one delegate
// event. Failures of the add call mostly arrive as finishGetNSString, but a dropped connection
// arrives as requestFailed, the same as the other calls.
TEST(CustomerTraceManager, RepliesAndFailuresReachTheDelegateOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  using fstest::body;
  ZOVCustomer_follower follower;
  follower.customerId = 12;
  follower.userId = 31;
  const auto list = [](TraceClient& c) { c.manager->getCustomertraceList(12, 0, 1, 20); };
  const auto add = [](TraceClient& c) { c.manager->createCustomertrace(traceVisit(12, "x")); };
  const auto follow = [&](TraceClient& c) { c.manager->createFollower(follower); };
  const auto followers = [](TraceClient& c) { c.manager->getFollowerList(12); };
  // The path constants are copied into strings once, so each Fault below can name the route it
  // applies to.
  const std::string L = CTM::kTraceListPath, A = CTM::kTraceAddPath, F = CTM::kFollowerAddPath,
                    G = CTM::kFollowerListPath;
  struct Row {
    const char* name;
    std::function<void(TraceClient&)> call;
    Fault fault;
    std::string expected;
  };
  // Worked cases from the rows: a ret holding [{id 1}, 3, {id 2}] yields two records because the
  // bare number is skipped. A follower ret that is a list, or is missing, hands over a null
  // follower ("none"). A refusal with an empty or missing message falls back to the default
  // failure text.
  const std::vector<Row> rows = {
      {"visits, ret empty", list, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), L), "finishGetList:0"},
      {"visits, ret missing", list, Fault::answer(body(R"({"errorcode":0})"), L), "finishGetList:0"},
      {"visits, non-objects skipped", list, Fault::answer(body(R"({"ret":[{"id":1},3,{"id":2}]})"), L), "finishGetList:2"},
      {"visits refused", list, Fault::refuse(3, "无权操作", L), "requestFailed:无权操作"},
      {"visits refused, no msg", list, Fault::answer(body(R"({"errorcode":3})"), L), "requestFailed:操作失败，请稍后再试"},
      {"visits not JSON", list, Fault::notJson(L), "requestFailed:操作失败，请稍后再试"},
      {"visits dropped", list, Fault::drop(L), "requestFailed:网络好像有点问题:3"},
      {"add, no msg", add, Fault::answer(body(R"({"errorcode":0})"), A), "finishCreateCustomertrace:操作成功"},
      {"add, msg", add, Fault::answer(body(R"({"errorcode":0,"msg":"添加成功"})"), A), "finishCreateCustomertrace:添加成功"},
      {"add refused, no msg", add, Fault::answer(body(R"({"errorcode":4})"), A), "finishGetNSString:操作失败"},
      {"add refused", add, Fault::refuse(3, "内容不能为空", A), "finishGetNSString:内容不能为空"},
      {"add not JSON", add, Fault::notJson(A), "finishGetNSString:操作失败，请稍后再试"},
      {"add dropped", add, Fault::drop(A), "requestFailed:网络好像有点问题:3"},
      {"follower answered", follow,
       Fault::answer(body(R"({"errorcode":0,"ret":{"id":7,"userId":31,"realname":"刘芳","avatar":"http://h/a.png"}})"), F),
       "finishCreateFollower:7"},
      {"follower added, none answered", follow, Fault::answer(body(R"({"errorcode":0})"), F), "finishCreateFollower:none"},
      {"follower added, ret a list", follow, Fault::answer(body(R"({"errorcode":0,"ret":[{"id":7}]})"), F),
       "finishCreateFollower:none"},
      {"follower refused", follow, Fault::refuse(3, "该同事已是共同跟进人", F), "requestFailed:该同事已是共同跟进人"},
      {"follower not JSON", follow, Fault::notJson(F), "requestFailed:操作失败，请稍后再试"},
      {"follower dropped", follow, Fault::drop(F), "requestFailed:网络好像有点问题:3"},
      {"followers, ret an object", followers, Fault::answer(body(R"({"errorcode":0,"ret":{"id":1}})"), G),
       "finishGetList:0"},
      {"followers refused", followers, Fault::refuse(3, "", G), "requestFailed:操作失败，请稍后再试"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TraceClient c;
    // The fault is cleared at the end of each row so it cannot touch the next row's request.
    s->addFault(row.fault);
    row.call(c);
    // The wait stops at the first event once the harness is idle. Comparing against a one-element
    // vector afterwards is what shows that no second callback followed.
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    s->clearFaults();
  }
  // The follower the server named is the one handed over.
  TraceClient c;
  s->addFault(Fault::answer(body(R"({"errorcode":0,"ret":{"id":7,"userId":31,"realname":"刘芳","avatar":"http://h/a.png"}})"), F));
  follow(c);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
  ASSERT_TRUE(c.delegate->added);
  EXPECT_EQ(c.delegate->added->userId, 31);
  EXPECT_EQ(c.delegate->added->realname, "刘芳");
  EXPECT_EQ(c.delegate->added->avatar, "http://h/a.png");
}

// Binding is static and needs no server. Numbers and numeric text bind alike, missing or null
// fields become zero, and text with a tail keeps its leading digits, so "12条" gives msgNum 12.
TEST(CustomerTraceManager, RecordsAreBoundByTheirRules) {
  struct Row {
    const char* name;
    json reply;
    double latitude;
    std::int32_t msgNum;
  };
  const std::vector<Row> rows = {
      {"numbers", {{"latitude", 39.915}, {"msgNum", 3}}, 39.915, 3},
      {"texts", {{"latitude", "39.915"}, {"msgNum", "3"}}, 39.915, 3},
      {"missing", json::object(), 0.0, 0},
      {"null", {{"latitude", nullptr}, {"msgNum", nullptr}}, 0.0, 0},
      {"text with a tail", {{"msgNum", "12条"}}, 0.0, 12},
  };
  for (const auto& row : rows) {
    const auto t = CTM::bindTrace(row.reply);
    EXPECT_DOUBLE_EQ(t->latitude, row.latitude) << row.name;
    EXPECT_EQ(t->msgNum, row.msgNum) << row.name;
  }
  // Mixed types are coerced: id "57" becomes 57, a numeric userName 1234.9 becomes the text
  // "1234", addTime 1773100000.6 is truncated to 1773100000, and a null chargeAvatar becomes empty
  // text.
  const auto t = CTM::bindTrace({{"id", "57"}, {"userName", 1234.9}, {"content", "拜访"}, {"addTime", 1773100000.6},
                                 {"imageIndexList", {"http://h/files/a.jpg"}}, {"voiceIndex", "http://h/files/v.amr"},
                                 {"chargeAvatar", nullptr}, {"longitude", 120.1551}, {"customerId", 9}});
  EXPECT_EQ(t->traceID, 57);
  EXPECT_EQ(t->userName, "1234");
  EXPECT_EQ(t->content, "拜访");
  EXPECT_EQ(t->addTime, 1773100000);
  ASSERT_TRUE(t->imageIndex);
  EXPECT_EQ(*t->imageIndex, std::vector<std::string>{"http://h/files/a.jpg"});
  EXPECT_EQ(t->voiceIndex, "http://h/files/v.amr");
  EXPECT_EQ(t->chargeAvatar, "");
  EXPECT_DOUBLE_EQ(t->longitude, 120.1551);
  EXPECT_EQ(t->customerId, 0);  // not read from replies
  // A photo list given as plain text leaves imageIndex unset, and a numeric voiceIndex binds as
  // empty text.
  const auto bare = CTM::bindTrace({{"imageIndexList", "a.jpg"}, {"voiceIndex", 5}});
  EXPECT_FALSE(bare->imageIndex);
  EXPECT_EQ(bare->voiceIndex, "");

  // Unlike bindTrace, bindFollower does take customerId from the reply; a text userId "31" binds
  // as 31 and a null addTime as 0.
  const auto f = CTM::bindFollower({{"id", 7}, {"userId", "31"}, {"realname", "刘芳"}, {"avatar", "a.png"},
                                    {"customerId", 12}, {"addTime", nullptr}});
  EXPECT_EQ(f->followerId, 7);
  EXPECT_EQ(f->userId, 31);
  EXPECT_EQ(f->realname, "刘芳");
  EXPECT_EQ(f->avatar, "a.png");
  EXPECT_EQ(f->customerId, 12);
  EXPECT_EQ(f->addTime, 0);
}

// Customer 99999 has no record, so the replayed call is refused. Each row therefore expects the
// re-login event followed by exactly one refusal.
TEST(CustomerTraceManager, AnExpiredSessionAnswersNothingAndReplaysEachOperationOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  ZOVCustomer_follower follower;
  follower.customerId = 99999;
  follower.userId = 1;
  const std::vector<std::pair<std::string, std::function<void(TraceClient&)>>> calls = {
      {CTM::kTraceListPath, [](TraceClient& c) { c.manager->getCustomertraceList(99999, 0, 1, 20); }},
      {CTM::kTraceAddPath, [](TraceClient& c) { c.manager->createCustomertrace(traceVisit(99999, "x")); }},
      {CTM::kFollowerAddPath, [&](TraceClient& c) { c.manager->createFollower(follower); }},
      {CTM::kFollowerListPath, [](TraceClient& c) { c.manager->getFollowerList(99999); }},
  };
  const std::vector<std::string> expected = {"requestFailed:无权操作", "finishGetNSString:无权操作",
                                             "requestFailed:无权操作", "requestFailed:无权操作"};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(calls[i].first);
    TraceClient c;
    // Clearing the record and expiring sessions before each call makes the count of two requests
    // below belong to this call alone: the expired one and its replay.
    s->clearRecord();
    s->expireSessions();
    calls[i].second(c);
    // Waiting for exactly two events means a second replay or a duplicate callback would leave the
    // count wrong and fail the expectation that follows.
    ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"signedIn", expected[i]}));
    EXPECT_EQ(s->requests(calls[i].first).size(), 2u);
  }
}

// The client against the server's own routes: a visit with the writer's own photo and
// voice note, listed newest first with its files and replies counted; someone else's
// upload refused; a follower added by the owner, listed, and not added twice.
TEST(CustomerTraceManager, VisitsAndFollowersGoThroughTheServer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  // The colleague, customer and older visit created below are put in the signed-in user's company,
  // so the server's routes treat them as that user's own data.
  auto who = fstest::signIn(h, s, "|2|");
  auto& db = s->db();
  const auto company = (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
  standin::users::NewUser colleague;
  colleague.mobile = "13900000078";
  colleague.password = "pw";
  colleague.realname = "刘芳";
  colleague.companyId = company;
  colleague.supUser = who.userId;
  colleague.avatar = "pictures/liu.png";
  const auto liu = standin::users::addUser(db, colleague);
  const auto shop = standin::customers::addCustomer(db, {company, who.userId, "甲商店", 0, "", 0, 0, 1773000000, "", ""});
  // The older visit is written by the colleague a few hundred seconds after the customer was
  // created. It becomes the second entry once the new visit is listed.
  standin::customers::addVisit(db, {shop, liu, "旧的拜访", "", 1773000500});

  TraceClient c;
  // Events accumulate across the whole test, so each step waits for the running total (1, 2, … 7)
  // rather than a fresh count.
  auto answered = [&](std::size_t n) {
    return h.runUntil([&] { return c.delegate->events.size() == n && fstest::idle(); });
  };
  auto photos = std::make_shared<ZOVphotoManager>();
  // The photo manager shares the trace delegate, so the upload counts as event 1 and its returned
  // id is recorded in uploads.
  photos->setDelegate(c.delegate);
  auto photo = photos->newPictureMessage();
  // A file is written at the photo's local path before submitting, so the upload has bytes to
  // send.
  std::ofstream(LocalFileManager::manager()->pathForImageFile(photo->mid), std::ios::binary) << "jpeg bytes";
  photos->submitPhotoMessage(photo);
  ASSERT_TRUE(answered(1));
  ASSERT_EQ(c.delegate->uploads.size(), 1u);

  ZOVCustomer_trace visit = traceVisit(static_cast<std::int32_t>(shop), "带样品拜访");
  visit.address = "文三路 18 号";
  visit.longitude = 120.1551;
  visit.latitude = 30.2741;
  // The visit references the id returned by the upload above. The later foreign-file case shows
  // the server accepts only the writer's own uploads.
  visit.imageIndex = std::vector<std::string>{c.delegate->uploads[0]};
  c.manager->createCustomertrace(visit);
  ASSERT_TRUE(answered(2));
  EXPECT_EQ(c.delegate->events.back(), "finishCreateCustomertrace:添加成功");
  // MAX(id) picks the visit just added. The reply attached to it is why the newest entry reports
  // msgNum 1 while the older one reports 0.
  const auto visitId = (*db.queryOne("SELECT MAX(id) AS id FROM visits"))["id"].get<std::int64_t>();
  standin::messages::addMessage(db, company, liu, 2, visitId, "好", 1773100000);

  c.manager->getCustomertraceList(static_cast<std::int32_t>(shop), 0, 1, 20);
  ASSERT_TRUE(answered(3));
  ASSERT_EQ(c.delegate->list.size(), 2u);
  const auto newest = traceRecordAt<ZOVCustomer_trace>(c.delegate->list, 0);
  EXPECT_EQ(newest->content, "带样品拜访");
  EXPECT_EQ(newest->userId, who.userId);
  EXPECT_EQ(newest->msgNum, 1);
  EXPECT_DOUBLE_EQ(newest->latitude, 30.2741);
  EXPECT_EQ(newest->address, "文三路 18 号");
  ASSERT_TRUE(newest->imageIndex);
  EXPECT_EQ(*newest->imageIndex, std::vector<std::string>{c.delegate->uploads[0]});
  EXPECT_EQ(newest->voiceIndex, "");
  const auto older = traceRecordAt<ZOVCustomer_trace>(c.delegate->list, 1);
  // The older visit's userName and chargeAvatar come from the colleague's user row, not from the
  // visit itself.
  EXPECT_EQ(older->userName, "刘芳");
  EXPECT_EQ(older->chargeAvatar, "pictures/liu.png");
  EXPECT_EQ(older->msgNum, 0);

  // A file that is not the writer's own upload is refused and nothing is stored.
  ZOVCustomer_trace foreign = visit;
  // The URL is on the server's own files route but is not this writer's upload. The visit count of
  // 2 below confirms that nothing was stored.
  foreign.imageIndex = std::vector<std::string>{s.baseURL() + "files/not-mine.jpg"};
  c.manager->createCustomertrace(foreign);
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(c.delegate->events.back(), "finishGetNSString:只能使用自己上传的文件");
  EXPECT_EQ((*db.queryOne("SELECT COUNT(*) AS n FROM visits"))["n"], 2);

  ZOVCustomer_follower follower;
  follower.customerId = static_cast<std::int32_t>(shop);
  follower.userId = static_cast<std::int32_t>(liu);
  c.manager->createFollower(follower);
  ASSERT_TRUE(answered(5));
  ASSERT_TRUE(c.delegate->added);
  EXPECT_EQ(c.delegate->added->userId, liu);
  EXPECT_EQ(c.delegate->added->realname, "刘芳");
  EXPECT_EQ(c.delegate->added->customerId, shop);
  EXPECT_GT(c.delegate->added->followerId, 0);
  // Adding the same follower a second time is refused, and the refusal arrives as requestFailed
  // rather than as a null follower.
  c.manager->createFollower(follower);
  ASSERT_TRUE(answered(6));
  EXPECT_EQ(c.delegate->events.back(), "requestFailed:该同事已是共同跟进人");
  c.manager->getFollowerList(static_cast<std::int32_t>(shop));
  ASSERT_TRUE(answered(7));
  // After the refused duplicate the list still holds one follower, and its avatar is the
  // colleague's stored path.
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(traceRecordAt<ZOVCustomer_follower>(c.delegate->list, 0)->avatar, "pictures/liu.png");
}
