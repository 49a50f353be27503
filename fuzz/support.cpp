#include "support.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/foundation/clock.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"

// fontconfig keeps a few allocations until the process ends; they are not ours. The vCard
// library loses a small buffer parsing some malformed lines, in its own parse (which needs
// full stacks to be seen: scripts/fuzz asks for them for the vcard target); what it hands
// us is allocated elsewhere and still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:e_vcard_get_attribute\n";
}
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace fuzzsupport {
namespace {

std::string g_home;

void removeHome() {
  std::error_code ec;
  if (!g_home.empty()) std::filesystem::remove_all(g_home, ec);
}

}  // namespace

void setUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;

  // Never the user's display, keychain or data: offscreen Qt, a throw-away home and a
  // keychain service no one else uses.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "fieldstaff-fuzz";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives for the process

  std::string pattern = (std::filesystem::temp_directory_path() / "fieldstaff-fuzz-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  g_home = pattern;
  std::atexit(removeHome);
  platform::Sandbox::setHome(g_home);
  platform::UserDefaults::standard().reload();
  platform::Keychain::setService("fieldstaff-fuzz-" + std::to_string(::getpid()));
  platform::Clock::useVirtualTime(1773106200.0);
  platform::MainLoop::main().reset();
  // Lines are still made (the masking runs), but go nowhere.
  platform::Log::setDebugEnabled(true);  // the masking of debug lines is under test
  platform::Log::setSink([](const std::string&) {});
}

void settle() {
  QCoreApplication::sendPostedEvents();
  platform::MainLoop::main().runPending();
}

void require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  std::abort();
}

}  // namespace fuzzsupport
