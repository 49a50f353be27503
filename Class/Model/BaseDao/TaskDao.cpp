/*
 * Stores CLMessage records in the table "Task" and reads them back. Writes go through rowValues,
 * which turns a record into 29 bound values in the order of kColumns. They then go through
 * replaceRow, which deletes the row of the record's id and inserts the new one on a connection
 * whose transaction the caller opens with queue()->inTransaction. Reads go through
 * getProductForSql, which runs a query on db() and turns each row into a record with
 * recordFromRow. startInsert and endInsert open and close a transaction on db() by hand and are
 * used as a pair.
 */
#include "Model/BaseDao/TaskDao.h"

#include "Core/Utility.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/text.h"

namespace text = platform::text;

namespace {

// getLocus steps its windows by this, so window k of page p has offset (pageSize * (p - 1) + k) *
// kDay; page 2 of size 7 gives 604800 for k = 0.
constexpr std::int64_t kDay = 86400;

// Most columns are TEXT, add_time and update_time are INTEGER, and taskid is the primary key,
// which gives the one row per id that replaceRow relies on.
const char* kCreate =
    "CREATE TABLE \"Task\" (taskid TEXT NOT NULL, mid TEXT, user_id TEXT, from_user TEXT, operator TEXT, "
    "name TEXT, type TEXT, level TEXT, description TEXT, add_time INTEGER, update_time INTEGER, status TEXT, "
    "target TEXT, memo TEXT, location_id TEXT, country TEXT, province TEXT, city TEXT, district TEXT, "
    "address TEXT, longitude TEXT, latitude TEXT, text_string TEXT, voice_index TEXT, video_index TEXT, "
    "image_index TEXT, start_time TEXT, end_time TEXT, senderState, PRIMARY KEY (taskid))";

// This order is the order of rowValues and of the ?1 to ?29 placeholders in replaceRow, so a new
// column means changing all three together with kCreate.
const char* kColumns =
    "taskid, mid, user_id, from_user, operator, name, type, level, description, add_time, update_time, status, "
    "target, memo, location_id, country, province, city, district, address, longitude, latitude, text_string, "
    "voice_index, video_index, image_index, start_time, end_time, senderState";

// Every statement in this file writes its table as %@ and goes through this helper with
// kTableName.
std::string sqlFor(const std::string& pattern) { return BaseDao::SQL(pattern, TaskDao::kTableName); }

// A field that holds nothing is stored as NULL.
DBValue textOrNull(const std::string& s) { return s.empty() ? DBValue{} : DBValue{s}; }
// Integers, ids and times included, are bound as their decimal text, so 42 becomes "42".
DBValue number(std::int64_t v) { return text::formatInt(v); }

// A zero number still gives "0" rather than NULL, because only empty strings become NULL;
// longitude and latitude are formatted as doubles from the float fields.
std::vector<DBValue> rowValues(const CLMessage& m) {
  return {number(m.instructionId()),
          textOrNull(m.mid()),
          number(m.userId()),
          number(m.fromUser()),
          number(m.operatorer()),
          textOrNull(m.name()),
          textOrNull(m.type()),
          textOrNull(m.level()),
          textOrNull(m.description()),
          number(m.addTime()),
          number(m.updateTime()),
          number(m.status()),
          number(m.target()),
          textOrNull(m.memo()),
          number(m.locationId()),
          textOrNull(m.country()),
          textOrNull(m.province()),
          textOrNull(m.city()),
          textOrNull(m.district()),
          textOrNull(m.address()),
          text::formatDouble(m.longitude()),
          text::formatDouble(m.latitude()),
          textOrNull(m.textString()),
          textOrNull(m.voiceIndex()),
          textOrNull(m.videoIndex()),
          textOrNull(m.imageIndex()),
          number(m.startTime()),
          number(m.endTime()),
          number(m.senderStat())};
}

// Each column is read by name, so the order of columns in the query does not matter; ids and
// counters are narrowed to 32 bits as the record holds them. The content is built with the mid as
// picture id, and the height grows from the record's default.
std::shared_ptr<CLMessage> recordFromRow(const DBRow& r) {
  auto m = std::make_shared<CLMessage>();
  m->setInstructionId(static_cast<std::int32_t>(r.integer("taskid")));
  m->setMid(r.text("mid"));
  m->setUserId(static_cast<std::int32_t>(r.integer("user_id")));
  m->setFromUser(static_cast<std::int32_t>(r.integer("from_user")));
  m->setOperatorer(static_cast<std::int32_t>(r.integer("operator")));
  m->setName(r.text("name"));
  m->setType(r.text("type"));
  m->setLevel(r.text("level"));
  m->setDescription(r.text("description"));
  m->setAddTime(r.integer("add_time"));
  m->setUpdateTime(r.integer("update_time"));
  m->setStatus(static_cast<std::int32_t>(r.integer("status")));
  m->setTarget(static_cast<std::int32_t>(r.integer("target")));
  m->setMemo(r.text("memo"));
  m->setLocationId(static_cast<std::int32_t>(r.integer("location_id")));
  m->setCountry(r.text("country"));
  m->setProvince(r.text("province"));
  m->setCity(r.text("city"));
  m->setDistrict(r.text("district"));
  m->setAddress(r.text("address"));
  m->setLongitude(static_cast<float>(r.real("longitude")));
  m->setLatitude(static_cast<float>(r.real("latitude")));
  m->setTextString(r.text("text_string"));
  m->setVoiceIndex(r.text("voice_index"));
  m->setVideoIndex(r.text("video_index"));
  m->setImageIndex(r.text("image_index"));
  m->setStartTime(static_cast<std::int64_t>(r.real("start_time")));
  m->setEndTime(r.integer("end_time"));
  m->setSenderStat(static_cast<std::int32_t>(r.integer("senderState")));
  m->buildMessageContent(m->mid());
  return m;
}

}  // namespace

// Only a result of 2 from checkWithtableName leads to createTable; any other result leaves the
// table as it is.
TaskDao::TaskDao() {
  if (checkWithtableName(kTableName) == 2) createTable();
}

std::string TaskDao::getCreateSQL() const { return kCreate; }

bool TaskDao::createTable() { return db() && db()->executeUpdate(getCreateSQL()); }

// The delete's result is not checked, since a new id has no row to delete; the insert alone
// decides the result, and its error code and message are logged.
bool TaskDao::replaceRow(DBConnection& c, const CLMessage& record) {
  c.executeUpdate(sqlFor("DELETE FROM %@ WHERE taskid = ?1"), {number(record.instructionId())});
  const bool ok = c.executeUpdate(
      sqlFor(std::string("INSERT INTO %@ (") + kColumns +
             ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
             "?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29)"),
      rowValues(record));
  if (!ok) platform::Log::error("Error " + text::formatInt(c.lastErrorCode()) + "," + c.lastErrorMessage());
  return ok;
}

bool TaskDao::insertQalProduct(const CLMessage& record) {
  if (!queue()) {
    platform::Log::error("the task cache has no database");
    return false;
  }
  // The delete and the insert in one transaction: a failed insert keeps the old row.
  return queue()->inTransaction([&](DBConnection& c) { return replaceRow(c, record); });
}

bool TaskDao::insertQalProducts(const std::vector<std::shared_ptr<CLMessage>>& records, bool) {
  if (!queue()) {
    platform::Log::error("the task cache has no database");
    return false;
  }
  // An empty list succeeds without opening a transaction.
  if (records.empty()) return true;
  // One transaction for the whole list: one commit instead of one per statement, and a
  // failure leaves the cache as it was.
  return queue()->inTransaction([&](DBConnection& c) {
    // A null entry ends the loop as a failed insert does, but writes no log line.
    for (const auto& r : records)
      if (!r || !replaceRow(c, *r)) return false;
    return true;
  });
}

std::vector<std::shared_ptr<CLMessage>> TaskDao::getProductForSql(const std::string& sql,
                                                                  const std::vector<DBValue>& values) {
  std::vector<std::shared_ptr<CLMessage>> out;
  if (!db()) return out;
  // The callback runs once per row in result order, so out keeps the query's ORDER BY.
  const bool ok = db()->executeQuery(sql, values, [&](const DBRow& row) { out.push_back(recordFromRow(row)); });
  if (!ok) out.clear();  // a failed query gives no rows
  return out;
}

std::vector<std::shared_ptr<CLMessage>> TaskDao::getQalProduct(std::int32_t userId) {
  const std::string select = std::string("SELECT ") + kColumns + " FROM %@";
  // Ids of 0 or less take the second query, which binds nothing and returns every user's rows.
  if (userId > 0)
    return getProductForSql(sqlFor(select + " WHERE user_id = ?1 ORDER BY add_time DESC"), {number(userId)});
  return getProductForSql(sqlFor(select + " ORDER BY add_time DESC"), {});
}

std::vector<std::shared_ptr<CLMessage>> TaskDao::getNotSenderQalProduct(std::int32_t userId) {
  const std::string select = std::string("SELECT ") + kColumns + " FROM %@";
  if (userId > 0)
    return getProductForSql(sqlFor(select + " WHERE user_id = ?1 AND senderState = '0'"), {number(userId)});
  return getProductForSql(sqlFor(select), {});
}

std::vector<std::shared_ptr<Alllocus_log>> TaskDao::getLocus(std::int32_t userId, std::int32_t page,
                                                             std::int32_t pageSize) {
  std::vector<std::shared_ptr<Alllocus_log>> groups;
  if (pageSize <= 0) return groups;
  // 64-bit: a far page times its size in seconds overflows 32 bits.
  std::int64_t offset = static_cast<std::int64_t>(pageSize) * (static_cast<std::int64_t>(page) - 1) * kDay;
  std::string sql = std::string("SELECT ") + kColumns + " FROM %@ WHERE status = ?1";
  // status is bound as the number 3 at ?1.
  std::vector<DBValue> fixed{std::int64_t{3}};
  if (userId > 0) {
    sql += " AND user_id = ?2";
    fixed.push_back(number(userId));
  }
  // The time bounds take the next placeholders: ?2 and ?3 without a user filter, ?3 and ?4 with
  // one.
  const int lower = static_cast<int>(fixed.size()) + 1;
  if (page > 0)
    sql += " AND add_time > ?" + text::formatInt(lower) + " AND add_time < ?" + text::formatInt(lower + 1);
  sql += " ORDER BY add_time DESC";
  sql = sqlFor(sql);
  // One query runs per window, and the offset grows by one day each pass.
  for (std::int32_t k = 0; k < pageSize; ++k, offset += kDay) {
    std::vector<DBValue> values = fixed;
    if (page > 0) {
      // The add_time > bound comes from offset + kDay and the add_time < bound from offset, both
      // through Utility::timeintervalSinceTI; for k = 0 on page 1 these are 86400 and 0.
      values.emplace_back(Utility::timeintervalSinceTI(static_cast<double>(offset + kDay)));
      values.emplace_back(Utility::timeintervalSinceTI(static_cast<double>(offset)));
    }
    auto records = getProductForSql(sql, values);
    // Empty windows are skipped, so groups can hold fewer than pageSize entries and does not show
    // which windows were empty.
    if (records.empty()) continue;
    auto day = std::make_shared<Alllocus_log>();
    // The group takes the city and time of its first record, the newest under ORDER BY add_time
    // DESC.
    day->setCity(records.front()->city());
    day->setAddTime(records.front()->addTime());
    day->setChildList(std::move(records));
    groups.push_back(std::move(day));
  }
  return groups;
}

// The connection and the id are captured by value, so the posted delete runs after this returns;
// its outcome is never reported back.
bool TaskDao::updateProductState(const CLMessage& record) {
  auto c = db();
  const std::int32_t id = record.instructionId();
  platform::MainLoop::main().post([c, id] {
    if (c) c->executeUpdate(sqlFor("DELETE FROM %@ WHERE taskid = ?1"), {number(id)});
  });
  return true;
}

// Removes every row but keeps the table.
bool TaskDao::deleteAllRows() { return db() && db()->executeUpdate(sqlFor("DELETE FROM %@")); }

// Writes made between this call and endInsert share one transaction.
bool TaskDao::startInsert() { return db() && db()->beginTransaction(); }

bool TaskDao::endInsert() {
  // Without an open transaction there is nothing to commit, so the call fails.
  if (!db() || !db()->inTransaction()) return false;
  if (db()->commit()) return true;
  // A failed commit is rolled back so the connection does not stay inside the transaction.
  db()->rollback();
  return false;
}
