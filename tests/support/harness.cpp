#include "support/harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/user_defaults.h"

// Under AddressSanitizer: fontconfig keeps a few allocations until the process ends, which
// the leak checker would report for every test that draws text; and the image plugins'
// thread-local storage crashes the leak checker's scan unless it leaves TLS lookups alone.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace fstest {

namespace {
std::atomic<int> g_counter{0};

std::string safeName(std::string s) {
  for (auto& c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  return s;
}

std::string currentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!info) return "bench";
  return safeName(std::string(info->test_suite_name()) + "." + info->name());
}
}  // namespace

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fieldstaff-tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the process
}

std::string Harness::outputDir() {
  std::string dir = FIELDSTAFF_TEST_OUTPUT_DIR;
  platform::Sandbox::makeFolders(dir);
  return dir;
}

Harness::Harness(double wallStart, const std::string& timeZone) {
  ensureApplication();
  const int n = g_counter++;
  const std::string tag = currentTestName() + "-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  sandbox_ = outputDir() + "/sandboxes/" + tag;
  std::error_code ec;
  std::filesystem::remove_all(sandbox_, ec);
  platform::Sandbox::setHome(sandbox_);
  platform::UserDefaults::standard().reload();
  platform::Keychain::setService("fieldstaff-test-" + tag);
  platform::Keychain::clearMemoryFallback();
  platform::dates::setTimeZone(timeZone);
  platform::Clock::useVirtualTime(wallStart);
  platform::MainLoop::main().reset();
  platform::Log::setDebugEnabled(true);  // tests read debug lines (and check their masking)
  platform::Log::setSink([this](const std::string& line) {
    log_.push_back(line);
    if (std::getenv("FIELDSTAFF_TEST_VERBOSE")) fprintf(stderr, "%s\n", line.c_str());
  });
}

Harness::~Harness() {
  // Work a test left behind (picture look-ups, conversions, database writes) ends here,
  // before the process state is reset, so none of it reaches the next test of the same
  // program: a hand-back may queue another job (a picture view's look-up), whose own
  // hand-back may queue another, so the queues and the main loop take turns until neither
  // has anything left. A test that leaves work running for ever ends after kRounds turns.
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const bool queued = platform::SerialQueue::waitForAllQueues();
    if (pump() == 0 && !queued) break;
  }
  platform::Resettable::resetAll();
  platform::MainLoop::main().reset();
  // What the reset itself handed to a queue (an instance's last write) runs now, and what
  // such a job made again goes with a second reset. Always: a job the reset waited for
  // has left no queue busy, yet may have made an instance again.
  platform::SerialQueue::waitForAllQueues();
  platform::Resettable::resetAll();
  platform::MainLoop::main().reset();
  platform::NotificationCenter::defaultCenter().reset();
  platform::Log::setSink(nullptr);
  // The test's secrets leave the keyring with it (the keyring would grow run after run),
  // after its writes still on the way.
  platform::Keychain::removeAll();
  platform::Keychain::finishWrites();
  platform::Keychain::clearMemoryFallback();
  platform::Clock::useRealTime();
  platform::UserDefaults::standard().reload();
  if (!std::getenv("FIELDSTAFF_KEEP_SANDBOX")) {
    std::error_code ec;
    std::filesystem::remove_all(sandbox_, ec);
  }
}

int Harness::pump() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return platform::MainLoop::main().runPending();
}

void Harness::advance(double seconds) {
  pump();
  platform::MainLoop::main().advance(seconds);
  pump();
}

bool Harness::runUntil(const std::function<bool()>& condition, double realTimeout) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    pump();
    if (condition()) return true;
    if (timer.elapsed() > static_cast<qint64>(realTimeout * 1000)) return false;
    // Sleeps until a watched socket (the network) is ready or work is posted, at most 5 ms
    // so that Qt's own events are looked at too.
    platform::MainLoop::main().waitForWork(0.005);
  }
}

bool Harness::logContains(const std::string& needle) const {
  for (const auto& l : log_)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace fstest
