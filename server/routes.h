#pragma once
// Routes of the stand-in server. Each feature keeps its operations, tables and
// demonstration data in a file of its own and is listed once in features.cpp.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/database.h"

namespace standin {

class Server;

struct RecordedFile {
  std::string key;
  std::string fileName;
  std::string contentType;
  std::string content;
};

// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string path;  // without the leading "/", e.g. "API/spot/user/login.do"
  std::string query;
  std::string contentType;
  std::string acceptEncoding;
  std::string range;    // the Range header ("" without one)
  std::string ifRange;  // the If-Range header ("" without one)
  std::vector<std::pair<std::string, std::string>> fields;  // decoded, in order
  std::vector<RecordedFile> files;

  // First value posted under the key.
  std::optional<std::string> field(const std::string& key) const;
  // "data" parsed as JSON (null when absent or not JSON).
  nlohmann::json data() const;
};

struct Reply {
  int status = 200;
  std::string contentType = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool gzip = false;  // send the body compressed (Content-Encoding: gzip)
  // Send only this many bytes of the body (counted from its start), then close the
  // connection: a transfer that breaks off.
  std::optional<std::size_t> cutAfter;
};

// The reply envelope {"errorcode", "msg", "ret"}.
Reply envelope(int errorcode, const std::string& msg, const nlohmann::json& ret = nullptr);
Reply success(const nlohmann::json& ret, const std::string& msg = "");
Reply jsonReply(const nlohmann::json& value, int status = 200);

struct Session {
  std::string code;
  std::int64_t userId = 0;
  std::int64_t companyId = 0;
};

struct Context {
  Server& server;
  Database& db;
  const RecordedRequest& request;
  nlohmann::json data;             // the parsed "data" field (null when absent or not JSON)
  std::optional<Session> session;  // who signed the request (signed routes)
};

enum class Access {
  Open,    // sign-in and registration: no "token"
  Signed,  // every other operation: "token" checked against a live session
};

using RouteHandler = std::function<Reply(Context&)>;

struct Route {
  Access access = Access::Signed;
  RouteHandler handler;
};

class RouteRegistry {
 public:
  // `path` as the client appends it to the base URL ("API/spot/user/login.do").
  void add(const std::string& path, Access access, RouteHandler handler);
  std::optional<Route> find(const std::string& path) const;
  std::vector<std::string> paths() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
};

// A feature of the server: its tables, its operations and its demonstration data.
struct Feature {
  const char* name;
  std::function<void(Database&)> schema;
  std::function<void(RouteRegistry&)> routes;
  std::function<void(Database&)> demo;  // may be empty
};

// Every feature, in the order their schemas and demonstration data are made.
const std::vector<Feature>& features();

}  // namespace standin
