#pragma once
// Helpers for tests of the server clients: a delegate that records every callback, and a
// client signed in to the stand-in server.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/ManagerDelegate.h"
#include "platform/foundation/object.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace fstest {

// Every ManagerDelegate callback as one line of text, in order ("finishGetList:2",
// "requestFailed:网络好像有点问题:3", "finishRegisterAction" for nothing, ...).
class RecordingDelegate : public platform::Object, public ManagerDelegate {
 public:
  std::vector<std::string> events;
  RecordList lastList;
  nlohmann::json lastReply;

  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void finishGetList(const RecordList& list) override;
  void finishGetNSString(const std::string& text) override;
  void getCallBackForDictionary(const nlohmann::json& reply) override;
  void loginFailed() override;
  void getCallBackForUser(const nlohmann::json& reply) override;
  void finishRegisterAction(const std::optional<std::string>& text) override;
  void finishLogoutAction(const std::string& text) override;

  std::size_t count(const std::string& prefix) const;
  void clear();
};

// A feature delegate `D` (derived virtually from ManagerDelegate) that records the common
// callbacks as RecordingDelegate does; feature tests add their own methods' lines.
template <class D>
class Recording : public platform::Object, public D {
 public:
  std::vector<std::string> events;
  RecordList list;

  void requestFailed(const std::string& t) override { events.push_back("requestFailed:" + t); }
  void requestFailed(const std::string& t, std::int32_t code) override {
    events.push_back("requestFailed:" + t + ":" + std::to_string(code));
  }
  void finishRegisterAction(const std::optional<std::string>&) override { events.push_back("signedIn"); }
  void loginFailed() override { events.push_back("loginFailed"); }
  void finishGetList(const RecordList& l) override {
    list = l;
    events.push_back("finishGetList:" + std::to_string(l.size()));
  }
  void finishGetNSString(const std::string& t) override { events.push_back("finishGetNSString:" + t); }
};

struct SignedIn {
  std::int64_t userId = 0;
  std::string mobile;
  std::string password;
  std::string sessionCode;  // the code the server gave
};

// Puts a person on the server, stores the account on the client and signs in with a
// plain Manager. Fails the test when the sign-in does not succeed.
SignedIn signIn(Harness& h, ServerFixture& s, const std::string& roleIds = "|3|",
                const std::string& mobile = "13912345678", const std::string& password = "pass word+1");

// The keys every call of a signed-in person carries ("userId" as text, "companyId"), with
// the call's own keys over them.
nlohmann::json accountKeys(const SignedIn& who, const nlohmann::json& extra = nlohmann::json::object());

// A signed test operation at `path`: an upload is answered {"resId": 99}, anything else
// with the one record {"name": "real"}.
void addTestRoute(ServerFixture& s, const std::string& path);

// A client signed in to a fresh stand-in server that offers the test operation at
// `testPath`: the set-up of every server-client test.
struct Online {
  Harness h;
  ServerFixture s;
  SignedIn who;
  explicit Online(const std::string& testPath);
};

// Stores user name and password in the client's current account (as the login screen does).
void storeAccount(const std::string& mobile, const std::string& password);

// The parameters ("data") that `send` posts to `path`, answered {"errorcode":0,"ret":[]}
// and handled before this returns; a test failure when it went unsigned or never came.
nlohmann::json sentParameters(Harness& h, ServerFixture& s, const std::string& path, const std::function<void()>& send);

// True once no request of the client is in flight: every answer has been handled.
bool idle();
// A stand-in answer with this body (status 200, JSON content type).
standin::Reply body(const std::string& text);
// A record maker for list calls whose records the test does not look at.
inline std::shared_ptr<platform::Object> anyRecord(const nlohmann::json&) { return std::make_shared<platform::Object>(); }

}  // namespace fstest
