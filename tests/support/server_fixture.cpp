/*
 * Runs the test server inside the test process on a loopback port and points the client at it
 * through FIELDSTAFF_BASE_URL, putting the variable back as it was when the fixture is destroyed.
 * addUser and sessionFor write people and sessions straight into the server's database without
 * going through HTTP. postForm sends a form POST through the client's own HTTP layer and pumps the
 * harness until the finish or fail handler sets a shared flag. AccessCompany builds a fixed chain
 * of superiors in one company, plus an outsider, and signs each call with the caller's session
 * code.
 */
#include "support/server_fixture.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/net/form_request.h"
#include "server/signing.h"
#include "support/harness.h"

namespace fstest {

ServerFixture::ServerFixture(bool demo, bool keepAlive) {
  // Full-strength hashing costs seconds per person under the sanitizers.
  standin::setPasswordIterations(1000);
  standin::Server::Options options;
  options.demo = demo;
  options.keepAlive = keepAlive;
  server_ = std::make_unique<standin::Server>(options);
  // Port 0 lets the system pick a free port. A negative result from start throws, so a test never
  // runs against a server that is not listening.
  if (server_->start("127.0.0.1", 0) < 0) throw std::runtime_error("the stand-in server cannot listen");
  // Read only after start, because the port is not known until the server listens.
  baseURL_ = server_->baseURL();
  // The earlier value is kept so the destructor can restore it; when there was none, the
  // destructor unsets the variable instead.
  if (const char* old = std::getenv("FIELDSTAFF_BASE_URL")) previousBaseURL_ = old;
  setenv("FIELDSTAFF_BASE_URL", baseURL_.c_str(), 1);
}

ServerFixture::~ServerFixture() {
  // The connections the client keeps for this server end with it.
  platform::net::FormRequest::closeIdleConnections();
  // Stopped only after the client's idle connections to it are closed.
  server_->stop();
  if (previousBaseURL_) setenv("FIELDSTAFF_BASE_URL", previousBaseURL_->c_str(), 1);
  else unsetenv("FIELDSTAFF_BASE_URL");
}

std::int64_t ServerFixture::addUser(const std::string& mobile, const std::string& password,
                                    const std::string& roleIds, const std::string& realname,
                                    std::int64_t companyId) {
  standin::users::NewUser details;
  details.mobile = mobile;
  details.password = password;
  details.roleIds = roleIds;
  details.realname = realname;
  details.companyId = companyId;
  return standin::users::addUser(server_->db(), details);
}

std::string ServerFixture::sessionFor(std::int64_t userId) {
  // An unknown user id gives no row, and the session is then opened with company 0.
  auto row = server_->db().queryOne("SELECT company_id FROM users WHERE id = ?", {userId});
  return server_->openSession(userId, row ? (*row)["company_id"].get<std::int64_t>() : 0);
}

Answer postForm(Harness& h, const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::vector<UploadFile>& files) {
  auto request = platform::net::FormRequest::requestWithURL(url);
  request->setRequestMethod("POST");
  for (const auto& [k, v] : fields) request->addPostValue(k, v);
  // Each file becomes one upload part under its own key; plain fields go in first, in the order
  // given.
  for (const auto& f : files) request->addData(f.bytes, f.fileName, f.contentType, f.key);
  Answer answer;
  // Shared by both handlers and the runUntil predicate, which is how the wait learns that the
  // request ended.
  bool done = false;
  request->setDidFinishHandler([&](const auto& r) {
    answer.answered = true;
    answer.status = r->responseStatusCode();
    answer.body = r->responseData();
    // Parsing with exceptions off yields a discarded value for a non-JSON body, so a test can
    // check is_discarded instead of catching.
    answer.json = nlohmann::json::parse(answer.body, nullptr, false);
    done = true;
  });
  // A transport failure leaves answered false and status 0, and fills only error.
  request->setDidFailHandler([&](const auto& r) {
    answer.error = r->errorText();
    done = true;
  });
  request->startAsynchronous();
  // runUntil returns false when its wait runs out; the request is cancelled, and the Answer
  // reports a timeout and no status.
  if (!h.runUntil([&] { return done; })) {
    request->cancel();
    answer.error = "no answer in time";
  }
  return answer;
}

std::vector<std::pair<std::string, std::string>> signedFields(const std::string& data, const std::string& sessionCode) {
  // The token signs the exact data string, so the caller must send data byte for byte as it was
  // signed.
  return {{"data", data}, {"token", standin::signatureFor(data, sessionCode)}};
}

AccessCompany::AccessCompany(ServerFixture& s) : s(s) {
  const auto company = standin::users::addCompany(s->db(), "甲公司");
  // Order matters: each superior is looked up in ids, so they must be added before the people
  // under them.
  add("boss", "|1|", company, 0);
  add("manager", "|2|", company, ids["boss"]);
  add("staff", "|3|", company, ids["manager"]);
  add("peer", "|3|", company, ids["manager"]);
  add("trainee", "|3|", company, ids["staff"]);
  add("otherManager", "|2|", company, ids["boss"]);
  add("outsider", "|1|", 0, 0);
}

void AccessCompany::add(const std::string& who, const char* roles, std::int64_t company, std::int64_t sup) {
  standin::users::NewUser u;
  // The mobile number is unique per person because ids grows by one on each add: the boss gets
  // 13700001000, the manager 13700001001, and so on.
  u.mobile = "1370000" + std::to_string(1000 + ids.size());
  u.password = "pw";
  u.realname = who;
  u.roleIds = roles;
  u.companyId = company;
  u.supUser = sup;
  u.avatar = "pictures/" + who + ".png";
  ids[who] = standin::users::addUser(s->db(), u);
  // The session is opened only after ids[who] holds the new user's id.
  codes[who] = s.sessionFor(ids[who]);
}

nlohmann::json AccessCompany::call(Harness& h, const std::string& who, const std::string& path, nlohmann::json data) {
  // The caller's own id is filled in only when data lacks userId, so a test can act on someone
  // else's behalf.
  if (!data.contains("userId")) data["userId"] = id(who);
  // codes.at throws for a name that was never added. The result is null after a transport failure
  // and discarded when the body is not JSON.
  return postForm(h, s.url(path), signedFields(data.dump(), codes.at(who))).json;
}

}  // namespace fstest
