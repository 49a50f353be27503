#pragma once
// Base of the table-access classes: each object takes a fresh connection and queue of the
// shared database when it is made and keeps them for its life.
#include <memory>
#include <string>

#include "Model/BaseDao/DB.h"
#include "platform/foundation/object.h"

class BaseDao : public platform::Object {
 public:
  BaseDao();
  ~BaseDao() override = default;

  // `pattern` with the table name put in for its "%@"; the name is always a class's own
  // constant, never outside input.
  static std::string SQL(const std::string& pattern, const std::string& tableName);

  // The table's CREATE TABLE text; each table class gives its own.
  virtual std::string getCreateSQL() const { return {}; }

  // 2: no table of that name; 1: its stored CREATE text differs from `getCreateSQL`;
  // 0: the texts are equal.
  int checkWithtableName(const std::string& tableName);

  const std::shared_ptr<DBConnection>& db() const { return db_; }
  void setDb(std::shared_ptr<DBConnection> db) { db_ = std::move(db); }
  const std::shared_ptr<DBQueue>& queue() const { return queue_; }
  void setQueue(std::shared_ptr<DBQueue> queue) { queue_ = std::move(queue); }

 private:
  std::shared_ptr<DBConnection> db_;
  std::shared_ptr<DBQueue> queue_;
};
