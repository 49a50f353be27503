// Password guessing and registration floods: wrong passwords counted per number and per
// address, registrations per address, on a clock the test turns.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"
#include "support/raw_http_client.h"

namespace {

const char* kSignIn = "API/spot/user/login.do";
const char* kRegister = "API/spot/user/regist.do";
const char* kTooMany = "尝试次数过多，请稍后再试";
const char* kWrong = "手机号或密码错误";

struct Guarded {
  explicit Guarded(standin::SignInGuard::Limits limits = {}) : seconds(1000), server(optionsWith(limits, seconds)) {
    standin::setPasswordIterations(1000);
    for (const char* mobile : {"13900000201", "13900000202"}) {
      standin::users::NewUser u;
      u.mobile = mobile;
      u.password = "right";
      standin::users::addUser(server.db(), u);
    }
    server.start();
  }
  static standin::Server::Options optionsWith(standin::SignInGuard::Limits limits, double& clock) {
    standin::Server::Options o;
    o.signInLimits = limits;
    o.clock = [&clock] { return clock; };
    return o;
  }
  // The envelope answering `data` posted to `path` from the address `from`.
  nlohmann::json post(const char* path, const nlohmann::json& data, const char* from = "127.0.0.1") {
    const std::string body = "data=" + standin::escapeForSignature(data.dump());
    fstest::RawHttpClient c(server.port(), from);
    c.send("POST /" + std::string(path) + " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return nlohmann::json::parse(fstest::RawHttpClient::body(c.answer(5)), nullptr, false);
  }
  nlohmann::json signIn(const char* mobile, const char* password, const char* from = "127.0.0.1") {
    return post(kSignIn, {{"mobile", mobile}, {"password", password}, {"iosToken", ""}}, from);
  }

  double seconds;
  standin::Server server;
};

std::string outcome(const nlohmann::json& e) {
  if (!e.is_object()) return "no envelope";
  return e.value("errorcode", -1) == 0 ? "in" : e.value("msg", "");
}

}  // namespace

TEST(ServerSignInGuard, WrongPasswordsForANumberStopItsSignInsForAWhile) {
  Guarded g;
  // The first failures are answered as ever.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outcome(g.signIn("13900000201", "guess")), kWrong) << i;
  // Then even the right password waits, with the sign-in's error code; others sign in.
  const auto locked = g.signIn("13900000201", "right");
  EXPECT_EQ(locked.value("errorcode", -1), 2);
  EXPECT_EQ(outcome(locked), kTooMany);
  EXPECT_EQ(outcome(g.signIn("13900000202", "right")), "in");
  g.seconds += 31;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right")), "in");
  // A right password clears the count; a failure after the lock locks again, for longer.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outcome(g.signIn("13900000201", "guess")), kWrong) << i;
  g.seconds += 31;
  EXPECT_EQ(outcome(g.signIn("13900000201", "guess")), kWrong);
  g.seconds += 31;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right")), kTooMany);
  g.seconds += 31;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right")), "in");
}

TEST(ServerSignInGuard, ManyFailuresFromOneAddressStopItsSignInsOnly) {
  standin::SignInGuard::Limits limits;
  limits.failuresPerAddress = 8;
  Guarded g(limits);
  // One guess at each of many numbers, none of them locked on its own.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(outcome(g.signIn(("1370000000" + std::to_string(i)).c_str(), "guess", "127.0.0.2")), kWrong) << i;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", "127.0.0.2")), kTooMany);
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", "127.0.0.1")), "in");
  // Right sign-ins never count against an address.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(outcome(g.signIn("13900000202", "right", "127.0.0.3")), "in") << i;
  g.seconds += 31;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", "127.0.0.2")), "in");
}

TEST(ServerSignInGuard, OneAddressRegistersABoundedNumberOfTimesAnHour) {
  standin::SignInGuard::Limits limits;
  limits.registrationsPerAddress = 3;
  Guarded g(limits);
  auto reg = [&](int n, const char* from) {
    return g.post(kRegister, {{"phone", "1360000000" + std::to_string(n)}, {"password", "pw"}}, from);
  };
  for (int i = 0; i < 3; ++i) EXPECT_EQ(outcome(reg(i, "127.0.0.1")), "in") << i;
  const auto refused = reg(3, "127.0.0.1");
  EXPECT_EQ(refused.value("errorcode", -1), 3);
  EXPECT_EQ(outcome(refused), "注册过于频繁，请稍后再试");
  EXPECT_EQ(outcome(reg(4, "127.0.0.2")), "in");
  g.seconds += 3601;
  EXPECT_EQ(outcome(reg(5, "127.0.0.1")), "in");
  EXPECT_EQ((*g.server.db().queryOne("SELECT COUNT(*) AS n FROM companies"))["n"], 2 + 5);
}
