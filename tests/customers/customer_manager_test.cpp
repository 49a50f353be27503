// The customer client: what each operation sends, how replies and failures reach the
// delegate (a detail without its customer fails), the record's binding rules, a re-login
// in between, and the operations against the server's own customer routes.
#include <gtest/gtest.h>

#include "Customers/ZOVCustomerManager.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using CM = ZOVCustomerManager;

namespace {

// Each customer callback pushes one "callback:text" string onto events, so a test can compare the
// whole sequence at once. detail keeps the last customer passed in, for checking its fields.
class CustomerRecorder : public fstest::Recording<customerManagerDelegate> {
 public:
  std::shared_ptr<ZOVCustomer> detail;

  // Reads c->name without a null check. The rows below expect a detail reply that lacks its
  // customer to arrive as requestFailed, not here.
  void finishGeCustomerDetail(const std::shared_ptr<ZOVCustomer>& c) override {
    detail = c;
    events.push_back("finishGeCustomerDetail:" + c->name);
  }
  void finishupdateCustomerStats(const std::string& t) override { events.push_back("finishupdateCustomerStats:" + t); }
  void finishbindCustomer(const std::string& t) override { events.push_back("finishbindCustomer:" + t); }
  void finishCreateCustomer(const std::string& t) override { events.push_back("finishCreateCustomer:" + t); }
};

// Pairs a new manager with a new recorder, wired up in the constructor. Each row of a table
// therefore starts with an empty event list and no earlier request in flight on that manager.
struct CustomerClient {
  std::shared_ptr<CustomerRecorder> delegate = std::make_shared<CustomerRecorder>();
  std::shared_ptr<CM> manager = std::make_shared<CM>();
  CustomerClient() { manager->setDelegate(delegate); }
};

// The list holds base records, so the cast gives null for any entry that is not a ZOVCustomer.
// at() throws when i is past the end.
std::shared_ptr<ZOVCustomer> customerAt(const RecordList& list, std::size_t i) {
  return std::dynamic_pointer_cast<ZOVCustomer>(list.at(i));
}

// Dereferences the queried row without checking it, so userId must name an existing user.
std::int64_t companyOf(fstest::ServerFixture& s, std::int64_t userId) {
  return (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {userId}))["company_id"].get<std::int64_t>();
}

}  // namespace

// Each row runs one call on a fresh client and compares the exact parameter set captured on its
// path. A key that is expected to be absent is therefore checked as firmly as one that is present.
TEST(CustomerManager, EachOperationSendsItsKeys) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  const json account = fstest::accountKeys(who);
  auto with = [&](const json& extra) { return fstest::accountKeys(who, extra); };
  // Empty name and id 0. The bare row below shows both keys left out, while the other text fields
  // still go as empty strings.
  ZOVCustomer bare;  // a new customer with nothing filled in
  ZOVCustomer full;
  full.customerID = 57;
  full.name = "甲商店";
  full.status = 3;
  full.address = "文三路";
  full.chargeName = "张三";
  full.chargeAvatar = "a.png";
  full.website = "http://w";
  full.introduction = "备注";
  full.longitude = 120.1551;
  full.latitude = 30.2741;
  // traceNum appears in none of the expected key sets, so a change that starts sending it breaks
  // the save rows.
  full.traceNum = 9;  // never sent
  full.customerContactEntityList =
      json::array({{{"id", 3}, {"name", "甲"}, {"telephone", "1"}}, {{"id", "4"}, {"operate", "d"}}});
  ZOVCustomer noContacts = full;
  noContacts.customerContactEntityList = json::array();
  // Coordinates go as six-decimal text, so 0 becomes "0.000000". status 0 is still sent as "0".
  const json bareKeys = with({{"chargeAvatar", ""}, {"chargeName", ""}, {"address", ""}, {"website", ""},
                              {"introduction", ""}, {"longitude", "0.000000"}, {"latitude", "0.000000"},
                              {"status", "0"}});
  // 120.1551 with six decimals gives "120.155100", and 30.2741 gives "30.274100". The id 57 goes
  // as the string "57".
  const json noContactKeys = with({{"chargeAvatar", "a.png"}, {"chargeName", "张三"}, {"address", "文三路"},
                                   {"website", "http://w"}, {"introduction", "备注"}, {"name", "甲商店"},
                                   {"longitude", "120.155100"}, {"latitude", "30.274100"}, {"status", "3"},
                                   {"id", "57"}});
  // The only difference from noContactKeys is the contact array, sent as the same JSON it was set
  // to. An empty array, as in noContacts, is left out.
  json fullKeys = noContactKeys;
  fullKeys["customerContactEntityList"] = full.customerContactEntityList;
  struct Row {
    const char* name;
    const char* path;
    std::function<void(CM&)> call;
    json sent;
  };
  // Status -1 and empty name, sub-name and sort leave those keys out. In the next row, status 0
  // and sort "0" are sent, so 0 counts as a real value there.
  const std::vector<Row> rows = {
      {"list, no filters", CM::kListPath, [](CM& m) { m.getCustomerList("", "", -1, 1, 20, 0, ""); },
       with({{"page", "1"}, {"pageSize", "20"}, {"flag", "0"}})},
      {"list, every filter", CM::kListPath, [](CM& m) { m.getCustomerList("甲", "李四", 0, 2, 20, 1, "0"); },
       with({{"name", "甲"}, {"subName", "李四"}, {"orderByStr", "0"}, {"status", "0"}, {"page", "2"},
             {"pageSize", "20"}, {"flag", "1"}})},
      {"detail without an id", CM::kDetailPath, [](CM& m) { m.getCustomerDetail(0); }, account},
      {"detail", CM::kDetailPath, [](CM& m) { m.getCustomerDetail(12); }, with({{"customerId", "12"}})},
      {"stage", CM::kStatusPath, [](CM& m) { m.updateCustomerStats(4, 12); }, with({{"status", "4"}, {"id", "12"}})},
      {"new, bare", CM::kSavePath, [&](CM& m) { m.createCustomer(bare); }, bareKeys},
      {"changed, no contacts", CM::kSavePath, [&](CM& m) { m.createCustomer(noContacts); }, noContactKeys},
      {"changed, contacts", CM::kSavePath, [&](CM& m) { m.createCustomer(full); }, fullKeys},
      {"bind", CM::kBindPath, [](CM& m) { m.bindCustomer(8, 12); },
       json{{"userId", std::to_string(who.userId)}, {"instructionId", "8"}, {"customerId", "12"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CustomerClient c;
    EXPECT_EQ(fstest::sentParameters(h, s, row.path, [&] { row.call(*c.manager); }), row.sent);
  }
}

// Every row installs one fault on its path and expects exactly one event. The wait ends at the
// first event once all is idle, and the whole-vector comparison then catches any second delivery.
TEST(CustomerManager, RepliesAndFailuresReachTheDelegateOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  using fstest::body;
  const auto list = [](CM& m) { m.getCustomerList("", "", -1, 1, 20, 0, ""); };
  const auto detail = [](CM& m) { m.getCustomerDetail(5); };
  const auto stage = [](CM& m) { m.updateCustomerStats(2, 5); };
  const auto save = [](CM& m) {
    ZOVCustomer c;
    c.name = "甲";
    m.createCustomer(c);
  };
  const auto bindTo = [](CM& m) { m.bindCustomer(1, 5); };
  struct Row {
    const char* name;
    std::function<void(CM&)> call;
    Fault fault;
    std::string expected;
  };
  // An empty, absent or object ret all come back as a zero-length list. A refusal with an empty or
  // missing msg falls back to the generic failure text.
  const std::vector<Row> rows = {
      {"list, ret empty", list, Fault::answer(body(R"({"errorcode":0,"ret":[]})"), CM::kListPath), "finishGetList:0"},
      {"list, ret absent", list, Fault::answer(body(R"({"errorcode":0})"), CM::kListPath), "finishGetList:0"},
      {"list, ret an object", list, Fault::answer(body(R"({"errorcode":0,"ret":{"id":1}})"), CM::kListPath),
       "finishGetList:0"},
      {"list refused", list, Fault::refuse(3, "无权查看", CM::kListPath), "requestFailed:无权查看"},
      {"list refused, empty msg", list, Fault::refuse(3, "", CM::kListPath), "requestFailed:操作失败，请稍后再试"},
      {"list refused, no msg", list, Fault::answer(body(R"({"errorcode":3})"), CM::kListPath),
       "requestFailed:操作失败，请稍后再试"},
      {"list not JSON", list, Fault::notJson(CM::kListPath), "requestFailed:操作失败，请稍后再试"},
      {"list dropped", list, Fault::drop(CM::kListPath), "requestFailed:网络好像有点问题:3"},
      {"detail", detail, Fault::answer(body(R"({"errorcode":0,"ret":{"name":"甲"}})"), CM::kDetailPath),
       "finishGeCustomerDetail:甲"},
      // Not a blank customer reported as fetched.
      {"detail without ret", detail, Fault::answer(body(R"({"errorcode":0})"), CM::kDetailPath),
       "requestFailed:操作失败，请稍后再试"},
      {"detail, ret a list", detail, Fault::answer(body(R"({"errorcode":0,"ret":[{"name":"甲"}]})"), CM::kDetailPath),
       "requestFailed:操作失败，请稍后再试"},
      {"detail refused", detail, Fault::refuse(3, "无权查看", CM::kDetailPath), "requestFailed:无权查看"},
      {"detail not JSON", detail, Fault::notJson(CM::kDetailPath), "requestFailed:操作失败，请稍后再试"},
      {"detail dropped", detail, Fault::drop(CM::kDetailPath), "requestFailed:网络好像有点问题:3"},
      {"stage, no msg", stage, Fault::answer(body(R"({"errorcode":0})"), CM::kStatusPath),
       "finishupdateCustomerStats:操作成功"},
      {"stage refused, no msg", stage, Fault::answer(body(R"({"errorcode":5,"msg":""})"), CM::kStatusPath),
       "finishGetNSString:操作失败"},
      {"stage not JSON", stage, Fault::notJson(CM::kStatusPath), "finishGetNSString:操作失败，请稍后再试"},
      {"save", save, Fault::answer(body(R"({"errorcode":0,"msg":"保存成功"})"), CM::kSavePath),
       "finishCreateCustomer:保存成功"},
      {"save refused", save, Fault::refuse(3, "公司名称不能为空", CM::kSavePath), "finishGetNSString:公司名称不能为空"},
      {"save refused, no msg", save, Fault::answer(body(R"({"errorcode":3,"msg":null})"), CM::kSavePath),
       "finishGetNSString:操作失败"},
      {"save dropped", save, Fault::drop(CM::kSavePath), "requestFailed:网络好像有点问题:3"},
      {"bind", bindTo, Fault::answer(body(R"({"errorcode":0,"msg":""})"), CM::kBindPath), "finishbindCustomer:操作成功"},
      {"bind refused", bindTo, Fault::refuse(3, "无权操作", CM::kBindPath), "finishGetNSString:无权操作"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CustomerClient c;
    s->addFault(row.fault);
    row.call(*c.manager);
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    // Faults are cleared per row so that one row's canned answer never reaches the next row's
    // request.
    s->clearFaults();
  }
}

// One list reply exercises the binding rules. Numeric text becomes numbers, so "15" gives 15 and
// "2" gives 2. Numbers become text or integers by truncation, so 123.9 gives "123" and 4.8 gives
// 4. "1773100500x" keeps its leading digits, and null becomes "" or 0.
TEST(CustomerManager, RecordsAreBoundByTheirRules) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  CustomerClient c;
  const json contacts = json::array({{{"id", 3}, {"name", "甲"}}});
  const json reply = {
      {"errorcode", 0},
      {"ret", json::array({
                  {{"id", "15"}, {"name", 123.9}, {"status", 4.8}, {"addTime", "1773100500x"}, {"address", nullptr},
                   {"latitude", 39.915}, {"longitude", "116.404"}, {"chargeName", "张三"},
                   {"customerContactEntityList", contacts}, {"attachmentList", "kept"}, {"followerNum", "2"},
                   {"lastConnectTime", 1773100600}, {"companyId", 7}, {"website", "http://w"}},
                  "not an object",
                  {{"latitude", "39.915"}, {"userId", nullptr}},
              })}};
  s->addFault(Fault::answer(fstest::body(reply.dump()), CM::kListPath));
  c.manager->getCustomerList("", "", -1, 1, 20, 0, "");
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
  // Three entries are sent. The non-object string is skipped, so two customers reach the delegate.
  ASSERT_EQ(c.delegate->events, std::vector<std::string>{"finishGetList:2"});
  const auto& a = *customerAt(c.delegate->list, 0);
  EXPECT_EQ(a.customerID, 15);
  EXPECT_EQ(a.name, "123");
  EXPECT_EQ(a.status, 4);
  EXPECT_EQ(a.addTime, 1773100500);
  EXPECT_EQ(a.address, "");
  EXPECT_DOUBLE_EQ(a.latitude, 39.915);
  EXPECT_DOUBLE_EQ(a.longitude, 116.404);
  EXPECT_EQ(a.chargeName, "张三");
  EXPECT_EQ(a.customerContactEntityList, contacts);
  // A string attachmentList is kept as it came. An absent trace list stays JSON null rather than
  // becoming an empty array.
  EXPECT_EQ(a.attachmentList, "kept");
  EXPECT_TRUE(a.customerTraceEntityList.is_null());
  EXPECT_EQ(a.followerNum, 2);
  EXPECT_EQ(a.lastConnectTime, 1773100600);
  EXPECT_EQ(a.companyId, 7);
  EXPECT_EQ(a.website, "http://w");
  EXPECT_FALSE(a.rowSelected);
  // The sparse third entry: latitude parsed from text, userId null read as 0, and every absent
  // field left at its default.
  const auto& b = *customerAt(c.delegate->list, 1);
  EXPECT_DOUBLE_EQ(b.latitude, 39.915);
  EXPECT_EQ(b.userId, 0);
  EXPECT_EQ(b.customerID, 0);
  EXPECT_DOUBLE_EQ(b.longitude, 0.0);
}

// The save is refused for the expired session, a sign-in follows, and the save is replayed once.
// The server sees two requests but stores a single row, and the delegate hears signedIn before the
// save result.
TEST(CustomerManager, AnExpiredSessionIsSignedInAgainAndTheSaveMadeOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  s->clearRecord();
  CustomerClient c;
  s->expireSessions();
  ZOVCustomer customer;
  customer.name = "再来一次";
  c.manager->createCustomer(customer);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && fstest::idle(); }));
  ASSERT_EQ(c.delegate->events.at(0), "signedIn");
  EXPECT_EQ(c.delegate->events.at(1).rfind("finishCreateCustomer:", 0), 0u) << c.delegate->events.at(1);
  EXPECT_EQ(s->requests(CM::kSavePath).size(), 2u);
  EXPECT_EQ(s->db().query("SELECT id FROM customers WHERE name = '再来一次'").size(), 1u);
  EXPECT_TRUE(c.manager->minionsArray().empty());
  // createCustomer does not write the new id back into the record it was given.
  EXPECT_EQ(customer.customerID, 0);  // the caller's record is not touched
}

// A customer's road against the server's own routes: made with two contacts, listed,
// fetched whole, re-staged, an entry bound to it.
TEST(CustomerManager, ACustomerIsSavedListedFetchedAndRestagedByTheServer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  auto& db = s->db();
  // The older customer is created in the signed-in person's own company and owned by that person,
  // so it appears in their list beside the new one.
  const auto company = companyOf(s, who.userId);
  const auto older = standin::customers::addCustomer(db, {company, who.userId, "乙公司", 1, "", 0, 0, 1773000000});
  CustomerClient c;
  // Events pile up on the one client across all steps. answered(n) waits for the nth event, so
  // each step must add exactly one.
  auto answered = [&](std::size_t n) {
    return h.runUntil([&] { return c.delegate->events.size() == n && fstest::idle(); });
  };

  ZOVCustomer made;
  made.name = "甲公司";
  made.status = 2;
  made.address = "浙江省杭州市西湖区曙光路";
  made.longitude = 120.13;
  made.latitude = 30.2592;
  made.introduction = "备注";
  // Contacts with an empty id and operate "i" are inserted with the customer. The detail below
  // counts them as contactNum 2.
  made.customerContactEntityList = json::array({{{"id", ""}, {"name", "甲"}, {"telephone", "1"}, {"operate", "i"}},
                                                {{"id", ""}, {"name", "乙"}, {"telephone", "2"}, {"operate", "i"}}});
  c.manager->createCustomer(made);
  ASSERT_TRUE(answered(1));
  EXPECT_EQ(c.delegate->events.at(0).rfind("finishCreateCustomer:", 0), 0u) << c.delegate->events.at(0);

  c.manager->getCustomerList("", "", -1, 1, 20, 0, "");
  ASSERT_TRUE(answered(2));
  ASSERT_EQ(c.delegate->list.size(), 2u);
  std::shared_ptr<ZOVCustomer> listed;
  for (const auto& r : c.delegate->list)
    if (auto k = std::dynamic_pointer_cast<ZOVCustomer>(r); k->name == "甲公司") listed = k;
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->status, 2);
  EXPECT_NE(listed->customerID, 0);
  EXPECT_NE(listed->customerID, older);

  // The stage filter 1 matches only the older customer, added with stage 1. The new one was saved
  // with stage 2.
  c.manager->getCustomerList("", "", 1, 1, 20, 0, "");
  ASSERT_TRUE(answered(3));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(customerAt(c.delegate->list, 0)->name, "乙公司");

  c.manager->getCustomerDetail(listed->customerID);
  ASSERT_TRUE(answered(4));
  ASSERT_TRUE(c.delegate->detail);
  const auto& d = *c.delegate->detail;
  EXPECT_EQ(d.name, "甲公司");
  EXPECT_EQ(d.address, "浙江省杭州市西湖区曙光路");
  EXPECT_DOUBLE_EQ(d.latitude, 30.2592);
  EXPECT_EQ(d.userId, who.userId);
  EXPECT_EQ(d.contactNum, 2);
  ASSERT_EQ(d.customerContactEntityList.size(), 2u);
  EXPECT_EQ(d.introduction, "备注");

  // The new stage is read back through a second detail fetch, not taken from the update reply.
  c.manager->updateCustomerStats(5, listed->customerID);
  ASSERT_TRUE(answered(5));
  EXPECT_EQ(c.delegate->events.at(4).rfind("finishupdateCustomerStats:", 0), 0u) << c.delegate->events.at(4);
  c.manager->getCustomerDetail(listed->customerID);
  ASSERT_TRUE(answered(6));
  EXPECT_EQ(c.delegate->detail->status, 5);

  // The new entry's id is narrowed to the 32-bit id that bindCustomer takes. The bind is checked
  // through the entry's stored customer_name.
  const auto entry = standin::instructions::addInstruction(db, {who.userId, "text", "x", "", 3, 0, 0, "", "", 1773100000});
  c.manager->bindCustomer(static_cast<std::int32_t>(entry), listed->customerID);
  ASSERT_TRUE(answered(7));
  EXPECT_EQ(c.delegate->events.at(6).rfind("finishbindCustomer:", 0), 0u) << c.delegate->events.at(6);
  EXPECT_EQ((*standin::instructions::instructionRow(db, entry))["customer_name"], "甲公司");

  // Someone else's customer is not there to fetch.
  standin::users::NewUser other;
  other.mobile = "13900000077";
  other.password = "pw";
  other.realname = "别人";
  // A second user owns the last customer. The detail request for that customer's id is expected to
  // end in requestFailed.
  const auto stranger = standin::users::addUser(db, other);
  const auto elsewhere =
      standin::customers::addCustomer(db, {companyOf(s, stranger), stranger, "丙", 0, "", 0, 0, 1773000000});
  c.manager->getCustomerDetail(static_cast<std::int32_t>(elsewhere));
  ASSERT_TRUE(answered(8));
  EXPECT_EQ(c.delegate->events.at(7).rfind("requestFailed:", 0), 0u) << c.delegate->events.at(7);
}
