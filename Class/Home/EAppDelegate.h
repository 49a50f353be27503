#pragma once
// The application delegate: at launch it registers for remote notifications, records the
// first launch, builds the window around the home screen in a portrait-only navigation
// stack and, five seconds later, starts the usage reporter and its update check. It hands
// the push token to the token holder, keeps the application badge in step and turns a
// chat-message push into "UploadTaskNotifyName" for the home screen.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"
#include "platform/ui/window.h"

class ZOVNavigationController;
class ZOVViewController;

class EAppDelegate : public platform::Object {
 public:
  static constexpr double kReporterDelay = 5.0;

  bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  // The token as the platform describes it ("<0a1b 2c3d ...>").
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
  void applicationDidBecomeActive();
  void applicationDidReceiveRemoteNotification(const nlohmann::json& userInfo);
  // A local notification with its badge number.
  void applicationDidReceiveLocalNotification(int badgeNumber);
  void applicationWillResignActive() {}
  void applicationDidEnterBackground() {}
  void applicationWillEnterForeground() {}
  void applicationWillTerminate() {}

  const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
  const std::shared_ptr<ZOVViewController>& mainControoler() const { return mainControoler_; }
  const std::shared_ptr<ZOVNavigationController>& navigationController() const { return navigation_; }

  // The token text: "<" and ">" trimmed from both ends and every blank removed.
  static std::string deviceTokenText(const std::string& description);
  // The usage reporter's application key (FIELDSTAFF_USAGE_APPKEY; none built in).
  static std::string usageAppKey();

 private:
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<ZOVViewController> mainControoler_;
  std::shared_ptr<ZOVNavigationController> navigation_;
};
