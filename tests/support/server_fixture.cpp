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
  if (server_->start("127.0.0.1", 0) < 0) throw std::runtime_error("the stand-in server cannot listen");
  baseURL_ = server_->baseURL();
  if (const char* old = std::getenv("FIELDSTAFF_BASE_URL")) previousBaseURL_ = old;
  setenv("FIELDSTAFF_BASE_URL", baseURL_.c_str(), 1);
}

ServerFixture::~ServerFixture() {
  // A connection the client opened and never used would hold a server worker until it
  // timed out.
  platform::net::FormRequest::closeIdleConnections();
  server_->stop();
  if (previousBaseURL_) setenv("FIELDSTAFF_BASE_URL", previousBaseURL_->c_str(), 1);
  else unsetenv("FIELDSTAFF_BASE_URL");
}

standin::Reply body(std::string text) {
  standin::Reply r;
  r.body = std::move(text);
  return r;
}

bool idle() { return platform::net::FormRequest::inFlightCount() == 0; }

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
  auto row = server_->db().queryOne("SELECT company_id FROM users WHERE id = ?", {userId});
  return server_->openSession(userId, row ? (*row)["company_id"].get<std::int64_t>() : 0);
}

Answer postForm(Harness& h, const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::vector<UploadFile>& files) {
  auto request = platform::net::FormRequest::requestWithURL(url);
  request->setRequestMethod("POST");
  for (const auto& [k, v] : fields) request->addPostValue(k, v);
  for (const auto& f : files) request->addData(f.bytes, f.fileName, f.contentType, f.key);
  Answer answer;
  bool done = false;
  request->setDidFinishHandler([&](const auto& r) {
    answer.answered = true;
    answer.status = r->responseStatusCode();
    answer.body = r->responseData();
    answer.json = nlohmann::json::parse(answer.body, nullptr, false);
    done = true;
  });
  request->setDidFailHandler([&](const auto& r) {
    answer.error = r->errorText();
    done = true;
  });
  request->startAsynchronous();
  if (!h.runUntil([&] { return done; })) {
    request->cancel();
    answer.error = "no answer in time";
  }
  return answer;
}

std::vector<std::pair<std::string, std::string>> signedFields(const std::string& data, const std::string& sessionCode) {
  return {{"data", data}, {"token", standin::signatureFor(data, sessionCode)}};
}

}  // namespace fstest
