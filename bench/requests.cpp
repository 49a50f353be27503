// Signed requests through Manager to the stand-in server over loopback: 1,000 per run,
// with one request in flight at a time and with six. Reports requests per second and the
// client's CPU time per request. The server runs in a child process, so the CPU measured
// here is the client's alone.
//
// BM_ClientAgainstPlainKeepAlive measures, in one run, the client one request at a time
// and beside it two plain C clients posting the same bodies to the same server: one on
// libcurl (one easy handle, kept alive, reused for every request) and one on a raw socket
// (HTTP/1.1 keep-alive, nothing else: the floor). It prints the three CPU times and the
// client's ratio to each.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "Core/CLAccount.h"
#include "bench_support.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/net/form_request.h"
#include "Core/Manager.h"
#include "server/server.h"
#include "server/users.h"
#include "support/end_of_main.h"
#include "support/harness.h"

namespace {

constexpr int kRequests = 1000;
const char* kPath = "API/spot/bench/status.do";
const char* kMobile = "13800009999";
const char* kPassword = "bench password";

std::string g_baseURL;
int g_port = 0;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The server process: listens, tells the port, serves until the parent closes `quit`.
[[noreturn]] void serve(int portOut, int quit) {
  standin::Server::Options options;
  options.keepAlive = true;  // as a production web server does
  standin::Server server(options);
  standin::users::NewUser details;
  details.mobile = kMobile;
  details.password = kPassword;
  standin::users::addUser(server.db(), details);
  server.routes().add(kPath, standin::Access::Signed, [](standin::Context& c) {
    return standin::success({{"userId", c.session->userId}}, "已保存");
  });
  const int port = server.start();
  if (write(portOut, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) _exit(1);
  char c;
  while (read(quit, &c, 1) > 0) {
  }
  server.stop();
  _exit(0);
}

struct Sink : platform::Object, ManagerDelegate {
  int signedIn = 0;
  int failed = 0;
  void finishRegisterAction(const std::optional<std::string>& text) override { signedIn += text ? 0 : 1; }
  void requestFailed(const std::string&) override { ++failed; }
  void requestFailed(const std::string&, std::int32_t) override { ++failed; }
  void finishGetNSString(const std::string&) override { ++failed; }
};

nlohmann::json params(int n) { return {{"userId", Manager::accountUserId()}, {"n", n}, {"text", "签到 a+b"}}; }

// A signed-in manager of the bench's account; nothing (and the benchmark skipped) when the
// sign-in failed.
std::shared_ptr<Manager> signIn(const std::shared_ptr<Sink>& sink, benchmark::State& state) {
  auto manager = std::make_shared<Manager>();
  setenv("FIELDSTAFF_BASE_URL", g_baseURL.c_str(), 1);
  auto account = CLAccount::curAccount();
  account->setUsername(kMobile);
  account->setPassword(kPassword);
  manager->setDelegate(sink);
  manager->loginAction();
  if (fsbench::waitFor([&] { return sink->signedIn > 0; }, 10)) return manager;
  state.SkipWithError("sign-in failed");
  return nullptr;
}

struct Measured {
  double seconds = 0;
  double cpu = 0;
  bool ok = false;
};

// kRequests signed requests through the manager, `window` in flight at a time.
[[gnu::noinline]] Measured runClient(Manager& manager, Sink& sink, int window) {
  int sent = 0, done = 0;
  std::function<void()> sendOne = [&] {
    manager.sendStatusCall(kPath, params(sent++), [&](const std::string&) {
      ++done;
      if (sent < kRequests) sendOne();
    });
  };
  Measured m;
  const double cpu0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < window; ++i) sendOne();
  const bool finished = fsbench::waitFor([&] { return done + sink.failed >= kRequests; }, 120);
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  m.cpu = cpuSeconds() - cpu0;
  m.ok = finished && sink.failed == 0;
  return m;
}

// The peer: a plain C HTTP/1.1 keep-alive client on a raw socket.
class PlainClient {
 public:
  ~PlainClient() { disconnect(); }
  // Sends one form POST and reads its answer; false on any failure.
  bool post(const std::string& path, const std::string& body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !connectTo()) return false;
      char head[512];
      const int n = std::snprintf(head, sizeof head,
                                  "POST /%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                                  "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                                  "Content-Length: %zu\r\n\r\n",
                                  path.c_str(), g_port, body.size());
      if (sendAll(head, static_cast<std::size_t>(n)) && sendAll(body.data(), body.size()) && readAnswer()) return true;
      disconnect();  // the server closed the kept connection: once more on a new one
    }
    return false;
  }

 private:
  bool connectTo() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(g_port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return true;
    disconnect();
    return false;
  }
  void disconnect() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
  bool sendAll(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool fill() {
    char chunk[8192];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }
  bool readAnswer() {
    std::size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill()) return false;
    const std::size_t at = buffer_.find("Content-Length: ");
    if (at == std::string::npos || at > end) return false;
    const std::size_t length = std::strtoul(buffer_.c_str() + at + 16, nullptr, 10);
    const bool closing = buffer_.find("Connection: close") < end;
    while (buffer_.size() < end + 4 + length)
      if (!fill()) return false;
    buffer_.erase(0, end + 4 + length);
    if (closing) disconnect();
    return true;
  }

  int fd_ = -1;
  std::string buffer_;
};

// The plain libcurl peer: one easy handle set up once and kept, so its connection stays
// alive; per request only the body changes.
class PlainCurlClient {
 public:
  PlainCurlClient() : easy_(curl_easy_init()) {
    url_ = g_baseURL + kPath;
    headers_ = curl_slist_append(headers_, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
    curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &PlainCurlClient::onWrite);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &answer_);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  }
  ~PlainCurlClient() {
    curl_easy_cleanup(easy_);
    curl_slist_free_all(headers_);
  }
  PlainCurlClient(const PlainCurlClient&) = delete;
  PlainCurlClient& operator=(const PlainCurlClient&) = delete;

  bool post(const std::string& body) {
    answer_.clear();
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, body.c_str());
    long status = 0;
    return curl_easy_perform(easy_) == CURLE_OK &&
           curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200 &&
           !answer_.empty();
  }

 private:
  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
  }

  CURL* easy_;
  curl_slist* headers_ = nullptr;
  std::string url_;
  std::string answer_;
};

// The bodies the manager sends for params(0..kRequests-1), made before the clock starts.
std::vector<std::string> sameBodies() {
  std::vector<std::string> bodies;
  for (int n = 0; n < kRequests; ++n) {
    auto json = Manager::toJSONData(params(n));
    auto token = Manager::toserverJSONData(json);
    bodies.push_back("data=" + platform::net::percentEncode(*json) + "&token=" + platform::net::percentEncode(*token));
  }
  return bodies;
}

// Posts every body through `post` one after the other.
template <class Post>
Measured runPeer(const std::vector<std::string>& bodies, Post post) {
  Measured m;
  m.ok = true;
  const double cpu0 = cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  for (const auto& body : bodies) m.ok = post(body) && m.ok;
  m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  m.cpu = cpuSeconds() - cpu0;
  return m;
}

// Each side stays a function of its own, so that callgrind --toggle-collect can count the
// instructions of one alone (see README).
[[gnu::noinline]] Measured runPlain(const std::vector<std::string>& bodies) {
  PlainClient client;
  return runPeer(bodies, [&](const std::string& body) { return client.post(kPath, body); });
}

[[gnu::noinline]] Measured runPlainCurl(const std::vector<std::string>& bodies) {
  PlainCurlClient client;
  return runPeer(bodies, [&](const std::string& body) { return client.post(body); });
}

void BM_SignedRequests(benchmark::State& state) {
  const int window = static_cast<int>(state.range(0));
  fstest::Harness h;
  platform::Log::setDebugEnabled(false);  // as the client runs unless asked for debug lines
  auto sink = std::make_shared<Sink>();
  auto manager = signIn(sink, state);
  if (!manager) return;
  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    const Measured m = runClient(*manager, *sink, window);
    if (!m.ok) {
      state.SkipWithError("requests failed or timed out");
      return;
    }
    seconds += m.seconds;
    cpu += m.cpu;
  }
  const double total = static_cast<double>(kRequests) * static_cast<double>(state.iterations());
  state.counters["requests_per_second"] = total / seconds;
  state.counters["client_cpu_us_per_request"] = cpu / total * 1e6;
}
BENCHMARK(BM_SignedRequests)->Arg(1)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Goal: the client's CPU per request within 1.3x of the plain libcurl client's.
void BM_ClientAgainstPlainKeepAlive(benchmark::State& state) {
  fstest::Harness h;
  platform::Log::setDebugEnabled(false);  // as the client runs unless asked for debug lines
  auto sink = std::make_shared<Sink>();
  auto manager = signIn(sink, state);
  if (!manager) return;
  const auto bodies = sameBodies();
  Measured client, curl, raw;
  auto add = [](Measured& sum, const Measured& m) {
    sum.seconds += m.seconds;
    sum.cpu += m.cpu;
  };
  for (auto _ : state) {
    // Alternating, so all three meet the same load on the machine.
    for (int round = 0; round < 3; ++round) {
      const Measured c = runClient(*manager, *sink, 1);
      const Measured l = runPlainCurl(bodies);
      const Measured p = runPlain(bodies);
      if (!c.ok || !l.ok || !p.ok) {
        state.SkipWithError("requests failed or timed out");
        return;
      }
      add(client, c);
      add(curl, l);
      add(raw, p);
    }
  }
  const double total = 3.0 * kRequests * static_cast<double>(state.iterations());
  state.counters["client_cpu_us"] = client.cpu / total * 1e6;
  state.counters["curl_cpu_us"] = curl.cpu / total * 1e6;
  state.counters["raw_cpu_us"] = raw.cpu / total * 1e6;
  state.counters["ratio_to_curl"] = client.cpu / curl.cpu;
  state.counters["ratio_to_raw"] = client.cpu / raw.cpu;
  state.counters["client_per_second"] = total / client.seconds;
  state.counters["curl_per_second"] = total / curl.seconds;
  state.counters["raw_per_second"] = total / raw.seconds;
}
BENCHMARK(BM_ClientAgainstPlainKeepAlive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  fstest::EndOfMain end;
  int portPipe[2], quitPipe[2];
  if (pipe(portPipe) != 0 || pipe(quitPipe) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(portPipe[0]);
    close(quitPipe[1]);
    serve(portPipe[1], quitPipe[0]);
  }
  close(portPipe[1]);
  close(quitPipe[0]);
  int port = 0;
  if (read(portPipe[0], &port, sizeof port) != static_cast<ssize_t>(sizeof port) || port <= 0) {
    std::fprintf(stderr, "the stand-in server did not start\n");
    return 1;
  }
  g_port = port;
  g_baseURL = "http://127.0.0.1:" + std::to_string(port) + "/";

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  close(quitPipe[1]);  // the server stops
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
