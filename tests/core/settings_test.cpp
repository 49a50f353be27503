/*
 * Tests the settings store that keeps the signed-in user's fields in the user defaults file under
 * their own key names, and also the push token holder. Every getter reads through to storage, so
 * the tests write with a setter, reload the file, and check both the raw key and the getter. The
 * session code is the exception: it lives in the keychain and is moved there when found in the
 * defaults file. Each test starts from a fresh Harness, and `relaunch` simulates a new process
 * within the same test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Core/CLAccount.h"
#include "Core/EPushMessage.h"
#include "Core/ESettingManager.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/user_defaults.h"
#include "support/harness.h"

using platform::UserDefaults;

namespace {

// Reads the defaults file raw, so a test can prove a value never reached disk, whatever the
// in-memory defaults hold.
std::string defaultsFile() {
  std::ifstream in(UserDefaults::standard().filePath());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new launch: every single instance forgotten, the defaults file read again.
void relaunch() {
  // The single instances are reset before the reload, so the next `manager()` call sets up again
  // from the freshly read file.
  platform::Resettable::resetAll();
  UserDefaults::standard().reload();
}

// On first setup the manager writes its initial values. `firstTimeUser` becomes "no", the company
// id and instruction type become "0", and the real name is stored as an empty string. The id and
// staff keys are left absent.
TEST(ESettingManager, FreshInstallHasTheInitialValues) {
  fstest::Harness h;
  auto s = ESettingManager::manager();
  auto& ud = UserDefaults::standard();
  EXPECT_EQ(ud.stringForKey("firstTimeUser"), "no");
  EXPECT_EQ(s->UserInforCompanyId(), "0");
  EXPECT_EQ(s->UserCurInstructionType(), "0");
  EXPECT_EQ(ud.stringForKey("UserInfo_realname"), "");
  EXPECT_FALSE(ud.hasKey("UserInfo_id"));
  EXPECT_FALSE(ud.hasKey("UserInfo_Staff"));
  EXPECT_EQ(s->lastestLocation(), nlohmann::json({{"latitudeValue", "0"}, {"longitudeValue", "0"},
                                                  {"addressValue", ""}, {"country", ""}, {"province", ""},
                                                  {"city", ""}, {"district", ""}}));
  // No staff is stored, yet `curStaff` still returns an object, with staff id 0.
  EXPECT_EQ(s->UserInforStaff(), nullptr);
  EXPECT_EQ(s->UserInforSessionCode(), "");
  EXPECT_TRUE(s->UserInforMenu().is_null());
  ASSERT_TRUE(s->curStaff());
  EXPECT_EQ(s->curStaff()->staffID(), 0);
  // Repeated calls return the same shared instance until `relaunch` resets it.
  EXPECT_EQ(ESettingManager::manager(), s);
}

TEST(ESettingManager, EveryKeyIsWrittenThroughUnderItsOwnName) {
  fstest::Harness h;
  auto s = ESettingManager::manager();
  using Getter = std::string (ESettingManager::*)() const;
  using Setter = void (ESettingManager::*)(const std::optional<std::string>&);
  // Each entry is a key name plus member pointers to its getter and setter, so every plain string
  // key goes through the same write and read checks.
  struct Key {
    const char* name;
    Getter get;
    Setter set;
  };
  const Key keys[] = {
      {"UserInfo_phone", &ESettingManager::UserInfophone, &ESettingManager::setUserInfophone},
      {"UserInfo_sex", &ESettingManager::UserInforsex, &ESettingManager::setUserInforsex},
      {"UserInfo_realname", &ESettingManager::UserInforrealname, &ESettingManager::setUserInforrealname},
      {"UserInfo_company", &ESettingManager::UserInfocompany, &ESettingManager::setUserInfocompany},
      {"UserInfo_address", &ESettingManager::UserInforaddress, &ESettingManager::setUserInforaddress},
      {"UserInfo_id", &ESettingManager::UserInforid, &ESettingManager::setUserInforid},
      {"UserInfo_Url", &ESettingManager::UserInforUrl, &ESettingManager::setUserInforUrl},
      {"UserInfo_curInstructionType", &ESettingManager::UserCurInstructionType,
       &ESettingManager::setUserCurInstructionType},
      {"UserInfo_companyId", &ESettingManager::UserInforCompanyId, &ESettingManager::setUserInforCompanyId},
      {"UserInfo_Rolse", &ESettingManager::UserInforRolse, &ESettingManager::setUserInforRolse},
  };
  // Each key gets the value "v-<name>", for example "v-UserInfo_sex" for `UserInfo_sex`.
  for (const auto& k : keys) ((*s).*k.set)(std::string("v-") + k.name);
  s->setUserInforcontact(std::string("13800138000"));
  const nlohmann::json menu = {{{"alias", "instruction"}, {"isUse", 1}}, {{"alias", "task"}, {"isUse", 0}}};
  s->setUserInforMenu(menu);

  // Reloading from the file proves each setter wrote through to disk rather than only to memory.
  UserDefaults::standard().reload();  // straight from the file
  for (const auto& k : keys) {
    EXPECT_EQ(UserDefaults::standard().stringForKey(k.name), std::string("v-") + k.name);
    EXPECT_EQ(((*s).*k.get)(), std::string("v-") + k.name);
  }
  EXPECT_EQ(UserDefaults::standard().stringForKey("UserInfo_contact"), "13800138000");
  EXPECT_EQ(s->UserInforMenu(), menu);

  // Given nothing, a setter removes its key.
  s->setUserInforid(std::nullopt);
  // A null JSON value removes the menu key, just as `nullopt` removes a string key.
  s->setUserInforMenu(nullptr);
  UserDefaults::standard().reload();
  EXPECT_FALSE(UserDefaults::standard().hasKey("UserInfo_id"));
  EXPECT_FALSE(UserDefaults::standard().hasKey("UserInfo_menu"));
  // A missing key reads back as an empty string.
  EXPECT_EQ(s->UserInforid(), "");
}

// The code must be readable through the getter while appearing in neither the defaults file nor
// its keys. It must also survive a relaunch, and clearing it must remove the keychain entry.
TEST(ESettingManager, SessionCodeLivesInTheKeychainNotInTheDefaultsFile) {
  fstest::Harness h;
  ESettingManager::manager()->setUserInforSessionCode(std::string("sess-6f1e2a"));
  EXPECT_EQ(ESettingManager::manager()->UserInforSessionCode(), "sess-6f1e2a");
  EXPECT_TRUE(platform::Keychain::usingSecretService());
  EXPECT_EQ(defaultsFile().find("sess-6f1e2a"), std::string::npos);
  EXPECT_FALSE(UserDefaults::standard().hasKey("UserInfo_sessionCode"));

  relaunch();
  EXPECT_EQ(ESettingManager::manager()->UserInforSessionCode(), "sess-6f1e2a");
  ESettingManager::manager()->setUserInforSessionCode(std::nullopt);
  relaunch();
  EXPECT_EQ(ESettingManager::manager()->UserInforSessionCode(), "");
  EXPECT_EQ(platform::Keychain::get("UserInfo_sessionCode"), std::nullopt);
}

// A code found in the defaults file is read, copied into the keychain and removed from the file,
// all on the first read.
TEST(ESettingManager, SessionCodeLeftInTheDefaultsFileMovesToTheKeychain) {
  fstest::Harness h;
  UserDefaults::standard().setString("UserInfo_sessionCode", "old-code");
  EXPECT_EQ(ESettingManager::manager()->UserInforSessionCode(), "old-code");
  EXPECT_EQ(platform::Keychain::get("UserInfo_sessionCode"), "old-code");
  EXPECT_EQ(defaultsFile().find("old-code"), std::string::npos);
}

// Setup on a later launch keeps stored values rather than overwriting them with the initial ones.
TEST(ESettingManager, LaterSetUpKeepsStoredValues) {
  fstest::Harness h;
  ESettingManager::manager()->setUserInforCompanyId(std::string("42"));
  ESettingManager::manager()->setUserInforrealname(std::string("王"));
  relaunch();
  EXPECT_EQ(ESettingManager::manager()->UserInforCompanyId(), "42");
  EXPECT_EQ(ESettingManager::manager()->UserInforrealname(), "王");
}

// A null `city` is stored as "". Any update sets `hasLocationKey` to true.
TEST(ESettingManager, LocationUpdatesFillMissingTextsAndMarkTheUpdate) {
  fstest::Harness h;
  auto s = ESettingManager::manager();
  s->updateLocation({{"latitudeValue", "31.230416"}, {"longitudeValue", "121.473701"}, {"addressValue", "人民广场"},
                     {"country", "上海市"}, {"province", "上海市"}, {"district", "黄浦区"}, {"city", nullptr}});
  UserDefaults::standard().reload();
  EXPECT_TRUE(UserDefaults::standard().boolForKey("hasLocationKey"));
  const auto loc = s->lastestLocation();
  EXPECT_EQ(loc["latitudeValue"], "31.230416");
  EXPECT_EQ(loc["longitudeValue"], "121.473701");
  EXPECT_EQ(loc["addressValue"], "人民广场");
  EXPECT_EQ(loc["province"], "上海市");
  EXPECT_EQ(loc["district"], "黄浦区");
  EXPECT_EQ(loc["city"], "");

  // Without coordinates the keys go, and read as their initial "0".
  s->updateLocation(nlohmann::json::object());
  EXPECT_EQ(s->lastestLocation()["latitudeValue"], "0");
  EXPECT_EQ(s->lastestLocation()["addressValue"], "");
}

// The staff record is encoded under `UserInfo_Staff`, and the test checks that it decodes intact
// after a relaunch.
TEST(ESettingManager, StaffRecordSurvivesARelaunch) {
  fstest::Harness h;
  auto staff = std::make_shared<ZOVStaff>();
  staff->setStaffID(9);
  staff->setRealname("李");
  staff->setRoleIds({"1"});
  ESettingManager::manager()->setUserInforStaff(staff);
  relaunch();
  auto back = ESettingManager::manager()->UserInforStaff();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->staffID(), 9);
  EXPECT_EQ(back->realname(), "李");
  EXPECT_EQ(back->roleIds(), std::vector<std::string>{"1"});

  // Bytes that do not decode make the getter return null and log an error, rather than throwing.
  UserDefaults::standard().setData("UserInfo_Staff", {'x', 'y'});
  EXPECT_EQ(ESettingManager::manager()->UserInforStaff(), nullptr);
  EXPECT_TRUE(h.logContains("Error:"));
  // Setting null removes the key.
  ESettingManager::manager()->setUserInforStaff(nullptr);
  EXPECT_FALSE(UserDefaults::standard().hasKey("UserInfo_Staff"));
}

// The contact getter returns the current account's username, not the value stored by
// `setUserInforcontact`.
TEST(ESettingManager, ContactFollowsTheStoredAccount) {
  fstest::Harness h;
  ESettingManager::manager()->setUserInforcontact(std::string("19900000000"));
  CLAccount::curAccount()->setUsername("13800138000");
  EXPECT_EQ(ESettingManager::manager()->UserInforcontact(), "13800138000");
}

// The token is held in memory only. `resetAll` returns it to "".
TEST(EPushMessage, TokenIsEmptyUntilHandedOver) {
  fstest::Harness h;
  EXPECT_EQ(EPushMessage::shareInstance()->getDeviceToken(), "");
  EPushMessage::shareInstance()->setDeviceToken("0a1b2c");
  EXPECT_EQ(EPushMessage::shareInstance()->getDeviceToken(), "0a1b2c");
  platform::Resettable::resetAll();
  EXPECT_EQ(EPushMessage::shareInstance()->getDeviceToken(), "");
}

}  // namespace
