// The staff client: what each operation sends, how replies and failures reach the
// delegate, the directory binder's rules (no company, a role only from 3 characters), a
// re-login in between, and the operations against the server's own directory routes.
#include <gtest/gtest.h>

#include "Staff/ZOVStaffManager.h"
#include "server/customers.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using standin::Fault;
using SM = ZOVStaffManager;

namespace {

// Records each delegate callback as a string in `events`. `finishAddStaff` is stored as
// "finishAddStaff:" followed by its text, the same "name:text" form the expected strings below
// use.
class StaffRecorder : public fstest::Recording<StaffManagerDelegate> {
 public:
  void finishAddStaff(const std::string& t) override { events.push_back("finishAddStaff:" + t); }
};

// Pairs a fresh manager with a fresh recorder and attaches the delegate in the constructor, before
// any call. Each table row builds its own client, so no row sees another row's events.
struct StaffClient {
  std::shared_ptr<StaffRecorder> delegate = std::make_shared<StaffRecorder>();
  std::shared_ptr<SM> manager = std::make_shared<SM>();
  StaffClient() { manager->setDelegate(delegate); }
};

// `list.at` throws on an index past the end. The cast yields null when the entry is not a
// `ZOVStaff`.
std::shared_ptr<ZOVStaff> staffAt(const RecordList& list, std::size_t i) {
  return std::dynamic_pointer_cast<ZOVStaff>(list.at(i));
}

// Replies that are not staff, such as departments and sales records, reach the delegate as
// `ReplyEntry` items that hold the raw JSON; this returns that JSON.
json entryAt(const RecordList& list, std::size_t i) { return std::dynamic_pointer_cast<ReplyEntry>(list.at(i))->value; }

}  // namespace

// Each row compares the exact parameters the server recorded at the row's path. The list route
// sends `userId` instead of the account keys. With page 0 and page size 0, even customer 9 is
// dropped and only `userId` is sent. A staff with a nonzero id goes to the modify route. Role ids
// are joined between bars, so {"1","2"} is sent as "|1|2|".
TEST(StaffManager, EachOperationSendsItsKeys) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s);
  const std::string me = std::to_string(who.userId);
  const json account = fstest::accountKeys(who);
  // Adds the row's own keys to the signed-in account's keys. Only the list rows build their
  // parameters by hand.
  auto with = [&](const json& extra) { return fstest::accountKeys(who, extra); };
  // A default staff has no id, so it goes to the add path. It sends only position "", depId "0"
  // and sex "0" beyond the account keys, with no `roleIds` key.
  ZOVStaff bare;
  ZOVStaff full;
  full.setStaffID(57);
  full.setMobile("13900000001");
  full.setAvatar("7");
  full.setRoleIds({"1", "2"});
  full.setRealname("李四");
  full.setEmail("l@x");
  full.setPosition("经理");
  full.setDepId(4);
  full.setSex(2);
  full.setCompanyId(99);       // never sent
  full.setDepartmentName("x");  // never sent
  // A single role "3" is sent as "|3|", with bars on both sides.
  ZOVStaff staffOnly;
  staffOnly.setRoleIds({"3"});
  struct Row {
    const char* name;
    const char* path;
    std::function<void(SM&)> call;
    json sent;
  };
  const std::vector<Row> rows = {
      {"list", SM::kListPath, [](SM& m) { m.getAddressList(1, 20, 0); },
       json{{"userId", me}, {"page", "1"}, {"pageSize", "20"}, {"customerId", "0"}}},
      {"list, no page size", SM::kListPath, [](SM& m) { m.getAddressList(0, 0, 9); }, json{{"userId", me}}},
      {"below the caller", SM::kSubordinatePath, [](SM& m) { m.getSubordinateStaffList(0, true); },
       with({{"checkStaff", "true"}})},
      {"below someone", SM::kSubordinatePath, [](SM& m) { m.getSubordinateStaffList(8, false); },
       with({{"id", "8"}, {"checkStaff", "false"}})},
      {"add, bare", SM::kAddPath, [&](SM& m) { m.addStaff(bare); }, with({{"position", ""}, {"depId", "0"}, {"sex", "0"}})},
      {"add, staff role", SM::kAddPath, [&](SM& m) { m.addStaff(staffOnly); },
       with({{"roleIds", "|3|"}, {"position", ""}, {"depId", "0"}, {"sex", "0"}})},
      {"modify", SM::kModifyPath, [&](SM& m) { m.addStaff(full); },
       with({{"id", "57"}, {"mobile", "13900000001"}, {"avatar", "7"}, {"roleIds", "|1|2|"}, {"realname", "李四"},
             {"email", "l@x"}, {"position", "经理"}, {"depId", "4"}, {"sex", "2"}})},
      {"sales records", SM::kTracePath, [](SM& m) { m.getStafftraceList(8, 2, 20); },
       with({{"staffId", "8"}, {"page", "2"}, {"pageSize", "20"}})},
      {"own sales records", SM::kTracePath, [](SM& m) { m.getStafftraceList(0, 1, 20); },
       with({{"page", "1"}, {"pageSize", "20"}})},
      {"departments", SM::kDepartmentPath, [](SM& m) { m.getDepartmentList(); }, account},
  };
  // A new client per row keeps delegate state separate. `SCOPED_TRACE` names the failing row.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StaffClient c;
    EXPECT_EQ(fstest::sentParameters(h, s, row.path, [&] { row.call(*c.manager); }), row.sent);
  }
}

// Each fault must yield exactly one delegate event. A `ret` that is an object counts as no
// entries. A text among list entries is skipped, so 3 items give 2. Sales records keep all 3
// items, text and number included. Add failures that the server answered go to
// `finishGetNSString`, while a dropped add goes to `requestFailed` like the list does.
TEST(StaffManager, RepliesAndFailuresReachTheDelegateOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s);
  using fstest::body;
  const auto list = [](SM& m) { m.getAddressList(1, 20, 0); };
  const auto traces = [](SM& m) { m.getStafftraceList(0, 1, 20); };
  const auto add = [](SM& m) { m.addStaff(ZOVStaff()); };
  struct Row {
    const char* name;
    std::function<void(SM&)> call;
    Fault fault;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"list, ret an object", list, Fault::answer(body(R"({"errorcode":0,"ret":{"id":1}})"), SM::kListPath),
       "finishGetList:0"},
      {"list, a text among entries", list,
       Fault::answer(body(R"({"errorcode":0,"ret":[{"id":1},"x",{"id":2}]})"), SM::kListPath), "finishGetList:2"},
      {"list refused", list, Fault::refuse(3, "无权查看", SM::kListPath), "requestFailed:无权查看"},
      {"list refused, no msg", list, Fault::answer(body(R"({"errorcode":3})"), SM::kListPath),
       "requestFailed:操作失败，请稍后再试"},
      {"list not JSON", list, Fault::notJson(SM::kListPath), "requestFailed:操作失败，请稍后再试"},
      {"list dropped", list, Fault::drop(SM::kListPath), "requestFailed:网络好像有点问题:3"},
      {"sales records, whatever they are", traces,
       Fault::answer(body(R"({"errorcode":0,"ret":[{"id":1},"x",3]})"), SM::kTracePath), "finishGetList:3"},
      {"sales records refused", traces, Fault::refuse(3, "", SM::kTracePath), "requestFailed:操作失败，请稍后再试"},
      {"add, empty msg", add, Fault::answer(body(R"({"errorcode":0,"msg":""})"), SM::kAddPath), "finishAddStaff:操作成功"},
      {"add", add, Fault::answer(body(R"({"errorcode":0,"msg":"添加成功"})"), SM::kAddPath), "finishAddStaff:添加成功"},
      {"add refused, no msg", add, Fault::answer(body(R"({"errorcode":5})"), SM::kAddPath), "finishGetNSString:操作失败"},
      {"add refused", add, Fault::refuse(3, "手机号已存在", SM::kAddPath), "finishGetNSString:手机号已存在"},
      {"add not JSON", add, Fault::notJson(SM::kAddPath), "finishGetNSString:操作失败，请稍后再试"},
      {"add dropped", add, Fault::drop(SM::kAddPath), "requestFailed:网络好像有点问题:3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    StaffClient c;
    // The fault is installed before the call, so the row's first request meets it. It is cleared
    // at the end so the next row starts clean.
    s->addFault(row.fault);
    row.call(*c.manager);
    // Waits for at least one event and for idle. A late second event would then already be in the
    // list, so the single-element comparison checks "once".
    ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty() && fstest::idle(); }));
    EXPECT_EQ(c.delegate->events, std::vector<std::string>{row.expected});
    s->clearFaults();
  }
}

// `bindObj` takes roles only from a string of at least 3 characters, and only the second
// character. So "|2|3|" gives "2" and "|12|" gives "1". "|2", "3", "", the number 3 and null all
// give none.
TEST(StaffManager, DirectoryEntriesAreBoundByTheirRules) {
  struct Row {
    json roleIds;
    std::vector<std::string> roles;
  };
  const std::vector<Row> rows = {
      {"|3|", {"3"}}, {"|2|3|", {"2"}}, {"|12|", {"1"}}, {"3", {}}, {"", {}}, {3, {}}, {nullptr, {}}, {"|2", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.roleIds.dump());
    EXPECT_EQ(SM::bindObj({{"roleIds", row.roleIds}})->roleIds(), row.roles);
  }
  // With no `roleIds` key at all, the role list is empty.
  EXPECT_TRUE(SM::bindObj(json::object())->roleIds().empty());

  // Mixed types are read leniently. The string "57" becomes 57, and `addTime` 1773100000.7 is cut
  // to 1773100000. A null `depId` or `position` gives 0 or "", "2x" reads as 2, and a number
  // mobile becomes its digits. `companyId` 9 is ignored and reads 0.
  const auto s = SM::bindObj({{"id", "57"}, {"userId", 57}, {"companyId", 9}, {"isLogin", "1"}, {"addTime", 1773100000.7},
                              {"depId", nullptr}, {"sex", "2x"}, {"mobile", 13900000001}, {"position", nullptr},
                              {"departmentName", "销售部"}, {"customerNum", "4"}, {"supUser", 3}});
  EXPECT_EQ(s->staffID(), 57);
  EXPECT_EQ(s->userId(), 57);
  EXPECT_EQ(s->companyId(), 0);
  EXPECT_EQ(s->isLogin(), 1);
  EXPECT_EQ(s->addTime(), 1773100000);
  EXPECT_EQ(s->depId(), 0);
  EXPECT_EQ(s->sex(), 2);
  EXPECT_EQ(s->mobile(), "13900000001");
  EXPECT_EQ(s->position(), "");
  EXPECT_EQ(s->realname(), "");
  EXPECT_EQ(s->departmentName(), "销售部");
  EXPECT_EQ(s->customerNum(), 4);
  EXPECT_EQ(s->supUser(), 3);
  // The signed-in user's own record keeps reading its company and its role as before.
  const auto own = ZOVStaff::fromReply({{"companyId", 9}, {"roleIds", "3"}});
  // `fromReply` differs from `bindObj`: the same company 9 is kept, and the bare "3" still gives
  // role "3".
  EXPECT_EQ(own->companyId(), 9);
  EXPECT_EQ(own->roleIds(), std::vector<std::string>{"3"});
}

// The add meets an expired session. The client signs in again and replays the add. The server then
// sees two add requests, yet only one user row exists for the mobile.
TEST(StaffManager, AnExpiredSessionIsSignedInAgainAndThePersonAddedOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s, "|2|");
  // Clears what sign-in recorded, so the add path's request count starts at zero.
  s->clearRecord();
  StaffClient c;
  s->expireSessions();
  ZOVStaff p;
  p.setRealname("王五");
  p.setMobile("13900000055");
  p.setRoleIds({"3"});
  c.manager->addStaff(p);
  // The two events must be `signedIn` first, then `finishAddStaff`.
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2 && fstest::idle(); }));
  ASSERT_EQ(c.delegate->events.at(0), "signedIn");
  EXPECT_EQ(c.delegate->events.at(1).rfind("finishAddStaff:", 0), 0u) << c.delegate->events.at(1);
  EXPECT_EQ(s->requests(SM::kAddPath).size(), 2u);
  // One row proves the rejected first request created no user.
  EXPECT_EQ(s->db().query("SELECT id FROM users WHERE mobile = '13900000055'").size(), 1u);
  // An add leaves the manager's `minionsArray` untouched.
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

// A manager's directory against the server's own routes: a person added under them is
// listed, found below them, changed; the departments and their own sales records read.
TEST(StaffManager, APersonIsAddedListedFoundBelowAndChangedByTheServer) {
  fstest::Harness h;
  fstest::ServerFixture s;
  auto who = fstest::signIn(h, s, "|2|");
  auto& db = s->db();
  // The department must belong to the signed-in manager's company, so the company id is read from
  // the users table.
  const auto company =
      (*db.queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
  const auto dep = standin::users::addDepartment(db, company, "销售部");
  StaffClient c;
  // Each call yields one event, so waiting for exactly n events marks the n-th step as answered.
  auto answered = [&](std::size_t n) {
    return h.runUntil([&] { return c.delegate->events.size() == n && fstest::idle(); });
  };

  ZOVStaff p;
  p.setRealname("王五");
  p.setMobile("13900000055");
  p.setRoleIds({"3"});
  p.setPosition("销售");
  p.setDepId(static_cast<std::int32_t>(dep));
  p.setSex(2);
  c.manager->addStaff(p);
  ASSERT_TRUE(answered(1));
  EXPECT_EQ(c.delegate->events.at(0).rfind("finishAddStaff:", 0), 0u) << c.delegate->events.at(0);

  c.manager->getAddressList(1, 20, 0);
  ASSERT_TRUE(answered(2));
  std::shared_ptr<ZOVStaff> added;
  // The directory also lists the manager, so the added person is found by name.
  for (const auto& r : c.delegate->list)
    if (auto k = std::dynamic_pointer_cast<ZOVStaff>(r); k->realname() == "王五") added = k;
  ASSERT_TRUE(added);
  // The directory gives the person's user id as the staff id. `companyId` reads 0 because the
  // binder ignores it, and `isLogin` is 0 for someone who never signed in.
  EXPECT_EQ(added->staffID(), added->userId());
  EXPECT_EQ(added->roleIds(), std::vector<std::string>{"3"});
  EXPECT_EQ(added->isLogin(), 0);
  EXPECT_EQ(added->depId(), dep);
  EXPECT_EQ(added->companyId(), 0);

  // Below the caller there is exactly one person: the one just added.
  c.manager->getSubordinateStaffList(0, true);
  ASSERT_TRUE(answered(3));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(staffAt(c.delegate->list, 0)->staffID(), added->staffID());

  // `added` now carries a nonzero staff id, so `addStaff` sends it to the modify route. The
  // re-read shows the new position.
  added->setPosition("主管");
  c.manager->addStaff(*added);
  ASSERT_TRUE(answered(4));
  EXPECT_EQ(c.delegate->events.at(3).rfind("finishAddStaff:", 0), 0u) << c.delegate->events.at(3);
  c.manager->getSubordinateStaffList(0, true);
  ASSERT_TRUE(answered(5));
  EXPECT_EQ(staffAt(c.delegate->list, 0)->position(), "主管");

  // The only department is the one created above, returned as a raw entry.
  c.manager->getDepartmentList();
  ASSERT_TRUE(answered(6));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_EQ(entryAt(c.delegate->list, 0)["name"], "销售部");

  // A customer and one visit recorded by the manager. The manager's own sales records then come
  // back as one raw JSON object.
  const auto shop = standin::customers::addCustomer(db, {company, who.userId, "甲商店", 2, "", 0, 0, 1773000000});
  standin::customers::addVisit(db, {shop, who.userId, "拜访", "", 1773000500});
  c.manager->getStafftraceList(static_cast<std::int32_t>(who.userId), 1, 20);
  ASSERT_TRUE(answered(7));
  ASSERT_EQ(c.delegate->list.size(), 1u);
  EXPECT_TRUE(entryAt(c.delegate->list, 0).is_object());
}
