#include "platform/net/http_engine.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <type_traits>
#include <cstring>
#include <unordered_set>

#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/shutdown.h"

namespace platform::net::engine {

namespace {

// libcurl and the libraries it brings (TLS, Kerberos, LDAP, SSH, HTTP/2: about twenty-five)
// are loaded with the first transfer instead of when the program starts, so that the first
// frame does not wait for them. Compiled against the same headers, called through this
// table.
struct Api {
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_reset) easy_reset = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_free) free = nullptr;
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_setopt) multi_setopt = nullptr;
  decltype(&::curl_multi_socket_action) multi_socket_action = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
  decltype(&::curl_url) url = nullptr;
  decltype(&::curl_url_cleanup) url_cleanup = nullptr;
  decltype(&::curl_url_get) url_get = nullptr;
  decltype(&::curl_url_set) url_set = nullptr;
  bool loaded = false;
  std::string error;  // why it could not be loaded

  Api() {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      error = std::string("libcurl could not be loaded: ") + (why ? why : "unknown");
      return;
    }
    loaded = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) {
        loaded = false;
        error = "libcurl lacks ";
        error += name;
      }
    };
    bind(easy_cleanup, "curl_easy_cleanup");
    bind(easy_getinfo, "curl_easy_getinfo");
    bind(easy_init, "curl_easy_init");
    bind(easy_reset, "curl_easy_reset");
    bind(easy_setopt, "curl_easy_setopt");
    bind(easy_strerror, "curl_easy_strerror");
    bind(free, "curl_free");
    bind(global_init, "curl_global_init");
    bind(multi_add_handle, "curl_multi_add_handle");
    bind(multi_cleanup, "curl_multi_cleanup");
    bind(multi_info_read, "curl_multi_info_read");
    bind(multi_init, "curl_multi_init");
    bind(multi_remove_handle, "curl_multi_remove_handle");
    bind(multi_setopt, "curl_multi_setopt");
    bind(multi_socket_action, "curl_multi_socket_action");
    bind(slist_append, "curl_slist_append");
    bind(slist_free_all, "curl_slist_free_all");
    bind(url, "curl_url");
    bind(url_cleanup, "curl_url_cleanup");
    bind(url_get, "curl_url_get");
    bind(url_set, "curl_url_set");
  }
};

const Api& api() {
  static const Api* loaded = new Api();  // lives for the process, like the library
  return *loaded;
}

constexpr long kMaxRedirects = 5;
constexpr std::size_t kSpareHandles = 16;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// One easy handle and the transfer it carries. Handles are kept between transfers with
// the options every transfer shares already set, so a request sets only what is its own.
struct Running {
  TransferId id = 0;
  CURL* easy = nullptr;
  std::shared_ptr<Sink> sink;
  Call call;
  // The request headers as handed to libcurl, kept while the next request of this handle
  // asks for the same ones (a client sends the same few over and over).
  curl_slist* headerList = nullptr;
  std::vector<std::string> listed;
  bool sendsBody = false;
  std::size_t received = 0;  // bytes of the answer's body handed to the sink so far
  std::size_t headBytes = 0;
  bool tooLarge = false;
  Head head;
  bool headDelivered = false;
  bool stopped = false;
  char error[CURL_ERROR_SIZE] = {};

  explicit Running(CURL* handle) : easy(handle) {
    api().easy_setopt(easy, CURLOPT_PRIVATE, this);
    api().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    api().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api().easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    api().easy_setopt(easy, CURLOPT_TCP_NODELAY, 1L);
    api().easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    api().easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    api().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Running::onHeaderLine);
    api().easy_setopt(easy, CURLOPT_HEADERDATA, this);
    api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Running::onWrite);
    api().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    api().easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Running::onOpenSocket);
    api().easy_setopt(easy, CURLOPT_OPENSOCKETDATA, this);
    api().easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  }
  ~Running() {
    api().easy_cleanup(easy);
    api().slist_free_all(headerList);
  }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  // Sets every option that differs between transfers, each one every time, so nothing of
  // an earlier transfer of this handle carries over.
  void configure(TransferId transfer, Call c, std::shared_ptr<Sink> s) {
    id = transfer;
    call = std::move(c);
    sink = std::move(s);
    received = headBytes = 0;
    tooLarge = headDelivered = stopped = false;
    head.status = 0;
    head.lines.clear();  // keeps its room for the next answer
    error[0] = '\0';

    api().easy_setopt(easy, CURLOPT_URL, call.url.c_str());
    // Named rather than "" (every encoding libcurl knows): libcurl writes the head through
    // its own formatter a byte at a time, so a shorter head is a cheaper request.
    api().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, call.compressed ? "gzip, deflate" : nullptr);
    // Refused at its head when its length says it is too long already.
    api().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(call.maxBodyBytes));
    api().easy_setopt(easy, CURLOPT_BUFFERSIZE, call.receiveBufferBytes > 0 ? call.receiveBufferBytes : long{CURL_MAX_WRITE_SIZE});
    const std::string& m = call.method;
    const bool bodyless = m == "GET" || m == "HEAD";
    sendsBody = !bodyless;
    if (bodyless) {
      api().easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
      api().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      api().easy_setopt(easy, CURLOPT_NOBODY, m == "HEAD" ? 1L : 0L);
      api().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    } else {
      // Handed over in place: a small body leaves in the same packet as the head.
      api().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
      api().easy_setopt(easy, CURLOPT_POSTFIELDS, call.body.data());
      api().easy_setopt(easy, CURLOPT_CUSTOMREQUEST, m == "POST" ? nullptr : m.c_str());
    }
    // Redirects are followed for GET and HEAD only: a body is never sent on elsewhere.
    api().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, bodyless ? 1L : 0L);
    setHeaders(bodyless);
  }

  void setHeaders(bool bodyless) {
    const std::size_t extra = bodyless ? 0 : 1;
    bool same = listed.size() == call.headers.size() + extra;
    if (same && extra) same = listed[0] == kNoExpect;
    for (std::size_t i = 0; same && i < call.headers.size(); ++i) same = listed[i + extra] == call.headers[i];
    if (same && (headerList || listed.empty())) return;
    api().slist_free_all(headerList);
    headerList = nullptr;
    listed.clear();
    if (!bodyless) listed.emplace_back(kNoExpect);  // the body goes with the request
    listed.insert(listed.end(), call.headers.begin(), call.headers.end());
    for (const auto& h : listed) headerList = api().slist_append(headerList, h.c_str());
    api().easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  }

  // What this handle no longer needs once its transfer is over.
  void release() {
    sink.reset();
    api().easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);  // the body goes with the call
    call = Call{};
  }

  bool deliverHead() {
    if (headDelivered) return true;
    headDelivered = true;
    api().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &head.status);
    if (!sink->onHead(head)) stopped = true;
    return !stopped;
  }

  static size_t onHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Running*>(user);
    const std::string_view line(data, size * count);
    r->headBytes += line.size();
    if (r->headBytes > kMaxHeadBytes) {
      r->tooLarge = true;
      return 0;
    }
    if (line.rfind("HTTP/", 0) == 0) r->head.lines.clear();  // a new answer (after a redirect or an interim one)
    else r->head.lines.append(line);
    return size * count;
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Running*>(user);
    const std::size_t limit = r->call.maxBodyBytes;
    r->received += size * count;
    if (limit && r->received > limit) {
      r->tooLarge = true;
      return 0;
    }
    if (!r->deliverHead()) return 0;
    if (!r->sink->onBody(data, size * count)) {
      r->stopped = true;
      return 0;
    }
    return size * count;
  }

  // libcurl sends a request again on a fresh connection when a reused one died before any
  // answer byte came. Once any of a body went out that would send the request twice (the
  // server may have acted on it): that connection is refused, and the transfer fails.
  static curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address) {
    auto* r = static_cast<Running*>(user);
    long sent = 0;
    if (r->sendsBody && api().easy_getinfo(r->easy, CURLINFO_REQUEST_SIZE, &sent) == CURLE_OK && sent > 0)
      return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  }

  static constexpr const char* kNoExpect = "Expect:";
};

// Runs on the main thread: libcurl's sockets are watched by the main loop and its time-outs
// are the main loop's socket deadline, so a request costs no thread hop and no wake-up.
struct Engine {
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Running>> running;  // few at a time
  std::vector<std::unique_ptr<Running>> spare;
  std::unordered_set<int> watched;  // sockets libcurl asked the main loop to watch
  TransferId nextId = 0;
  bool closePending = false;
  int driving = 0;  // socket_action calls under way

  // Transfers started while libcurl could not be loaded: each fails on the next turn.
  std::unordered_set<TransferId> unloadable;

  Engine() {
    if (!api().loaded) {
      Log::error(api().error);
      return;
    }
    api().global_init(CURL_GLOBAL_DEFAULT);
    multi = newMulti();
  }

  TransferId failWithoutLibrary(std::shared_ptr<Sink> sink) {
    const TransferId id = ++nextId;
    unloadable.insert(id);
    MainLoop::main().post([this, id, sink = std::move(sink)] {
      if (!unloadable.erase(id)) return;  // cancelled
      End end;
      end.error = api().error;
      sink->onEnd(end);
    });
    return id;
  }

  CURLM* newMulti() {
    CURLM* m = api().multi_init();
    api().multi_setopt(m, CURLMOPT_MAXCONNECTS, 16L);
    api().multi_setopt(m, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
    api().multi_setopt(m, CURLMOPT_SOCKETFUNCTION, &Engine::onSocket);
    api().multi_setopt(m, CURLMOPT_SOCKETDATA, this);
    api().multi_setopt(m, CURLMOPT_TIMERFUNCTION, &Engine::onTimer);
    api().multi_setopt(m, CURLMOPT_TIMERDATA, this);
    return m;
  }

  static int onSocket(CURL*, curl_socket_t fd, int what, void* user, void*) {
    auto* e = static_cast<Engine*>(user);
    int events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) events |= MainLoop::kReadable;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) events |= MainLoop::kWritable;
    if (events) e->watched.insert(fd);
    else e->watched.erase(fd);
    MainLoop::main().watchSocket(fd, events, [e](int ready, int readyEvents) { e->socketReady(ready, readyEvents); });
    return 0;
  }

  static int onTimer(CURLM*, long ms, void* user) {
    auto* e = static_cast<Engine*>(user);
    if (ms < 0) MainLoop::main().setSocketDeadline(-1, nullptr);
    else MainLoop::main().setSocketDeadline(static_cast<double>(ms) / 1000.0, [e] { e->act(CURL_SOCKET_TIMEOUT, 0); });
    return 0;
  }

  void socketReady(int fd, int events) {
    int mask = 0;
    if (events & MainLoop::kReadable) mask |= CURL_CSELECT_IN;
    if (events & MainLoop::kWritable) mask |= CURL_CSELECT_OUT;
    act(fd, mask);
  }

  // Lets libcurl work on a socket (or its time-outs), then ends the transfers that are done.
  void act(curl_socket_t fd, int mask) {
    ++driving;
    int still = 0;
    api().multi_socket_action(multi, fd, mask, &still);
    --driving;
    collect();
  }

  void collect() {
    int left = 0;
    while (CURLMsg* msg = api().multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) finish(msg->easy_handle, msg->data.result);
    closeIfPending();
  }

  std::unique_ptr<Running> take() {
    if (spare.empty()) return std::make_unique<Running>(api().easy_init());
    auto r = std::move(spare.back());
    spare.pop_back();
    return r;
  }

  TransferId start(Call call, std::shared_ptr<Sink> sink) {
    if (!multi) return failWithoutLibrary(std::move(sink));
    auto r = take();
    const TransferId id = ++nextId;
    r->configure(id, std::move(call), std::move(sink));
    CURL* easy = r->easy;
    running.push_back(std::move(r));
    // libcurl asks for a time-out of 0 through onTimer; the main loop then starts it.
    api().multi_add_handle(multi, easy);
    return id;
  }

  std::vector<std::unique_ptr<Running>>::iterator find(CURL* easy) {
    return std::find_if(running.begin(), running.end(), [easy](const auto& r) { return r->easy == easy; });
  }

  // Takes the transfer off the multi handle (closing its connection when it had not
  // finished) and keeps its handle for the next one.
  void retire(std::vector<std::unique_ptr<Running>>::iterator it) {
    std::unique_ptr<Running> r = std::move(*it);
    running.erase(it);
    api().multi_remove_handle(multi, r->easy);
    r->release();
    if (spare.size() < kSpareHandles) spare.push_back(std::move(r));
  }

  void finish(CURL* easy, CURLcode code) {
    auto it = find(easy);
    if (it == running.end()) return;
    Running& r = **it;
    End end;
    if (code == CURLE_OK) {
      r.deliverHead();
      end.complete = !r.stopped;
    }
    end.stopped = r.stopped;
    end.tooLarge = r.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    if (end.tooLarge) {
      end.error = r.headBytes > kMaxHeadBytes
                      ? "the answer's head is longer than " + std::to_string(kMaxHeadBytes) + " bytes"
                      : "the answer is longer than " + std::to_string(r.call.maxBodyBytes) + " bytes";
    } else if (!end.complete && !end.stopped) {
      end.badScheme = code == CURLE_UNSUPPORTED_PROTOCOL;
      end.error = r.error[0] ? std::string(r.error) : std::string(api().easy_strerror(code));
    }
    auto sink = std::move(r.sink);
    retire(it);
    sink->onEnd(end);
  }

  void cancel(TransferId id) {
    unloadable.erase(id);
    auto it = std::find_if(running.begin(), running.end(), [id](const auto& r) { return r->id == id; });
    if (it == running.end()) return;
    retire(it);
    closeIfPending();
  }

  // The end of the process: every transfer dropped unheard and the pool closed; cleaning
  // up its handles joins libcurl's resolver threads. Later transfers fail unsent.
  void shutdown() {
    if (!multi) return;
    while (!running.empty()) retire(running.begin());
    spare.clear();
    api().multi_cleanup(multi);
    multi = nullptr;
    for (int fd : watched) MainLoop::main().watchSocket(fd, 0, nullptr);
    watched.clear();
    MainLoop::main().setSocketDeadline(-1, nullptr);
  }

  void closeIdle() {
    closePending = true;
    if (!driving) closeIfPending();
  }

  void closeIfPending() {
    if (!closePending || !running.empty() || driving || !multi) return;
    closePending = false;
    // Dropping the multi handle closes every pooled connection.
    api().multi_cleanup(multi);
    for (int fd : watched) MainLoop::main().watchSocket(fd, 0, nullptr);
    watched.clear();
    MainLoop::main().setSocketDeadline(-1, nullptr);
    multi = newMulti();
  }
};

Engine& engine() {
  static Engine* e = [] {
    auto* made = new Engine();  // lives for the process
    // Nothing of one test reaches the next: no connection is reused across them.
    Resettable::add([] { closeIdleConnections(); });
    Shutdown::add([made] { made->shutdown(); });
    return made;
  }();
  return *e;
}

}  // namespace

std::string Head::header(std::string_view name) const {
  std::string_view rest(lines);
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos && equalsIgnoringCase(trim(line.substr(0, colon)), name))
      return std::string(trim(line.substr(colon + 1)));
  }
  return {};
}

namespace {
bool parsesAsFetchable(const std::string& url);
}  // namespace

TransferId start(Call call, std::shared_ptr<Sink> sink) { return engine().start(std::move(call), std::move(sink)); }

void cancel(TransferId id) { engine().cancel(id); }

void closeIdleConnections() { engine().closeIdle(); }

bool isFetchableURL(const std::string& url) {
  // A client asks the same few addresses over and over: the last one that passed is
  // remembered, which spares parsing it for every request.
  thread_local std::string lastFetchable;
  if (!url.empty() && url == lastFetchable) return true;
  if (!parsesAsFetchable(url)) return false;
  lastFetchable = url;
  return true;
}

namespace {
bool parsesAsFetchable(const std::string& url) {
  // "http:///path" has no host, though the parser would take the path's first part for one.
  const auto authority = url.find("://");
  if (authority == std::string::npos || url.compare(authority + 3, 1, "/") == 0) return false;
  if (!api().loaded) {
    // Only the scheme can be judged; the transfer will fail for want of the library.
    const std::string_view scheme(url.data(), authority);
    return authority + 3 < url.size() && (equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https"));
  }
  CURLU* u = api().url();
  bool ok = api().url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK;
  char* scheme = nullptr;
  char* host = nullptr;
  if (ok) ok = api().url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && api().url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) ok = host && *host && (equalsIgnoringCase(scheme, "http") || equalsIgnoringCase(scheme, "https"));
  api().free(scheme);
  api().free(host);
  api().url_cleanup(u);
  return ok;
}
}  // namespace

}  // namespace platform::net::engine
