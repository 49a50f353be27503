#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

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

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The client's own quit while a queue decodes pictures: the process leaves with its code,
// not a signal; what was queued ran; what it handed back to the main loop did not run
// against the torn-down screens.
TEST(Shutdown, AProgramThatQuitsWhileAQueueIsBusyLeavesCleanly) {
  fstest::Harness h;
  const std::string folder = h.sandbox() + "/probe";
  std::filesystem::create_directories(folder);
  const std::string err = folder + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = FIELDSTAFF_EXIT_PROBE;
  char* argv[] = {program.data(), const_cast<char*>(folder.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string printed = readAll(err);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << printed;
  EXPECT_EQ(WEXITSTATUS(status), 0) << printed;
  EXPECT_EQ(printed.find("QMutex"), std::string::npos) << printed;
  EXPECT_TRUE(std::filesystem::exists(folder + "/first-job"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/second-job"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/hand-back"));
}

}  // namespace
