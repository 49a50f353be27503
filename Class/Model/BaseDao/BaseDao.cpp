/*
 * Each table object takes its connection from getDatabase, which re-creates the shared pair, and
 * then the queue of that same pair.
 */
#include "Model/BaseDao/BaseDao.h"

BaseDao::BaseDao() {
  auto shared = DB::sharedInstance();
  db_ = shared->getDatabase();
  queue_ = shared->getDatabaseQueue();
}

std::string BaseDao::SQL(const std::string& pattern, const std::string& tableName) {
  std::string out = pattern;
  // The search resumes past the inserted name, so a table name that holds "%@" is not expanded
  // again.
  for (std::size_t at = out.find("%@"); at != std::string::npos; at = out.find("%@", at + tableName.size()))
    out.replace(at, 2, tableName);
  return out;
}

int BaseDao::checkWithtableName(const std::string& tableName) {
  if (!db_) return 2;
  std::optional<std::string> stored;
  db_->executeQuery("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", {tableName},
                    [&](const DBRow& row) {
                      if (!stored) stored = row.text("sql");
                    });
  if (!stored) return 2;
  return *stored == getCreateSQL() ? 0 : 1;
}
