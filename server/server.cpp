#include "server/server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "server/signing.h"

namespace standin {

namespace {

constexpr std::size_t kSessionsPerUser = 8;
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
                  rec.acceptEncoding.size() + rec.range.size();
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

struct Server::Impl {
  explicit Impl(Options o) : options(std::move(o)), db(options.databasePath) {}

  Options options;
  Database db;
  RouteRegistry routes;
  httplib::Server http;
  std::thread thread;
  std::string host;
  int port = -1;

  mutable std::mutex mutex;  // record, faults, sessions, stalls
  std::deque<RecordedRequest> record;
  std::size_t recordBytes = 0;
  std::deque<Fault> faults;
  std::map<std::string, Session> sessions;  // by code
  std::deque<std::string> sessionOrder;     // oldest first
  std::condition_variable stallCv;
  std::uint64_t stallsTaken = 0;
  std::uint64_t stallsReleased = 0;
  bool stopping = false;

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

  void stall(std::uint64_t ticket) {
    std::unique_lock lock(mutex);
    stallCv.wait_for(lock, kLongestStall, [&] { return stopping || stallsReleased >= ticket; });
  }

  Reply dispatch(Server& server, const RecordedRequest& request) {
    auto route = routes.find(request.path);
    if (!route) return withStatus(envelope(404, "未知的操作"), 404);
    if (route->access != Access::Open && request.method != "POST") {
      Reply r = withStatus(envelope(3, "请使用POST提交"), 405);
      r.headers.emplace_back("Allow", "POST");
      return r;
    }
    Context ctx{server, db, request, request.data(), std::nullopt};
    try {
      if (route->access == Access::Signed) {
        const auto data = request.field("data");
        const auto token = request.field("token");
        if (token) ctx.session = server.sessionForSignature(data.value_or(""), *token);
        if (!ctx.session) return envelope(1, "登录已失效，请重新登录");
        if (actsForSomeoneElse(ctx.data, *ctx.session)) return envelope(3, "无权操作");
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

Server::Server(Options options) : d_(std::make_unique<Impl>(std::move(options))) {
  for (const auto& f : features()) {
    if (f.schema) f.schema(d_->db);
    if (f.routes) f.routes(d_->routes);
  }
  if (d_->options.demo)
    for (const auto& f : features())
      if (f.demo) f.demo(d_->db);

  auto toRecord = [](const httplib::Request& req) {
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    while (!rec.path.empty() && rec.path.front() == '/') rec.path.erase(0, 1);
    if (auto q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    rec.contentType = req.get_header_value("Content-Type");
    rec.acceptEncoding = req.get_header_value("Accept-Encoding");
    rec.range = req.get_header_value("Range");
    rec.ifRange = req.get_header_value("If-Range");
    return rec;
  };

  auto respond = [this](const RecordedRequest& rec, httplib::Response& res) {
    // The fault is chosen (and a stall counted) before the request shows in the record, so
    // a test that saw it there and then releases the stalls always releases this one.
    auto fault = d_->takeFault(rec.path);
    std::uint64_t stallTicket = 0;
    {
      std::lock_guard lock(d_->mutex);
      if (fault && fault->kind == Fault::Kind::Stall) stallTicket = ++d_->stallsTaken;
      d_->record.push_back(recordedCopy(rec));
      d_->recordBytes += recordedBytes(d_->record.back());
      while (d_->record.size() > d_->options.recordLimit ||
             (d_->record.size() > 1 && d_->recordBytes > d_->options.recordByteLimit)) {
        d_->recordBytes -= recordedBytes(d_->record.front());
        d_->record.pop_front();
      }
    }
    if (!d_->options.quiet) std::printf("%s /%s\n", rec.method.c_str(), rec.path.c_str());
    Reply reply;
    if (stallTicket) {
      d_->stall(stallTicket);
      fault.reset();
    }
    if (fault && fault->kind == Fault::Kind::Drop) {
      // Headers promise more than ever comes, then the connection closes.
      res.set_content_provider(
          256, "application/json",
          [](std::size_t, std::size_t, httplib::DataSink& sink) {
            sink.write("{\"errorcode\":0,\"ms", 18);
            return false;
          });
      return;
    }
    if (!fault) {
      reply = d_->dispatch(*this, rec);
    } else if (fault->kind == Fault::Kind::Refuse) {
      reply = envelope(fault->errorcode, fault->msg);
    } else if (fault->kind == Fault::Kind::ServerErrorPage) {
      reply.status = 500;
      reply.contentType = "text/html; charset=utf-8";
      reply.body = kErrorPage;
    } else if (fault->kind == Fault::Kind::NotJson) {
      reply.contentType = "text/plain; charset=utf-8";
      reply.body = "Service temporarily unavailable, please try again later.";
    } else {
      reply = fault->reply;
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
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
    // Like the company's web server, longer answers go out compressed to clients that
    // accept it.
    if (reply.body.size() >= kCompressFrom && rec.acceptEncoding.find("gzip") != std::string::npos &&
        reply.headers.empty())
      reply.gzip = true;
    if (reply.gzip) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzipCompress(reply.body), reply.contentType);
    } else {
      res.set_content(reply.body, reply.contentType);
    }
  };

  d_->http.Post(".*", [this, toRecord, respond](const httplib::Request& req, httplib::Response& res,
                                                const httplib::ContentReader& reader) {
    RecordedRequest rec = toRecord(req);
    // The body is read up to the limit; a longer one is refused before it is kept.
    const std::size_t limit = d_->options.maxBodyBytes;
    std::size_t received = 0;
    auto within = [&received, limit](std::size_t n) {
      received += n;
      return received <= limit;
    };
    std::vector<httplib::MultipartFormData> items;
    std::string body;
    const bool read =
        req.is_multipart_form_data()
            ? reader(
                  [&](const httplib::MultipartFormData& item) {
                    items.push_back(item);
                    return within(item.name.size() + item.filename.size() + item.content_type.size());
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
      const bool tooLarge = received > limit || res.status == 413;
      const Reply r = envelope(3, tooLarge ? "请求内容过大" : "请求无效");
      res.status = tooLarge ? 413 : 400;
      res.set_content(r.body, r.contentType);
      return;
    }
    for (auto& item : items) {
      if (item.filename.empty() && item.content_type.empty())
        rec.fields.emplace_back(item.name, std::move(item.content));
      else
        rec.files.push_back(
            RecordedFile{item.name, item.filename, item.content_type, std::move(item.content), 0});
    }
    for (auto& f : rec.files) f.size = f.content.size();
    if (!req.is_multipart_form_data() && startsWith(rec.contentType, "application/x-www-form-urlencoded"))
      rec.fields = parseFormBody(body);
    respond(rec, res);
  });
  d_->http.Get(".*", [toRecord, respond](const httplib::Request& req, httplib::Response& res) {
    RecordedRequest rec = toRecord(req);
    rec.fields = parseFormBody(rec.query);
    respond(rec, res);
  });
  // Errors the HTTP layer answers by itself (a body past the limit, a malformed request, a
  // method no route takes) get the envelope too. Those are the answers without a content
  // type: every answer of a route has one, even with an empty body (a 416 of a picture).
  d_->http.set_payload_max_length(d_->options.maxBodyBytes);
  d_->http.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (res.has_header("Content-Type") || !res.body.empty() || res.content_provider_)
          return httplib::Server::HandlerResponse::Unhandled;
        const Reply r = envelope(3, res.status == 413 ? "请求内容过大" : "请求无效");
        res.set_content(r.body, r.contentType);
        return httplib::Server::HandlerResponse::Handled;
      }));
  d_->http.set_tcp_nodelay(true);
  if (d_->options.keepAlive) {
    d_->http.set_keep_alive_max_count(1000);
    d_->http.set_keep_alive_timeout(1);
  } else {
    d_->http.set_keep_alive_max_count(1);
  }
  // Stalled answers hold a worker each; leave room for the others.
  d_->http.new_task_queue = [] { return new httplib::ThreadPool(32); };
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
}

int Server::port() const { return d_->port; }

std::string Server::baseURL() const {
  const bool v6 = d_->host.find(':') != std::string::npos;
  return "http://" + (v6 ? "[" + d_->host + "]" : d_->host) + ":" + std::to_string(d_->port) + "/";
}

Database& Server::db() { return d_->db; }
RouteRegistry& Server::routes() { return d_->routes; }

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

void Server::expireSessions() {
  std::lock_guard lock(d_->mutex);
  d_->sessions.clear();
  d_->sessionOrder.clear();
}

std::string Server::openSession(std::int64_t userId, std::int64_t companyId) {
  const std::string code = randomHex(16);
  std::lock_guard lock(d_->mutex);
  // A user keeps a few sessions (several devices, or several sign-ins racing); the oldest
  // goes first.
  std::size_t mine = 0;
  for (const auto& [c, s] : d_->sessions)
    if (s.userId == userId) ++mine;
  if (mine >= kSessionsPerUser) {
    for (auto it = d_->sessionOrder.begin(); it != d_->sessionOrder.end(); ++it) {
      auto s = d_->sessions.find(*it);
      if (s != d_->sessions.end() && s->second.userId == userId) {
        d_->sessions.erase(s);
        d_->sessionOrder.erase(it);
        break;
      }
    }
  }
  d_->sessions[code] = Session{code, userId, companyId};
  d_->sessionOrder.push_back(code);
  return code;
}

void Server::closeSession(const std::string& code) {
  std::lock_guard lock(d_->mutex);
  d_->sessions.erase(code);
  d_->sessionOrder.erase(std::remove(d_->sessionOrder.begin(), d_->sessionOrder.end(), code),
                         d_->sessionOrder.end());
}

std::size_t Server::sessionCount() const {
  std::lock_guard lock(d_->mutex);
  return d_->sessions.size();
}

std::vector<Session> Server::sessions() const {
  std::lock_guard lock(d_->mutex);
  std::vector<Session> out;
  for (const auto& code : d_->sessionOrder) out.push_back(d_->sessions.at(code));
  return out;
}

std::optional<Session> Server::sessionForSignature(const std::string& data, const std::string& token) const {
  // The request does not say who signed it: find the session whose code gives this token.
  const std::string escaped = escapeForSignature(data);
  std::lock_guard lock(d_->mutex);
  for (const auto& [code, session] : d_->sessions)
    if (sameSecret(md5Hex(escaped + code), token)) return session;
  return std::nullopt;
}

}  // namespace standin
