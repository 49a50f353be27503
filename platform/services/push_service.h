#pragma once
// Remote notifications and the application badge. There is no push service on this
// platform: registration is noted and no device token ever arrives; a notification can
// still be handed to the application by whoever stands in for the service (tests).
namespace platform::services {

namespace RemoteNotificationType {
constexpr unsigned None = 0;
constexpr unsigned Badge = 1 << 0;
constexpr unsigned Sound = 1 << 1;
constexpr unsigned Alert = 1 << 2;
}  // namespace RemoteNotificationType

class PushService {
 public:
  static PushService& shared();

  void registerForRemoteNotificationTypes(unsigned types);
  // The types of the last registration (None before any).
  unsigned enabledRemoteNotificationTypes() const { return types_; }
  int registrationCount() const { return registrations_; }

  int applicationIconBadgeNumber() const { return badge_; }
  // Negative numbers clear the badge.
  void setApplicationIconBadgeNumber(int n) { badge_ = n < 0 ? 0 : n; }

  void reset();

 private:
  PushService();
  unsigned types_ = RemoteNotificationType::None;
  int registrations_ = 0;
  int badge_ = 0;
};

}  // namespace platform::services
