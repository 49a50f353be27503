#include "server/server.h"

#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <stdlib.h>
#include <sys/stat.h>

#include "server/connections.h"
#include "server/pictures.h"
#include "server/sessions.h"
#include "server/signing.h"

namespace standin {

namespace {

constexpr auto kLongestStall = std::chrono::seconds(120);
constexpr std::size_t kCompressFrom = 1024;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

Reply withStatus(Reply r, int status) {
  r.status = status;
  return r;
}

// What the record keeps of a request: every value and file cut to a bounded copy.
RecordedRequest recordedCopy(const RecordedRequest& rec) {
  RecordedRequest copy;
  copy.method = rec.method;
  copy.path = rec.path.substr(0, kRecordedValueBytes);
  copy.query = rec.query.substr(0, kRecordedValueBytes);
  copy.contentType = rec.contentType;
  copy.acceptEncoding = rec.acceptEncoding;
  copy.range = rec.range;
  copy.ifRange = rec.ifRange;
  copy.remoteAddress = rec.remoteAddress;
  copy.fields.reserve(rec.fields.size());
  for (const auto& [k, v] : rec.fields)
    copy.fields.emplace_back(k.substr(0, kRecordedValueBytes), v.substr(0, kRecordedValueBytes));
  for (const auto& f : rec.files)
    copy.files.push_back(RecordedFile{f.key, f.fileName, f.contentType, f.content.substr(0, kRecordedValueBytes),
                                      f.content.size()});
  return copy;
}

// About what a recorded request holds in memory.
std::size_t recordedBytes(const RecordedRequest& rec) {
  std::size_t n = sizeof rec + rec.method.size() + rec.path.size() + rec.query.size() + rec.contentType.size() +
                  rec.acceptEncoding.size() + rec.range.size() + rec.ifRange.size();
  for (const auto& [k, v] : rec.fields) n += sizeof(std::pair<std::string, std::string>) + k.size() + v.size();
  for (const auto& f : rec.files)
    n += sizeof f + f.key.size() + f.fileName.size() + f.contentType.size() + f.content.size();
  return n;
}

// A "userId" or "companyId" in "data" that is not the session's: the request acts for
// someone else.
bool actsForSomeoneElse(const nlohmann::json& data, const Session& session) {
  const auto user = wholeParam(data, "userId", 0, kMaxWireInt);
  const auto company = wholeParam(data, "companyId", 0, kMaxWireInt);
  return (user && *user != session.userId) || (company && *company != session.companyId);
}

const char* kErrorPage =
    "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
    "<body><h1>Internal Server Error</h1><p>The server could not complete the request.</p></body></html>\n";

// The request as its head gives it: method, path, query and the headers routes read.
RecordedRequest requestHead(const httplib::Request& req) {
  RecordedRequest rec;
  rec.method = req.method;
  rec.path = req.path;
  while (!rec.path.empty() && rec.path.front() == '/') rec.path.erase(0, 1);
  if (auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
  rec.contentType = req.get_header_value("Content-Type");
  rec.acceptEncoding = req.get_header_value("Accept-Encoding");
  rec.range = req.get_header_value("Range");
  rec.ifRange = req.get_header_value("If-Range");
  rec.remoteAddress = req.remote_addr;
  return rec;
}

// The body reader: a form or multipart body into the request's fields and files, read up
// to `limit` bytes. A body that is longer, broken off or too slow is refused in `res`
// (false), and its connection closes after the answer: the rest is still on its way.
bool readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::size_t limit,
              RecordedRequest& rec, httplib::Response& res) {
  std::size_t received = 0;
  auto within = [&received, limit](std::size_t n) {
    received += n;
    return received <= limit;
  };
  std::vector<httplib::MultipartFormData> items;
  std::string body;
  const bool multipart = req.is_multipart_form_data();
  if (!multipart) {
    const std::string declared = req.get_header_value("Content-Length");
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
    if (ec == std::errc() && end == declared.data() + declared.size() && length <= limit) body.reserve(length);
  }
  const bool read = multipart ? reader(
                                    [&](const httplib::MultipartFormData& item) {
                                      items.push_back(item);
                                      return within(item.name.size() + item.filename.size() +
                                                    item.content_type.size());
                                    },
                                    [&](const char* data, std::size_t n) {
                                      if (items.empty() || !within(n)) return false;
                                      items.back().content.append(data, n);
                                      return true;
                                    })
                              : reader([&](const char* data, std::size_t n) {
                                  if (!within(n)) return false;
                                  body.append(data, n);
                                  return true;
                                });
  if (!read) {
    Connections::closeAfterAnswer();
    const bool tooLarge = received > limit || res.status == 413;
    const bool late = !tooLarge && Connections::readTimedOut();
    const Reply r = envelope(3, tooLarge ? "请求内容过大" : late ? "请求超时" : "请求无效");
    res.status = tooLarge ? 413 : late ? 408 : 400;
    res.set_content(r.body, r.contentType);
    return false;
  }
  for (auto& item : items) {
    if (item.filename.empty() && item.content_type.empty()) {
      rec.fields.emplace_back(item.name, std::move(item.content));
    } else {
      const std::size_t size = item.content.size();
      rec.files.push_back(RecordedFile{item.name, item.filename, item.content_type, std::move(item.content), size});
    }
  }
  if (!multipart && startsWith(rec.contentType, "application/x-www-form-urlencoded")) rec.fields = parseFormBody(body);
  return true;
}

// The reply: status, headers and body as the route made them; a body cut short where the
// reply says so; compressed for clients that take it, as the company's web server does.
void sendReply(Reply reply, const RecordedRequest& rec, httplib::Response& res) {
  res.status = reply.status;
  for (const auto& [k, v] : reply.headers) res.set_header(k, v);
  if (reply.file) {
    // The head says the part's length; the part itself follows from the disk.
    FilePart part = *reply.file;
    if (reply.cutAfter) {
      const std::uint64_t cut = *reply.cutAfter;
      part.length = cut > part.offset ? std::min<std::uint64_t>(part.length, cut - part.offset) : 0;
      Connections::closeAfterAnswer();
    }
    res.set_header("Content-Type", reply.contentType);
    res.set_header("Content-Length", std::to_string(reply.file->length));
    if (rec.method != "HEAD") Connections::sendAfterHead(std::move(part));
    return;
  }
  if (reply.cutAfter) {
    // The headers promise the whole body; the connection closes at the cut.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    const std::size_t cut = *reply.cutAfter;
    res.set_content_provider(body->size(), reply.contentType,
                             [body, cut](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (offset >= cut) return false;
                               sink.write(body->data() + offset, std::min(length, cut - offset));
                               return true;
                             });
    return;
  }
  if (!rec.range.empty() && res.status != 206 && !reply.body.empty()) {
    // The HTTP layer would cut any answer to the range asked for; one that is not a
    // partial answer goes out whole.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    res.set_chunked_content_provider(reply.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
      if (offset < body->size()) sink.write(body->data() + offset, body->size() - offset);
      else sink.done();
      return true;
    });
    return;
  }
  if (reply.body.size() >= kCompressFrom && rec.acceptEncoding.find("gzip") != std::string::npos &&
      reply.headers.empty())
    reply.gzip = true;
  if (reply.gzip) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content(gzipCompress(reply.body), reply.contentType);
  } else {
    res.set_content(reply.body, reply.contentType);
  }
}

}  // namespace

namespace {
Fault makeFault(Fault::Kind kind, const std::string& path, int times) {
  Fault f;
  f.kind = kind;
  f.path = path;
  f.times = times;
  return f;
}
}  // namespace

Fault Fault::refuse(int errorcode, const std::string& msg, const std::string& path, int times) {
  Fault f = makeFault(Kind::Refuse, path, times);
  f.errorcode = errorcode;
  f.msg = msg;
  return f;
}

Fault Fault::serverErrorPage(const std::string& path, int times) { return makeFault(Kind::ServerErrorPage, path, times); }
Fault Fault::notJson(const std::string& path, int times) { return makeFault(Kind::NotJson, path, times); }
Fault Fault::drop(const std::string& path, int times) { return makeFault(Kind::Drop, path, times); }
Fault Fault::stall(const std::string& path, int times) { return makeFault(Kind::Stall, path, times); }

Fault Fault::answer(const Reply& reply, const std::string& path, int times) {
  Fault f = makeFault(Kind::Answer, path, times);
  f.reply = reply;
  return f;
}

Fault Fault::passing(int n) const {
  Fault f = *this;
  f.after = n;
  return f;
}

namespace {

// The folder uploaded files are kept in: the one asked for, the database file's name with
// ".files", or (for a store in memory) a new private one; `temporary` when it goes with
// the server.
std::string filesFolderFor(const Server::Options& o, bool& temporary) {
  temporary = false;
  std::string folder = o.filesFolder;
  const bool inMemory = o.databasePath.empty() || o.databasePath == ":memory:" || startsWith(o.databasePath, "file:");
  if (folder.empty() && inMemory) {
    std::string name = (std::filesystem::temp_directory_path() / "fieldstaff-server-XXXXXX").string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for uploaded files in " + name);
    temporary = true;
    return name;
  }
  if (folder.empty()) folder = o.databasePath + ".files";
  if (::mkdir(folder.c_str(), 0700) != 0) {
    if (errno != EEXIST) throw std::runtime_error("cannot make the folder for uploaded files " + folder);
    // Made before, perhaps open to others: what people uploaded is its owner's alone, as
    // the store is.
    ::chmod(folder.c_str(), 0700);
  }
  return folder;
}

}  // namespace

struct Server::Impl {
  Impl(Server& s, Options o)
      : self(s),
        options(std::move(o)),
        db(options.databasePath),
        filesFolder(filesFolderFor(options, temporaryFolder)),
        http(limitsOf(options)),
        sessions(options.sessionIdleSeconds, options.clock),
        guard(options.signInLimits, options.clock) {}
  ~Impl() {
    std::error_code ignored;
    if (temporaryFolder) std::filesystem::remove_all(filesFolder, ignored);
  }

  Server& self;
  Options options;
  Database db;
  bool temporaryFolder = false;
  std::string filesFolder;
  RouteRegistry routes;
  Connections http;
  Sessions sessions;
  SignInGuard guard;
  std::thread thread;
  std::string host;
  int port = -1;

  mutable std::mutex mutex;  // record, faults, stalls
  std::deque<RecordedRequest> record;
  std::size_t recordBytes = 0;
  std::deque<Fault> faults;
  std::condition_variable stallCv;
  std::uint64_t stallsTaken = 0;
  std::uint64_t stallsReleased = 0;
  bool stopping = false;

  static Connections::Limits limitsOf(const Options& o) {
    Connections::Limits l;
    l.idleTimeout = o.idleTimeout;
    l.readTimeout = o.readTimeout;
    l.writeTimeout = o.writeTimeout;
    l.minBodyRate = o.minBodyRate;
    l.bodyGrace = o.bodyGrace;
    l.maxConnectionsPerPeer = o.maxConnectionsPerPeer;
    l.workers = o.workers;
    l.maxBodyBytes = o.maxBodyBytes;
    l.maxHeldBytes = o.maxHeldBytes;
    l.keepAlive = o.keepAlive;
    return l;
  }

  // The route table: every feature's tables and routes, then its demonstration data (only
  // into a new store: a store kept in a file holds it already, or holds other data).
  void installFeatures() {
    const bool fresh = db.query("SELECT name FROM sqlite_master LIMIT 1").empty();
    for (const auto& f : features()) {
      if (f.schema) f.schema(db);
      if (f.routes) f.routes(routes);
    }
    if (options.demo && fresh)
      for (const auto& f : features())
        if (f.demo) f.demo(db);
  }

  // Every request is read (its head, then its body) and answered by one of two handlers.
  // Errors the HTTP layer answers by itself (a malformed request, a method no route takes)
  // get the envelope too. Those are the answers without a content type: every answer of
  // a route has one, even with an empty body (a 416 of a picture).
  void installHandlers() {
    http.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
      RecordedRequest rec = requestHead(req);
      if (readBody(req, reader, options.maxBodyBytes, rec, res)) sendReply(answer(rec), rec, res);
    });
    http.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      RecordedRequest rec = requestHead(req);
      rec.fields = parseFormBody(rec.query);
      sendReply(answer(rec), rec, res);
    });
    http.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
          if (res.has_header("Content-Type") || !res.body.empty() || res.content_provider_)
            return httplib::Server::HandlerResponse::Unhandled;
          const Reply r = envelope(3, res.status == 413 ? "请求内容过大" : "请求无效");
          res.set_content(r.body, r.contentType);
          return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_tcp_nodelay(true);
  }

  std::optional<Fault> takeFault(const std::string& path) {
    std::lock_guard lock(mutex);
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (!it->path.empty() && it->path != path) continue;
      if (it->times == 0) continue;
      if (it->after > 0) {
        --it->after;
        continue;
      }
      Fault f = *it;
      if (it->times > 0 && --it->times == 0) faults.erase(it);
      return f;
    }
    return std::nullopt;
  }

  // Adds the request to the record; with `stalls`, also counts a stall and returns its
  // ticket. Both in one step, so a test that saw the request in the record and then
  // releases the stalls always releases this one.
  std::uint64_t keep(const RecordedRequest& rec, bool stalls) {
    std::lock_guard lock(mutex);
    record.push_back(recordedCopy(rec));
    recordBytes += recordedBytes(record.back());
    while (record.size() > options.recordLimit || (record.size() > 1 && recordBytes > options.recordByteLimit)) {
      recordBytes -= recordedBytes(record.front());
      record.pop_front();
    }
    return stalls ? ++stallsTaken : 0;
  }

  void stall(std::uint64_t ticket) {
    std::unique_lock lock(mutex);
    stallCv.wait_for(lock, kLongestStall, [&] { return stopping || stallsReleased >= ticket; });
  }

  // The answer to a request read whole: a fault switched on for it, or its route's.
  Reply answer(const RecordedRequest& rec) {
    auto fault = takeFault(rec.path);
    const std::uint64_t stallTicket = keep(rec, fault && fault->kind == Fault::Kind::Stall);
    if (!options.quiet) std::printf("%s /%s\n", rec.method.c_str(), rec.path.c_str());
    if (stallTicket) {
      stall(stallTicket);
      fault.reset();
    }
    if (!fault) return dispatch(rec);
    switch (fault->kind) {
      case Fault::Kind::Refuse: return envelope(fault->errorcode, fault->msg);
      case Fault::Kind::ServerErrorPage: {
        Reply r;
        r.status = 500;
        r.contentType = "text/html; charset=utf-8";
        r.body = kErrorPage;
        return r;
      }
      case Fault::Kind::NotJson: {
        Reply r;
        r.contentType = "text/plain; charset=utf-8";
        r.body = "Service temporarily unavailable, please try again later.";
        return r;
      }
      case Fault::Kind::Drop: {
        // Headers promise more than ever comes, then the connection closes.
        Reply r;
        r.body = "{\"errorcode\":0,\"ms";
        r.cutAfter = r.body.size();
        r.body.resize(256, ' ');
        return r;
      }
      case Fault::Kind::Stall:
      case Fault::Kind::Answer: break;
    }
    return fault->reply;
  }

  Reply dispatch(const RecordedRequest& request) {
    auto route = routes.find(request.path);
    if (!route) return withStatus(envelope(404, "未知的操作"), 404);
    if (route->access != Access::Open && request.method != "POST") {
      Reply r = withStatus(envelope(3, "请使用POST提交"), 405);
      r.headers.emplace_back("Allow", "POST");
      return r;
    }
    Context ctx{self, db, request, request.data(), std::nullopt};
    try {
      if (route->access == Access::Signed) {
        const std::string* data = request.fieldValue("data");
        const std::string* token = request.fieldValue("token");
        if (token) ctx.session = sessions.forSignature(data ? *data : std::string_view(), *token);
        if (!ctx.session) return envelope(1, "登录已失效，请重新登录");
        if (actsForSomeoneElse(ctx.data, *ctx.session)) return envelope(3, "无权操作");
      }
      // "data" that is there and cannot be read is a bad request, not one without
      // parameters. (A sign-in without a readable number is refused as any without one.)
      if (route->access == Access::Signed && ctx.data.is_null()) {
        const std::string* data = request.fieldValue("data");
        if (data && !data->empty() && *data != "null") return envelope(3, "参数错误");
      }
      return route->handler(ctx);
    } catch (const BadParameter&) {
      return envelope(3, "参数错误");
    } catch (const std::exception& e) {
      return withStatus(envelope(500, std::string("服务器错误: ") + e.what()), 500);
    }
  }
};

Server::Server() : Server(Options{}) {}

Server::Server(Options options) : d_(std::make_unique<Impl>(*this, std::move(options))) {
  d_->installFeatures();
  pictures::sweep(*this);
  d_->installHandlers();
}

Server::~Server() { stop(); }

int Server::start(const std::string& host, int port) {
  if (d_->thread.joinable()) return d_->port;
  {
    std::lock_guard lock(d_->mutex);
    d_->stopping = false;
  }
  int bound = -1;
  if (port == 0) bound = d_->http.bind_to_any_port(host);
  else if (d_->http.bind_to_port(host, port)) bound = port;
  if (bound <= 0) return -1;
  d_->host = host;
  d_->port = bound;
  d_->http.open();
  d_->thread = std::thread([this] { d_->http.listen_after_bind(); });
  // stop() only reaches a server whose accept loop runs.
  while (!d_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void Server::stop() {
  {
    std::lock_guard lock(d_->mutex);
    d_->stopping = true;
  }
  d_->stallCv.notify_all();
  if (d_->thread.joinable()) {
    d_->http.stop();
    d_->thread.join();
  }
  d_->http.close();
}

int Server::port() const { return d_->port; }

std::string Server::baseURL() const {
  const bool v6 = d_->host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + d_->host + "]" : d_->host) + ":" + std::to_string(d_->port) + "/";
}

Database& Server::db() { return d_->db; }
RouteRegistry& Server::routes() { return d_->routes; }
const Server::Options& Server::options() const { return d_->options; }
SignInGuard& Server::signInGuard() { return d_->guard; }
const std::string& Server::filesFolder() const { return d_->filesFolder; }

std::vector<RecordedRequest> Server::requests() const {
  std::lock_guard lock(d_->mutex);
  return {d_->record.begin(), d_->record.end()};
}

std::vector<RecordedRequest> Server::requests(const std::string& path) const {
  std::lock_guard lock(d_->mutex);
  std::vector<RecordedRequest> out;
  for (const auto& r : d_->record)
    if (r.path == path) out.push_back(r);
  return out;
}

std::size_t Server::requestCount(const std::string& path) const {
  std::lock_guard lock(d_->mutex);
  if (path.empty()) return d_->record.size();
  return static_cast<std::size_t>(
      std::count_if(d_->record.begin(), d_->record.end(), [&](const auto& r) { return r.path == path; }));
}

void Server::clearRecord() {
  std::lock_guard lock(d_->mutex);
  d_->record.clear();
  d_->recordBytes = 0;
}

ConnectionLoad Server::connectionLoad() const { return d_->http.load(); }

void Server::addFault(const Fault& fault) {
  std::lock_guard lock(d_->mutex);
  d_->faults.push_back(fault);
}

void Server::clearFaults() {
  std::lock_guard lock(d_->mutex);
  d_->faults.clear();
}

void Server::releaseStalls() {
  {
    std::lock_guard lock(d_->mutex);
    d_->stallsReleased = d_->stallsTaken;
  }
  d_->stallCv.notify_all();
}

void Server::releaseOldestStall() {
  {
    std::lock_guard lock(d_->mutex);
    if (d_->stallsReleased < d_->stallsTaken) ++d_->stallsReleased;
  }
  d_->stallCv.notify_all();
}

void Server::expireSessions() { d_->sessions.closeAll(); }

std::string Server::openSession(std::int64_t userId, std::int64_t companyId) {
  return d_->sessions.open(userId, companyId);
}

void Server::closeSession(const std::string& code) { d_->sessions.close(code); }

std::size_t Server::sessionCount() const { return d_->sessions.count(); }

std::vector<Session> Server::sessions() const { return d_->sessions.list(); }

void giveLargeBlocksBack() { mallopt(M_MMAP_THRESHOLD, 1 << 20); }

std::optional<Session> Server::sessionForSignature(const std::string& data, const std::string& token) {
  return d_->sessions.forSignature(data, token);
}

}  // namespace standin
