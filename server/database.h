#pragma once
// The stand-in server's SQLite store: one connection, used by one thread at a time.
#include <cstdint>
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

 private:
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
};

}  // namespace standin
