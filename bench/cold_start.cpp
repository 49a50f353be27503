// Cold start of the client: from starting the fieldstaff-client process to its first
// painted frame of the home screen, with a signed-in user stored (profile, menu, account),
// beside a minimal Qt 6 program that opens a window and paints one frame (the peer,
// bench/peer/minimal_window.cpp), started alternately in the same run. Both run on the
// offscreen platform and quit after their first frame, printing a line the benchmark waits
// for. Goal: the client's median within 1.5 times the peer's. Beside the times it prints
// both programs' peak memory (the children's resident high-water mark, ru_maxrss) and how
// many shared libraries the client had loaded when its first frame was painted.
//
// The client runs in a home folder of its own under the build folder and keeps its stored
// password under a keychain service of its own (FIELDSTAFF_KEYCHAIN_SERVICE), so the
// account of a client the user runs is never read or signed out. Run this under a Secret
// Service (as scripts/test does) for the client to find the account valid; without one the
// home draws the same first frame and presents the sign-in sheet 0.1 s later.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "server/users.h"
#include "support/harness.h"

extern char** environ;

namespace {

constexpr const char* kKeychainService = "fieldstaff-bench-cold-start";

// A client home with the demonstration boss signed in, as a previous run leaves it.
std::string preparedHome() {
  const std::string home = fstest::Harness::outputDir() + "/cold-start-home";
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  platform::Sandbox::setHome(home);
  platform::UserDefaults::standard().reload();
  // The benchmark's own keychain entry, which the child process is pointed at; it is
  // removed again when the benchmark ends.
  platform::Keychain::setService(kKeychainService);
  auto settings = ESettingManager::manager();
  settings->setUserInforrealname("王建国");
  settings->setUserInforid("1");
  settings->setUserInforRolse("1");
  settings->setUserInforMenu(standin::users::menusFor("|1|"));
  auto account = CLAccount::curAccount();
  account->setUsername(standin::users::kDemoMobile);
  account->setPassword(standin::users::kDemoPassword);
  account->setUid("1");
  account->setChosen(true);
  CLAccount::save();
  return home;
}

struct Run {
  double wallMs = 0;  // spawn to the first-frame line
  double ownMs = 0;   // the program's own count from its start
  double peakMiB = 0;  // resident high-water mark of the whole run
  double libraries = 0;  // shared libraries loaded at the first frame, where the program says
  bool ok = false;
};

Run startOnce(const std::string& path, const std::string& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    if (kv.rfind("FIELDSTAFF_", 0) == 0 || kv.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;
    env.push_back(kv);
  }
  env.push_back("FIELDSTAFF_HOME=" + home);
  env.push_back(std::string("FIELDSTAFF_KEYCHAIN_SERVICE=") + kKeychainService);
  env.push_back("FIELDSTAFF_EXIT_AFTER_FIRST_FRAME=1");
  env.push_back("FIELDSTAFF_NMEA_FILE=" + platform::Sandbox::resourcePath() + "/tracks/beijing-walk.nmea");
  env.push_back("FIELDSTAFF_BASE_URL=http://127.0.0.1:9/");
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);

  int pipefd[2];
  if (pipe(pipefd) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = path;
  char* argv[] = {program.data(), nullptr};

  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipefd[1]);
  if (spawned != 0) {
    close(pipefd[0]);
    return run;
  }
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(pipefd[0], buf, sizeof buf)) > 0) {
    out.append(buf, static_cast<std::size_t>(n));
    if (out.find('\n') != std::string::npos && out.find("first frame") != std::string::npos) break;
  }
  run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  while (read(pipefd[0], buf, sizeof buf) > 0) {
  }
  close(pipefd[0]);
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  const auto at = out.find("first frame ");
  if (at != std::string::npos) {
    run.ownMs = std::strtod(out.c_str() + at + 12, nullptr);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (const auto libs = out.find(" shared libraries"); libs != std::string::npos) {
    const auto open = out.rfind('(', libs);
    if (open != std::string::npos) run.libraries = std::strtod(out.c_str() + open + 1, nullptr);
  }
  return run;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_ColdStartToFirstHomeFrame(benchmark::State& state) {
  fstest::Harness h;
  const std::string home = preparedHome();
  const bool accountStored = CLAccount::curAccount()->legalUser() && platform::Keychain::usingSecretService();
  std::vector<double> client, clientOwn, peer, clientPeak, peerPeak, libraries;
  // One start of each first, so that neither pays for filling the disk cache.
  startOnce(FIELDSTAFF_CLIENT_PATH, home);
  startOnce(PEER_WINDOW_PATH, home);
  for (auto _ : state) {
    const Run run = startOnce(FIELDSTAFF_CLIENT_PATH, home);
    const Run other = startOnce(PEER_WINDOW_PATH, home);
    if (!run.ok || !other.ok) {
      state.SkipWithError(run.ok ? "the peer did not report its first frame"
                                 : "the client did not report its first frame");
      break;
    }
    state.SetIterationTime(run.wallMs / 1000.0);
    client.push_back(run.wallMs);
    clientOwn.push_back(run.ownMs);
    peer.push_back(other.wallMs);
    clientPeak.push_back(run.peakMiB);
    peerPeak.push_back(other.peakMiB);
    libraries.push_back(run.libraries);
  }
  if (!client.empty()) {
    state.counters["client_ms"] = median(client);
    state.counters["client_own_ms"] = median(clientOwn);
    state.counters["peer_ms"] = median(peer);
    state.counters["ratio"] = median(client) / median(peer);
    state.counters["client_peak_MiB"] = median(clientPeak);
    state.counters["peer_peak_MiB"] = median(peerPeak);
    state.counters["client_libraries"] = median(libraries);
    std::printf("cold start to the first frame (medians): client %.1f ms, minimal Qt window %.1f ms, ratio %.2f "
                "(goal 1.5)\n",
                median(client), median(peer), median(client) / median(peer));
    std::printf("peak memory (medians): client %.1f MiB, minimal Qt window %.1f MiB, ratio %.2f; "
                "the client had %.0f shared libraries loaded at its first frame\n",
                median(clientPeak), median(peerPeak), median(clientPeak) / median(peerPeak), median(libraries));
  }
  state.counters["goal_ratio"] = 1.5;
  state.SetLabel(accountStored ? "stored account" : "no keychain: account not valid");
  CLAccount::logout();
}
BENCHMARK(BM_ColdStartToFirstHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

FIELDSTAFF_BENCHMARK_MAIN()
