#pragma once
// The signed-in user's information and the last known position, kept between runs in the
// user defaults. One getter and one setter per key; every write goes to disk at once and
// every getter reads the store. A setter given nothing removes the key; a getter of an
// absent text key gives "".
//
// The session code signs every request, so it is a secret: it lives in the keychain under
// "UserInfo_sessionCode", never in the defaults file (a code found there from an earlier
// version is moved to the keychain at set-up). Being read for every request, it is asked
// of the keychain once per process and kept in memory beside it. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Model/ZOVStaff.h"
#include "platform/foundation/object.h"

namespace platform {
class UserDefaults;
}

class ESettingManager : public platform::Object {
 public:
  static std::shared_ptr<ESettingManager> manager();

  // Writes the initial values on a device that has never had them ("firstTimeUser"
  // absent); then starts with an empty in-memory staff record.
  void setup();

  std::string UserInfophone() const;
  void setUserInfophone(const std::optional<std::string>& v);
  std::string UserInforsex() const;
  void setUserInforsex(const std::optional<std::string>& v);
  std::string UserInforrealname() const;
  void setUserInforrealname(const std::optional<std::string>& v);
  std::string UserInfocompany() const;
  void setUserInfocompany(const std::optional<std::string>& v);
  std::string UserInforaddress() const;
  void setUserInforaddress(const std::optional<std::string>& v);
  std::string UserInforid() const;
  void setUserInforid(const std::optional<std::string>& v);
  // The session's signing secret (keychain).
  std::string UserInforSessionCode() const;
  void setUserInforSessionCode(const std::optional<std::string>& v);
  // The feature menu: an array of {"alias", "isUse"}; null when absent.
  nlohmann::json UserInforMenu() const;
  void setUserInforMenu(const nlohmann::json& v);
  // The stored account's user name (the setter writes "UserInfo_contact", which nothing
  // reads).
  std::string UserInforcontact() const;
  void setUserInforcontact(const std::optional<std::string>& v);
  std::string UserInforUrl() const;
  void setUserInforUrl(const std::optional<std::string>& v);
  std::string UserCurInstructionType() const;
  void setUserCurInstructionType(const std::optional<std::string>& v);
  std::string UserInforCompanyId() const;
  void setUserInforCompanyId(const std::optional<std::string>& v);
  std::string UserInforRolse() const;
  void setUserInforRolse(const std::optional<std::string>& v);
  // The archived staff record of the signed-in user; nothing when none is stored.
  std::shared_ptr<ZOVStaff> UserInforStaff() const;
  void setUserInforStaff(const std::shared_ptr<ZOVStaff>& staff);

  // {"latitudeValue", "longitudeValue", "addressValue", "country", "city", "province",
  // "district"} as texts; a missing key reads as its initial value.
  nlohmann::json lastestLocation() const;
  // Stores the seven keys of the dictionary (a missing text as ""), then marks the
  // position as updated.
  void updateLocation(const nlohmann::json& location);
  void hasLocationUpdated(bool updated);

  // An in-memory record; nothing reads it.
  std::shared_ptr<ZOVStaff> curStaff() const { return curStaff_; }
  void setCurStaff(const std::shared_ptr<ZOVStaff>& staff) { curStaff_ = staff; }

 private:
  ESettingManager();
  std::string text(const char* key) const;
  void setText(const char* key, const std::optional<std::string>& v);

  platform::UserDefaults& ud_;
  std::shared_ptr<ZOVStaff> curStaff_;
};
