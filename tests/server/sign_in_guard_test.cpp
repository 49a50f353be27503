// Password guessing and registration floods: wrong passwords counted per number and
// address, per number from addresses that are not its owner's, and per address;
// registrations per address; on a clock the test turns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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
  // The request posting `data` to `path`.
  static std::string request(const char* path, const nlohmann::json& data) {
    const std::string body = "data=" + standin::escapeForSignature(data.dump());
    return "POST /" + std::string(path) + " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  }
  static nlohmann::json envelopeOf(fstest::RawHttpClient& c) {
    return nlohmann::json::parse(fstest::RawHttpClient::body(c.answer(5)), nullptr, false);
  }
  // The envelope answering `data` posted to `path` from the address `from`.
  nlohmann::json post(const char* path, const nlohmann::json& data, const char* from = "127.0.0.1") {
    fstest::RawHttpClient c(server.port(), from);
    c.send(request(path, data));
    return envelopeOf(c);
  }
  static nlohmann::json signInData(const std::string& mobile, const char* password) {
    return {{"mobile", mobile}, {"password", password}, {"iosToken", ""}};
  }
  nlohmann::json signIn(const std::string& mobile, const char* password, const char* from = "127.0.0.1") {
    return post(kSignIn, signInData(mobile, password), from);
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
  // Even where a number's owner has signed in from.
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", "127.0.0.2")), "in");
  // One guess at each of many numbers, none of them locked on its own.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(outcome(g.signIn("1370000000" + std::to_string(i), "guess", "127.0.0.2")), kWrong) << i;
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
  // Past the limit, a number with an account is answered as an unused one is: the answer
  // tells nothing of which numbers have one.
  for (int n : {3, 0}) {
    const auto refused = reg(n, "127.0.0.1");
    EXPECT_EQ(refused.value("errorcode", -1), 3) << n;
    EXPECT_EQ(outcome(refused), "注册过于频繁，请稍后再试") << n;
  }
  EXPECT_EQ(outcome(reg(0, "127.0.0.2")), "该手机号已注册");
  EXPECT_EQ(outcome(reg(4, "127.0.0.2")), "in");
  g.seconds += 3601;
  EXPECT_EQ(outcome(reg(5, "127.0.0.1")), "in");
  EXPECT_EQ((*g.server.db().queryOne("SELECT COUNT(*) AS n FROM companies"))["n"], 2 + 5);
}

TEST(ServerSignInGuard, GuessesAtANumberFromOtherAddressesNeverShutOutItsOwner) {
  Guarded g;
  const char* owner = "127.0.0.1";
  const std::vector<std::string> guessers = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
  ASSERT_EQ(outcome(g.signIn("13900000201", "right", owner)), "in");
  // A burst from four addresses at once, then one guess every 2 s for 25 minutes; the
  // owner's phone signs in again every 20 s all the while.
  int checked = 0;
  for (int round = 0; round < 10; ++round)
    for (const auto& from : guessers) checked += outcome(g.signIn("13900000201", "guess", from.c_str())) == kWrong;
  EXPECT_EQ(checked, 5);
  for (int step = 0; step < 750; ++step) {
    g.seconds += 2;
    checked += outcome(g.signIn("13900000201", "guess", guessers[step % guessers.size()].c_str())) == kWrong;
    if (step % 10 == 0) ASSERT_EQ(outcome(g.signIn("13900000201", "right", owner)), "in") << step;
  }
  // The guessers got a handful of guesses in all, and so would the owner on an address
  // they have never signed in from (what is left of the lock for them).
  EXPECT_LE(checked, 12);
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", "127.0.0.6")), kTooMany);
  // The owner's failures still count on their own address.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(outcome(g.signIn("13900000201", "guess", owner)), kWrong) << i;
  EXPECT_EQ(outcome(g.signIn("13900000201", "right", owner)), kTooMany);
}

TEST(ServerSignInGuard, WrongPasswordsSentTogetherAreCheckedNoMoreThanTheLimit) {
  Guarded g;
  // Hashes slow enough that all the attempts are under way before the first is answered.
  standin::setPasswordIterations(20000);
  struct Case {
    const char* name;
    const char* mobile;
    std::string (*from)(int);
  };
  const std::vector<Case> cases = {
      {"from one address", "13700000100", [](int) { return std::string("127.0.0.1"); }},
      {"from as many addresses", "13700000101", [](int i) { return "127.0.2." + std::to_string(i + 1); }},
  };
  for (const auto& c : cases) {
    // As many as one address may hold connections.
    std::vector<std::unique_ptr<fstest::RawHttpClient>> attempts;
    for (int i = 0; i < 16; ++i)
      attempts.push_back(std::make_unique<fstest::RawHttpClient>(g.server.port(), c.from(i).c_str()));
    const std::string request = Guarded::request(kSignIn, Guarded::signInData(c.mobile, "guess"));
    const auto before = standin::passwordChecks();
    for (auto& a : attempts) ASSERT_TRUE(a->send(request)) << c.name;
    int wrong = 0;
    int tooMany = 0;
    for (auto& a : attempts) {
      const auto answer = outcome(Guarded::envelopeOf(*a));
      wrong += answer == kWrong;
      tooMany += answer == kTooMany;
    }
    EXPECT_EQ(standin::passwordChecks() - before, 5u) << c.name;
    EXPECT_EQ(wrong, 5) << c.name;
    EXPECT_EQ(tooMany, 11) << c.name;
  }
  standin::setPasswordIterations(1000);
}
