#pragma once
// The stand-in server's SQLite store: one connection, used by one thread at a time.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace standin {

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Database {
 public:
  // ":memory:" keeps everything in memory (tests); a path keeps a file.
  explicit Database(const std::string& path = ":memory:");
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without results (schemas). Throws on failure.
  void exec(const std::string& sql);
  // One statement with bound values ("?"); every row as an object of column name to value
  // (integers, reals, texts, null). Throws on failure.
  std::vector<nlohmann::json> query(const std::string& sql, const std::vector<Value>& args = {});
  std::optional<nlohmann::json> queryOne(const std::string& sql, const std::vector<Value>& args = {});
  // One statement with bound values; returns the row id it inserted (for INSERT).
  std::int64_t run(const std::string& sql, const std::vector<Value>& args = {});
  // Rows changed by the last run().
  int changes() const;

  // Hold it to run several statements as one step.
  std::recursive_mutex& mutex() { return mutex_; }

  // Statements that stand or fall together, under the store's lock: commit() keeps them,
  // leaving the scope without it undoes them. One may be opened inside another; only the
  // outermost commit is kept for good.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

   private:
    Database& db_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool done_ = false;
  };
  // What goes with the open transaction's outcome outside the store (a file written or
  // removed): `committed` runs once the outermost transaction commits, `rolledBack` once
  // the one open now is undone. Without an open transaction `committed` runs at once.
  void onOutcome(std::function<void()> committed, std::function<void()> rolledBack = {});

 private:
  struct Outcome {
    std::function<void()> committed;
    std::function<void()> rolledBack;
  };
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  // Open transactions: the first of `outcomes_` each of them gained.
  std::vector<std::size_t> open_;
  std::vector<Outcome> outcomes_;
};

}  // namespace standin
