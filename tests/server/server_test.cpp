// The stand-in server: sign-in, the signature check, session expiry, faults and the
// request record, over real loopback HTTP.
#include <gtest/gtest.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <regex>
#include <set>

#include "platform/foundation/main_loop.h"
#include "platform/net/form_request.h"
#include "server/instructions.h"
#include "server/signing.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using fstest::postForm;
using fstest::signedFields;
using fstest::kLogin;
using standin::Fault;

namespace {

// These paths carry no leading slash; Raw adds one when it builds a request target.
const char* kLogout = "API/spot/user/logout.do";
const char* kRegist = "API/spot/user/regist.do";

// Builds the sign-in payload pretty-printed with an indent of two, so the text sent has newlines
// and spaces. nlohmann::json orders object keys alphabetically by default. iosToken is always
// empty here.
std::string loginData(const std::string& mobile, const std::string& password) {
  return nlohmann::json({{"mobile", mobile}, {"password", password}, {"iosToken", ""}}).dump(2);
}

}  // namespace

// Pins escaping and digest to fixed expected values, so any change to escapeForSignature or
// signatureFor shows up here first.
TEST(ServerSignature, MatchesIndependentlyComputedVectors) {
  // Computed outside this code base: RFC 3986 escaping, then MD5 of escaped text + code.
  const std::string data = "{\n  \"text\" : \"a+b c~*\",\n  \"名\" : \"中文\"\n}";
  // The expected text shows the rules: space, '+', '*', braces, quotes and newlines are
  // percent-encoded while '~' stays as is. Non-ASCII text is escaped byte by byte in upper-case
  // hex.
  EXPECT_EQ(standin::escapeForSignature(data),
            "%7B%0A%20%20%22text%22%20%3A%20%22a%2Bb%20c~%2A%22%2C%0A%20%20%22%E5%90%8D%22%20%3A%20%22%E4%B8%AD%E6%96%87"
            "%22%0A%7D");
  EXPECT_EQ(standin::signatureFor(data, "abc123"), "ea558a53f899a3fe7495424bd5c41780");
  // "(null)" is signed as literal text, giving a digest different from the one for a real code.
  EXPECT_EQ(standin::signatureFor(data, "(null)"), "c0a87b4903ea646e116a95f263d8c579");
}

// Each case posts to a probe route that needs a signature. Only the digest of exactly the received
// data plus the current session code passes; every wrong variant gets errorcode 1.
TEST(ServerSignature, AcceptsOnlyTheExactSignatureOfTheReceivedData) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000001", "pw-1");
  const std::string code = s.sessionFor(id);
  // The data holds a '+', a space, an escaped newline and non-ASCII text, so each escaping rule
  // affects the digest.
  const std::string data = "{\n  \"userId\" : \"" + std::to_string(id) + "\",\n  \"note\" : \"a+b c\\n中文\"\n}";
  const std::string good = standin::signatureFor(data, code);
  // What a client gets wrong: "+" left as is (read back as a space), form-style escaping,
  // upper-case hex, the code missing, no token at all.
  std::string plusUnescaped = standin::escapeForSignature(data);
  // Turning "%2B" back into "+" reproduces a client that left plus signs unescaped; the server
  // would read that '+' back as a space.
  plusUnescaped = std::regex_replace(plusUnescaped, std::regex("%2B"), "+");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    int errorcode;
  };
  std::string upper = good;
  // The cast to unsigned char comes before std::toupper because passing a negative char value to
  // it is undefined behaviour.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::vector<Case> cases = {
      {"exact", {{"data", data}, {"token", good}}, 0},
      {"plus unescaped", {{"data", data}, {"token", standin::md5Hex(plusUnescaped + code)}}, 1},
      {"upper-case hex digest", {{"data", data}, {"token", upper}}, 1},
      {"without code", {{"data", data}, {"token", standin::md5Hex(standin::escapeForSignature(data))}}, 1},
      {"(null) code", {{"data", data}, {"token", standin::signatureFor(data, "(null)")}}, 1},
      {"data changed", {{"data", data + " "}, {"token", good}}, 1},
      {"no token", {{"data", data}}, 1},
  };
  // The handler answers with the session's userId, so a success also proves the token resolved to
  // the right user.
  s->routes().add("API/spot/probe/get.do", standin::Access::Signed,
                  [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });
  for (const auto& c : cases) {
    auto a = postForm(h, s.url("API/spot/probe/get.do"), c.fields);
    ASSERT_TRUE(a.answered) << c.name << ": " << a.error;
    // value() falls back to -1 when the key is absent, so a reply without errorcode cannot pass as
    // 0.
    EXPECT_EQ(a.json.value("errorcode", -1), c.errorcode) << c.name << ": " << a.body;
    if (c.errorcode == 0) EXPECT_EQ(a.json["ret"]["userId"], id);
  }
  // Sign-out ends the session it was signed with.
  EXPECT_EQ(postForm(h, s.url(kLogout), {{"data", data}, {"token", good}}).json.value("errorcode", -1), 0);
  // After sign-out, the very token that was accepted before is refused with errorcode 1.
  auto again = postForm(h, s.url("API/spot/probe/get.do"), {{"data", data}, {"token", good}});
  EXPECT_EQ(again.json.value("errorcode", -1), 1);
}

TEST(ServerLogin, RepliesWithSessionUserAndMenusOrRefuses) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto company = standin::users::addCompany(s->db(), "测试公司");
  const auto dep = standin::users::addDepartment(s->db(), company, "销售部");
  standin::users::NewUser details;
  details.mobile = "13900000002";
  // The password mixes a space, a '+' and non-ASCII text, all of which the form encoding must
  // carry through unchanged.
  details.password = "秘密 pass+word";
  details.realname = "张三";
  details.roleIds = "|2|";
  details.companyId = company;
  details.depId = dep;
  details.position = "经理";
  const auto id = standin::users::addUser(s->db(), details);

  auto a = postForm(h, s.url(kLogin), {{"data", loginData(details.mobile, details.password)}});
  ASSERT_TRUE(a.answered) << a.error;
  ASSERT_EQ(a.json.value("errorcode", -1), 0) << a.body;
  const auto& ret = a.json["ret"];
  // The session code must be exactly 32 lower-case hex characters.
  EXPECT_TRUE(std::regex_match(ret["sessionCode"].get<std::string>(), std::regex("[0-9a-f]{32}")));
  const auto& u = ret["userEntity"];
  // These keys are checked for presence only; the value checks for a few of them follow below.
  for (const char* key : {"id", "addTime", "userId", "updateTime", "del", "customerNum", "companyId", "roleIds",
                          "supUser", "instructionNum", "reportNum", "realname", "avatar", "mobile", "isLogin",
                          "depId", "sex", "departmentName", "position", "email"})
    EXPECT_TRUE(u.contains(key)) << key;
  EXPECT_EQ(u["id"], id);
  EXPECT_EQ(u["companyId"], company);
  EXPECT_EQ(u["roleIds"], "|2|");
  EXPECT_EQ(u["realname"], "张三");
  EXPECT_EQ(u["departmentName"], "销售部");
  ASSERT_TRUE(ret["menus"].is_array());
  // The menu list has nine entries, and the first is the instruction entry, enabled.
  EXPECT_EQ(ret["menus"].size(), 9u);
  EXPECT_EQ(ret["menus"][0], (nlohmann::json{{"alias", "instruction"}, {"isUse", 1}}));

  // The session code signs requests.
  const std::string data = R"({"userId":")" + std::to_string(id) + R"("})";
  auto out = postForm(h, s.url(kLogout), signedFields(data, ret["sessionCode"]));
  EXPECT_EQ(out.json.value("errorcode", -1), 0) << out.body;

  // Wrong password, unknown mobile and empty password are refused alike, with errorcode 2 and no
  // "ret" at all.
  for (const auto& [mobile, password] : std::vector<std::pair<std::string, std::string>>{
           {details.mobile, "wrong"}, {"13999999999", details.password}, {details.mobile, ""}}) {
    auto refused = postForm(h, s.url(kLogin), {{"data", loginData(mobile, password)}});
    EXPECT_EQ(refused.json.value("errorcode", -1), 2) << mobile << "/" << password;
    EXPECT_FALSE(refused.json.contains("ret"));
  }
  // Data that is not JSON gets the same errorcode 2 as bad credentials.
  auto notJson = postForm(h, s.url(kLogin), {{"data", "mobile=1"}});
  EXPECT_EQ(notJson.json.value("errorcode", -1), 2);
}

TEST(ServerLogin, StaffMenuHidesManagerEntries) {
  // For roleIds "|3|", exactly the two manager entries are disabled and every other menu entry
  // stays enabled.
  auto menus = standin::users::menusFor("|3|");
  for (const auto& m : menus) {
    const bool managers = m["alias"] == "myStaff" || m["alias"] == "staffReport";
    EXPECT_EQ(m["isUse"], managers ? 0 : 1) << m["alias"];
  }
}

TEST(ServerLogin, PasswordsAreStoredSaltedAndHashed) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser("13900000003", "same-password");
  s.addUser("13900000004", "same-password");
  auto rows = s->db().query("SELECT password_hash FROM users ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  const auto a = rows[0]["password_hash"].get<std::string>();
  const auto b = rows[1]["password_hash"].get<std::string>();
  // rfind with a start position of 0 is a prefix test: the stored value must start with
  // "pbkdf2-sha256$" and never contain the plain password.
  EXPECT_EQ(a.find("same-password"), std::string::npos);
  EXPECT_EQ(a.rfind("pbkdf2-sha256$", 0), 0u);
  // The same password gives different stored values for different users, as a per-user salt would.
  EXPECT_NE(a, b);
  EXPECT_TRUE(standin::verifyPassword("same-password", a));
  EXPECT_FALSE(standin::verifyPassword("same-passwore", a));
  // A stored value without the expected hash format never verifies.
  EXPECT_FALSE(standin::verifyPassword("same-password", "plain"));
}

TEST(ServerRegistration, MakesACompanyWithItsBossOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string data = R"({"phone":"13900000005","password":"pw","companyName":"新公司"})";
  auto a = postForm(h, s.url(kRegist), {{"data", data}});
  ASSERT_EQ(a.json.value("errorcode", -1), 0) << a.body;
  // The registrant becomes the company's first user with roleIds "|1|" and is signed in at once.
  EXPECT_EQ(a.json["ret"]["userEntity"]["roleIds"], "|1|");
  EXPECT_FALSE(a.json["ret"]["sessionCode"].get<std::string>().empty());
  // The companyId from the reply is bound as a query parameter to find the company row that was
  // created.
  auto company = s->db().queryOne("SELECT name FROM companies WHERE id = ?",
                                  {a.json["ret"]["userEntity"]["companyId"].get<std::int64_t>()});
  ASSERT_TRUE(company);
  EXPECT_EQ((*company)["name"], "新公司");
  // Registering the same phone again is refused with errorcode 3 and a message.
  auto twice = postForm(h, s.url(kRegist), {{"data", data}});
  EXPECT_EQ(twice.json.value("errorcode", -1), 3);
  EXPECT_FALSE(twice.json.value("msg", "").empty());
}

TEST(ServerRequests, DataThatCannotBeReadIsABadRequestOnListsToo) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000011", "pw");
  const std::string code = s.sessionFor(id);
  // Truncated JSON, 40 levels of nesting, and a value past one mebibyte (1u << 20 bytes) must each
  // give errorcode 3 and the bad-parameter message.
  const std::vector<std::pair<const char*, std::string>> unreadable = {
      {"broken", R"({"page":"2",)"},
      {"too deep", std::string(40, '[') + std::string(40, ']')},
      {"too long", "{\"x\":\"" + std::string(1u << 20, 'a') + "\"}"},
  };
  for (const char* path : {"API/spot/customer/list.do", "API/spot/shareResource/list.do", "API/spot/staff/list.do",
                           "API/spot/instruction/list.do", "API/spot/workReport/list.do"}) {
    for (const auto& [name, data] : unreadable) {
      const auto a = postForm(h, s.url(path), signedFields(data, code));
      EXPECT_EQ(a.json.value("errorcode", -1), 3) << path << " " << name << ": " << a.body.substr(0, 200);
      EXPECT_EQ(a.json.value("msg", ""), "参数错误") << path << " " << name;
    }
  }
  // No "data" at all is still a list with no parameters.
  for (const char* path : {"API/spot/customer/list.do", "API/spot/shareResource/list.do", "API/spot/staff/list.do"})
    EXPECT_EQ(postForm(h, s.url(path), signedFields("", code)).json.value("errorcode", -1), 0) << path;
}

TEST(ServerSessions, ExpiredSessionGetsErrorcodeOneUntilSignedInAgain) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser("13900000006", "pw");
  auto login = postForm(h, s.url(kLogin), {{"data", loginData("13900000006", "pw")}});
  const std::string code = login.json["ret"]["sessionCode"];
  // The probe route ignores this data; it only has to be signed.
  const std::string data = R"({"companyId":"1"})";
  s->routes().add("API/spot/probe/get.do", standin::Access::Signed,
                  [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });

  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code)).json["errorcode"], 0);
  // expireSessions ends every session at once; the next signed request gets errorcode 1.
  s->expireSessions();
  auto expired = postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code));
  EXPECT_EQ(expired.json["errorcode"], 1);
  auto relogin = postForm(h, s.url(kLogin), {{"data", loginData("13900000006", "pw")}});
  const std::string fresh = relogin.json["ret"]["sessionCode"];
  // A fresh sign-in issues a new code, and the expired one stays refused.
  EXPECT_NE(fresh, code);
  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, fresh)).json["errorcode"], 0);
  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code)).json["errorcode"], 1);
}

TEST(ServerFaults, EachFaultHitsTheGivenRequestsThenStops) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string path = "API/spot/probe/list.do";
  // An open route, so faults can be tested without signing.
  s->routes().add(path, standin::Access::Open, [](standin::Context&) { return standin::success({1, 2}); });

  // Faults queue up; by default each one is used up by the single next matching request.
  s->addFault(Fault::refuse(5, "暂停服务", path));
  auto refused = postForm(h, s.url(path), {});
  EXPECT_EQ(refused.json["errorcode"], 5);
  EXPECT_EQ(refused.json["msg"], "暂停服务");

  s->addFault(Fault::serverErrorPage(path));
  auto page = postForm(h, s.url(path), {});
  ASSERT_TRUE(page.answered);
  EXPECT_EQ(page.status, 500);
  // is_discarded means the body did not parse as JSON; the 500 answer is an HTML page.
  EXPECT_TRUE(page.json.is_discarded());
  EXPECT_NE(page.body.find("<html>"), std::string::npos);

  s->addFault(Fault::notJson(path));
  auto text = postForm(h, s.url(path), {});
  EXPECT_EQ(text.status, 200);
  EXPECT_TRUE(text.json.is_discarded());

  s->addFault(Fault::drop(path));
  auto dropped = postForm(h, s.url(path), {});
  // A dropped request gets no HTTP answer at all.
  EXPECT_FALSE(dropped.answered);

  // A fault for another path leaves this one alone; faults are used up.
  s->addFault(Fault::refuse(9, "", "API/spot/other.do"));
  auto normal = postForm(h, s.url(path), {});
  EXPECT_EQ(normal.json["errorcode"], 0);
  EXPECT_EQ(normal.json["ret"], nlohmann::json({1, 2}));

  // Until cleared.
  s->addFault(Fault::refuse(4, "x", "", -1));
  EXPECT_EQ(postForm(h, s.url(path), {}).json["errorcode"], 4);
  EXPECT_EQ(postForm(h, s.url(path), {}).json["errorcode"], 4);
  s->clearFaults();
  EXPECT_EQ(postForm(h, s.url(path), {}).json["errorcode"], 0);
}

TEST(ServerFaults, StalledAnswerComesOnlyAfterRelease) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string path = "API/spot/probe/get.do";
  s->routes().add(path, standin::Access::Open, [](standin::Context&) { return standin::success("late"); });
  s->addFault(Fault::stall(path));
  auto request = platform::net::FormRequest::requestWithURL(s.url(path));
  request->setRequestMethod("POST");
  request->setTimeOutSeconds(0);
  std::string body;
  request->setDidFinishHandler([&](const auto& r) { body = r->responseData(); });
  request->startAsynchronous();
  // Waiting until the server has counted the request ensures the stall is in effect before the
  // absence of a body is checked.
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(path) == 1; }));
  // With a 0.3 second limit, runUntil returns false because no body arrives while the answer is
  // held.
  EXPECT_FALSE(h.runUntil([&] { return !body.empty(); }, 0.3));
  // releaseStalls lets the held answer go, so the finish handler fills body.
  s->releaseStalls();
  ASSERT_TRUE(h.runUntil([&] { return !body.empty(); }));
  EXPECT_EQ(nlohmann::json::parse(body)["ret"], "late");
}

TEST(ServerRecord, KeepsFieldsInOrderAndFileParts) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string path = "API/spot/resource/upload.do";
  s->routes().add(path, standin::Access::Open, [](standin::Context& c) {
    return standin::success({{"files", c.request.files.size()}});
  });
  // "data" appears twice; the record keeps every field in the order sent, duplicates included.
  postForm(h, s.url(path), {{"data", "a+b c"}, {"token", "t"}, {"data", "second"}});
  // The content has an embedded NUL, so the length 8 must be passed or the string would stop at
  // that byte. The empty content type is recorded as application/octet-stream.
  postForm(h, s.url(path), {{"data", "{}"}}, {{"file", "voice.amr", "", std::string("#!AMR\n\0\x01", 8)}});
  auto record = s->requests(path);
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                  {"data", "a+b c"}, {"token", "t"}, {"data", "second"}}));
  // field() returns the first value for a repeated key and std::nullopt for an absent one.
  EXPECT_EQ(record[0].field("data"), "a+b c");
  EXPECT_EQ(record[0].field("missing"), std::nullopt);
  EXPECT_EQ(record[1].contentType.rfind("multipart/form-data", 0), 0u);
  ASSERT_EQ(record[1].files.size(), 1u);
  EXPECT_EQ(record[1].files[0].key, "file");
  EXPECT_EQ(record[1].files[0].fileName, "voice.amr");
  EXPECT_EQ(record[1].files[0].contentType, "application/octet-stream");
  EXPECT_EQ(record[1].files[0].content, std::string("#!AMR\n\0\x01", 8));
  EXPECT_EQ(record[1].field("data"), "{}");
  // requestCount counts every recorded request, and clearRecord empties the record.
  EXPECT_EQ(s->requestCount(), 2u);
  s->clearRecord();
  EXPECT_EQ(s->requestCount(), 0u);
}

TEST(ServerDemo, DemoCompanySignsIn) {
  fstest::Harness h;
  fstest::ServerFixture s(/*demo=*/true);
  auto a = postForm(h, s.url(kLogin), {{"data", loginData(standin::users::kDemoMobile, standin::users::kDemoPassword)}});
  ASSERT_EQ(a.json.value("errorcode", -1), 0) << a.body;
  EXPECT_EQ(a.json["ret"]["userEntity"]["roleIds"], "|1|");
  auto people = s->db().query("SELECT id FROM users");
  // Demo mode seeds at least four users, and the demo sign-in is a company boss with roleIds
  // "|1|".
  EXPECT_GE(people.size(), 4u);
  // Everyone below someone has tasks of every kind from the person above them, over three
  // days, the oldest done.
  auto tasks = s->db().query(
      "SELECT i.type, i.status, i.add_time FROM instructions i JOIN users u ON u.id = i.user_id "
      "WHERE u.mobile = '13800000003' AND i.from_user = u.sup_user ORDER BY i.add_time");
  ASSERT_EQ(tasks.size(), 5u);
  std::set<std::string> kinds;
  for (const auto& t : tasks) kinds.insert(t["type"].get<std::string>());
  // Five tasks, one of each kind.
  EXPECT_EQ(kinds, (std::set<std::string>{"text", "signin", "image", "voice", "video"}));
  EXPECT_EQ(tasks[0]["status"], 3);
  EXPECT_EQ(tasks[4]["status"], 0);
  // The oldest task has status 3 and the newest status 0. They lie 2 * 86400 + 3600 = 176400
  // seconds apart.
  EXPECT_EQ(tasks[4]["add_time"].get<std::int64_t>() - tasks[0]["add_time"].get<std::int64_t>(), 2 * 86400 + 3600);
}

// ---- Bad input: every absurd request gets the envelope and the server lives on. ----

namespace {

// Plain HTTP against the server, so a test sends exactly the bytes it means.
struct Raw {
  // A 10-second read timeout makes a hung server fail the test instead of blocking it.
  explicit Raw(int port) : client("127.0.0.1", port) { client.set_read_timeout(10, 0); }
  struct Result {
    int status = 0;
    nlohmann::json json;
  };
  Result post(const std::string& path, const httplib::Params& fields) {
    return result(client.Post(("/" + path).c_str(), fields));
  }
  Result get(const std::string& target) { return result(client.Get(("/" + target).c_str())); }
  // A request that got no answer yields status 0 and a null json. Otherwise the body is parsed
  // without exceptions, so a non-JSON body gives a discarded value.
  static Result result(const httplib::Result& r) {
    if (!r) return {};
    return {r->status, nlohmann::json::parse(r->body, nullptr, false)};
  }
  httplib::Client client;
};

// Signs the exact compact text that is sent, so the digest matches the bytes the server receives.
httplib::Params signedParams(const nlohmann::json& data, const std::string& code) {
  const std::string text = data.dump();
  return {{"data", text}, {"token", standin::signatureFor(text, code)}};
}

// nested(3) gives "[[[]]]": depth counts matching bracket pairs.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(ServerSessions, ASessionUnusedPastItsIdleTimeEnds) {
  // The server reads the time through this atomic from its own thread. It is declared before the
  // server, so it outlives it.
  std::atomic<double> now{0};
  standin::Server::Options options;
  options.sessionIdleSeconds = 600;
  options.clock = [&now] { return now.load(); };
  standin::Server server(options);
  server.routes().add("API/spot/probe/get.do", standin::Access::Signed,
                      [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });
  ASSERT_GT(server.start(), 0);
  // The returned code signs requests; the second session exists only to show an unused one
  // expiring.
  const std::string used = server.openSession(7, 1);
  server.openSession(8, 1);  // never used
  Raw raw(server.port());
  struct Step {
    double at;
    int errorcode;
    std::size_t live;
  };
  // Each use keeps the session for another 600 seconds; past them it is gone for good.
  for (const auto& step : std::vector<Step>{{0, 0, 2}, {599, 0, 2}, {1198, 0, 1}, {1799, 1, 0}, {1800, 1, 0}}) {
    now = step.at;
    auto r = raw.post("API/spot/probe/get.do", signedParams({{"userId", "7"}}, used));
    EXPECT_EQ(r.json.value("errorcode", -1), step.errorcode) << step.at;
    EXPECT_EQ(server.sessionCount(), step.live) << step.at;
  }
}

TEST(ServerBadInput, NestingIsCountedOutsideStringsOnly) {
  struct Case {
    std::string text;
    int limit;
    bool within;
  };
  // Cases two and three share one text, three levels deep. It passes with a limit of 3 and fails
  // with a limit of 2.
  const std::vector<Case> cases = {
      {R"({"a":[1,{"b":2}]})", 3, true},
      {R"({"a":[1,{"b":2}]})", 2, false},
      {R"({"a":"[[[[[[[["})", 1, true},           // brackets inside a text
      {R"({"a":"\"[[[[","b":"]]\\"})", 1, true},  // escaped quotes do not end the text
      {R"({"a":"\\"}[[[)", 1, false},             // an escaped backslash does
      {nested(32), 32, true},
      {nested(33), 32, false},
  };
  for (const auto& c : cases) EXPECT_EQ(standin::jsonNestingWithin(c.text, c.limit), c.within) << c.text;
}

// 150000 levels of nesting must be refused without reading it, and the final sign-in shows the
// server still serves.
TEST(ServerBadInput, DeeplyNestedDataIsNotJsonAndTheServerLives) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000011", "pw");
  const std::string code = s.sessionFor(id);
  Raw raw(s->port());
  const std::string deep = nested(150000);
  const std::string deepObject = R"({"mobile":"13900000011","password":"pw","x":)" + nested(40) + "}";

  // The sign-in reads no mobile in it, and refuses as for any sign-in without one.
  EXPECT_EQ(raw.post(kLogin, {{"data", deep}}).json.value("errorcode", -1), 2);
  // Valid credentials beside a 40-deep value are still refused: the whole data is rejected, not
  // read in part.
  EXPECT_EQ(raw.post(kLogin, {{"data", deepObject}}).json.value("errorcode", -1), 2);
  // A signed route, signed correctly, gets no data to act on.
  EXPECT_EQ(raw.post("API/spot/instruction/list.do", {{"data", deep}, {"token", standin::signatureFor(deep, code)}})
                .json.value("errorcode", -1),
            3);
  EXPECT_EQ(raw.post(kLogin, {{"data", loginData("13900000011", "pw")}}).json.value("errorcode", -1), 0);
}

TEST(ServerBadInput, BodiesPastTheLimitAreRefusedUnkept) {
  fstest::Harness h;
  standin::Server::Options options;
  // The limit is 4096 bytes, and each body below carries 8192 bytes, so both encodings must exceed
  // it.
  options.maxBodyBytes = 4096;
  standin::Server server(options);
  ASSERT_GT(server.start(), 0);
  Raw raw(server.port());
  for (const bool multipart : {false, true}) {
    const std::string big(8192, 'x');
    // The empty file name and content type make the multipart item a plain field rather than a
    // file part.
    auto r = multipart ? Raw::result(raw.client.Post("/" + std::string(kLogin),
                                                     httplib::MultipartFormDataItems{{"data", big, "", ""}}))
                       : raw.post(kLogin, {{"data", big}});
    EXPECT_EQ(r.status, 413) << multipart;
    EXPECT_EQ(r.json.value("errorcode", -1), 3) << multipart;
  }
  // Bodies refused for size are never recorded.
  EXPECT_EQ(server.requestCount(), 0u);
  // A body within the limit still goes through, and the HTTP layer's own refusals carry
  // the envelope too.
  EXPECT_EQ(raw.post(kLogin, {{"data", loginData("1", "2")}}).json.value("errorcode", -1), 2);
  // PUT has no route here, yet the HTTP layer's refusal still carries the errorcode 3 envelope.
  auto put = Raw::result(raw.client.Put("/" + std::string(kLogin), "x", "text/plain"));
  EXPECT_GE(put.status, 400);
  EXPECT_EQ(put.json.value("errorcode", -1), 3);
}

TEST(ServerBadInput, EveryNumberOfTheInstructionRoutesIsRangeChecked) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000012", "pw");
  const std::string code = s.sessionFor(id);
  // Seeds one instruction owned by the user, so the routes that read instructions have a row.
  standin::instructions::addInstruction(s->db(), {id, "text", "x", "", 3, 30, 120, "", "", 1773072000});
  Raw raw(s->port());
  const std::string me = std::to_string(id);
  const std::string groups = "API/spot/instruction/group/list.do";
  const std::string add = "API/spot/instruction/add.do";
  struct Case {
    std::string path;
    nlohmann::json data;
    int errorcode;
  };
  // day({}) passes a null json, so the is_object test keeps the defaults; otherwise update()
  // overrides only the keys given.
  auto day = [&](nlohmann::json extra) {
    nlohmann::json d = {{"userId", me}, {"pageNow", "1"}, {"days", "5"}};
    if (extra.is_object()) d.update(extra);
    return d;
  };
  auto send = [&](nlohmann::json extra) {
    nlohmann::json d = {{"userId", me}, {"type", "text"}, {"status", "3"}, {"latitude", "30.2"},
                        {"longitude", "120.1"}, {"startTime", "1773072000"}};
    if (extra.is_object()) d.update(extra);
    return d;
  };
  // Large, fractional, zero, negative, trailing-junk and non-scalar values are refused with 3,
  // whether given as text or as JSON numbers. Days 31 passes while 32 and 0 are refused.
  const std::vector<Case> cases = {
      {groups, day({}), 0},
      {groups, day({{"pageNow", "2"}, {"days", "31"}, {"date", "1773072000"}}), 0},
      {groups, day({{"pageNow", 1}, {"days", 5}}), 0},  // numbers as well as texts
      {groups, day({{"pageNow", "3689348814741910324"}}), 3},
      {groups, day({{"pageNow", 3689348814741910324LL}}), 3},
      {groups, day({{"pageNow", 18446744073709551615ULL}}), 3},
      {groups, day({{"pageNow", 1e300}}), 3},
      {groups, day({{"pageNow", 1.5}}), 3},
      {groups, day({{"pageNow", "0"}}), 3},
      {groups, day({{"pageNow", "-1"}}), 3},
      {groups, day({{"pageNow", "1x"}}), 3},
      {groups, day({{"pageNow", nlohmann::json::array()}}), 3},
      {groups, day({{"days", "32"}}), 3},
      {groups, day({{"days", "0"}}), 3},
      {groups, day({{"date", "99999999999999999"}}), 3},
      {groups, day({{"date", "-86400"}}), 3},
      {groups, day({{"staffId", "4294967297"}}), 3},
      {groups, day({{"userId", "-9223372036854775808"}}), 3},
      {add, send({}), 0},
      {add, send({{"latitude", "90.5"}}), 3},
      {add, send({{"longitude", "nan"}}), 3},
      {add, send({{"longitude", 1e308}}), 3},
      {add, send({{"startTime", "253402300800"}}), 3},
      {add, send({{"status", "-1"}}), 3},
      {add, send({{"id", "99999999999"}}), 3},
      {add, send({{"type", "bogus"}}), 3},
      {"API/spot/instruction/list.do", {{"userId", me}, {"status", ""}}, 0},
      {"API/spot/instruction/list.do", {{"userId", me}, {"status", "done"}}, 3},
      {"API/spot/instruction/group/list/customer.do",
       {{"userId", me}, {"instructionId", "1e3"}, {"customerId", "1"}}, 3},
  };
  for (const auto& c : cases) {
    auto r = raw.post(c.path, signedParams(c.data, code));
    // A refusal still comes with HTTP 200; the error travels only in the envelope.
    EXPECT_EQ(r.status, 200) << c.data.dump();
    EXPECT_EQ(r.json.value("errorcode", -1), c.errorcode) << c.path << " " << c.data.dump();
  }
  EXPECT_EQ(raw.post(kLogin, {{"data", loginData("13900000012", "pw")}}).json.value("errorcode", -1), 0);
}

TEST(ServerBadInput, SignedRoutesSignInAndRegistrationAnswerPostOnly) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000013", "pw");
  const std::string data = R"({"userId":")" + std::to_string(id) + R"(","status":""})";
  const std::string token = standin::signatureFor(data, s.sessionFor(id));
  Raw raw(s->port());
  // params_to_query_str from httplib's detail namespace builds a URL-encoded query string.
  auto query = [](const httplib::Params& p) { return httplib::detail::params_to_query_str(p); };
  struct Case {
    std::string target;
    int status;
    int errorcode;
  };
  // GET on a signed route, on sign-in or on registration gives 405 with errorcode 3. The geocoder
  // answers GET with JSON that has no errorcode, hence the expected -1.
  const std::vector<Case> cases = {
      {"API/spot/instruction/list.do?" + query({{"data", data}, {"token", token}}), 405, 3},
      {std::string(kLogin) + "?" + query({{"data", loginData("13900000013", "pw")}}), 405, 3},
      {std::string(kRegist) + "?" + query({{"data", R"({"phone":"1","password":"2"})"}}), 405, 3},
      // Fetched by address: still GET.
      {"geocode/reverse?lat=22.53&lng=113.93", 200, -1},
  };
  for (const auto& c : cases) {
    auto r = raw.get(c.target);
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.json.value("errorcode", -1), c.errorcode) << c.target;
  }
  // The GET to registration is recorded but creates no user.
  EXPECT_EQ(s->requests("API/spot/user/regist.do").size(), 1u);
  EXPECT_TRUE(s->db().query("SELECT id FROM users WHERE mobile = '1'").empty());
  auto post = raw.post("API/spot/instruction/list.do", {{"data", data}, {"token", token}});
  EXPECT_EQ(post.json.value("errorcode", -1), 0);
}

TEST(ServerLogin, AnUnknownMobileCostsTheSamePasswordHashAsAWrongPassword) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser("13900000014", "right");
  s.addUser("13900000015", "gone");
  // Setting del = 1 makes this account one that can no longer sign in.
  s->db().run("UPDATE users SET del = 1 WHERE mobile = '13900000015'");
  Raw raw(s->port());
  struct Case {
    const char* mobile;
    const char* password;
    int errorcode;
  };
  for (const auto& c : std::vector<Case>{{"13900000014", "right", 0},
                                          {"13900000014", "wrong", 2},
                                          {"13999999999", "right", 2},
                                          {"13900000015", "gone", 2}}) {
    const auto before = standin::passwordChecks();
    auto r = raw.post(kLogin, {{"data", loginData(c.mobile, c.password)}});
    EXPECT_EQ(r.json.value("errorcode", -1), c.errorcode) << c.mobile;
    // Success, wrong password, unknown mobile and deleted account each cost exactly one password
    // check, so the reply time does not show which mobiles exist.
    EXPECT_EQ(standin::passwordChecks() - before, 1u) << c.mobile << "/" << c.password;
  }
}

TEST(ServerRecord, KeepsTheNewestRequestsWithBoundedCopies) {
  fstest::Harness h;
  standin::Server::Options options;
  options.recordLimit = 3;
  standin::Server server(options);
  server.routes().add("API/spot/probe/size.do", standin::Access::Open, [](standin::Context& c) {
    return standin::success({{"data", c.request.field("data")->size()},
                             {"file", c.request.files.empty() ? 0 : c.request.files[0].content.size()}});
  });
  ASSERT_GT(server.start(), 0);
  Raw raw(server.port());
  // With a limit of 3, only the newest requests stay, so after posting 0 to 4 the record holds 2,
  // 3 and 4.
  for (int i = 0; i < 5; ++i) raw.post("API/spot/probe/size.do", {{"data", std::to_string(i)}});
  auto record = server.requests();
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].field("data"), "2");
  EXPECT_EQ(record[2].field("data"), "4");

  // The route sees every byte; the record keeps a bounded copy and the whole size.
  const std::string big(standin::kRecordedValueBytes + 1000, 'b');
  auto r = Raw::result(raw.client.Post(
      "/API/spot/probe/size.do",
      httplib::MultipartFormDataItems{{"data", big, "", ""}, {"data1", big, "v.amr", "audio/amr"}}));
  EXPECT_EQ(r.json["ret"], (nlohmann::json{{"data", big.size()}, {"file", big.size()}}));
  const auto last = server.requests().back();
  EXPECT_EQ(last.field("data")->size(), standin::kRecordedValueBytes);
  ASSERT_EQ(last.files.size(), 1u);
  EXPECT_EQ(last.files[0].content.size(), standin::kRecordedValueBytes);
  // The recorded file content is cut to kRecordedValueBytes, while size keeps the length actually
  // received.
  EXPECT_EQ(last.files[0].size, big.size());
  // The extra request still leaves the record at its limit of three.
  EXPECT_EQ(server.requestCount(), 3u);
}

TEST(ServerRecord, HoldsNoMoreThanItsBytesWhateverTheRequestsCarry) {
  fstest::Harness h;
  standin::Server::Options options;
  options.recordByteLimit = 4 * standin::kRecordedValueBytes;
  standin::Server server(options);
  server.routes().add("API/spot/probe/get.do", standin::Access::Open,
                      [](standin::Context&) { return standin::success(nullptr); });
  ASSERT_GT(server.start(), 0);
  Raw raw(server.port());
  // Many values per request, each cut but together far past the limit.
  httplib::Params fields;
  // httplib::Params is a multimap, so emplace adds three values of kRecordedValueBytes each, about
  // three quarters of the byte limit per request.
  for (int i = 0; i < 3; ++i) fields.emplace("v" + std::to_string(i), std::string(standin::kRecordedValueBytes, 'v'));
  for (int i = 0; i < 6; ++i) raw.post("API/spot/probe/get.do", fields);
  // Two such requests would exceed four values' worth of bytes, so only the newest stays.
  EXPECT_EQ(server.requestCount(), 1u);
  raw.post("API/spot/probe/get.do", {{"data", "small"}});
  // A small request fits beside the big one, so both remain.
  ASSERT_EQ(server.requestCount(), 2u);
  EXPECT_EQ(server.requests().back().field("data"), "small");
}

TEST(ServerGeocoder, IsOneOfTheServersRoutes) {
  fstest::Harness h;
  fstest::ServerFixture s;
  // The geocoder is registered among the same server's routes.
  const auto paths = s->routes().paths();
  EXPECT_NE(std::find(paths.begin(), paths.end(), "geocode/reverse"), paths.end());
  Raw raw(s->port());
  auto near = raw.get("geocode/reverse?lat=22.53&lng=113.93");
  EXPECT_EQ(near.json["result"]["district"], "南山区");
  // A latitude of 95 is out of range and gets HTTP 400.
  EXPECT_EQ(raw.get("geocode/reverse?lat=95&lng=1").status, 400);
}
