#pragma once
// The instruction cache: records kept in the table "Task" so that lists seen online can be
// shown again without a connection. One row per instruction id.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Model/BaseDao/BaseDao.h"
#include "Model/CLMessage.h"

class TaskDao : public BaseDao {
 public:
  static constexpr const char* kTableName = "Task";

  // Creates the table when the database has none (a table that exists is used as it is).
  TaskDao();

  std::string getCreateSQL() const override;
  bool createTable();

  // Stores each record, replacing the row of its id, all in one transaction: NO (and
  // nothing stored) when one of them fails or there is no database. The flag has no effect.
  bool insertQalProducts(const std::vector<std::shared_ptr<CLMessage>>& records, bool isDelete);
  // Stores one record in place of the row of its id; NO when it was not stored (the old
  // row then stays).
  bool insertQalProduct(const CLMessage& record);

  // The records of a user (of everyone for an id of 0 or less), newest first.
  std::vector<std::shared_ptr<CLMessage>> getQalProduct(std::int32_t userId);
  // Day groups of 24-hour windows counted back from now: page p covers `pageSize` windows
  // after the (p - 1) * pageSize before it. Only completed records ("status" 3) count;
  // windows without records are left out.
  std::vector<std::shared_ptr<Alllocus_log>> getLocus(std::int32_t userId, std::int32_t page, std::int32_t pageSize);
  // The records of a user not yet sent ("senderState" "0"); every record for an id of 0 or less.
  std::vector<std::shared_ptr<CLMessage>> getNotSenderQalProduct(std::int32_t userId);
  // The records of a query on the table, its values bound.
  std::vector<std::shared_ptr<CLMessage>> getProductForSql(const std::string& sql, const std::vector<DBValue>& values);

  // Answers YES at once; the row of the record's id is deleted afterwards on the main thread.
  bool updateProductState(const CLMessage& record);
  bool deleteAllRows();
  bool startInsert();
  bool endInsert();

 private:
  // Writes one record in place of its row on `c`; the caller owns the transaction.
  static bool replaceRow(DBConnection& c, const CLMessage& record);
};
