#pragma once
// The local database "commonBase.db" in Documents: its owner `DB`, one connection to the
// file (`DBConnection`) and the serial queue that owns a connection of its own (`DBQueue`).
// Every connection waits for another connection's write (busy timeout) instead of failing,
// and the file is owner-only before SQLite first opens it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {
class SerialQueue;
}

// A value bound to a statement's parameter: NULL, an integer, a real number or a text.
using DBValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// One result row while it is being read; valid only inside the row callback.
class DBRow {
 public:
  explicit DBRow(sqlite3_stmt* stmt) : stmt_(stmt) {}
  int columnCount() const;
  int columnIndex(const std::string& name) const;  // -1 when the row has no such column
  std::int64_t integer(const std::string& column) const;
  double real(const std::string& column) const;
  std::string text(const std::string& column) const;  // "" for NULL
  bool isNull(const std::string& column) const;

 private:
  sqlite3_stmt* stmt_;
};

class DBConnection {
 public:
  // How long a statement waits for another connection's lock before it gives up.
  static constexpr int kBusyTimeoutMs = 10000;

  explicit DBConnection(std::string path);
  ~DBConnection();
  DBConnection(const DBConnection&) = delete;
  DBConnection& operator=(const DBConnection&) = delete;

  // Opens the file (created owner-only when missing); YES when it opened.
  bool open();
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

  // Prepared statements are kept by their text and reused.
  void setShouldCacheStatements(bool on);

  // Runs a statement that returns no rows; every value is bound, never written into `sql`.
  bool executeUpdate(const std::string& sql, const std::vector<DBValue>& values = {});
  // Runs a query and calls `onRow` for each row in order; NO when it failed (no rows then
  // reach the caller after the failure).
  bool executeQuery(const std::string& sql, const std::vector<DBValue>& values,
                    const std::function<void(const DBRow&)>& onRow);

  bool beginTransaction();
  bool commit();
  bool rollback();
  bool inTransaction() const;

  int lastErrorCode() const;
  std::string lastErrorMessage() const;

 private:
  sqlite3_stmt* prepare(const std::string& sql);
  void release(const std::string& sql, sqlite3_stmt* stmt);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool cacheStatements_ = false;
  // The connection is serialised by SQLite; the cache of statements by this lock, for the
  // rare use from a second thread (a deferred delete on the main thread).
  std::mutex cacheMutex_;
  std::map<std::string, sqlite3_stmt*> cache_;
};

// A serial queue with a connection of its own: work given to it runs one item at a time,
// in order, on the queue's thread, and the caller can wait for its result.
class DBQueue {
 public:
  // Opens its connection; nothing when the file cannot be opened.
  static std::shared_ptr<DBQueue> open(const std::string& path);
  ~DBQueue();
  DBQueue(const DBQueue&) = delete;
  DBQueue& operator=(const DBQueue&) = delete;

  // Runs `work` on the queue and waits for its result. Called from the queue's own work it
  // runs at once (waiting for itself would never end).
  template <class R>
  R sync(const std::function<R(DBConnection&)>& work) {
    std::optional<R> result;
    runAndWait([&](DBConnection& c) { result.emplace(work(c)); });
    return std::move(*result);
  }
  void inDatabase(const std::function<void(DBConnection&)>& work) { runAndWait(work); }
  // Runs `work` inside one transaction: committed when it answers YES, rolled back when it
  // answers NO or the commit fails. The answer: whether the work was committed.
  bool inTransaction(const std::function<bool(DBConnection&)>& work);
  // Hands `work` to the queue without waiting. After the end of the process's queues
  // (Shutdown::run) it runs at once on the caller's thread instead, as `sync` does.
  void async(std::function<void(DBConnection&)> work);

 private:
  DBQueue() = default;
  void runAndWait(const std::function<void(DBConnection&)>& work);
  // Runs `work` on the connection on this thread, as the queue's own work.
  void runHere(const std::function<void(DBConnection&)>& work);
  void runAfterTheEnd(const std::function<void(DBConnection&)>& work);

  std::unique_ptr<DBConnection> connection_;
  std::unique_ptr<platform::SerialQueue> queue_;
  std::mutex lateMutex_;  // work done on callers' threads after the end, one at a time
};

class DB {
 public:
  static constexpr const char* kFileName = "commonBase.db";

  // The shared owner, made once also when the first calls come from two threads at once.
  static std::shared_ptr<DB> sharedInstance();

  // Seeds the file from the package when it is missing, then makes a new connection and a
  // new queue for it, replacing the shared pair. YES when the connection opened.
  bool initDatabase();
  // `initDatabase`, then the new connection; nothing when it did not open.
  std::shared_ptr<DBConnection> getDatabase();
  // The queue made by the last `initDatabase`; nothing when its connection did not open.
  std::shared_ptr<DBQueue> getDatabaseQueue();
  void closeDatabase();

  // Documents/commonBase.db
  static std::string databasePath();
  // The seed in the application package; tests point it elsewhere.
  static std::string seedPath();
  static void setSeedPath(const std::string& path);

 private:
  bool initLocked();

  std::mutex mutex_;
  std::shared_ptr<DBConnection> db_;
  std::shared_ptr<DBQueue> queue_;
};
