/*
 * Wraps one SQLite connection. `prepare` binds `Value` variants to the "?" parameters, `query`
 * turns each result row into a JSON object, and `run` steps a statement once and reports the last
 * inserted row id. `exec`, `query`, `run` and `onOutcome` each take the recursive mutex, so a
 * `Transaction`, which holds it for its whole life, can call them on its own thread. Transactions
 * are SAVEPOINTs named by their nesting depth. `open_` records where each one's entries in
 * `outcomes_` begin, so undoing an inner one fires and drops only its own callbacks, while
 * committing it hands them to the one around it.
 */
#include "server/database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <stdexcept>

namespace standin {

namespace {

// Finalizes the prepared statement on every way out of a call, thrown errors included; finalizing
// a null statement does nothing in SQLite.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Parameters are 1-based, so args[0] binds "?1". SQLITE_TRANSIENT makes SQLite copy the text, so
// the argument string need not outlive the statement; a nullptr value binds NULL.
void prepare(sqlite3* db, const std::string& sql, const std::vector<Value>& args, Statement& s) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s.stmt, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db));
  for (std::size_t i = 0; i < args.size(); ++i) {
    const int at = static_cast<int>(i + 1);
    const auto& v = args[i];
    if (std::holds_alternative<std::int64_t>(v)) sqlite3_bind_int64(s.stmt, at, std::get<std::int64_t>(v));
    else if (std::holds_alternative<double>(v)) sqlite3_bind_double(s.stmt, at, std::get<double>(v));
    else if (std::holds_alternative<std::string>(v)) {
      const auto& t = std::get<std::string>(v);
      sqlite3_bind_text(s.stmt, at, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    } else sqlite3_bind_null(s.stmt, at);
  }
}

}  // namespace

Database::Database(const std::string& path) {
  // A store in a file holds password hashes: its owner alone reads it (SQLite gives its
  // journal the same mode).
  if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0) {
    // Creating the file before SQLite does sets mode 0600 from the start, and fchmod also tightens
    // a file that already existed; in-memory stores and "file:" URIs are left to SQLite.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open database " + path);
    ::fchmod(fd, 0600);
    ::close(fd);
  }
  // Serialized (FULLMUTEX) mode. A failed open can still hand back a handle, which must be closed;
  // a null handle means SQLite could not allocate one.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open database " + path + ": " + msg);
  }
  // SQLite leaves foreign key enforcement off on each new connection until this is set.
  exec("PRAGMA foreign_keys = ON;");
}

Database::~Database() { sqlite3_close(db_); }

void Database::exec(const std::string& sql) {
  std::lock_guard lock(mutex_);
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : "unknown error";
    sqlite3_free(err);
    throw std::runtime_error("SQL: " + msg);
  }
}

std::vector<nlohmann::json> Database::query(const std::string& sql, const std::vector<Value>& args) {
  std::lock_guard lock(mutex_);
  Statement s;
  prepare(db_, sql, args, s);
  std::vector<nlohmann::json> rows;
  for (;;) {
    // Any result other than a row or the end throws; the Statement destructor still finalizes.
    const int rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db_));
    nlohmann::json row = nlohmann::json::object();
    const int n = sqlite3_column_count(s.stmt);
    for (int c = 0; c < n; ++c) {
      const char* name = sqlite3_column_name(s.stmt, c);
      // The column's storage type picks the JSON type. The default branch covers TEXT and BLOB,
      // read with the byte count so embedded zero bytes are kept.
      switch (sqlite3_column_type(s.stmt, c)) {
        case SQLITE_INTEGER: row[name] = sqlite3_column_int64(s.stmt, c); break;
        case SQLITE_FLOAT: row[name] = sqlite3_column_double(s.stmt, c); break;
        case SQLITE_NULL: row[name] = nullptr; break;
        default: {
          const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
          row[name] = std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, c)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<nlohmann::json> Database::queryOne(const std::string& sql, const std::vector<Value>& args) {
  // Runs the whole query and keeps only the first row.
  auto rows = query(sql, args);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

// Steps only once, so a statement yielding rows runs up to its first row. The id returned is the
// connection's last insert, which for a non-INSERT is that of an earlier statement.
std::int64_t Database::run(const std::string& sql, const std::vector<Value>& args) {
  std::lock_guard lock(mutex_);
  Statement s;
  prepare(db_, sql, args, s);
  const int rc = sqlite3_step(s.stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db_));
  return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const { return sqlite3_changes(db_); }

Database::Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
  // The depth names the savepoint: the outer transaction is "step0", one opened inside it "step1".
  // The lock is taken in the initializer, before this runs.
  db_.exec("SAVEPOINT step" + std::to_string(db_.open_.size()));
  db_.open_.push_back(db_.outcomes_.size());
}

void Database::Transaction::commit() {
  // Releasing an inner savepoint folds it into the one around it; releasing the outermost commits.
  db_.exec("RELEASE step" + std::to_string(db_.open_.size() - 1));
  done_ = true;
  db_.open_.pop_back();
  if (!db_.open_.empty()) return;  // its outcomes now go with the one around it
  // The list is moved out before any callback runs, so a callback that calls onOutcome with no
  // transaction open finds an empty list and runs at once.
  auto outcomes = std::move(db_.outcomes_);
  db_.outcomes_.clear();
  for (auto& o : outcomes)
    if (o.committed) o.committed();
}

Database::Transaction::~Transaction() {
  if (done_) return;
  const std::string name = "step" + std::to_string(db_.open_.size() - 1);
  // A failed statement may have ended the whole transaction already.
  if (!sqlite3_get_autocommit(db_.db_)) {
    try {
      db_.exec("ROLLBACK TO " + name);
      db_.exec("RELEASE " + name);
    } catch (...) {
    }
  }
  // Every outcome from `first` on belongs to this transaction or to inner ones it holds. Example:
  // the outer one gained outcomes 0 and 1, an inner one opened with first = 2 and added outcome 2;
  // undoing the inner one runs and drops only outcome 2.
  const std::size_t first = db_.open_.back();
  db_.open_.pop_back();
  std::vector<Outcome> undone(std::make_move_iterator(db_.outcomes_.begin() + static_cast<std::ptrdiff_t>(first)),
                              std::make_move_iterator(db_.outcomes_.end()));
  db_.outcomes_.resize(first);
  for (auto& o : undone)
    if (o.rolledBack) o.rolledBack();
}

void Database::onOutcome(std::function<void()> committed, std::function<void()> rolledBack) {
  std::lock_guard lock(mutex_);
  // With nothing open, `committed` runs now and `rolledBack` is dropped.
  if (open_.empty()) {
    if (committed) committed();
    return;
  }
  outcomes_.push_back({std::move(committed), std::move(rolledBack)});
}

}  // namespace standin
