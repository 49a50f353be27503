// fieldstaff-client: the phone client in a desktop window.
//
// Settings from the environment besides those of the layers below (FIELDSTAFF_BASE_URL,
// FIELDSTAFF_HOME, FIELDSTAFF_GEOCODER_URL, FIELDSTAFF_NMEA_FILE, FIELDSTAFF_USAGE_APPKEY):
//   FIELDSTAFF_SCREENSHOT=path.png   saves the first settled frame of the home screen with a
//                                    signed-in user (no sheet or alert over it) as a PNG
//   FIELDSTAFF_EXIT_AFTER_SCREENSHOT=1   quits once that picture is written
//   FIELDSTAFF_EXIT_AFTER_FIRST_FRAME=1  prints how long the first frame took (and how many
//                                        shared libraries were loaded by then) and quits
#include <link.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Core/CLAccount.h"
#include "Core/CoredataManager.h"
#include "Home/EAppDelegate.h"
#include "Home/ZOVViewController.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/main_loop.h"
#include "platform/qt/application.h"
#include "platform/qt/render.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

namespace {

const auto g_start = std::chrono::steady_clock::now();

bool envFlag(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string(v) != "0";
}

int sharedLibrariesLoaded() {
  int count = 0;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* n) {
        if (info->dlpi_name && *info->dlpi_name) ++*static_cast<int*>(n);  // the program itself has no name
        return 0;
      },
      &count);
  return count;
}

// The home is on screen, signed in, with nothing over it.
bool homeSettled(const EAppDelegate& app) {
  auto home = app.mainControoler();
  if (!home || !home->isVisible() || home->presentedViewController()) return false;
  if (!CLAccount::curAccount()->legalUser() || home->userInfoLab()->text().empty()) return false;
  if (!platform::ui::AlertView::visibleAlerts().empty()) return false;
  return !home->scrollView()->scrollView()->isAnimating();
}

class FrameWatcher {
 public:
  explicit FrameWatcher(std::weak_ptr<EAppDelegate> app) : app_(std::move(app)) {
    if (const char* p = std::getenv("FIELDSTAFF_SCREENSHOT"); p && *p) screenshot_ = p;
    exitAfterFirstFrame_ = envFlag("FIELDSTAFF_EXIT_AFTER_FIRST_FRAME");
    exitAfterScreenshot_ = envFlag("FIELDSTAFF_EXIT_AFTER_SCREENSHOT");
  }
  bool needed() const { return exitAfterFirstFrame_ || !screenshot_.empty(); }

  void framePainted() {
    if (exitAfterFirstFrame_) {
      const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_start).count();
      std::printf("fieldstaff-client: first frame %.1f ms after start (%d shared libraries)\n", ms,
                  sharedLibrariesLoaded());
      std::fflush(stdout);
      exitAfterFirstFrame_ = false;
      platform::qt::quitApplication(0);
      return;
    }
    auto app = app_.lock();
    if (screenshot_.empty() || pending_ || !app || !homeSettled(*app)) return;
    // Let the first position sample and the pictures come in before the picture is taken.
    pending_ = true;
    platform::MainLoop::main().after(1.5, [this] { take(); });
  }

 private:
  void take() {
    pending_ = false;
    auto window = platform::ui::Application::sharedApplication().keyWindow();
    auto app = app_.lock();
    if (!window || !app || !homeSettled(*app)) return;
    const bool ok = platform::qt::renderWindow(*window).writePng(screenshot_);
    std::printf(ok ? "fieldstaff-client: home screen saved to %s\n" : "fieldstaff-client: cannot write %s\n",
                screenshot_.c_str());
    std::fflush(stdout);
    screenshot_.clear();
    if (exitAfterScreenshot_) platform::qt::quitApplication(ok ? 0 : 1);
  }

  std::weak_ptr<EAppDelegate> app_;
  std::string screenshot_;
  bool exitAfterFirstFrame_ = false;
  bool exitAfterScreenshot_ = false;
  bool pending_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // The home asks for the signed-in account while it builds its first frame; the store is
  // read meanwhile on a queue, beside the setting up of the application.
  CoredataManager::prefetch();
  auto app = std::make_shared<EAppDelegate>();
  FrameWatcher watcher(app);
  if (watcher.needed()) platform::qt::setFramePaintedHandler([&watcher] { watcher.framePainted(); });
  const int code = platform::qt::runApplication(argc, argv, [&app] {
    // The stored password is asked for as soon as the first frame is on screen, first of
    // the work that waits for it. Asked while the frame was built, the Secret Service
    // (libsecret's libraries, its session, the keyring daemon's own work) held the frame up
    // by tens of milliseconds; the home draws a stored name without the answer anyway.
    platform::ui::Application::sharedApplication().afterFirstFrame(
        app, [] { platform::Keychain::prefetch(CLAccount::kPasswordKey); });
    app->applicationDidFinishLaunchingWithOptions(nlohmann::json::object());
    app->applicationDidBecomeActive();
  }, [&app] {
    // The screens end before the process's own work does, so that what they write on
    // their way out is kept.
    platform::qt::setFramePaintedHandler(nullptr);
    app.reset();
  });
  return code;
}
