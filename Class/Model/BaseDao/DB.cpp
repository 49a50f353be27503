/*
 * Wraps SQLite for the one database file. DB seeds the file when it is missing and owns the shared
 * connection and queue, and each init replaces both. DBConnection binds DBValue parameters and
 * keeps prepared statements by their text. DBQueue runs work in order on its own connection, and a
 * per-thread marker lets nested work run at once instead of waiting for itself.
 */
#include "Model/BaseDao/DB.h"

#include <sqlite3.h>

#include <filesystem>
#include <future>
#include <utility>

#include "Core/SharedInstance.h"
#include "platform/foundation/log.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"

namespace {

// The queue whose work the current thread is running, so that work given to the same
// queue from inside runs at once instead of waiting for itself.
thread_local const DBQueue* t_runningQueue = nullptr;

std::mutex g_seedMutex;
std::string g_seedPath;

// Binds values to parameters 1, 2 and so on in order and stops at the first failing bind, whose
// code it returns; SQLITE_TRANSIENT makes SQLite copy each text, so the vector need not outlive
// the statement.
int bindAll(sqlite3_stmt* stmt, const std::vector<DBValue>& values) {
  int rc = SQLITE_OK;
  for (std::size_t i = 0; i < values.size() && rc == SQLITE_OK; ++i) {
    const int index = static_cast<int>(i + 1);
    const DBValue& v = values[i];
    if (const auto* n = std::get_if<std::int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      rc = sqlite3_bind_text(stmt, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
    } else {
      // Only std::monostate is left here, and it is bound as NULL.
      rc = sqlite3_bind_null(stmt, index);
    }
  }
  return rc;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Rows

int DBRow::columnCount() const { return sqlite3_column_count(stmt_); }

// This is a linear search by name in which the first match wins; every reader below calls it, so
// each value read costs a pass over the columns.
int DBRow::columnIndex(const std::string& name) const {
  const int n = sqlite3_column_count(stmt_);
  for (int i = 0; i < n; ++i)
    if (const char* c = sqlite3_column_name(stmt_, i); c && name == c) return i;
  return -1;
}

std::int64_t DBRow::integer(const std::string& column) const {
  const int i = columnIndex(column);
  // A missing column reads as 0, just as a stored 0 does; isNull tells the cases apart.
  return i < 0 ? 0 : sqlite3_column_int64(stmt_, i);
}

double DBRow::real(const std::string& column) const {
  const int i = columnIndex(column);
  return i < 0 ? 0 : sqlite3_column_double(stmt_, i);
}

std::string DBRow::text(const std::string& column) const {
  const int i = columnIndex(column);
  if (i < 0) return {};
  const auto* p = sqlite3_column_text(stmt_, i);
  if (!p) return {};
  // The length comes from sqlite3_column_bytes, so a text that holds NUL bytes is kept whole.
  return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

bool DBRow::isNull(const std::string& column) const {
  const int i = columnIndex(column);
  return i < 0 || sqlite3_column_type(stmt_, i) == SQLITE_NULL;
}

// ---------------------------------------------------------------------------------------
// Connection

DBConnection::DBConnection(std::string path) : path_(std::move(path)) {}

DBConnection::~DBConnection() { close(); }

bool DBConnection::open() {
  if (db_) return true;
  // Owner-only before SQLite opens the file: SQLite gives its journals the file's mode.
  platform::OwnerOnlyFile::prepare(path_, true);
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    platform::Log::error("could not open the database: " + std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed here;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return false;
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  db_ = db;
  return true;
}

void DBConnection::close() {
  std::lock_guard lock(cacheMutex_);
  // Statements are finalized before the handle closes, because SQLite will not close a handle that
  // still has unfinalized statements.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

void DBConnection::setShouldCacheStatements(bool on) {
  std::lock_guard lock(cacheMutex_);
  cacheStatements_ = on;
  if (!on) {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    cache_.clear();
  }
}

sqlite3_stmt* DBConnection::prepare(const std::string& sql) {
  if (!db_) return nullptr;
  {
    std::lock_guard lock(cacheMutex_);
    auto it = cache_.find(sql);  // empty while caching is off
    if (it != cache_.end()) {
      sqlite3_stmt* stmt = it->second;
      cache_.erase(it);  // in use until released, so a nested use of the same text prepares its own
      return stmt;
    }
  }
  sqlite3_stmt* stmt = nullptr;
  // A failed prepare gives null, and callers report it only as a failure; the reason stays in
  // lastErrorMessage.
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

void DBConnection::release(const std::string& sql, sqlite3_stmt* stmt) {
  if (!stmt) return;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  {
    std::lock_guard lock(cacheMutex_);
    // emplace fails when a nested use has already put back a statement for the same text, and this
    // second statement is then finalized; so is every statement while caching is off.
    if (cacheStatements_ && cache_.emplace(sql, stmt).second) return;
  }
  sqlite3_finalize(stmt);
}

bool DBConnection::executeUpdate(const std::string& sql, const std::vector<DBValue>& values) {
  sqlite3_stmt* stmt = prepare(sql);
  if (!stmt) return false;
  bool ok = bindAll(stmt, values) == SQLITE_OK;
  if (ok) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    ok = rc == SQLITE_DONE;
  }
  release(sql, stmt);
  return ok;
}

bool DBConnection::executeQuery(const std::string& sql, const std::vector<DBValue>& values,
                                const std::function<void(const DBRow&)>& onRow) {
  sqlite3_stmt* stmt = prepare(sql);
  if (!stmt) return false;
  bool ok = bindAll(stmt, values) == SQLITE_OK;
  if (ok) {
    int rc;
    // One DBRow wraps the statement for every row and reads whichever row the last step made
    // current.
    const DBRow row(stmt);
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(row);
    ok = rc == SQLITE_DONE;
  }
  release(sql, stmt);
  return ok;
}

// IMMEDIATE takes the write lock at BEGIN, so any wait for another connection happens there under
// the busy timeout and not at a later write.
bool DBConnection::beginTransaction() { return executeUpdate("BEGIN IMMEDIATE TRANSACTION"); }
bool DBConnection::commit() { return executeUpdate("COMMIT TRANSACTION"); }
bool DBConnection::rollback() { return executeUpdate("ROLLBACK TRANSACTION"); }
bool DBConnection::inTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

int DBConnection::lastErrorCode() const { return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE; }
std::string DBConnection::lastErrorMessage() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

// ---------------------------------------------------------------------------------------
// Queue

std::shared_ptr<DBQueue> DBQueue::open(const std::string& path) {
  std::shared_ptr<DBQueue> q(new DBQueue());
  q->connection_ = std::make_unique<DBConnection>(path);
  // The connection opens before the serial queue exists; when it fails, the half-made queue is
  // dropped and the caller gets null.
  if (!q->connection_->open()) return nullptr;
  q->connection_->setShouldCacheStatements(true);
  q->queue_ = std::make_unique<platform::SerialQueue>("commonBase.db");
  return q;
}

DBQueue::~DBQueue() {
  queue_.reset();  // waits for the queued work, which still uses the connection
  connection_.reset();
}

void DBQueue::runAndWait(const std::function<void(DBConnection&)>& work) {
  // Work already running for this queue runs inline, because queueing it would wait on itself.
  if (t_runningQueue == this) {
    work(*connection_);
    return;
  }
  std::promise<void> done;
  // work and done are captured by reference, which holds because this thread waits below until the
  // item has set done.
  const bool queued = queue_->async([this, &work, &done] {
    runHere(work);
    done.set_value();
  });
  if (!queued) {
    runAfterTheEnd(work);
    return;
  }
  done.get_future().wait();
}

void DBQueue::async(std::function<void(DBConnection&)> work) {
  // Moved into a shared_ptr, the work can be reached both by the queued item and by the fallback
  // below.
  auto job = std::make_shared<std::function<void(DBConnection&)>>(std::move(work));
  if (queue_->async([this, job] { runHere(*job); })) return;
  runAfterTheEnd(*job);
}

void DBQueue::runHere(const std::function<void(DBConnection&)>& work) {
  // The previous marker is restored afterwards, so work of one queue nested inside another queue's
  // work keeps the right marker.
  const DBQueue* outer = std::exchange(t_runningQueue, this);
  work(*connection_);
  t_runningQueue = outer;
}

void DBQueue::runAfterTheEnd(const std::function<void(DBConnection&)>& work) {
  // After the end of the process's queues (a store written on the way out) the queue takes
  // nothing: the work is done on the caller's thread, once the queue has run what it took
  // before (so the writes keep their order), one caller at a time.
  if (t_runningQueue == this) {  // work handed over by work already running here
    work(*connection_);
    return;
  }
  queue_->stop();
  std::lock_guard lock(lateMutex_);
  runHere(work);
}

bool DBQueue::inTransaction(const std::function<bool(DBConnection&)>& work) {
  return sync<bool>([&](DBConnection& c) {
    if (!c.beginTransaction()) return false;
    if (!work(c)) {
      c.rollback();
      return false;
    }
    if (!c.commit()) {
      // A failed COMMIT leaves the transaction open, so it is rolled back before the answer NO.
      c.rollback();
      return false;
    }
    return true;
  });
}

// ---------------------------------------------------------------------------------------
// Owner

std::shared_ptr<DB> DB::sharedInstance() {
  // The slot is allocated and never freed, so it outlives the static destructors at exit.
  static auto* slot = new SharedInstance<DB>();
  return slot->get([] { return std::make_shared<DB>(); });
}

std::string DB::databasePath() { return platform::Sandbox::join(platform::Sandbox::documents(), kFileName); }

std::string DB::seedPath() {
  {
    std::lock_guard lock(g_seedMutex);
    if (!g_seedPath.empty()) return g_seedPath;
  }
  // An installed package carries the seed among its resources; a build keeps it in its output.
  const std::string packaged = platform::Sandbox::join(platform::Sandbox::resourcePath(), kFileName);
  std::error_code ec;
  if (std::filesystem::exists(packaged, ec)) return packaged;
#ifdef FIELDSTAFF_SEED_DB
  return FIELDSTAFF_SEED_DB;
#else
  return packaged;
#endif
}

void DB::setSeedPath(const std::string& path) {
  // The reset hook is registered once, on the first call, and it clears the override.
  static const bool registered = [] {
    platform::Resettable::add([] { setSeedPath({}); });
    return true;
  }();
  (void)registered;
  std::lock_guard lock(g_seedMutex);
  g_seedPath = path;
}

bool DB::initDatabase() {
  std::lock_guard lock(mutex_);
  return initLocked();
}

bool DB::initLocked() {
  const std::string path = databasePath();
  std::error_code ec;
  // A failed copy is no error: SQLite then makes an empty file. The copy lands whole or not
  // at all, so a crash while copying never leaves a cut database behind.
  if (!std::filesystem::exists(path, ec)) platform::OwnerOnlyFile::copy(seedPath(), path);
  auto db = std::make_shared<DBConnection>(path);
  const bool opened = db->open();
  if (opened) db->setShouldCacheStatements(true);
  // This replaces the shared pair, and holders of the old connection or queue keep theirs. When
  // the connection fails, no queue is tried and both become null.
  db_ = opened ? db : nullptr;
  queue_ = opened ? DBQueue::open(path) : nullptr;
  return opened;
}

std::shared_ptr<DBConnection> DB::getDatabase() {
  std::lock_guard lock(mutex_);
  // Each call re-initialises, so every caller gets a new connection and the queue is replaced too.
  initLocked();
  return db_;
}

std::shared_ptr<DBQueue> DB::getDatabaseQueue() {
  std::lock_guard lock(mutex_);
  return queue_;
}

void DB::closeDatabase() {
  std::lock_guard lock(mutex_);
  // Only the current connection closes; the queue keeps its own connection open.
  if (db_) db_->close();
}
