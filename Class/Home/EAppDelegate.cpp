/*
 * Carries out the delegate's launch and notification callbacks. Launch builds the controller, then
 * its navigation stack, then the key window around it, and schedules the usage reporter. The
 * token, badge and push callbacks each hand one value on to the token holder, the push service or
 * the notification center.
 */
#include "Home/EAppDelegate.h"

#include <cstdlib>

#include "Core/EPushMessage.h"
#include "Core/Utility.h"
#include "Home/ZOVNavigationController.h"
#include "Home/ZOVViewController.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/push_service.h"
#include "platform/services/usage_reporter.h"
#include "platform/ui/device.h"

using namespace platform;

bool EAppDelegate::applicationDidFinishLaunchingWithOptions(const nlohmann::json&) {
  services::PushService::shared().registerForRemoteNotificationTypes(
      services::RemoteNotificationType::Badge | services::RemoteNotificationType::Sound |
      services::RemoteNotificationType::Alert);

  auto& defaults = UserDefaults::standard();
  // everLaunched is written once, so firstLaunch is set true only on the first run; nothing here
  // sets it back to false.
  if (!defaults.boolForKey("everLaunched")) {
    defaults.setBool("everLaunched", true);
    defaults.setBool("firstLaunch", true);
  }

  mainControoler_ = std::make_shared<ZOVViewController>();
  navigation_ = std::make_shared<ZOVNavigationController>(mainControoler_);

  window_ = std::make_shared<ui::Window>(ui::Device::current().screenBounds());
  window_->setRootViewController(navigation_);
  window_->makeKeyAndVisible();

  // Runs kReporterDelay (5 s) after launch and is tied to the delegate through its weak reference;
  // an unset key reaches the reporter as an empty string.
  MainLoop::main().after(kReporterDelay, weak_from_this(), [] {
    auto& reporter = services::UsageReporter::shared();
    reporter.startWithAppkey(usageAppKey(), 0, "");
    reporter.checkUpdate("更新新版本", "取消", "确定");
  });
  return true;
}

// Example: "<0a1b 2c3d>" loses the leading "<" and the trailing ">", then its blank, giving
// "0a1b2c3d"; an empty or all-bracket text gives an empty string.
std::string EAppDelegate::deviceTokenText(const std::string& description) {
  std::size_t begin = 0, end = description.size();
  while (begin < end && (description[begin] == '<' || description[begin] == '>')) ++begin;
  while (end > begin && (description[end - 1] == '<' || description[end - 1] == '>')) --end;
  std::string out;
  for (std::size_t i = begin; i < end; ++i)
    if (description[i] != ' ') out += description[i];
  return out;
}

std::string EAppDelegate::usageAppKey() {
  const char* key = std::getenv("FIELDSTAFF_USAGE_APPKEY");
  // getenv gives null when the variable is unset, and a std::string cannot be built from null, so
  // that case maps to an empty string.
  return key ? key : "";
}

void EAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken) {
  EPushMessage::shareInstance()->setDeviceToken(deviceTokenText(deviceToken));
}

void EAppDelegate::applicationDidBecomeActive() { services::PushService::shared().setApplicationIconBadgeNumber(0); }

void EAppDelegate::applicationDidReceiveLocalNotification(int badgeNumber) {
  // A notification carrying 3 leaves the badge at 2.
  services::PushService::shared().setApplicationIconBadgeNumber(badgeNumber - 1);
}

void EAppDelegate::applicationDidReceiveRemoteNotification(const nlohmann::json& userInfo) {
  const auto& aps = Utility::valueForKey(userInfo, "aps");
  // Pushes without an aps object holding an alert are ignored.
  if (!aps.is_object() || !aps.contains("alert")) return;
  const auto& type = Utility::valueForKey(userInfo, "type");
  if (Utility::isLegalString(type) && type.get<std::string>() == "chatMsg")
    NotificationCenter::defaultCenter().post("UploadTaskNotifyName");
}
