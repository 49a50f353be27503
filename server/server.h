#pragma once
// The stand-in company server: answers the client's operations over HTTP on loopback,
// with the reply envelope, session codes and the request signature checked as the company
// server does. It records every request it gets, and tests can switch faults on.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/connections.h"
#include "server/database.h"
#include "server/routes.h"
#include "server/sign_in_guard.h"

namespace standin {

// Now in whole seconds since 1970, the form every table keeps its times in.
inline std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// A fault hits the next `times` requests to `path` ("" = any path) after letting the
// first `after` of them pass; negative `times` hits until cleared.
struct Fault {
  enum class Kind {
    Refuse,           // the envelope with `errorcode` and `msg`
    ServerErrorPage,  // an HTML error page with status 500
    NotJson,          // status 200, a body that is not JSON
    Drop,             // the connection closes in the middle of the answer
    Stall,            // no answer until releaseStalls() or stop(); then the normal answer
    Answer,           // `reply` as it stands
  };
  Kind kind = Kind::Refuse;
  std::string path;
  int times = 1;
  int after = 0;
  int errorcode = 3;
  std::string msg;
  Reply reply;

  static Fault refuse(int errorcode, const std::string& msg, const std::string& path = "", int times = 1);
  static Fault serverErrorPage(const std::string& path = "", int times = 1);
  static Fault notJson(const std::string& path = "", int times = 1);
  static Fault drop(const std::string& path = "", int times = 1);
  static Fault stall(const std::string& path = "", int times = 1);
  static Fault answer(const Reply& reply, const std::string& path = "", int times = 1);
  // The same fault, letting the first `n` matching requests pass.
  Fault passing(int n) const;
};

class Server {
 public:
  struct Options {
    std::string databasePath = ":memory:";
    bool demo = false;  // seed the demonstration company
    bool quiet = true;  // no line per request on stdout
    // Keep connections open for further requests. A connection waiting for its next
    // request holds no worker, only its socket, until `idleTimeout`.
    bool keepAlive = false;
    // The request record keeps the newest this many requests, and no more than about this
    // many bytes of them.
    std::size_t recordLimit = 1000;
    std::size_t recordByteLimit = 64u << 20;
    // A longer request body is refused (413) unread.
    std::size_t maxBodyBytes = kMaxBodyBytes;
    // Connections (server/connections.h), in seconds: how long one may wait for its
    // (next) request, how long a request may take to arrive whole from its first byte,
    // how long an answer may wait for the client to take more of it.
    double idleTimeout = 5;
    double readTimeout = 30;
    double writeTimeout = 5;
    // A request's body must come, and an answer's be taken, at this many bytes a second or
    // more once this many seconds have passed since it began (0: no floor).
    double minBodyRate = 1024;
    double bodyGrace = 5;
    // What connections hold in memory at once for request bodies and unsent answers.
    std::size_t maxHeldBytes = 128u << 20;
    // Connections one peer address may hold at once, and requests served at once.
    std::size_t maxConnectionsPerPeer = 16;
    std::size_t workers = 32;
    // A session unused this many seconds ends: its next request gets "errorcode" 1.
    double sessionIdleSeconds = 30 * 60;
    // Wrong passwords and registrations counted per number and address
    // (server/sign_in_guard.h).
    SignInGuard::Limits signInLimits;
    // Uploaded files are kept on disk in this folder; "": beside the database file (its
    // name and ".files"), or a private temporary folder, removed with the server, for a
    // store in memory.
    std::string filesFolder;
    // The bytes of files one person may keep at once.
    std::int64_t maxKeptBytesPerPerson = std::int64_t{512} << 20;
    // Told each step of keeping an uploaded file as it is taken: "file synced", "folder
    // synced", "record written" (the upload's own rows, before the file's row), "committed".
    // Tests watch the order, or throw to break the upload off at a step.
    std::function<void(const std::string& step)> storeStep;
    // Seconds on a steady clock, for session expiry and the sign-in guard (tests turn one
    // by hand); empty: the system's.
    std::function<double()> clock;
  };
  Server();
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Listens on host:port (port 0: a free port) in a thread of its own. Returns the port,
  // or -1 when it cannot listen.
  int start(const std::string& host = "127.0.0.1", int port = 0);
  void stop();
  int port() const;
  // "http://host:port/": the client's base URL.
  std::string baseURL() const;

  Database& db();
  RouteRegistry& routes();
  const Options& options() const;
  SignInGuard& signInGuard();
  // Where uploaded files are kept (Options::filesFolder), without a trailing "/".
  const std::string& filesFolder() const;

  // The requests received, in arrival order: the newest Options::recordLimit of them (fewer
  // when they hold more than Options::recordByteLimit), each posted value and file cut at
  // kRecordedValueBytes.
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests(const std::string& path) const;
  std::size_t requestCount(const std::string& path = "") const;
  void clearRecord();

  // What the connections hold now (server/connections.h).
  ConnectionLoad connectionLoad() const;

  void addFault(const Fault& fault);
  void clearFaults();
  void releaseStalls();
  // Releases only the answer held longest (nothing when none is held), so that a test can
  // let held answers go one at a time, in the order their requests arrived.
  void releaseOldestStall();
  // Every session code stops being valid: the next signed request gets "errorcode" 1.
  void expireSessions();

  // Session codes given at sign-in.
  std::string openSession(std::int64_t userId, std::int64_t companyId);
  void closeSession(const std::string& code);
  std::size_t sessionCount() const;
  // The live sessions, oldest first.
  std::vector<Session> sessions() const;
  // The live session whose code makes `token` the signature of `data`; using it keeps it
  // alive.
  std::optional<Session> sessionForSignature(const std::string& data, const std::string& token);

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// For a process that runs the server, as fieldstaff-server does: blocks of 1 MiB and more
// are mapped on their own and go back to the system when freed. Left to itself the
// allocator raises that bound as large blocks come and go, and then keeps what each worker
// thread's arena held at its peak (about 2 GB after 32 bodies of 32 MiB at once). It is
// a setting of the whole process, so the server never makes it on its own.
void giveLargeBlocksBack();

}  // namespace standin
