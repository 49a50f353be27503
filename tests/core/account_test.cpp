/*
 * Tests the account returned by CLAccount::curAccount across a fresh install, the legalUser rules,
 * saving to the SQLite store with the password held only in the keychain, file permissions,
 * logout, choosing among several chosen rows, carrying over an earlier version's password, the
 * start-up read on a queue, a store that cannot be opened, and the derived profile. Each test (and
 * each case of the table-driven ones) builds a new fstest::Harness first.
 * platform::Resettable::resetAll is used as a restart, so the next curAccount reads back from the
 * store file and keychain. Small helpers open the store file directly with sqlite3, apart from the
 * code under test, to seed old tables or count rows.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Core/CLAccount.h"
#include "Core/CoredataManager.h"
#include "Core/LocalFileManager.h"
#include "Model/EUser.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/resettable.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

// The store file's location comes from LocalFileManager, so the raw checks below look at the same
// file the code under test writes.
std::string dbPath() { return LocalFileManager::manager()->DBPath(); }

// Reads the whole file as bytes so a test can search it for the plain text of a password or name;
// a file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs SQL on the store file from outside (an earlier version, or a look at the rows).
void execOnStore(const std::string& sql) {
  sqlite3* db = nullptr;
  // An ASSERT inside a void helper only returns from the helper, so the calling test keeps running
  // after a failed open.
  ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // The sqlite error text, when there is one, is printed with the failure.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Counts the CLAccount rows straight from the file; if no result row comes back the answer is -1,
// which no real count can be.
int storedRows() {
  sqlite3* db = nullptr;
  sqlite3_open(dbPath().c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM CLAccount", -1, &st, nullptr);
  const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// All three fields are set before one save, so a single write carries the whole sign-in.
void signIn(const std::string& name, const std::string& password, const std::string& uid) {
  auto account = CLAccount::curAccount();
  account->setUsername(name);
  account->setPassword(password);
  account->setUid(uid);
  CLAccount::save();
}

TEST(CLAccount, FreshInstallGivesAnEmptyUnsavedAccount) {
  fstest::Harness h;
  auto account = CLAccount::curAccount();
  ASSERT_TRUE(account);
  EXPECT_EQ(account->username(), "");
  // A fresh account already counts as chosen even though nothing is stored.
  EXPECT_TRUE(account->chosen());
  EXPECT_FALSE(account->legalUser());
  // Repeated calls hand back the same object, not a new empty one.
  EXPECT_EQ(CLAccount::curAccount(), account);
  EXPECT_FALSE(fs::exists(dbPath()));  // nothing written until a save
}

TEST(CLAccount, LegalUserNeedsNameAndPasswordWithoutLineBreaks) {
  fstest::Harness h;
  struct Case {
    std::string name, password;
    bool legal;
  };
  // An empty name or password, or a line break in either, makes the user not legal; a name of one
  // character is enough.
  const Case table[] = {{"1", "x", true},           {"13800138000", "secret", true}, {"", "x", false},
                        {"1", "", false},           {"1", "a\nb", false},            {"1\n", "x", false}};
  auto account = CLAccount::curAccount();
  for (const auto& c : table) {
    account->setUsername(c.name);
    account->setPassword(c.password);
    EXPECT_EQ(account->legalUser(), c.legal) << c.name << " / " << c.password;
  }
}

TEST(CLAccount, SurvivesARestartWithThePasswordOnlyInTheKeychain) {
  fstest::Harness h;
  signIn("13800138000", "pw-3b8e51", "17");
  // The password is expected to go to the secret-service keychain, not a fallback.
  EXPECT_TRUE(platform::Keychain::usingSecretService());
  ASSERT_TRUE(fs::exists(dbPath()));
  // The password text must not appear anywhere in the store's bytes, while the user name must.
  EXPECT_EQ(fileBytes(dbPath()).find("pw-3b8e51"), std::string::npos);
  EXPECT_NE(fileBytes(dbPath()).find("13800138000"), std::string::npos);

  platform::Resettable::resetAll();
  auto account = CLAccount::curAccount();
  EXPECT_EQ(account->username(), "13800138000");
  EXPECT_EQ(account->uid(), "17");
  EXPECT_EQ(account->password(), "pw-3b8e51");
  EXPECT_TRUE(account->legalUser());
  // One row after the restart read, and still one after the next save: a later save updates that
  // row in place.
  EXPECT_EQ(storedRows(), 1);

  // A later change is written over the same row.
  account->setUid("18");
  CLAccount::save();
  platform::Resettable::resetAll();
  EXPECT_EQ(CLAccount::curAccount()->uid(), "18");
  EXPECT_EQ(storedRows(), 1);
}

TEST(CLAccount, TheStoreAndItsJournalAreOwnerOnly) {
  fstest::Harness h;
  // Compares every permission bit, so only exactly owner read and write passes; any group or other
  // bit fails.
  const auto ownerOnly = [](const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
  };
  signIn("13800138000", "pw", "17");
  EXPECT_TRUE(ownerOnly(dbPath()));

  // A file left readable by an earlier version is narrowed when it is next opened, and a
  // journal (here the write-ahead log, which stays while the store is open) follows it.
  platform::Resettable::resetAll();
  // Widens the file to owner read-write plus group and other read, as an earlier version might
  // have left it.
  fs::permissions(dbPath(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
  // Switching to WAL from outside makes a journal file appear beside the store once it is opened
  // again.
  execOnStore("PRAGMA journal_mode=WAL");
  signIn("13800138000", "pw", "18");
  int files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(dbPath()).parent_path())) {
    // rfind with position 0 is a prefix test: only files whose names start with "db.sql" are
    // counted.
    if (e.path().filename().string().rfind("db.sql", 0) != 0) continue;
    ++files;
    EXPECT_TRUE(ownerOnly(e.path())) << e.path();
  }
  // At least the store and its journal must be found, so the loop cannot pass by finding nothing.
  EXPECT_GE(files, 2);
}

TEST(CLAccount, LogoutDeletesTheAccountAndItsPassword) {
  fstest::Harness h;
  signIn("13800138000", "pw", "17");
  auto before = CLAccount::curAccount();
  CLAccount::logout();
  EXPECT_EQ(platform::Keychain::get(CLAccount::kPasswordKey), std::nullopt);
  auto after = CLAccount::curAccount();
  // Logout replaces the account object rather than clearing the old one.
  EXPECT_NE(after, before);
  EXPECT_EQ(after->username(), "");
  EXPECT_EQ(after->password(), "");
  EXPECT_FALSE(after->legalUser());
  // The row is gone from the file, and the reset below shows nothing comes back from disk or
  // keychain.
  EXPECT_EQ(storedRows(), 0);

  platform::Resettable::resetAll();
  EXPECT_EQ(CLAccount::curAccount()->username(), "");
  EXPECT_EQ(CLAccount::curAccount()->password(), "");
}

TEST(CLAccount, OfTwoChosenAccountsTheFirstIsUsed) {
  fstest::Harness h;
  auto store = CoredataManager::manager();
  for (const char* name : {"first", "second"}) {
    auto account = store->newObjectFromEntity("CLAccount");
    account->setUsername(name);
    account->setChosen(true);
  }
  auto other = store->newObjectFromEntity("CLAccount");
  other->setUsername("unchosen");
  store->saveContext();
  // A successful saveContext leaves no pending changes.
  EXPECT_FALSE(store->hasChanges());

  platform::Resettable::resetAll();
  // Both "first" and "second" are chosen; the one inserted first is the one picked.
  EXPECT_EQ(CLAccount::curAccount()->username(), "first");
  EXPECT_EQ(CoredataManager::manager()->allNodeForEntity("CLAccount").size(), 3u);
  // The pair filters by attribute and value: chosen equal to false matches only the unchosen row.
  auto chosen = CoredataManager::manager()->objectsFromEntity("CLAccount", {"chosen", false});
  ASSERT_TRUE(chosen);
  ASSERT_EQ(chosen->size(), 1u);
  EXPECT_EQ(chosen->front()->username(), "unchosen");
  // A predicate over something that is no attribute is refused, not run.
  EXPECT_EQ(CoredataManager::manager()->objectsFromEntity("CLAccount", {"1=1; DROP TABLE CLAccount; --", 1}),
            std::nullopt);
  // An entity name the store does not know gives no object.
  EXPECT_EQ(CoredataManager::manager()->newObjectFromEntity("Other"), nullptr);

  CoredataManager::manager()->removeAllDataInEntity("CLAccount");
  // The log reports all three rows before they go; the rows are only checked as gone after the
  // save that follows.
  EXPECT_TRUE(h.logContains("Debug: about to delete 3"));
  CoredataManager::manager()->saveContext();
  EXPECT_EQ(storedRows(), 0);
}

TEST(CLAccount, PasswordOfAnEarlierVersionMovesIntoTheKeychain) {
  fstest::Harness h;
  // An old table with a plaintext password column; reading the account must move that password
  // into the keychain and out of the file.
  execOnStore(
      "CREATE TABLE CLAccount (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT, username TEXT, password TEXT, "
      "chosen INTEGER NOT NULL DEFAULT 0);"
      "INSERT INTO CLAccount (uid, username, password, chosen) VALUES ('5', '13900000000', 'old-pw', 1);");
  auto account = CLAccount::curAccount();
  EXPECT_EQ(account->username(), "13900000000");
  EXPECT_EQ(account->password(), "old-pw");
  EXPECT_EQ(platform::Keychain::get(CLAccount::kPasswordKey), "old-pw");
  EXPECT_EQ(fileBytes(dbPath()).find("old-pw"), std::string::npos);

  platform::Resettable::resetAll();
  EXPECT_EQ(CLAccount::curAccount()->password(), "old-pw");
}

// The start-up read on a queue hands the main thread what its own read would have given:
// for a stored account, a password of an earlier version (moved by the main thread's own
// connection), no store yet and a store that cannot be opened.
TEST(CLAccount, StartUpReadOnAQueueGivesWhatTheMainThreadWouldRead) {
  // Each case seeds the store, then names the name and password the read must give and whether an
  // error is logged.
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* username;
    const char* password;
    bool logsError;
  };
  const Case cases[] = {
      {"stored", [] { signIn("13800138000", "pw-3b8e51", "17"); }, "13800138000", "pw-3b8e51", false},
      {"earlier version",
       [] {
         execOnStore(
             "CREATE TABLE CLAccount (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT, username TEXT, "
             "password TEXT, chosen INTEGER NOT NULL DEFAULT 0);"
             "INSERT INTO CLAccount (uid, username, password, chosen) VALUES ('5', '13900000000', 'old-pw', 1);");
       },
       "13900000000", "old-pw", false},
      {"no store", [] {}, "", "", false},
      {"unopenable", [] { fs::create_directories(dbPath()); }, "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fstest::Harness h;
    c.prepare();
    platform::Resettable::resetAll();
    // The queued read is started after the reset and before the main thread asks for the account.
    CoredataManager::prefetch();
    auto account = CLAccount::curAccount();
    EXPECT_EQ(account->username(), c.username);
    EXPECT_EQ(account->password(), c.password);
    EXPECT_EQ(h.logContains("Error:"), c.logsError);
    // Only the earlier-version case checks that the old password has left the file.
    if (std::string(c.password) == "old-pw") EXPECT_EQ(fileBytes(dbPath()).find("old-pw"), std::string::npos);
    // Cases with no stored name have no row to update, so they stop here.
    if (!*c.username) continue;
    // The account read on the queue is the stored row: a change is written over it.
    account->setUid("18");
    CLAccount::save();
    platform::Resettable::resetAll();
    EXPECT_EQ(CLAccount::curAccount()->uid(), "18");
    EXPECT_EQ(storedRows(), 1);
  }
}

// A save that comes before the first fetch is not hidden by the older start-up read.
TEST(CLAccount, StartUpReadIsNotUsedOnceTheStoreWasWritten) {
  fstest::Harness h;
  signIn("13800138000", "pw", "17");
  platform::Resettable::resetAll();
  // The queued read starts before the new account is saved, yet the fetch below must see both
  // rows.
  CoredataManager::prefetch();
  auto store = CoredataManager::manager();
  auto other = store->newObjectFromEntity("CLAccount");
  other->setUsername("13700000000");
  store->saveContext();
  const auto all = store->allNodeForEntity("CLAccount");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->username(), "13800138000");
  // The new account is the very object that was saved, not a second copy read back from its row.
  EXPECT_EQ(all[1], other) << "the saved account is the same object, not a second copy of its row";
  EXPECT_EQ(storedRows(), 2);
}

TEST(CLAccount, UnopenableStoreKeepsTheAccountInMemory) {
  fstest::Harness h;
  fs::create_directories(dbPath());  // a folder where the file should be
  auto account = CLAccount::curAccount();
  account->setUsername("13800138000");
  account->setPassword("pw");
  CLAccount::save();
  EXPECT_TRUE(h.logContains("Error:"));
  // The failed save leaves the changes pending and the account stays usable in memory.
  EXPECT_TRUE(CoredataManager::manager()->hasChanges());
  EXPECT_EQ(CLAccount::curAccount()->username(), "13800138000");
  EXPECT_TRUE(CLAccount::curAccount()->legalUser());
}

TEST(CLAccount, ProfileFollowsTheAccount) {
  fstest::Harness h;
  signIn("13800138000", "pw", "17");
  auto profile = CLAccount::myProfile();
  // The uid string "17" comes back as the number 17.
  EXPECT_EQ(profile->uid(), 17);
  EXPECT_EQ(profile->username(), "13800138000");
  EXPECT_EQ(profile->UserLevel(), 0);
  EXPECT_EQ(profile->imgName(), "avatrPL");
  EXPECT_EQ(CLAccount::isLeader(), 0);
  // A second call gives the same profile object.
  EXPECT_EQ(CLAccount::myProfile(), profile);

  // A user level of "2" gives isLeader 2, while "5" gives 0, as the unset level did.
  CLAccount::curAccount()->setUserlevel("2");
  EXPECT_EQ(CLAccount::isLeader(), 2);
  CLAccount::curAccount()->setUserlevel("5");
  EXPECT_EQ(CLAccount::isLeader(), 0);
}

}  // namespace

// At start-up the password is looked up on a queue while the first frame is built: until
// its answer is in, a stored name is enough to draw the home, and once it is in (or read),
// legalUser decides.
TEST(CLAccount, PasswordNotReadYetDoesNotHoldUpTheAccountCheck) {
  struct Case {
    const char* name;
    bool passwordKept;
  };
  for (const Case c : {Case{"kept", true}, Case{"missing", false}}) {
    fstest::Harness h;
    signIn("13800138000", "pw", "17");
    // For the "missing" case the keychain entry is removed before the restart.
    if (!c.passwordKept) platform::Keychain::remove(CLAccount::kPasswordKey);
    // A new process: nothing read from the keychain yet.
    platform::Resettable::resetAll();
    // With the in-memory copy dropped too, nothing about the password is known until the keychain
    // answers.
    platform::Keychain::clearMemoryFallback();
    auto account = CLAccount::curAccount();
    EXPECT_FALSE(account->passwordKnown()) << c.name;
    // While the password is unknown, a stored name alone is enough for mayBeLegalUser.
    EXPECT_TRUE(account->mayBeLegalUser()) << c.name;

    // The keychain read runs apart from the test, so the harness loops until its answer is no
    // longer Unknown.
    platform::Keychain::prefetch(CLAccount::kPasswordKey);
    ASSERT_TRUE(h.runUntil([] {
      return platform::Keychain::kept(CLAccount::kPasswordKey) != platform::Keychain::Kept::Unknown;
    })) << c.name;
    EXPECT_TRUE(account->passwordKnown()) << c.name;
    // Once the answer is in, mayBeLegalUser and legalUser both follow whether the password was
    // kept.
    EXPECT_EQ(account->mayBeLegalUser(), c.passwordKept) << c.name;
    EXPECT_EQ(account->legalUser(), c.passwordKept) << c.name;
  }
}
