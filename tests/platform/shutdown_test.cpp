#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Core/SharedInstance.h"
#include "Model/BaseDao/DB.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/serial_queue.h"
#include "support/harness.h"

extern char** environ;

namespace {

using platform::SerialQueue;

// A stopped queue has run what was queued before the stop, has no thread left, and drops
// what it is given after.
TEST(Shutdown, AStoppedQueueFinishesWhatWasQueuedAndTakesNothingMore) {
  SerialQueue queue("stopping");
  std::atomic<int> ran{0};
  std::atomic<bool> release{false};
  queue.async([&] {
    while (!release.load()) std::this_thread::yield();
    ++ran;
  });
  for (int i = 0; i < 3; ++i) queue.async([&] { ++ran; });
  EXPECT_EQ(queue.pending(), 4);
  release = true;
  queue.stop();
  EXPECT_EQ(ran.load(), 4);
  EXPECT_TRUE(queue.isStopped());
  queue.async([&] { ++ran; });
  EXPECT_EQ(queue.pending(), 0);
  queue.waitUntilIdle();  // returns at once: nothing queued, no thread
  queue.stop();           // a second stop does nothing
  EXPECT_EQ(ran.load(), 4);
}

// A job that queues itself again and again cannot make a wait for its queue endless: the
// wait is for what was queued before it; stopping the queue then refuses the next turn,
// and the job is told so.
TEST(Shutdown, AWaitForAQueueWhoseJobQueuesItselfAgainEnds) {
  SerialQueue queue("again");
  std::atomic<int> runs{0};
  std::atomic<bool> refused{false};
  std::function<void()> again = [&] {
    ++runs;
    if (!queue.async(again)) refused = true;
  };
  queue.async(again);
  queue.waitUntilIdle();
  EXPECT_GE(runs.load(), 1);
  queue.stop();
  EXPECT_TRUE(refused.load());
  EXPECT_EQ(queue.pending(), 0);
}

// Threads asking at once for a queue by a name not used before all get the one queue of
// that name, and none hangs on a queue made twice.
TEST(Shutdown, ThreadsAskingForTheSameNewQueueNamesAtOnceAllGetOneQueueEach) {
  static std::atomic<int> round{0};
  const std::string prefix = "fresh-" + std::to_string(round++) + "-";
  constexpr int kThreads = 8;
  constexpr int kNames = 8;
  std::vector<std::vector<SerialQueue*>> got(kThreads, std::vector<SerialQueue*>(kNames));
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int n = 0; n < kNames; ++n) got[t][n] = &SerialQueue::named(prefix + std::to_string(n));
    });
  for (auto& thread : threads) thread.join();
  for (int n = 0; n < kNames; ++n) {
    EXPECT_EQ(got[0][n]->name(), prefix + std::to_string(n));
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(got[t][n], got[0][n]) << n;
    std::atomic<bool> ran{false};
    EXPECT_TRUE(got[0][n]->async([&] { ran = true; }));
    got[0][n]->waitUntilIdle();
    EXPECT_TRUE(ran.load());
  }
}

// The end of a test leaves no work behind: a hand-back that queues another job, whose own
// hand-back queues another (a picture view's look-up after an announcement), runs to its
// end before the harness resets the process for the next test, and nothing of it is left.
// Nor is what the reset itself hands to a queue of its own (an instance's last write,
// waited for as the database's `sync` does), nor an instance such a job makes again.
TEST(Shutdown, TheEndOfATestRunsWhatItsJobsHandOnBeforeTheReset) {
  constexpr int kHops = 5;
  int hops = 0;
  std::function<void()> hop = [&] {
    SerialQueue::named("showPhoto").async<int>([] { return 0; }, {}, [&](int) {
      if (++hops < kHops) hop();
    });
  };
  SerialQueue lastWrites("last-writes");
  static SharedInstance<int> remade;
  static std::atomic<SerialQueue*> handTo{nullptr};
  static const bool registered = [] {
    // Made once before, as an instance used earlier in the program is: its own reset comes
    // before the one that hands the job over.
    remade.get([] { return std::make_shared<int>(0); });
    remade.reset();
    platform::Resettable::add([] {
      auto* queue = handTo.exchange(nullptr);
      if (!queue) return;
      queue->async([] { remade.get([] { return std::make_shared<int>(1); }); });
      queue->waitUntilIdle();
    });
    return true;
  }();
  (void)registered;
  {
    fstest::Harness h;
    hop();
    handTo = &lastWrites;
  }
  EXPECT_EQ(hops, kHops);
  EXPECT_EQ(SerialQueue::named("showPhoto").pending(), 0);
  lastWrites.waitUntilIdle();
  EXPECT_EQ(handTo.load(), nullptr) << "the reset handed its job over";
  EXPECT_EQ(remade.current(), nullptr) << "an instance made by the reset's job outlived the test";
}

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ProbeRun {
  int status = 0;
  bool hung = false;
  std::string printed;  // its standard error
};

// Runs test_exit_probe on `folder` with `args`, its home in the folder and the keychain
// service of the running test, the quitting signals at their default handling. A probe
// still running after a minute is killed and reported as hung.
ProbeRun runProbe(const std::string& folder, const std::vector<std::string>& args) {
  const std::string err = folder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, signo);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  std::string program = FIELDSTAFF_EXIT_PROBE;
  std::vector<std::string> words{program, folder};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env{"FIELDSTAFF_HOME=" + folder + "/home",
                               "FIELDSTAFF_KEYCHAIN_SERVICE=" + platform::Keychain::service()};
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (!entry.starts_with("FIELDSTAFF_HOME=") && !entry.starts_with("FIELDSTAFF_KEYCHAIN_SERVICE=")) env.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  ProbeRun run;
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  EXPECT_EQ(spawned, 0);
  if (spawned != 0) return run;
  if (const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0)); pidfd >= 0) {
    pollfd ended{pidfd, POLLIN, 0};
    if (::poll(&ended, 1, 60000) == 0) {
      run.hung = true;
      ::kill(child, SIGKILL);
    }
    ::close(pidfd);
  }
  EXPECT_EQ(waitpid(child, &run.status, 0), child);
  run.printed = readAll(err);
  return run;
}

std::string endedHow(const ProbeRun& run) {
  if (run.hung) return "hung\n" + run.printed;
  if (WIFSIGNALED(run.status)) return "ended by signal " + std::to_string(WTERMSIG(run.status)) + "\n" + run.printed;
  return "exit code " + std::to_string(WEXITSTATUS(run.status)) + "\n" + run.printed;
}

std::string probeFolder(const fstest::Harness& h, const std::string& name) {
  const std::string folder = h.sandbox() + "/" + name;
  std::filesystem::create_directories(folder + "/home");
  return folder;
}

// The client's own quit while a queue decodes pictures, the quit coming while the job
// runs: the process leaves with its code, not a signal; what was queued ran; what it
// handed back to the main loop did not run against the torn-down screens.
TEST(Shutdown, AProgramThatQuitsWhileAQueueIsBusyLeavesCleanly) {
  fstest::Harness h;
  const std::string folder = probeFolder(h, "busy");
  const ProbeRun run = runProbe(folder, {});
  ASSERT_TRUE(WIFEXITED(run.status) && !run.hung) << endedHow(run);
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.printed;
  EXPECT_EQ(run.printed.find("QMutex"), std::string::npos) << run.printed;
  EXPECT_EQ(readAll(folder + "/first-job"), "running when the quit came\n");
  EXPECT_TRUE(std::filesystem::exists(folder + "/second-job"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/hand-back"));
}

// A job that queues itself for ever does not hold the end up: the program ends, and the
// job is told at the end that its next turn was not taken.
TEST(Shutdown, AJobQueuingItselfForEverDoesNotHoldTheEndUp) {
  fstest::Harness h;
  const std::string folder = probeFolder(h, "requeue");
  const ProbeRun run = runProbe(folder, {"requeue"});
  ASSERT_TRUE(WIFEXITED(run.status) && !run.hung) << endedHow(run);
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.printed;
  EXPECT_EQ(readAll(folder + "/requeue"), "refused at the end\n");
}

// The signals that ask a program to end end it by its own quit: a keychain write made just
// before (the session code after a sign-in) is there at the next start.
TEST(Shutdown, ASignalEndsTheProgramByItsQuitAndKeepsAWriteMadeJustBefore) {
  fstest::Harness h;
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string folder = probeFolder(h, "signal-" + std::to_string(signo));
    const std::string value = "session code " + std::to_string(signo);
    const ProbeRun run = runProbe(folder, {"signal", std::to_string(signo), value});
    ASSERT_TRUE(WIFEXITED(run.status) && !run.hung) << signo << ": " << endedHow(run);
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + signo) << run.printed;
    platform::Keychain::clearMemoryFallback();
    EXPECT_EQ(platform::Keychain::get("session"), value) << signo;
  }
  platform::Keychain::remove("session");
}

// The end in order: the screens end before the program's own work does; the voice manager
// (Qt's audio input and output) ends with that work, before main returns; a keychain write
// and a database write handed over after the end are done where they were asked.
TEST(Shutdown, ScreensEndFirstTheVoiceManagerWithTheRestAndLateWritesAreKept) {
  fstest::Harness h;
  const std::string folder = probeFolder(h, "end");
  const ProbeRun run = runProbe(folder, {"end"});
  ASSERT_TRUE(WIFEXITED(run.status) && !run.hung) << endedHow(run);
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.printed;
  EXPECT_EQ(readAll(folder + "/end"), "screen before the end\nvoice ended\n");
  platform::Keychain::clearMemoryFallback();
  EXPECT_EQ(platform::Keychain::get("late"), "kept");
  platform::Keychain::remove("late");
  DBConnection db(folder + "/late.db");
  ASSERT_TRUE(db.open());
  std::vector<std::string> rows;
  db.executeQuery("SELECT x FROM late", {}, [&](const DBRow& row) { rows.push_back(row.text("x")); });
  EXPECT_EQ(rows, std::vector<std::string>{"kept"});
}

}  // namespace
