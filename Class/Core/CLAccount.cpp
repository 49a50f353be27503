/*
 * Implements the current account, its profile and its validity checks on top of the account store.
 * curAccount keeps one account in a process-wide slot, filled from CoredataManager with the first
 * stored account marked chosen, or a new inserted one; logout deletes it, saves and empties the
 * slot. The setters of stored fields raise changed_, so the next saveContext writes the row. The
 * password never goes to the store: it is read lazily from the keychain and cached in password_.
 */
#include "Core/CLAccount.h"

#include "Core/CoredataManager.h"
#include "Core/SharedInstance.h"
#include "Core/Utility.h"
#include "Model/EUser.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/text.h"

const char* const CLAccount::kPasswordKey = "CLAccount.password";

namespace {
SharedInstance<CLAccount>& currentSlot() {
  static auto* slot = new SharedInstance<CLAccount>();
  return *slot;
}
}  // namespace

std::shared_ptr<CLAccount> CLAccount::curAccount() {
  // The factory runs only while the slot is empty; once it is filled, later calls return the
  // cached object. Each call still sets logedIn to false.
  auto account = currentSlot().get([] {
    auto store = CoredataManager::manager();
    auto found = store->objectsFromEntity("CLAccount", {"chosen", true});
    if (found && !found->empty()) return found->front();
    auto made = store->newObjectFromEntity("CLAccount");
    made->setChosen(true);
    return made;
  });
  account->setLogedIn(false);
  return account;
}

void CLAccount::logout() {
  auto store = CoredataManager::manager();
  // This is the cached account. An unsaved one leaves the pending inserts; a stored one is queued
  // for deletion.
  store->deleteObject(curAccount());
  store->saveContext();
  // Emptied after the save, so the next curAccount fetches from the store again instead of
  // returning the deleted object.
  currentSlot().reset();
}

std::shared_ptr<EUser> CLAccount::myProfile() {
  static auto* slot = new SharedInstance<EUser>();
  auto user = slot->get([] { return std::make_shared<EUser>(); });
  auto account = curAccount();
  // The account keeps uid and userlevel as text. Both are converted to integers each time,
  // overwriting the one shared EUser.
  user->setUid(platform::text::intValue(account->uid()));
  user->setUsername(account->username());
  user->setUserLevel(platform::text::intValue(account->userlevel()));
  user->setImgName("avatrPL");
  return user;
}

int CLAccount::isLeader() {
  const int level = myProfile()->UserLevel();
  // For example, level 2 gives 2 and level 3 gives 0.
  return level == 1 || level == 2 ? level : 0;
}

void CLAccount::save() { CoredataManager::manager()->saveContext(); }

bool CLAccount::legalUser() const {
  return Utility::verifyString(username_, "(.)+") && Utility::verifyString(password(), "(.)+");
}

bool CLAccount::mayBeLegalUser() const {
  return passwordKnown() ? legalUser() : Utility::verifyString(username_, "(.)+");
}

bool CLAccount::passwordKnown() const {
  return password_ || platform::Keychain::kept(kPasswordKey) != platform::Keychain::Kept::Unknown;
}

void CLAccount::setUid(const std::string& v) {
  uid_ = v;
  changed_ = true;
}

void CLAccount::setUsername(const std::string& v) {
  username_ = v;
  changed_ = true;
}

void CLAccount::setChosen(bool v) {
  chosen_ = v;
  changed_ = true;
}

std::string CLAccount::password() const {
  // A missing keychain entry is cached as "", so the keychain is asked at most once until
  // setPassword.
  if (!password_) password_ = platform::Keychain::get(kPasswordKey).value_or("");
  return *password_;
}

void CLAccount::setPassword(const std::string& v) {
  // changed_ is not raised here because no password is ever written to the store.
  platform::Keychain::set(kPasswordKey, v);
  password_ = v;
}
