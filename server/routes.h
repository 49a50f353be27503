#pragma once
// Routes of the stand-in server. Each feature keeps its operations, tables and
// demonstration data in a file of its own and is listed once in features.cpp.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
  std::string content;  // in the record: at most kRecordedValueBytes of it
  std::size_t size = 0;  // the whole file's size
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
  std::string remoteAddress;  // the peer's address
  std::vector<std::pair<std::string, std::string>> fields;  // decoded, in order
  std::vector<RecordedFile> files;

  // First value posted under the key.
  std::optional<std::string> field(const std::string& key) const;
  // The same without a copy (a value may be megabytes); null when there is none.
  const std::string* fieldValue(const std::string& key) const;
  // "data" parsed as JSON (null when absent, not JSON, or nested deeper than
  // kMaxDataDepth).
  nlohmann::json data() const;
};

// Limits on what a request may carry. The client sends flat dictionaries or lists of them;
// anything far past that is refused before it costs memory or stack.
constexpr std::size_t kMaxBodyBytes = 32u << 20;  // a whole request (uploads included), by default
constexpr std::size_t kMaxDataBytes = 1u << 20;   // the "data" text
constexpr int kMaxDataDepth = 32;                 // arrays and objects inside each other
// The request record keeps this much of each posted value and file.
constexpr std::size_t kRecordedValueBytes = 64u << 10;

// True when no array or object in the JSON text lies deeper than `limit`; counts brackets
// outside strings without parsing (and without recursion), so it is safe on any input.
bool jsonNestingWithin(std::string_view text, int limit);

// A file opened for reading; closed when the last answer sending from it lets go.
class OpenFile {
 public:
  // The file at `path`; null when it cannot be opened.
  static std::shared_ptr<const OpenFile> open(const std::string& path);
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  std::uint64_t size() const;

 private:
  int fd_;
};

// Part of a file on disk as an answer's body: sent from the disk in pieces as the client
// takes them, never read into memory whole.
struct FilePart {
  std::shared_ptr<const OpenFile> file;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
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
  // The body is this part of a file (`body` stays empty; `cutAfter` counts from the
  // file's start).
  std::optional<FilePart> file;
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
  Open,    // files fetched by their address (GET or POST), no "token"
  SignIn,  // sign-in and registration: POST only (a password never travels in the address), no "token"
  Signed,  // every other operation: POST only, "token" checked against a live session
};

// A parameter that is there but is not what the route takes (not a number, out of range,
// too long). The route answers "errorcode" 3 with a message and does nothing.
struct BadParameter : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Ranges of the numbers on the wire. The client writes whole numbers as "%d" (32 bits).
constexpr std::int64_t kMaxWireInt = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMinWireInt = std::numeric_limits<std::int32_t>::min();
// Moments in seconds since 1970, up to the end of the year 9999.
constexpr std::int64_t kMaxMoment = 253402300799;

// Readers of "data" parameters. Each takes a JSON number or its decimal text (the client
// sends texts); a missing key, null or "" is nothing; anything else outside the range
// throws BadParameter.
std::optional<std::int64_t> wholeParam(const nlohmann::json& data, const char* key, std::int64_t min,
                                       std::int64_t max);
std::optional<double> realParam(const nlohmann::json& data, const char* key, double min, double max);
// A text parameter (a number is taken as its text); "" when missing. Longer than
// `maxBytes`: BadParameter.
std::string textParam(const nlohmann::json& data, const char* key, std::size_t maxBytes = 64u << 10);

using RouteHandler = std::function<Reply(Context&)>;

struct Route {
  Access access = Access::Signed;
  RouteHandler handler;
};

class RouteRegistry {
 public:
  // `path` as the client appends it to the base URL ("API/spot/user/login.do").
  void add(const std::string& path, Access access, RouteHandler handler);
  // Every path that starts with `prefix` and has no route of its own.
  void addPrefix(const std::string& prefix, Access access, RouteHandler handler);
  std::optional<Route> find(const std::string& path) const;
  std::vector<std::string> paths() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::vector<std::pair<std::string, Route>> prefixes_;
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
