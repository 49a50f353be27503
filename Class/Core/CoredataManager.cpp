#include "Core/CoredataManager.h"

#include <sqlite3.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <utility>

#include "Core/LocalFileManager.h"
#include "Core/SharedInstance.h"
#include "Core/Utility.h"
#include "platform/foundation/keychain.h"
#include "platform/foundation/log.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"

namespace {
const char* kEntity = "CLAccount";

// The password column only ever held values in files of earlier versions; it is read once
// to move such a password into the keychain and is never written again.
const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS CLAccount (Z_PK INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT, username TEXT, "
    "password TEXT, chosen INTEGER NOT NULL DEFAULT 0)";
const char* kSelectAll = "SELECT Z_PK, uid, username, chosen, password FROM CLAccount ORDER BY Z_PK";
const char* kClearPassword = "UPDATE CLAccount SET password = NULL WHERE Z_PK = ?1";
const char* kInsert = "INSERT INTO CLAccount (uid, username, chosen) VALUES (?1, ?2, ?3)";
const char* kUpdate = "UPDATE CLAccount SET uid = ?1, username = ?2, chosen = ?3 WHERE Z_PK = ?4";
const char* kDelete = "DELETE FROM CLAccount WHERE Z_PK = ?1";

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, const std::string& v) {
    sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, std::int64_t v) {
    sqlite3_bind_int64(stmt_, index, v);
    return *this;
  }
  int step() { return ok() ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  // Runs a statement that returns no rows.
  bool run() { return step() == SQLITE_DONE; }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::optional<std::string> text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (!p) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A stored account as read, before it becomes an object of the context.
struct Row {
  std::int64_t row = 0;
  std::string uid, username;
  bool chosen = false;
  std::optional<std::string> legacyPassword;
};
using Rows = std::vector<Row>;

// Every stored account, read through `db`; nothing when the read fails.
std::optional<Rows> readRows(sqlite3* db) {
  Rows rows;
  Statement select(db, kSelectAll);
  int rc = select.step();
  for (; rc == SQLITE_ROW; rc = select.step())
    rows.push_back({select.integer(0), select.text(1).value_or(""), select.text(2).value_or(""), select.integer(3) != 0,
                    select.text(4)});
  if (rc != SQLITE_DONE) return std::nullopt;
  return rows;
}

// The accounts read at start-up on a queue of their own, through a read-only connection of
// that queue, taken by the first fetch of the main thread before it opens the store itself.
struct Prefetch {
  std::mutex mutex;
  std::optional<std::shared_future<std::optional<Rows>>> rows;
};
Prefetch& prefetched() {
  static auto* p = [] {
    auto* made = new Prefetch();
    // A read not taken by one test is not handed to the next.
    platform::Resettable::add([made] {
      std::lock_guard lock(made->mutex);
      made->rows.reset();
    });
    return made;
  }();
  return *p;
}

// The start-up read when one was started and not taken yet; taking it leaves none.
std::optional<std::shared_future<std::optional<Rows>>> takePrefetched() {
  std::lock_guard lock(prefetched().mutex);
  return std::exchange(prefetched().rows, std::nullopt);
}

// What the queue hands over: no rows when there is no file yet; nothing (the main thread
// reads for itself) when the file cannot be read, or holds a password of an earlier version
// that the main thread's own connection moves to the keychain.
std::optional<Rows> readStoredAccounts(const std::string& path) {
  if (!LocalFileManager::fileExistAtPath(path)) return Rows{};
  platform::OwnerOnlyFile::prepare(path, false);
  sqlite3* db = nullptr;
  std::optional<Rows> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) rows = readRows(db);
  sqlite3_close_v2(db);
  if (rows && std::any_of(rows->begin(), rows->end(), [](const Row& r) {
        return r.legacyPassword && !r.legacyPassword->empty();
      }))
    return std::nullopt;
  return rows;
}

bool isKnownKey(const std::string& key) { return key == "uid" || key == "username" || key == "chosen"; }

bool matches(const CLAccount& account, const CoredataManager::Predicate& p) {
  if (p.key == "chosen") return account.chosen() == (Utility::legalInt(p.value) != 0);
  const std::string wanted = Utility::legalString(p.value);
  return p.key == "uid" ? account.uid() == wanted : account.username() == wanted;
}
}  // namespace

std::shared_ptr<CoredataManager> CoredataManager::manager() {
  static auto* slot = new SharedInstance<CoredataManager>();
  return slot->get([] { return std::shared_ptr<CoredataManager>(new CoredataManager()); });
}

void CoredataManager::prefetch() {
  const std::string path = LocalFileManager::manager()->DBPath();
  auto task = std::make_shared<std::packaged_task<std::optional<Rows>()>>([path] { return readStoredAccounts(path); });
  {
    std::lock_guard lock(prefetched().mutex);
    prefetched().rows = task->get_future().share();
  }
  platform::SerialQueue::named("accounts").async([task] { (*task)(); });
}

CoredataManager::~CoredataManager() {
  if (db_) sqlite3_close_v2(db_);
}

bool CoredataManager::openStore(bool create) {
  if (db_) return true;
  if (storeFailed_) return false;
  // A start-up read still going holds a read lock: a write of this connection would find
  // the file busy. It is waited for, and no longer used once the store is open here.
  if (auto early = takePrefetched()) early->wait();
  const std::string path = LocalFileManager::manager()->DBPath();
  // Reading an account never makes the file: until the first save there is nothing.
  if (!create && !LocalFileManager::fileExistAtPath(path)) return false;
  // The file names the account: owner-only before SQLite opens it (a file left readable by
  // an earlier version is narrowed too); SQLite gives its journals the file's mode.
  platform::OwnerOnlyFile::prepare(path, create);
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  bool ok = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK;
  // Freed space is zeroed, so a password cleared from an old file leaves no trace in it.
  if (ok) ok = Statement(db_, "PRAGMA secure_delete = ON").step() == SQLITE_ROW;
  if (ok) ok = Statement(db_, kCreateTable).run();
  if (!ok) {
    platform::Log::error("account store unavailable, keeping the account in memory: " +
                         std::string(db_ ? sqlite3_errmsg(db_) : "out of memory"));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    storeFailed_ = true;
  }
  return ok;
}

std::shared_ptr<CLAccount> CoredataManager::newObjectFromEntity(const std::string& entity) {
  if (entity != kEntity) return nullptr;
  auto account = std::shared_ptr<CLAccount>(new CLAccount());
  account->password_ = std::string();  // a new account has no password yet
  account->changed_ = true;
  inserted_.push_back(account);
  return account;
}

std::optional<CoredataManager::Objects> CoredataManager::objectsFromEntity(const std::string& entity,
                                                                          const Predicate& predicate) {
  if (entity != kEntity || !isKnownKey(predicate.key)) return std::nullopt;
  return fetch(predicate);
}

CoredataManager::Objects CoredataManager::allNodeForEntity(const std::string& entity) {
  if (entity != kEntity) return {};
  return fetch(std::nullopt).value_or(Objects{});
}

// The few stored accounts are read whole and matched in memory, so that unsaved changes
// of an account count as they would after a save.
std::optional<CoredataManager::Objects> CoredataManager::fetch(const std::optional<Predicate>& predicate) {
  Objects out;
  auto wanted = [&](const std::shared_ptr<CLAccount>& a) {
    return a && !a->deleted_ && (!predicate || matches(*a, *predicate));
  };
  // Read at start-up, before this context opened the store: nothing can have been written.
  std::optional<Rows> rows;
  if (!db_ && !storeFailed_)
    if (auto early = takePrefetched()) rows = early->get();
  if (!rows && openStore(false)) {
    rows = readRows(db_);
    if (!rows) {
      platform::Log::error("account fetch failed: " + std::string(sqlite3_errmsg(db_)));
      return std::nullopt;
    }
  }
  for (const Row& r : rows.value_or(Rows{})) {
    auto account = objectForRow(r.row, r.uid, r.username, r.chosen, r.legacyPassword);
    if (wanted(account)) out.push_back(account);
  }
  for (const auto& account : inserted_)
    if (wanted(account)) out.push_back(account);
  return out;
}

std::shared_ptr<CLAccount> CoredataManager::objectForRow(std::int64_t row, const std::string& uid,
                                                         const std::string& username, bool chosen,
                                                         const std::optional<std::string>& legacyPassword) {
  if (auto it = stored_.find(row); it != stored_.end()) return it->second;
  auto account = std::shared_ptr<CLAccount>(new CLAccount());
  account->rowId_ = row;
  account->uid_ = uid;
  account->username_ = username;
  account->chosen_ = chosen;
  if (legacyPassword && !legacyPassword->empty()) {
    // A password left in the file by an earlier version moves to the keychain.
    platform::Keychain::set(CLAccount::kPasswordKey, *legacyPassword);
    account->password_ = *legacyPassword;
    clearLegacyPassword(row);
  }
  stored_[row] = account;
  return account;
}

void CoredataManager::clearLegacyPassword(std::int64_t row) {
  Statement clear(db_, kClearPassword);
  if (!clear.bind(1, row).run())
    platform::Log::error("could not clear the old password from the account store: " +
                         std::string(sqlite3_errmsg(db_)));
}

void CoredataManager::deleteObject(const std::shared_ptr<CLAccount>& account) {
  if (!account || account->deleted_) return;
  account->deleted_ = true;
  auto pending = std::find(inserted_.begin(), inserted_.end(), account);
  if (pending != inserted_.end()) inserted_.erase(pending);
  else if (account->rowId_ > 0) deleted_.push_back(account);
  platform::Keychain::remove(CLAccount::kPasswordKey);
  account->password_ = std::string();
}

void CoredataManager::removeAllDataInEntity(const std::string& entity) {
  const Objects all = allNodeForEntity(entity);
  platform::Log::debug(" about to delete " + platform::text::formatInt(static_cast<std::int64_t>(all.size())));
  for (const auto& account : all) deleteObject(account);
}

bool CoredataManager::hasChanges() const {
  if (!inserted_.empty() || !deleted_.empty()) return true;
  return std::any_of(stored_.begin(), stored_.end(), [](const auto& e) { return e.second->changed_; });
}

std::string CoredataManager::writeChanges(std::map<CLAccount*, std::int64_t>& newRows) {
  bool ok = Statement(db_, "BEGIN IMMEDIATE").run();
  for (const auto& account : deleted_) ok = ok && Statement(db_, kDelete).bind(1, account->rowId_).run();
  for (const auto& account : inserted_) {
    ok = ok && Statement(db_, kInsert)
                   .bind(1, account->uid_)
                   .bind(2, account->username_)
                   .bind(3, std::int64_t{account->chosen_})
                   .run();
    if (ok) newRows[account.get()] = sqlite3_last_insert_rowid(db_);
  }
  for (const auto& [row, account] : stored_) {
    if (!account->changed_ || account->deleted_) continue;
    ok = ok && Statement(db_, kUpdate)
                   .bind(1, account->uid_)
                   .bind(2, account->username_)
                   .bind(3, std::int64_t{account->chosen_})
                   .bind(4, row)
                   .run();
  }
  ok = ok && Statement(db_, "COMMIT").run();
  if (ok) return "";
  std::string error = sqlite3_errmsg(db_);
  Statement(db_, "ROLLBACK").run();
  return error.empty() ? "unknown error" : error;
}

void CoredataManager::saveContext() {
  if (!hasChanges()) return;
  std::map<CLAccount*, std::int64_t> newRows;
  if (!openStore(true)) {
    platform::Log::error("account not saved: no account store");
    return;
  }
  if (const std::string error = writeChanges(newRows); !error.empty()) {
    // The changes stay in memory; a later save may still write them.
    platform::Log::error("account not saved: " + error);
    return;
  }
  for (const auto& account : deleted_) stored_.erase(account->rowId_);
  deleted_.clear();
  for (const auto& account : inserted_) {
    account->rowId_ = newRows[account.get()];
    stored_[account->rowId_] = account;
  }
  inserted_.clear();
  for (auto& [row, account] : stored_) account->changed_ = false;
}
