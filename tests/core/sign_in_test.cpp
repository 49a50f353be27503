// Sign-in, the automatic re-login on an expired session with the replay of waiting
// requests, registration and sign-out, against the stand-in server.
#include <gtest/gtest.h>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Core/Manager.h"
#include "Model/ZOVStaff.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/form_request.h"
#include "server/signing.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using fstest::RecordingDelegate;
using nlohmann::json;
using standin::Fault;

namespace {

// The sign-in route. `kPath` is an ordinary signed route that the fixtures add for these tests.
const char* kLogin = "API/spot/user/login.do";
const char* kPath = "API/spot/test/item.do";

using fstest::anyRecord;

// Each Client is a fresh Manager whose delegate records every callback as a string in `events`, so
// tests compare callback sequences directly.
struct Client {
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<Manager> manager = std::make_shared<Manager>();
  Client() { manager->setDelegate(delegate); }
};

// Builds a reply whose body is the given JSON, for faults that answer the login in place of the
// server.
standin::Reply body(const json& value) {
  standin::Reply r;
  r.body = value.dump();
  return r;
}

// A deleted account is one that is both no longer legal and has an empty username; the two checks
// together distinguish it from a merely signed-out state.
bool accountDeleted() {
  return !CLAccount::curAccount()->legalUser() && CLAccount::curAccount()->username().empty();
}

}  // namespace

// The observer is a shared_ptr used only as the registration's identity; its value is never read.
TEST(SignIn, StoresEveryUserFieldAndAnnouncesIt) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto company = standin::users::addCompany(s->db(), "测试公司");
  const auto dep = standin::users::addDepartment(s->db(), company, "销售部");
  standin::users::NewUser details{"13911112222", "pw 秘密+1", "李四", "|2|", company, dep, 5, 2, "经理", "li@x.cn", "av9"};
  const auto id = standin::users::addUser(s->db(), details);
  // Puts the credentials where `loginAction` reads them; without this, no request is sent.
  fstest::storeAccount(details.mobile, details.password);
  auto observer = std::make_shared<int>(0);
  int announced = 0;
  platform::NotificationCenter::defaultCenter().addObserver(observer, "UserWantLogin",
                                                            [&](const auto&) { ++announced; });
  Client c;
  c.manager->loginAction();
  // Runs the loop until the first callback, so the whole sign-in finishes before any check.
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishRegisterAction"});
  EXPECT_EQ(announced, 1);

  // What went out: no token, the three keys, no push token here.
  auto rec = s->requests(kLogin).at(0);
  // The login carries no `token` field. Its data holds exactly mobile, password and an empty
  // `iosToken`, because no push token has been handed over.
  EXPECT_EQ(rec.field("token"), std::nullopt);
  EXPECT_EQ(rec.data(), (json{{"mobile", details.mobile}, {"password", details.password}, {"iosToken", ""}}));

  // The newest server session holds the code issued by this sign-in.
  const std::string code = s->sessions().back().code;
  auto settings = ESettingManager::manager();
  EXPECT_EQ(settings->UserInforrealname(), "李四");
  EXPECT_EQ(settings->UserInforsex(), "2");
  EXPECT_EQ(settings->UserInforid(), std::to_string(id));
  EXPECT_EQ(settings->UserInforSessionCode(), code);
  EXPECT_EQ(settings->UserInforCompanyId(), std::to_string(company));
  // The role is "2", taken from the roleIds "|2|".
  EXPECT_EQ(settings->UserInforRolse(), "2");
  EXPECT_EQ(settings->UserInforMenu(), standin::users::menusFor("|2|"));
  EXPECT_EQ(CLAccount::curAccount()->uid(), std::to_string(id));
  auto staff = settings->UserInforStaff();
  ASSERT_TRUE(staff);
  EXPECT_EQ(staff->staffID(), id);
  EXPECT_EQ(staff->userId(), id);
  EXPECT_EQ(staff->companyId(), company);
  EXPECT_EQ(staff->depId(), dep);
  EXPECT_EQ(staff->supUser(), 5);
  EXPECT_EQ(staff->sex(), 2);
  EXPECT_EQ(staff->isLogin(), 1);
  EXPECT_GT(staff->addTime(), 0);
  EXPECT_EQ(staff->realname(), "李四");
  EXPECT_EQ(staff->mobile(), details.mobile);
  EXPECT_EQ(staff->departmentName(), "销售部");
  EXPECT_EQ(staff->position(), "经理");
  EXPECT_EQ(staff->email(), "li@x.cn");
  EXPECT_EQ(staff->avatar(), "av9");
  EXPECT_EQ(staff->roleIds(), std::vector<std::string>{"2"});

  // The parsed reply was logged, with the session code and the avatar's address masked.
  EXPECT_TRUE(h.logContains("Info:login succeed"));
  // The log holds the parsed reply with `sessionCode` and `avatar` masked as "***". No line
  // contains the real code or the password.
  EXPECT_TRUE(h.logContains("\"sessionCode\":\"***\""));
  EXPECT_TRUE(h.logContains("\"avatar\":\"***\""));
  EXPECT_FALSE(h.logContains("av9"));
  for (const auto& line : h.logLines()) {
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find(details.password), std::string::npos) << line;
  }
}

// The role is the second character of `roleIds`, and "3" when there is none. For example, "|2|"
// gives "2", "5" and "" give "3", and "|中|" gives "中", a whole character rather than a byte. Each
// round answers the login with a fixed reply whose `menus` is a string.
TEST(SignIn, RoleComesFromTheSecondCharacterAndMenusOnlyFromAnArray) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::signIn(h, s, "|2|");
  const json storedMenu = ESettingManager::manager()->UserInforMenu();
  struct Case {
    json roleIds;  // null: the key is absent
    const char* role;
  };
  const std::vector<Case> cases = {{"|2|", "2"}, {"|1|", "1"}, {"", "3"}, {"5", "3"}, {nullptr, "3"}, {"|中|", "中"}};
  for (const auto& c : cases) {
    json user = {{"id", 42}, {"companyId", 7}, {"realname", "x"}};
    if (!c.roleIds.is_null()) user["roleIds"] = c.roleIds;
    s->addFault(Fault::answer(body({{"errorcode", 0}, {"ret", {{"sessionCode", "c1"}, {"menus", "none"}, {"userEntity", user}}}}),
                              kLogin));
    Client client;
    client.manager->loginAction();
    ASSERT_TRUE(h.runUntil([&] { return !client.delegate->events.empty(); })) << c.roleIds;
    EXPECT_EQ(ESettingManager::manager()->UserInforRolse(), c.role) << c.roleIds;
    // The staff record's role list holds the same single role.
    EXPECT_EQ(ESettingManager::manager()->UserInforStaff()->roleIds(), std::vector<std::string>{c.role});
    // "menus" was no array: the stored menu stays.
    EXPECT_EQ(ESettingManager::manager()->UserInforMenu(), storedMenu);
  }
}

// A refusal with code 2 reports `loginFailed` and then the server's message. Any other code with
// an empty message reports the default message. Both delete the account. A non-JSON body or an
// error page reports `finishGetNSString` and keeps the account. A dropped connection reports
// `requestFailed` with code 3 and also keeps it.
TEST(SignIn, RefusalsAndFailures) {
  fstest::Harness h;
  fstest::ServerFixture s;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> events;
    bool deleted;
  };
  const std::vector<Case> cases = {
      {"refused, code 2", [&] { s->addFault(Fault::refuse(2, "密码错误", kLogin)); },
       {"loginFailed", "finishRegisterAction:密码错误"}, true},
      {"refused, other code, empty msg", [&] { s->addFault(Fault::refuse(5, "", kLogin)); },
       {"finishRegisterAction:登录失败，请稍后再试"}, true},
      {"not JSON", [&] { s->addFault(Fault::notJson(kLogin)); }, {"finishGetNSString:操作失败，请稍后再试"}, false},
      {"error page", [&] { s->addFault(Fault::serverErrorPage(kLogin)); }, {"finishGetNSString:操作失败，请稍后再试"},
       false},
      {"dropped", [&] { s->addFault(Fault::drop(kLogin)); }, {"requestFailed:网络好像有点问题:3"}, false},
  };
  for (const auto& c : cases) {
    // The account is stored again each round, because a refusal in the previous round deleted it.
    fstest::storeAccount("13900001111", "pw");
    c.arrange();
    Client client;
    client.manager->loginAction();
    // Also waits until no transfer is in flight, so no request from one case leaks into the next.
    ASSERT_TRUE(h.runUntil([&] { return client.delegate->events.size() >= c.events.size() &&
                                        platform::net::FormRequest::inFlightCount() == 0; }))
        << c.name;
    EXPECT_EQ(client.delegate->events, c.events) << c.name;
    EXPECT_EQ(accountDeleted(), c.deleted) << c.name;
  }
  // With no usable account nothing is sent.
  CLAccount::logout();
  const auto sent = s->requestCount();
  Client client;
  client.manager->loginAction();
  EXPECT_EQ(client.delegate->events, std::vector<std::string>{"loginFailed"});
  // Runs the loop for 0.2 s so that any request that was going to be sent would have been counted.
  h.runUntil([] { return false; }, 0.2);
  EXPECT_EQ(s->requestCount(), sent);
}

// `Online` signs in and adds the route. After `expireSessions`, the first send is refused. The
// manager signs in again and resends the same data. Each copy's token is the signature of that
// data with the session code current at send time. Once the replay is answered, `minionsArray` is
// empty.
TEST(Relogin, ExpiredRequestIsSentAgainOnceWithTheSameDataAndANewToken) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  const auto& who = o.who;
  s->expireSessions();
  Client c;
  c.manager->sendListCall(kPath, {{"userId", Manager::accountUserId()}, {"q", "a+b 中"}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  // The re-login ends like every sign-in, then the answer of the request sent again.
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"finishRegisterAction", "finishGetList:1"}));
  // One login from the fixture's sign-in and one from the re-login.
  EXPECT_EQ(s->requestCount(kLogin), 2u);  // signIn's and the re-login
  auto sent = s->requests(kPath);
  ASSERT_EQ(sent.size(), 2u);
  const std::string code = s->sessions().back().code;
  EXPECT_EQ(sent[1].field("data"), sent[0].field("data"));
  EXPECT_EQ(sent[0].field("token"), standin::signatureFor(*sent[0].field("data"), who.sessionCode));
  EXPECT_EQ(sent[1].field("token"), standin::signatureFor(*sent[1].field("data"), code));
  EXPECT_NE(code, who.sessionCode);
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

// The first send meets the expired session, and its replay stalls. The replay keeps the tag, the
// 12 s timeout and the file bytes. When it times out, it reports `requestFailed` with code 3 and
// leaves `done` uncalled.
TEST(Relogin, UploadKeepsItsTagThroughTheReplayAndATimedOutReplayGoesAgain) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  s->expireSessions();
  s->addFault(Fault::stall(kPath).passing(1));  // the replay hangs
  Client c;
  Manager::CallOptions options;
  options.timeOut = Manager::kUploadTimeOut;
  options.minionID = "1773106200";
  options.files.push_back({"file", "voice.amr", "", "#!AMR\n", ""});
  std::vector<std::string> done;
  c.manager->sendUploadCall(
      kPath, {{"type", "voice"}}, "resId",
      [&](const std::string& tag, const std::optional<std::string>& id) {
        c.delegate->events.push_back("upload:" + tag + ":" + id.value_or(""));
      },
      [&](const std::string& tag) { done.push_back(tag); }, options);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 2; }));
  ASSERT_EQ(c.manager->minionsArray().size(), 1u);
  const auto replay = c.manager->minionsArray()[0];
  EXPECT_EQ(replay->minionID(), "1773106200");
  EXPECT_EQ(replay->timeOutSeconds(), 12.0);
  EXPECT_EQ(replay->getFileData().at(0).data, "#!AMR\n");
  h.advance(12);
  EXPECT_EQ(c.delegate->events,
            (std::vector<std::string>{"finishRegisterAction", "requestFailed:网络好像有点问题:3"}));
  EXPECT_TRUE(done.empty());
  s->releaseStalls();
  // Still listed: the next sign-in of this manager sends it once more.
  ASSERT_EQ(c.manager->minionsArray().size(), 1u);
  c.manager->loginAction();
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 4; }));
  EXPECT_EQ(c.delegate->events[2], "finishRegisterAction");
  EXPECT_EQ(c.delegate->events[3], "upload:1773106200:99");
  EXPECT_EQ(done, std::vector<std::string>{"1773106200"});
  auto last = s->requests(kPath).back();
  ASSERT_EQ(last.files.size(), 1u);
  EXPECT_EQ(last.files[0].fileName, "voice.amr");
}

// The first request times out and stays listed. After expiry, requests n=2 and n=3 and the listed
// one all wait on a single sign-in. The five events are: that first timeout, one
// `finishRegisterAction`, two list answers (n=1 and n=2) and the status answer (n=3).
TEST(Relogin, RequestsWaitingTogetherShareOneSignIn) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  Client c;
  // One request times out first; then two more meet an expired session at once.
  s->addFault(Fault::stall(kPath));
  c.manager->sendListCall(kPath, {{"n", "1"}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 1; }));
  h.advance(12);
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"requestFailed:网络好像有点问题:3"});
  s->releaseStalls();
  s->expireSessions();
  const auto logins = s->requestCount(kLogin);
  c.manager->sendListCall(kPath, {{"n", "2"}}, anyRecord);
  c.manager->sendStatusCall(kPath, {{"n", "3"}});
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 5; }));
  EXPECT_EQ(c.delegate->count("finishRegisterAction"), 1u);
  EXPECT_EQ(c.delegate->count("finishGetList:1"), 2u);
  EXPECT_EQ(c.delegate->count("finishGetNSString:"), 1u);
  EXPECT_EQ(s->requestCount(kLogin), logins + 1);
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

// The slow transfer still stalls while it waits in the list. The replay after the sign-in cancels
// it and sends a new copy, which gives the second list answer.
TEST(Relogin, ReplayCancelsTheTransferStillUnderWay) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  Client c;
  s->addFault(Fault::stall(kPath));
  c.manager->sendListCall(kPath, {{"n", "slow"}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 1; }));
  auto slow = c.manager->minionsArray().at(0);
  s->expireSessions();
  c.manager->sendListCall(kPath, {{"n", "fast"}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->count("finishGetList") == 2; }));
  EXPECT_TRUE(slow->isCancelled());
  // The stalled first transfer now gets its (expired) answer: nobody is listening.
  const auto logins = s->requestCount(kLogin);
  s->releaseStalls();
  h.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(c.delegate->events,
            (std::vector<std::string>{"finishRegisterAction", "finishGetList:1", "finishGetList:1"}));
  EXPECT_EQ(s->requestCount(kLogin), logins);
}

// Each round costs one sign-in and two sends: logins 1+2=3, sends 2+2=4.
TEST(Relogin, TwoExpiriesInARowLoseNothingAndARepeatedRefusalEnds) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  Client c;
  for (int round = 1; round <= 2; ++round) {
    s->expireSessions();
    c.manager->sendListCall(kPath, {{"round", round}}, anyRecord);
    ASSERT_TRUE(h.runUntil([&] { return c.delegate->count("finishGetList") == static_cast<std::size_t>(round); }));
  }
  EXPECT_EQ(s->requestCount(kLogin), 3u);
  EXPECT_EQ(s->requestCount(kPath), 4u);

  EXPECT_EQ(c.delegate->count("finishRegisterAction"), 2u);

  // A server that keeps saying "errorcode" 1: one sign-in, one replay, then the failure.
  c.delegate->clear();
  // With the refusal repeating, the request is refused, triggers one sign-in, is replayed once,
  // and is refused again. That ends it with `requestFailed` carrying code 1: logins 3+1=4, sends
  // 4+2=6.
  s->addFault(Fault::refuse(1, "会话失效", kPath, -1));
  c.manager->sendListCall(kPath, {{"round", 3}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  h.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(c.delegate->events,
            (std::vector<std::string>{"finishRegisterAction", "requestFailed:会话失效:1"}));
  EXPECT_EQ(s->requestCount(kLogin), 4u);
  EXPECT_EQ(s->requestCount(kPath), 6u);
  EXPECT_TRUE(c.manager->minionsArray().empty());
}

// With no session code ever stored, the token is the signature with "(null)". With no account, the
// expiry ends in `loginFailed`, no login is sent, and the request stays listed for a later
// sign-in.
TEST(Relogin, BeforeAnySignInTheTokenUsesNullAndNoAccountMeansLoginFailed) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::addTestRoute(s, kPath);
  Client c;
  c.manager->sendListCall(kPath, {{"x", "y"}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"loginFailed"});
  auto rec = s->requests(kPath).at(0);
  EXPECT_EQ(rec.field("token"), standin::signatureFor(*rec.field("data"), "(null)"));
  EXPECT_EQ(s->requestCount(kLogin), 0u);
  EXPECT_EQ(c.manager->minionsArray().size(), 1u);  // waits for a later sign-in
}

// After the reset and reload, the account is rebuilt from the defaults and the keychain. The
// stored session still signs requests, so no new login is needed.
TEST(Account, SurvivesARestart) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  const auto& who = o.who;
  // A new process: every single instance and cached value is gone, the files and the
  // keychain stay.
  platform::Resettable::resetAll();
  platform::UserDefaults::standard().reload();
  auto account = CLAccount::curAccount();
  EXPECT_EQ(account->username(), who.mobile);
  EXPECT_EQ(account->password(), who.password);
  EXPECT_EQ(account->uid(), std::to_string(who.userId));
  EXPECT_TRUE(account->legalUser());
  const auto logins = s->requestCount(kLogin);
  Client c;
  c.manager->sendListCall(kPath, {{"userId", Manager::accountUserId()}}, anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishGetList:1"});
  EXPECT_EQ(s->requestCount(kLogin), logins);  // the stored session still signs
}

// A registration sends phone and password from the stored account plus the company name. It stores
// role "1". Unlike a sign-in, it does not replay the listed request: the list size and the send
// count stay at 1.
TEST(Registration, SignsInWithoutReplayOrRefusesKeepingTheAccount) {
  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::addTestRoute(s, kPath);
  fstest::storeAccount("13955556666", "new pw");
  Client c;
  // A request that timed out waits in the list.
  s->addFault(Fault::stall(kPath));
  c.manager->sendListCall(kPath, json::object(), anyRecord);
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(kPath) == 1; }));
  h.advance(12);
  s->releaseStalls();
  c.delegate->clear();
  // The waiting request must not be sent again by a registration.
  ASSERT_EQ(c.manager->minionsArray().size(), 1u);
  c.manager->RegisterAction(std::string("新公司"));
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishRegisterAction:注册成功"});
  EXPECT_EQ(s->requests("API/spot/user/regist.do").at(0).data(),
            (json{{"phone", "13955556666"}, {"password", "new pw"}, {"companyName", "新公司"}}));
  EXPECT_EQ(c.manager->minionsArray().size(), 1u);
  EXPECT_EQ(s->requestCount(kPath), 1u);
  auto staff = ESettingManager::manager()->UserInforStaff();
  ASSERT_TRUE(staff);
  EXPECT_EQ(staff->roleIds(), std::vector<std::string>{"1"});
  EXPECT_EQ(ESettingManager::manager()->UserInforRolse(), "1");
  EXPECT_TRUE(h.logContains("Info:Register succeed"));

  Client again;
  // The same phone registered again is refused with the server's message, and the account stays
  // legal.
  again.manager->RegisterAction(std::nullopt);
  ASSERT_TRUE(h.runUntil([&] { return !again.delegate->events.empty(); }));
  EXPECT_EQ(again.delegate->events, std::vector<std::string>{"requestFailed:该手机号已注册"});
  EXPECT_TRUE(CLAccount::curAccount()->legalUser());
}

// Sign-out sends the user id and ends the server session. A sign-out refused with code 2 and an
// empty message behaves like a refused sign-in: `loginFailed`, then the default message, and the
// account is deleted.
TEST(SignOut, EndsTheSessionOrDeletesTheAccountWhenRefused) {
  fstest::Online o(kPath);
  auto& h = o.h;
  auto& s = o.s;
  Client c;
  c.manager->logoutAction();
  ASSERT_TRUE(h.runUntil([&] { return !c.delegate->events.empty(); }));
  EXPECT_EQ(c.delegate->events, std::vector<std::string>{"finishLogoutAction:操作成功"});
  EXPECT_EQ(s->requests("API/spot/user/logout.do").at(0).data(),
            (json{{"userId", ESettingManager::manager()->UserInforid()}}));
  EXPECT_EQ(s->sessionCount(), 0u);

  c.delegate->clear();
  s->addFault(Fault::refuse(2, "", "API/spot/user/logout.do"));
  c.manager->logoutAction();
  ASSERT_TRUE(h.runUntil([&] { return c.delegate->events.size() == 2; }));
  EXPECT_EQ(c.delegate->events, (std::vector<std::string>{"loginFailed", "finishRegisterAction:登录失败，请稍后再试"}));
  EXPECT_TRUE(accountDeleted());
}
