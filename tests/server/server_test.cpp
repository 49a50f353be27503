// The stand-in server: sign-in, the signature check, session expiry, faults and the
// request record, over real loopback HTTP.
#include <gtest/gtest.h>

#include <regex>

#include "platform/foundation/main_loop.h"
#include "platform/net/form_request.h"
#include "server/signing.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using fstest::postForm;
using fstest::signedFields;
using standin::Fault;

namespace {

const char* kLogin = "API/spot/user/login.do";
const char* kLogout = "API/spot/user/logout.do";
const char* kRegist = "API/spot/user/regist.do";

std::string loginData(const std::string& mobile, const std::string& password) {
  return nlohmann::json({{"mobile", mobile}, {"password", password}, {"iosToken", ""}}).dump(2);
}

}  // namespace

TEST(ServerSignature, MatchesIndependentlyComputedVectors) {
  // Computed outside this code base: RFC 3986 escaping, then MD5 of escaped text + code.
  const std::string data = "{\n  \"text\" : \"a+b c~*\",\n  \"名\" : \"中文\"\n}";
  EXPECT_EQ(standin::escapeForSignature(data),
            "%7B%0A%20%20%22text%22%20%3A%20%22a%2Bb%20c~%2A%22%2C%0A%20%20%22%E5%90%8D%22%20%3A%20%22%E4%B8%AD%E6%96%87"
            "%22%0A%7D");
  EXPECT_EQ(standin::signatureFor(data, "abc123"), "ea558a53f899a3fe7495424bd5c41780");
  EXPECT_EQ(standin::signatureFor(data, "(null)"), "c0a87b4903ea646e116a95f263d8c579");
}

TEST(ServerSignature, AcceptsOnlyTheExactSignatureOfTheReceivedData) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const auto id = s.addUser("13900000001", "pw-1");
  const std::string code = s.sessionFor(id);
  const std::string data = "{\n  \"userId\" : \"" + std::to_string(id) + "\",\n  \"note\" : \"a+b c\\n中文\"\n}";
  const std::string good = standin::signatureFor(data, code);
  // What a client gets wrong: "+" left as is (read back as a space), form-style escaping,
  // upper-case hex, the code missing, no token at all.
  std::string plusUnescaped = standin::escapeForSignature(data);
  plusUnescaped = std::regex_replace(plusUnescaped, std::regex("%2B"), "+");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> fields;
    int errorcode;
  };
  std::string upper = good;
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
  s->routes().add("API/spot/probe/get.do", standin::Access::Signed,
                  [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });
  for (const auto& c : cases) {
    auto a = postForm(h, s.url("API/spot/probe/get.do"), c.fields);
    ASSERT_TRUE(a.answered) << c.name << ": " << a.error;
    EXPECT_EQ(a.json.value("errorcode", -1), c.errorcode) << c.name << ": " << a.body;
    if (c.errorcode == 0) EXPECT_EQ(a.json["ret"]["userId"], id);
  }
  // Sign-out ends the session it was signed with.
  EXPECT_EQ(postForm(h, s.url(kLogout), {{"data", data}, {"token", good}}).json.value("errorcode", -1), 0);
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
  EXPECT_TRUE(std::regex_match(ret["sessionCode"].get<std::string>(), std::regex("[0-9a-f]{32}")));
  const auto& u = ret["userEntity"];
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
  EXPECT_EQ(ret["menus"].size(), 9u);
  EXPECT_EQ(ret["menus"][0], (nlohmann::json{{"alias", "instruction"}, {"isUse", 1}}));

  // The session code signs requests.
  const std::string data = R"({"userId":")" + std::to_string(id) + R"("})";
  auto out = postForm(h, s.url(kLogout), signedFields(data, ret["sessionCode"]));
  EXPECT_EQ(out.json.value("errorcode", -1), 0) << out.body;

  for (const auto& [mobile, password] : std::vector<std::pair<std::string, std::string>>{
           {details.mobile, "wrong"}, {"13999999999", details.password}, {details.mobile, ""}}) {
    auto refused = postForm(h, s.url(kLogin), {{"data", loginData(mobile, password)}});
    EXPECT_EQ(refused.json.value("errorcode", -1), 2) << mobile << "/" << password;
    EXPECT_FALSE(refused.json.contains("ret"));
  }
  auto notJson = postForm(h, s.url(kLogin), {{"data", "mobile=1"}});
  EXPECT_EQ(notJson.json.value("errorcode", -1), 2);
}

TEST(ServerLogin, StaffMenuHidesManagerEntries) {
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
  EXPECT_EQ(a.find("same-password"), std::string::npos);
  EXPECT_EQ(a.rfind("pbkdf2-sha256$", 0), 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(standin::verifyPassword("same-password", a));
  EXPECT_FALSE(standin::verifyPassword("same-passwore", a));
  EXPECT_FALSE(standin::verifyPassword("same-password", "plain"));
}

TEST(ServerRegistration, MakesACompanyWithItsBossOnce) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string data = R"({"phone":"13900000005","password":"pw","companyName":"新公司"})";
  auto a = postForm(h, s.url(kRegist), {{"data", data}});
  ASSERT_EQ(a.json.value("errorcode", -1), 0) << a.body;
  EXPECT_EQ(a.json["ret"]["userEntity"]["roleIds"], "|1|");
  EXPECT_FALSE(a.json["ret"]["sessionCode"].get<std::string>().empty());
  auto company = s->db().queryOne("SELECT name FROM companies WHERE id = ?",
                                  {a.json["ret"]["userEntity"]["companyId"].get<std::int64_t>()});
  ASSERT_TRUE(company);
  EXPECT_EQ((*company)["name"], "新公司");
  auto twice = postForm(h, s.url(kRegist), {{"data", data}});
  EXPECT_EQ(twice.json.value("errorcode", -1), 3);
  EXPECT_FALSE(twice.json.value("msg", "").empty());
}

TEST(ServerSessions, ExpiredSessionGetsErrorcodeOneUntilSignedInAgain) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser("13900000006", "pw");
  auto login = postForm(h, s.url(kLogin), {{"data", loginData("13900000006", "pw")}});
  const std::string code = login.json["ret"]["sessionCode"];
  const std::string data = R"({"companyId":"1"})";
  s->routes().add("API/spot/probe/get.do", standin::Access::Signed,
                  [](standin::Context& c) { return standin::success({{"userId", c.session->userId}}); });

  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code)).json["errorcode"], 0);
  s->expireSessions();
  auto expired = postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code));
  EXPECT_EQ(expired.json["errorcode"], 1);
  auto relogin = postForm(h, s.url(kLogin), {{"data", loginData("13900000006", "pw")}});
  const std::string fresh = relogin.json["ret"]["sessionCode"];
  EXPECT_NE(fresh, code);
  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, fresh)).json["errorcode"], 0);
  EXPECT_EQ(postForm(h, s.url("API/spot/probe/get.do"), signedFields(data, code)).json["errorcode"], 1);
}

TEST(ServerFaults, EachFaultHitsTheGivenRequestsThenStops) {
  fstest::Harness h;
  fstest::ServerFixture s;
  const std::string path = "API/spot/probe/list.do";
  s->routes().add(path, standin::Access::Open, [](standin::Context&) { return standin::success({1, 2}); });

  s->addFault(Fault::refuse(5, "暂停服务", path));
  auto refused = postForm(h, s.url(path), {});
  EXPECT_EQ(refused.json["errorcode"], 5);
  EXPECT_EQ(refused.json["msg"], "暂停服务");

  s->addFault(Fault::serverErrorPage(path));
  auto page = postForm(h, s.url(path), {});
  ASSERT_TRUE(page.answered);
  EXPECT_EQ(page.status, 500);
  EXPECT_TRUE(page.json.is_discarded());
  EXPECT_NE(page.body.find("<html>"), std::string::npos);

  s->addFault(Fault::notJson(path));
  auto text = postForm(h, s.url(path), {});
  EXPECT_EQ(text.status, 200);
  EXPECT_TRUE(text.json.is_discarded());

  s->addFault(Fault::drop(path));
  auto dropped = postForm(h, s.url(path), {});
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
  ASSERT_TRUE(h.runUntil([&] { return s->requestCount(path) == 1; }));
  EXPECT_FALSE(h.runUntil([&] { return !body.empty(); }, 0.3));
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
  postForm(h, s.url(path), {{"data", "a+b c"}, {"token", "t"}, {"data", "second"}});
  postForm(h, s.url(path), {{"data", "{}"}}, {{"file", "voice.amr", "", std::string("#!AMR\n\0\x01", 8)}});
  auto record = s->requests(path);
  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                  {"data", "a+b c"}, {"token", "t"}, {"data", "second"}}));
  EXPECT_EQ(record[0].field("data"), "a+b c");
  EXPECT_EQ(record[0].field("missing"), std::nullopt);
  EXPECT_EQ(record[1].contentType.rfind("multipart/form-data", 0), 0u);
  ASSERT_EQ(record[1].files.size(), 1u);
  EXPECT_EQ(record[1].files[0].key, "file");
  EXPECT_EQ(record[1].files[0].fileName, "voice.amr");
  EXPECT_EQ(record[1].files[0].contentType, "application/octet-stream");
  EXPECT_EQ(record[1].files[0].content, std::string("#!AMR\n\0\x01", 8));
  EXPECT_EQ(record[1].field("data"), "{}");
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
  EXPECT_GE(people.size(), 4u);
}
