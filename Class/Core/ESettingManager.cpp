/*
 * Accessors over the user defaults for the signed-in user's details and last position. The session
 * code is the exception: it is kept in the keychain and mirrored in a per-process cache. manager()
 * builds the instance and runs setup, which writes first-run defaults and moves any session code
 * still in the defaults into the keychain. Text getters turn any stored value into text through
 * Utility::legalString. Text setters given nothing remove the key.
 */
#include "Core/ESettingManager.h"

#include "Core/CLAccount.h"
#include "Core/SharedInstance.h"
#include "Core/Utility.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"

namespace {
// The same name serves as the old defaults key and the keychain key, which is what lets setup
// migrate by name.
const char* kSessionCode = "UserInfo_sessionCode";
const char* kStaff = "UserInfo_Staff";
const char* kLatitude = "latitudeValue";
const char* kLongitude = "longitudeValue";
// The five position texts. Both location methods loop over them, so adding a key here changes
// both.
const char* kPositionTexts[] = {"addressValue", "country", "province", "city", "district"};

// The session code is read for every signed request; the keychain is asked once per
// process and the copy follows every write.
std::optional<std::string>& sessionCodeCache() {
  static auto* cache = new std::optional<std::string>();
  return *cache;
}
}  // namespace

std::shared_ptr<ESettingManager> ESettingManager::manager() {
  static auto* slot = [] {
    auto* s = new SharedInstance<ESettingManager>();
    // The cache-clearing hook is registered once, when the static slot is first built. It lets a
    // reset drop the cached code so that the next read asks the keychain again.
    platform::Resettable::add([] { sessionCodeCache().reset(); });
    return s;
  }();
  return slot->get([] {
    auto made = std::shared_ptr<ESettingManager>(new ESettingManager());
    // setup runs only when the shared object is created.
    made->setup();
    return made;
  });
}

ESettingManager::ESettingManager() : ud_(platform::UserDefaults::standard()) {}

void ESettingManager::setup() {
  // The key is absent only before the first set-up. Once it is written, the initial values are
  // never rewritten.
  if (!ud_.hasKey("firstTimeUser")) {
    ud_.setString("firstTimeUser", "no");
    for (const char* key : {"UserInfo_realname", "UserInfo_sex", "UserInfo_address", "UserInfo_company"})
      ud_.setString(key, "");
    ud_.setString("UserInfo_companyId", "0");
    ud_.setString("UserInfo_curInstructionType", "0");
    ud_.setString(kLatitude, "0");
    ud_.setString(kLongitude, "0");
    for (const char* key : kPositionTexts) ud_.setString(key, "");
    ud_.removeObject(kStaff);
    ud_.synchronize();
  }
  // A session code left in the defaults file by an earlier version moves to the keychain.
  if (auto legacy = ud_.stringForKey(kSessionCode)) {
    // The code is written to the keychain and the cache before the defaults key is removed, so it
    // is kept in at least one place throughout.
    setUserInforSessionCode(*legacy);
    ud_.removeObject(kSessionCode);
  }
  curStaff_ = std::make_shared<ZOVStaff>();
}

std::string ESettingManager::text(const char* key) const {
  auto v = ud_.objectForKey(key);
  // An absent key gives "". A non-text value is converted by legalString.
  return v ? Utility::legalString(*v) : std::string();
}

void ESettingManager::setText(const char* key, const std::optional<std::string>& v) {
  if (v) ud_.setString(key, *v);
  else ud_.removeObject(key);
}

std::string ESettingManager::UserInfophone() const { return text("UserInfo_phone"); }
void ESettingManager::setUserInfophone(const std::optional<std::string>& v) { setText("UserInfo_phone", v); }
std::string ESettingManager::UserInforsex() const { return text("UserInfo_sex"); }
void ESettingManager::setUserInforsex(const std::optional<std::string>& v) { setText("UserInfo_sex", v); }
std::string ESettingManager::UserInforrealname() const { return text("UserInfo_realname"); }
void ESettingManager::setUserInforrealname(const std::optional<std::string>& v) { setText("UserInfo_realname", v); }
std::string ESettingManager::UserInfocompany() const { return text("UserInfo_company"); }
void ESettingManager::setUserInfocompany(const std::optional<std::string>& v) { setText("UserInfo_company", v); }
std::string ESettingManager::UserInforaddress() const { return text("UserInfo_address"); }
void ESettingManager::setUserInforaddress(const std::optional<std::string>& v) { setText("UserInfo_address", v); }
std::string ESettingManager::UserInforid() const { return text("UserInfo_id"); }
void ESettingManager::setUserInforid(const std::optional<std::string>& v) { setText("UserInfo_id", v); }
std::string ESettingManager::UserInforUrl() const { return text("UserInfo_Url"); }
void ESettingManager::setUserInforUrl(const std::optional<std::string>& v) { setText("UserInfo_Url", v); }
std::string ESettingManager::UserCurInstructionType() const { return text("UserInfo_curInstructionType"); }
void ESettingManager::setUserCurInstructionType(const std::optional<std::string>& v) {
  setText("UserInfo_curInstructionType", v);
}
std::string ESettingManager::UserInforCompanyId() const { return text("UserInfo_companyId"); }
void ESettingManager::setUserInforCompanyId(const std::optional<std::string>& v) { setText("UserInfo_companyId", v); }
std::string ESettingManager::UserInforRolse() const { return text("UserInfo_Rolse"); }
void ESettingManager::setUserInforRolse(const std::optional<std::string>& v) { setText("UserInfo_Rolse", v); }

// Reads the stored account's user name, not the "UserInfo_contact" key that the setter below
// writes.
std::string ESettingManager::UserInforcontact() const { return CLAccount::curAccount()->username(); }
void ESettingManager::setUserInforcontact(const std::optional<std::string>& v) { setText("UserInfo_contact", v); }

std::string ESettingManager::UserInforSessionCode() const {
  auto& cache = sessionCodeCache();
  // A missing keychain entry is cached as "", so the keychain is not asked again until the setter
  // runs.
  if (!cache) cache = platform::Keychain::get(kSessionCode).value_or("");
  return *cache;
}

void ESettingManager::setUserInforSessionCode(const std::optional<std::string>& v) {
  if (v) platform::Keychain::set(kSessionCode, *v);
  else platform::Keychain::remove(kSessionCode);
  // Kept in step with the keychain write: clearing the code leaves "" cached rather than an empty
  // cache.
  sessionCodeCache() = v.value_or("");
}

nlohmann::json ESettingManager::UserInforMenu() const { return ud_.objectForKey("UserInfo_menu").value_or(nullptr); }

void ESettingManager::setUserInforMenu(const nlohmann::json& v) {
  if (v.is_null()) ud_.removeObject("UserInfo_menu");
  else ud_.setObject("UserInfo_menu", v);
}

std::shared_ptr<ZOVStaff> ESettingManager::UserInforStaff() const {
  auto bytes = ud_.dataForKey(kStaff);
  // No stored bytes gives nothing. Bytes that do not unarchive are logged and also give nothing.
  if (!bytes) return nullptr;
  auto staff = ZOVStaff::unarchive(*bytes);
  if (!staff) platform::Log::error("stored staff record unreadable");
  return staff;
}

void ESettingManager::setUserInforStaff(const std::shared_ptr<ZOVStaff>& staff) {
  if (staff) ud_.setData(kStaff, staff->archivedData());
  else ud_.removeObject(kStaff);
}

nlohmann::json ESettingManager::lastestLocation() const {
  nlohmann::json location = nlohmann::json::object();
  // A missing coordinate reads as "0". A missing position text reads as "", through text. For
  // example, after updateLocation received a null latitude, the key is removed and lastestLocation
  // reports "0".
  for (const char* key : {kLatitude, kLongitude}) location[key] = ud_.hasKey(key) ? text(key) : "0";
  for (const char* key : kPositionTexts) location[key] = text(key);
  return location;
}

void ESettingManager::updateLocation(const nlohmann::json& location) {
  for (const char* key : {kLatitude, kLongitude}) {
    const nlohmann::json& v = Utility::valueForKey(location, key);
    // A null coordinate removes the key instead of storing text, so readers fall back to "0".
    if (v.is_null()) ud_.removeObject(key);
    else ud_.setString(key, Utility::legalString(v));
  }
  // Position texts are always overwritten. A missing one is stored as whatever legalString makes
  // of the lookup result.
  for (const char* key : kPositionTexts) ud_.setString(key, Utility::legalString(Utility::valueForKey(location, key)));
  // The flag is set only after all seven keys are written.
  hasLocationUpdated(true);
}

void ESettingManager::hasLocationUpdated(bool updated) { ud_.setBool("hasLocationKey", updated); }
