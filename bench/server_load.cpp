// The stand-in server, in a child process and set up as fieldstaff-server runs (keep-alive
// on, full-strength password hashing), under the loads that once stopped it:
//
// BM_SignInBesideIdleConnections: 1,000 connections from 1,000 other addresses are opened
// and left idle; then a person signs in. Reports the sign-in's time (it is mostly the
// password hash).
//
// BM_SignInBesideSlowSenders/0 and /1: 100 connections from 7 addresses each send a head
// a byte a second (/0), or a whole head with "Content-Length: 1000" and then its body a
// byte a second (/1), connecting again whenever the server closes one; meanwhile a person
// signs in five times, two seconds apart. Reports the slowest and the median sign-in.
//
// BM_RequestBesideAWrongTokenWithLargeData: 200 sessions live; one request brings 30 MiB of
// "data" with a wrong token, and while the server checks it another signed request is
// sent. Reports both times.
//
// BM_ListsOfABusyDay: a person with 2,000 check-ins on one day; 1,000 first pages of their
// day groups. Reports the time of the 1,000 and the child's peak resident memory.
//
// BM_MemoryAfterUploads: one person uploads ten shared files of 31 MiB, one after another;
// reports the child's resident memory before and after them.
//
// BM_MemoryAfterLargeBodies: 32 requests of 32 MiB at once; reports the child's resident
// memory before and after them (what the allocator kept), its peak and the time they took.
//
// BM_SignInBesideSlowReaders: 32 connections from 2 addresses, each with a small receive
// buffer, read a kept file of 31 MiB at 256 KiB/s each; meanwhile a person signs in five
// times from a third address, a second apart. Reports the slowest and the median sign-in,
// the child's memory, what the readers read and how many of them were cut off.
//
// BM_BodiesHeldOneByteShort: 64 connections from 4 addresses send bodies of 32 MiB but
// their last byte and hold them; meanwhile a person signs in five times, a second apart.
// Reports the child's memory while they are held, and the sign-ins.
//
// BM_DownloadsAtOnce: 32 downloads of one kept file of 31 MiB at once from 4 addresses,
// read as fast as they come; five sign-ins beside them, half a second apart. Reports their
// time, the child's peak memory and the sign-ins.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/instructions.h"
#include "server/pictures.h"
#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"
#include "server_child.h"
#include "support/raw_http_client.h"

namespace {

const char* kLogin = "API/spot/user/login.do";
const char* kProbe = "API/spot/bench/probe.do";
const char* kMobile = "13800009998";
const char* kPassword = "bench password";
const char* kBigFile = "files/bench/big.bin";

// Set up as fieldstaff-server is (in the child, where the server runs).
standin::Server::Options asDeployed() {
  standin::Server::Options options;
  options.keepAlive = true;
  return options;
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "VmRSS" or "VmHWM" of a process, in MiB.
double memoryMiB(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

std::unique_ptr<httplib::Client> client(const fsbench::ServerChild& child) {
  auto c = std::make_unique<httplib::Client>("127.0.0.1", child.port());
  c->set_read_timeout(std::chrono::seconds(120));
  c->set_write_timeout(std::chrono::seconds(120));
  c->set_tcp_nodelay(true);  // as the client's own HTTP layer sends
  return c;
}

// A person who signs in, and an open route that answers at once.
void setUp(standin::Server& s) {
  standin::giveLargeBlocksBack();
  standin::users::NewUser details;
  details.mobile = kMobile;
  details.password = kPassword;
  standin::users::addUser(s.db(), details);
  s.routes().add(kProbe, standin::Access::Open, [](standin::Context&) { return standin::success("ok"); });
}

// setUp, and a file of 31 MiB kept as uploads are.
void setUpWithFile(standin::Server& s) {
  setUp(s);
  standin::pictures::keep(s, kBigFile, std::string(31 << 20, 'f'), "application/octet-stream");
}

// Five sign-ins, `gap` apart, from 127.0.0.1: the slowest and the median, in milliseconds,
// into the state's counters.
void signInsBeside(const fsbench::ServerChild& child, benchmark::State& state, std::chrono::milliseconds gap) {
  const std::string login = nlohmann::json({{"mobile", kMobile}, {"password", kPassword}, {"iosToken", ""}}).dump();
  std::vector<double> times;
  bool failed = false;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto r = client(child)->Post("/" + std::string(kLogin), httplib::Params{{"data", login}});
    times.push_back(since(start) * 1e3);
    failed = failed || !r || r->body.find("\"errorcode\":0") == std::string::npos;
    std::this_thread::sleep_for(gap);
  }
  std::sort(times.begin(), times.end());
  state.counters["sign_in_max_ms"] = times.back();
  state.counters["sign_in_median_ms"] = times[times.size() / 2];
  if (failed) state.SkipWithError("no sign-in");
}

void BM_SignInBesideIdleConnections(benchmark::State& state) {
  fsbench::ServerChild child(setUp, asDeployed());
  std::vector<std::unique_ptr<fstest::RawHttpClient>> idle;
  for (int i = 0; i < 1000; ++i) {
    const std::string from = "127.0." + std::to_string(1 + i / 250) + "." + std::to_string(1 + i % 250);
    idle.push_back(std::make_unique<fstest::RawHttpClient>(child.port(), from.c_str()));
  }
  const std::string login = nlohmann::json({{"mobile", kMobile}, {"password", kPassword}, {"iosToken", ""}}).dump();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto r = client(child)->Post("/" + std::string(kLogin), httplib::Params{{"data", login}});
    state.counters["sign_in_ms"] = since(start) * 1e3;
    if (!r || r->body.find("\"errorcode\":0") == std::string::npos) state.SkipWithError("no sign-in");
  }
}
BENCHMARK(BM_SignInBesideIdleConnections)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignInBesideSlowSenders(benchmark::State& state) {
  fsbench::ServerChild child(setUp, asDeployed());
  const bool bodies = state.range(0) == 1;
  const std::string head = "POST /" + std::string(kProbe) +
                           " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: 1000\r\n\r\n";
  for (auto _ : state) {
    std::atomic<bool> done{false};
    std::thread senders([&] {
      struct Sender {
        std::unique_ptr<fstest::RawHttpClient> c;
        std::size_t sent = 0;
      };
      std::vector<Sender> all(100);
      auto open = [&](std::size_t i) {
        const std::string from = "127.0.2." + std::to_string(1 + i % 7);
        all[i].c = std::make_unique<fstest::RawHttpClient>(child.port(), from.c_str());
        all[i].sent = 0;
        if (bodies) all[i].c->send(head);
      };
      for (std::size_t i = 0; i < all.size(); ++i) open(i);
      while (!done) {
        for (std::size_t i = 0; i < all.size(); ++i) {
          const char next = bodies ? 'x' : head[all[i].sent % head.size()];
          if (!all[i].c->send(std::string_view(&next, 1))) open(i);
          else ++all[i].sent;
        }
        for (int tick = 0; tick < 10 && !done; ++tick) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    signInsBeside(child, state, std::chrono::seconds(2));
    done = true;
    senders.join();
  }
}
BENCHMARK(BM_SignInBesideSlowSenders)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RequestBesideAWrongTokenWithLargeData(benchmark::State& state) {
  std::string code;
  int codePipe[2];
  if (pipe(codePipe) != 0) return;
  fsbench::ServerChild child(
      [&](standin::Server& s) {
        setUp(s);
        s.routes().add("API/spot/bench/signed.do", standin::Access::Signed,
                       [](standin::Context&) { return standin::success("ok"); });
        for (int user = 1; user < 200; ++user) s.openSession(user, 1);
        const std::string c = s.openSession(200, 1);
        if (write(codePipe[1], c.data(), c.size()) != static_cast<ssize_t>(c.size())) _exit(1);
      },
      asDeployed());
  code.resize(32);
  if (read(codePipe[0], code.data(), code.size()) != static_cast<ssize_t>(code.size())) return;
  const std::string big = "data=" + standin::escapeForSignature(std::string(30 << 20, 'x')) + "&token=" + code;
  const std::string small = R"({"userId":"200"})";
  const std::string head = "POST /API/spot/bench/signed.do HTTP/1.1\r\nHost: a\r\n"
                           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                           std::to_string(big.size()) + "\r\n\r\n";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    fstest::RawHttpClient wrong(child.port(), "127.0.0.2");
    // Sent whole (the server has taken it in) before the other request starts.
    wrong.send(head + big);
    const auto asked = std::chrono::steady_clock::now();
    auto r = client(child)->Post("/API/spot/bench/signed.do",
                                 httplib::Params{{"data", small}, {"token", standin::signatureFor(small, code)}});
    state.counters["beside_ms"] = since(asked) * 1e3;
    const std::string answer = wrong.answer(120);
    state.counters["wrong_token_ms"] = since(start) * 1e3;
    if (!r || r->body.find("\"errorcode\":0") == std::string::npos ||
        answer.find("\"errorcode\":1") == std::string::npos)
      state.SkipWithError("no answer");
  }
}
BENCHMARK(BM_RequestBesideAWrongTokenWithLargeData)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ListsOfABusyDay(benchmark::State& state) {
  int codePipe[2];
  if (pipe(codePipe) != 0) return;
  fsbench::ServerChild child(
      [&](standin::Server& s) {
        setUp(s);
        auto row = s.db().queryOne("SELECT id FROM users WHERE mobile = ?", {std::string(kMobile)});
        const std::int64_t id = (*row)["id"].get<std::int64_t>();
        const std::int64_t day = 1773072000;
        for (int i = 0; i < 2000; ++i)
          standin::instructions::addInstruction(s.db(), {id, "signin", "签到", "", 3, 30, 120, "", "", day + i * 30});
        const std::string c = s.openSession(id, 0) + std::to_string(id);
        if (write(codePipe[1], c.data(), c.size()) != static_cast<ssize_t>(c.size())) _exit(1);
      },
      asDeployed());
  std::string code(64, '\0');
  const ssize_t n = read(codePipe[0], code.data(), code.size());
  if (n <= 32) return;
  const std::string userId = code.substr(32, static_cast<std::size_t>(n) - 32);
  code.resize(32);
  const std::string data = nlohmann::json({{"userId", userId}, {"pageNow", "1"}, {"days", "5"}}).dump();
  const httplib::Params fields{{"data", data}, {"token", standin::signatureFor(data, code)}};
  auto c = client(child);
  c->set_keep_alive(true);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::size_t records = 0;
    for (int i = 0; i < 1000; ++i) {
      auto r = c->Post("/API/spot/instruction/group/list.do", fields);
      if (!r) {
        state.SkipWithError("no answer");
        return;
      }
      if (i == 0) {
        const auto answer = nlohmann::json::parse(r->body, nullptr, false);
        if (answer.is_object() && answer["ret"].is_array())
          for (const auto& g : answer["ret"]) records += g["instructions"].size();
      }
    }
    state.counters["lists_s"] = since(start);
    state.counters["records_per_answer"] = static_cast<double>(records);
    state.counters["peak_MiB"] = memoryMiB(child.pid(), "VmHWM");
  }
}
BENCHMARK(BM_ListsOfABusyDay)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemoryAfterUploads(benchmark::State& state) {
  int codePipe[2];
  if (pipe(codePipe) != 0) return;
  fsbench::ServerChild child(
      [&](standin::Server& s) {
        setUp(s);
        auto row = s.db().queryOne("SELECT id, company_id FROM users WHERE mobile = ?", {std::string(kMobile)});
        const std::int64_t id = (*row)["id"].get<std::int64_t>(), company = (*row)["company_id"].get<std::int64_t>();
        const std::string c = s.openSession(id, company) + std::to_string(id) + "," + std::to_string(company);
        if (write(codePipe[1], c.data(), c.size()) != static_cast<ssize_t>(c.size())) _exit(1);
      },
      asDeployed());
  std::string code(96, '\0');
  const ssize_t n = read(codePipe[0], code.data(), code.size());
  if (n <= 32) return;
  const std::string ids = code.substr(32, static_cast<std::size_t>(n) - 32);
  code.resize(32);
  const std::string userId = ids.substr(0, ids.find(',')), companyId = ids.substr(ids.find(',') + 1);
  const std::string data =
      nlohmann::json({{"userId", userId}, {"companyId", companyId}, {"type", "image"}}).dump();
  const std::string file((31 << 20), 'j');
  for (auto _ : state) {
    state.counters["before_MiB"] = memoryMiB(child.pid(), "VmRSS");
    int kept = 0;
    for (int i = 0; i < 10; ++i) {
      httplib::MultipartFormDataItems items = {{"data", data, "", ""},
                                               {"token", standin::signatureFor(data, code), "", ""},
                                               {"data", file, "a.jpg", "image/jpeg"}};
      auto r = client(child)->Post("/API/spot/resource/upload.do", items);
      kept += r && r->body.find("\"errorcode\":0") != std::string::npos ? 1 : 0;
    }
    state.counters["kept"] = kept;
    state.counters["after_MiB"] = memoryMiB(child.pid(), "VmRSS");
  }
}
BENCHMARK(BM_MemoryAfterUploads)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A request of 32 MiB to the probe, without its last `shortBy` bytes.
std::string largeRequest(std::size_t shortBy = 0) {
  const std::string body = "data=" + std::string((32 << 20) - 64, 'x');
  return "POST /" + std::string(kProbe) +
         " HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, body.size() - shortBy);
}

void BM_MemoryAfterLargeBodies(benchmark::State& state) {
  fsbench::ServerChild child(setUp, asDeployed());
  const std::string request = largeRequest();
  for (auto _ : state) {
    state.counters["before_MiB"] = memoryMiB(child.pid(), "VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    int answered = 0;
    std::mutex mutex;
    // From 32 addresses: one peer would be held to its share of connections.
    for (int i = 0; i < 32; ++i)
      senders.emplace_back([&, i] {
        fstest::RawHttpClient c(child.port(), ("127.0.0." + std::to_string(10 + i)).c_str());
        const bool ok = c.send(request) && fstest::RawHttpClient::status(c.answer(120)) == 200;
        std::lock_guard lock(mutex);
        answered += ok ? 1 : 0;
      });
    for (auto& t : senders) t.join();
    state.counters["seconds"] = since(start);
    state.counters["answered"] = answered;
    state.counters["after_MiB"] = memoryMiB(child.pid(), "VmRSS");
    state.counters["peak_MiB"] = memoryMiB(child.pid(), "VmHWM");
  }
}
BENCHMARK(BM_MemoryAfterLargeBodies)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SignInBesideSlowReaders(benchmark::State& state) {
  fsbench::ServerChild child(setUpWithFile, asDeployed());
  const std::string get = "GET /" + std::string(kBigFile) + " HTTP/1.1\r\nHost: a\r\n\r\n";
  for (auto _ : state) {
    state.counters["before_MiB"] = memoryMiB(child.pid(), "VmRSS");
    std::atomic<bool> done{false};
    std::atomic<long> read{0};
    std::atomic<int> cut{0};  // readers whose answer ended before the last sign-in
    std::thread readers([&] {
      std::vector<std::unique_ptr<fstest::RawHttpClient>> all;
      for (int i = 0; i < 32; ++i) {
        // A small receive buffer, as a phone's on a slow link: the file waits in the server.
        all.push_back(
            std::make_unique<fstest::RawHttpClient>(child.port(), i % 2 ? "127.0.3.1" : "127.0.3.2", 64 << 10));
        all.back()->send(get);
      }
      // 256 KiB a second each, a tenth at a time.
      std::vector<bool> ended(all.size(), false);
      while (!done) {
        for (std::size_t i = 0; i < all.size(); ++i) {
          const long n = ended[i] ? 0 : all[i]->dropNow((256 << 10) / 10);
          if (n < 0) ++cut;
          ended[i] = ended[i] || n < 0;
          read += std::max(0L, n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    signInsBeside(child, state, std::chrono::seconds(1));
    state.counters["during_MiB"] = memoryMiB(child.pid(), "VmRSS");
    done = true;
    readers.join();
    state.counters["read_MiB"] = static_cast<double>(read) / (1 << 20);
    state.counters["readers_cut"] = cut.load();
    state.counters["peak_MiB"] = memoryMiB(child.pid(), "VmHWM");
  }
}
BENCHMARK(BM_SignInBesideSlowReaders)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BodiesHeldOneByteShort(benchmark::State& state) {
  fsbench::ServerChild child(setUp, asDeployed());
  const std::string request = largeRequest(1);
  for (auto _ : state) {
    state.counters["before_MiB"] = memoryMiB(child.pid(), "VmRSS");
    std::atomic<bool> done{false};
    std::atomic<std::size_t> sent{0};
    std::thread senders([&] {
      std::vector<std::unique_ptr<fstest::RawHttpClient>> all;
      for (int i = 0; i < 64; ++i)
        all.push_back(
            std::make_unique<fstest::RawHttpClient>(child.port(), ("127.0.4." + std::to_string(1 + i % 4)).c_str()));
      std::vector<std::size_t> at(all.size(), 0);
      while (!done) {
        for (std::size_t i = 0; i < all.size(); ++i) {
          const std::size_t n = all[i]->sendNow(std::string_view(request).substr(at[i]));
          at[i] += n;
          sent += n;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    std::this_thread::sleep_for(std::chrono::seconds(5));
    signInsBeside(child, state, std::chrono::seconds(1));
    state.counters["held_MiB"] = memoryMiB(child.pid(), "VmRSS");
    state.counters["sent_MiB"] = static_cast<double>(sent) / (1 << 20);
    done = true;
    senders.join();
    state.counters["peak_MiB"] = memoryMiB(child.pid(), "VmHWM");
  }
}
BENCHMARK(BM_BodiesHeldOneByteShort)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DownloadsAtOnce(benchmark::State& state) {
  fsbench::ServerChild child(setUpWithFile, asDeployed());
  const std::string get = "GET /" + std::string(kBigFile) + " HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n";
  for (auto _ : state) {
    state.counters["before_MiB"] = memoryMiB(child.pid(), "VmRSS");
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> whole{0};
    std::atomic<double> slowest{0};
    std::vector<std::thread> downloads;
    for (int i = 0; i < 32; ++i)
      downloads.emplace_back([&, i] {
        fstest::RawHttpClient c(child.port(), ("127.0.5." + std::to_string(1 + i % 4)).c_str());
        c.send(get);
        long total = 0;
        while (since(start) < 120) {
          const long n = c.dropNow(1 << 20);
          if (n < 0) break;
          total += n;
          if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (total > (31 << 20)) ++whole;  // the head and the whole file
        const double took = since(start);
        for (double was = slowest; took > was && !slowest.compare_exchange_weak(was, took);) {
        }
      });
    signInsBeside(child, state, std::chrono::milliseconds(500));
    for (auto& t : downloads) t.join();
    state.counters["downloads_s"] = slowest.load();
    state.counters["whole"] = whole.load();
    state.counters["peak_MiB"] = memoryMiB(child.pid(), "VmHWM");
  }
}
BENCHMARK(BM_DownloadsAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
