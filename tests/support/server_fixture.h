#pragma once
// The stand-in server in-process on a free loopback port, with the client pointed at it
// (FIELDSTAFF_BASE_URL) for as long as the fixture lives. Make it after the Harness.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/server.h"
#include "server/users.h"

namespace fstest {

class Harness;

class ServerFixture {
 public:
  // `keepAlive`: connections stay open for further requests, as the company's server
  // keeps them (the case in which an HTTP layer may quietly send a request again).
  explicit ServerFixture(bool demo = false, bool keepAlive = false);
  ~ServerFixture();
  ServerFixture(const ServerFixture&) = delete;
  ServerFixture& operator=(const ServerFixture&) = delete;

  standin::Server& server() { return *server_; }
  standin::Server* operator->() { return server_.get(); }
  const std::string& baseURL() const { return baseURL_; }
  std::string url(const std::string& path) const { return baseURL_ + path; }

  // A person who can sign in (a company of their own unless one is given).
  std::int64_t addUser(const std::string& mobile, const std::string& password, const std::string& roleIds = "|3|",
                       const std::string& realname = "测试员", std::int64_t companyId = 0);
  // Signs the person in directly on the server and returns the session code.
  std::string sessionFor(std::int64_t userId);

 private:
  std::unique_ptr<standin::Server> server_;
  std::string baseURL_;
  std::optional<std::string> previousBaseURL_;
};

// A plain form POST through the client's HTTP layer, waited for with the harness.
struct Answer {
  bool answered = false;  // false: transport failure
  int status = 0;
  std::string body;
  nlohmann::json json;  // the body parsed (discarded when not JSON)
  std::string error;
};
struct UploadFile {
  std::string key, fileName, contentType, bytes;
};
Answer postForm(Harness& h, const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                const std::vector<UploadFile>& files = {});

// The fields of a signed request, as the company server expects them.
std::vector<std::pair<std::string, std::string>> signedFields(const std::string& data, const std::string& sessionCode);

// A company to hold routes against the access rule: "boss", a "manager" under the boss
// with "staff" and "peer" under them, a "trainee" under staff, an "otherManager" under the
// boss with nobody; and an "outsider" who is the boss of a company of their own. Each is
// signed in on the server; their real names are these names.
struct AccessCompany {
  explicit AccessCompany(ServerFixture& s);
  std::string id(const std::string& who) const { return std::to_string(ids.at(who)); }
  // The answer to a request signed by `who`; "userId" is theirs unless `data` names one.
  nlohmann::json call(Harness& h, const std::string& who, const std::string& path, nlohmann::json data);

  ServerFixture& s;
  std::map<std::string, std::int64_t> ids;
  std::map<std::string, std::string> codes;

 private:
  void add(const std::string& who, const char* roles, std::int64_t company, std::int64_t sup);
};

// The sign-in route.
inline constexpr const char* kLogin = "API/spot/user/login.do";

}  // namespace fstest
