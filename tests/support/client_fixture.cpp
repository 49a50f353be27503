#include "support/client_fixture.h"

#include <gtest/gtest.h>

#include "Core/CLAccount.h"
#include "Core/Manager.h"
#include "platform/net/form_request.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fstest {

void RecordingDelegate::requestFailed(const std::string& text) { events.push_back("requestFailed:" + text); }

void RecordingDelegate::requestFailed(const std::string& text, std::int32_t errorCode) {
  events.push_back("requestFailed:" + text + ":" + std::to_string(errorCode));
}

void RecordingDelegate::finishGetList(const RecordList& list) {
  lastList = list;
  events.push_back("finishGetList:" + std::to_string(list.size()));
}

void RecordingDelegate::finishGetNSString(const std::string& text) { events.push_back("finishGetNSString:" + text); }

void RecordingDelegate::getCallBackForDictionary(const nlohmann::json& reply) {
  lastReply = reply;
  events.push_back("getCallBackForDictionary:" + reply.dump());
}

void RecordingDelegate::loginFailed() { events.push_back("loginFailed"); }

void RecordingDelegate::getCallBackForUser(const nlohmann::json& reply) {
  lastReply = reply;
  events.push_back("getCallBackForUser:" + reply.dump());
}

void RecordingDelegate::finishRegisterAction(const std::optional<std::string>& text) {
  // An empty optional records the bare name, which is exactly the single line signIn expects after
  // a successful login.
  events.push_back(text ? "finishRegisterAction:" + *text : std::string("finishRegisterAction"));
}

void RecordingDelegate::finishLogoutAction(const std::string& text) { events.push_back("finishLogoutAction:" + text); }

std::size_t RecordingDelegate::count(const std::string& prefix) const {
  std::size_t n = 0;
  for (const auto& e : events)
    if (e.rfind(prefix, 0) == 0) ++n;
  return n;
}

void RecordingDelegate::clear() {
  events.clear();
  lastList.clear();
  // Assigning nullptr leaves lastReply as JSON null rather than an empty object.
  lastReply = nullptr;
}

void addTestRoute(ServerFixture& s, const std::string& path) {
  s->routes().add(path, standin::Access::Signed, [](standin::Context& c) {
    // Any attached file marks the request as an upload.
    if (!c.request.files.empty()) return standin::success({{"resId", 99}});
    return standin::success(nlohmann::json::array({{{"name", "real"}}}));
  });
}

Online::Online(const std::string& testPath) {
  // The members h and s are built before this body runs, so the route and the sign-in both use
  // this fresh server.
  addTestRoute(s, testPath);
  who = signIn(h, s);
}

void storeAccount(const std::string& mobile, const std::string& password) {
  auto account = CLAccount::curAccount();
  account->setUsername(mobile);
  account->setPassword(password);
}

nlohmann::json accountKeys(const SignedIn& who, const nlohmann::json& extra) {
  nlohmann::json keys = {{"userId", std::to_string(who.userId)}, {"companyId", Manager::accountCompanyId()}};
  // update overwrites matching keys, so a "userId" in `extra` replaces the account's own.
  keys.update(extra);
  return keys;
}

SignedIn signIn(Harness& h, ServerFixture& s, const std::string& roleIds, const std::string& mobile,
                const std::string& password) {
  SignedIn who;
  who.mobile = mobile;
  who.password = password;
  who.userId = s.addUser(mobile, password, roleIds, "测试员");
  storeAccount(mobile, password);
  auto delegate = std::make_shared<RecordingDelegate>();
  auto manager = std::make_shared<Manager>();
  manager->setDelegate(delegate);
  // Counting first lets the check below demand exactly one new login request, whatever came
  // before.
  const auto before = s->requestCount("API/spot/user/login.do");
  manager->loginAction();
  EXPECT_TRUE(h.runUntil([&] { return !delegate->events.empty(); }));
  EXPECT_EQ(delegate->events, std::vector<std::string>{"finishRegisterAction"});
  auto logins = s->requests("API/spot/user/login.do");
  EXPECT_EQ(logins.size(), before + 1);
  // The code the server handed out is the newest session of this person.
  for (const auto& session : s->sessions())
    if (session.userId == who.userId) who.sessionCode = session.code;
  EXPECT_FALSE(who.sessionCode.empty());
  return who;
}

nlohmann::json sentParameters(Harness& h, ServerFixture& s, const std::string& path, const std::function<void()>& send) {
  s->clearRecord();
  s->addFault(standin::Fault::answer(body(R"({"errorcode":0,"ret":[]})"), path));
  send();
  // Both conditions are required: seeing the request alone could return before the client had
  // handled the reply.
  const bool answered = h.runUntil([&] { return !s->requests(path).empty() && idle(); });
  // Faults are cleared even on timeout, so later calls reach the real routes.
  s->clearFaults();
  EXPECT_TRUE(answered) << path;
  if (!answered) return nullptr;
  // clearRecord above makes index 0 the first request this `send` produced.
  const auto sent = s->requests(path).at(0);
  EXPECT_TRUE(sent.field("token").has_value()) << path;
  return sent.data();
}

bool idle() { return platform::net::FormRequest::inFlightCount() == 0; }

standin::Reply body(const std::string& text) {
  standin::Reply r;
  r.body = text;
  return r;
}

}  // namespace fstest
