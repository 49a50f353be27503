#pragma once
// The device's push token for the running process, sent at sign-in as "iosToken". There
// is no push service here, so nothing hands a token over and it stays empty.
#include <memory>
#include <string>

#include "platform/foundation/object.h"

class EPushMessage : public platform::Object {
 public:
  static std::shared_ptr<EPushMessage> shareInstance();

  // The token as lower-case hex digits, two per byte.
  void setDeviceToken(const std::string& token) { driverToken_ = token; }
  // The token, or "" when none was handed over.
  std::string getDeviceToken() const { return driverToken_; }

 private:
  EPushMessage() = default;
  std::string driverToken_;
};
