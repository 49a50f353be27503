#pragma once
// The one account this device remembers: the sign-in name (a mobile number), the password
// and the user id the server gave at sign-in. Name, id and the chosen flag are kept in the
// account store (CoredataManager); the password only ever in the keychain. Main thread
// only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"

class EUser;
class CoredataManager;

class CLAccount : public platform::Object {
 public:
  // The current account, cached for the process: the first stored account with `chosen`,
  // or a new unsaved one. Never nothing.
  static std::shared_ptr<CLAccount> curAccount();
  // Deletes the current account (and its password) from the store, saves, and forgets the
  // cache; the next curAccount() starts a new empty account.
  static void logout();
  // The shared profile refreshed from the current account.
  static std::shared_ptr<EUser> myProfile();
  // myProfile's UserLevel when it is 1 or 2, else 0.
  static int isLeader();
  // Saves the account store.
  static void save();

  // Both user name and password are present, non-empty and free of line breaks.
  bool legalUser() const;
  // legalUser as far as is known without waiting for the keychain: while the password has
  // not been read yet, a legal name is enough (the first frame does not wait for the Secret
  // Service; legalUser decides once the password is known).
  bool mayBeLegalUser() const;
  // The password was read or set, or the keychain already knows whether one is kept.
  bool passwordKnown() const;

  const std::string& uid() const { return uid_; }
  void setUid(const std::string& v);
  const std::string& username() const { return username_; }
  void setUsername(const std::string& v);
  // From the keychain (read once); setting replaces the keychain entry at once.
  std::string password() const;
  void setPassword(const std::string& v);
  bool chosen() const { return chosen_; }
  void setChosen(bool v);
  // Not stored.
  const std::string& userlevel() const { return userlevel_; }
  void setUserlevel(const std::string& v) { userlevel_ = v; }
  bool logedIn() const { return logedIn_; }
  void setLogedIn(bool v) { logedIn_ = v; }

  // The keychain entry that holds the account's password.
  static const char* const kPasswordKey;

 private:
  friend class CoredataManager;
  CLAccount() = default;

  std::string uid_;
  std::string username_;
  bool chosen_ = false;
  std::string userlevel_;
  bool logedIn_ = false;
  // Nothing until read from the keychain.
  mutable std::optional<std::string> password_;

  // Bookkeeping of the store: the row (0 = not stored yet), unsaved changes, deletion.
  std::int64_t rowId_ = 0;
  bool changed_ = false;
  bool deleted_ = false;
};
