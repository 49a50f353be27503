// Signed requests through Manager to the stand-in server over loopback: 1,000 per run,
// with one request in flight at a time and with six (the HTTP client's connections per
// host). Reports requests per second and the client's CPU time per request. The server
// runs in a child process, so the CPU measured here is the client's alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Core/CLAccount.h"
#include "bench_support.h"
#include "platform/foundation/main_loop.h"
#include "Core/Manager.h"
#include "server/server.h"
#include "server/users.h"
#include "support/harness.h"

namespace {

constexpr int kRequests = 1000;
const char* kPath = "API/spot/bench/status.do";
const char* kMobile = "13800009999";
const char* kPassword = "bench password";

std::string g_baseURL;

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

void BM_SignedRequests(benchmark::State& state) {
  const int window = static_cast<int>(state.range(0));
  fstest::Harness h;
  auto manager = std::make_shared<Manager>();
  setenv("FIELDSTAFF_BASE_URL", g_baseURL.c_str(), 1);
  auto account = CLAccount::curAccount();
  account->setUsername(kMobile);
  account->setPassword(kPassword);
  struct Sink : platform::Object, ManagerDelegate {
    int signedIn = 0;
    int failed = 0;
    void finishRegisterAction(const std::optional<std::string>& text) override { signedIn += text ? 0 : 1; }
    void requestFailed(const std::string&) override { ++failed; }
    void requestFailed(const std::string&, std::int32_t) override { ++failed; }
    void finishGetNSString(const std::string&) override { ++failed; }
  };
  auto sink = std::make_shared<Sink>();
  manager->setDelegate(sink);
  manager->loginAction();
  if (!fsbench::waitFor([&] { return sink->signedIn > 0; }, 10)) {
    state.SkipWithError("sign-in failed");
    return;
  }

  double seconds = 0, cpu = 0;
  for (auto _ : state) {
    int sent = 0, done = 0;
    std::function<void()> sendOne = [&] {
      const int n = sent++;
      manager->sendStatusCall(kPath, {{"userId", Manager::accountUserId()}, {"n", n}, {"text", "签到 a+b"}},
                              [&](const std::string&) {
                                ++done;
                                if (sent < kRequests) sendOne();
                              });
    };
    const double cpu0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < window; ++i) sendOne();
    const bool finished = fsbench::waitFor([&] { return done + sink->failed >= kRequests; }, 120);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += cpuSeconds() - cpu0;
    if (!finished || sink->failed) {
      state.SkipWithError("requests failed or timed out");
      return;
    }
  }
  const double total = static_cast<double>(kRequests) * static_cast<double>(state.iterations());
  state.counters["requests_per_second"] = total / seconds;
  state.counters["client_cpu_us_per_request"] = cpu / total * 1e6;
}
BENCHMARK(BM_SignedRequests)->Arg(1)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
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
  g_baseURL = "http://127.0.0.1:" + std::to_string(port) + "/";

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  close(quitPipe[1]);  // the server stops
  int status = 0;
  waitpid(child, &status, 0);
  return 0;
}
