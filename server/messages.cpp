/*
 * Stores and serves comments on reports and visits in the messages table. Both routes first pass
 * through target, which checks that the posted userId and companyId are the session's and that the
 * signer may see the named report or visit, before any comment is read or written. add then stores
 * the text with addMessage, and list joins each comment with its author's name, sex and avatar.
 * addMessage and countFor work on the table directly, with no access check; their callers supply
 * the company.
 */
#include "server/messages.h"

#include <ctime>
#include <optional>

#include "server/access.h"
#include "server/customers.h"
#include "server/server.h"

namespace standin::messages {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS messages (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  ref_type INTEGER NOT NULL,
  ref_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  content TEXT NOT NULL,
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  del INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS messages_by_target ON messages(company_id, ref_type, ref_id, id);
)sql";

constexpr std::size_t kLongestComment = 4096;
constexpr std::int64_t kReportComments = 1;
constexpr std::int64_t kVisitComments = 2;

// The signer, the signer's company and the target named by "data". Anything else is
// refused before a comment is read or written: nothing outside one's company is touched.
struct Target {
  std::int64_t refType = 0;
  std::int64_t refId = 0;
};

std::optional<Target> target(Context& ctx) {
  const auto& d = ctx.data;
  // A missing or out-of-range userId or companyId compares unequal to the session's, so it is
  // refused like a wrong one.
  if (!d.is_object() || wholeParam(d, "userId", 0, kMaxWireInt) != ctx.session->userId ||
      wholeParam(d, "companyId", 0, kMaxWireInt) != ctx.session->companyId)
    return std::nullopt;
  const auto refType = wholeParam(d, "refType", 1, 2);
  const auto refId = wholeParam(d, "refId", 1, kMaxWireInt);
  // Only bad input throws here; refType is limited to 1 or 2, so exactly one of the two checks
  // below always runs.
  if (!refType || !refId) throw BadParameter("refType, refId");
  // A report's comments are its readers' only (its author and those above): the id alone
  // names any report of any company.
  if (*refType == kReportComments) {
    // Deleted reports (del = 1) are not found, so their comments can be neither read nor added.
    auto report = ctx.db.queryOne("SELECT user_id FROM reports WHERE id = ? AND del = 0", {*refId});
    if (!report || !access::mayRead(ctx.db, ctx.session->userId, (*report)["user_id"].get<std::int64_t>()))
      return std::nullopt;
  }
  // A visit's replies are those of whoever sees its customer.
  if (*refType == kVisitComments) {
    auto visit = ctx.db.queryOne("SELECT customer_id FROM visits WHERE id = ? AND del = 0", {*refId});
    if (!visit || !customers::seenCustomer(ctx.db, ctx.session->userId, (*visit)["customer_id"].get<std::int64_t>()))
      return std::nullopt;
  }
  return Target{*refType, *refId};
}

Reply add(Context& ctx) {
  const auto t = target(ctx);
  // A refused target gets code 3 with a message rather than an exception.
  if (!t) return envelope(3, "无权操作");
  const std::string content = textParam(ctx.data, "content", kLongestComment);
  // Content that is empty after textParam, which is capped at kLongestComment (4096), is refused
  // before anything is stored.
  if (content.empty()) return envelope(3, "请输入评论内容");
  // The comment is always stored under the session's company and user, never the posted ones.
  addMessage(ctx.db, ctx.session->companyId, ctx.session->userId, t->refType, t->refId, content, now());
  return success(nullptr, "评论成功");
}

Reply list(Context& ctx) {
  const auto t = target(ctx);
  if (!t) return envelope(3, "无权查看");
  // Filtering by the session's company as well as the target keeps comments stored under another
  // company with the same refId out. The inner join drops any comment whose author has no users
  // row.
  auto rows = ctx.db.query(
      "SELECT m.*, u.realname, u.sex, u.avatar FROM messages m JOIN users u ON u.id = m.user_id "
      "WHERE m.company_id = ? AND m.ref_type = ? AND m.ref_id = ? AND m.del = 0 ORDER BY m.id",
      {ctx.session->companyId, t->refType, t->refId});
  nlohmann::json ret = nlohmann::json::array();
  for (const auto& r : rows)
    ret.push_back({{"id", r["id"]},
                   {"userId", r["user_id"]},
                   {"content", r["content"]},
                   {"addTime", r["add_time"]},
                   {"updateTime", r["update_time"]},
                   {"del", r["del"]},
                   {"refType", r["ref_type"]},
                   {"refId", r["ref_id"]},
                   {"userName", r["realname"]},
                   {"sex", r["sex"]},
                   {"userAvatar", r["avatar"]}});
  return success(ret);
}

}  // namespace

// update_time starts equal to add_time.
std::int64_t addMessage(Database& db, std::int64_t companyId, std::int64_t userId, std::int64_t refType,
                        std::int64_t refId, const std::string& content, std::int64_t addTime) {
  return db.run(
      "INSERT INTO messages (company_id, ref_type, ref_id, user_id, content, add_time, update_time) VALUES (?, ?, "
      "?, ?, ?, ?, ?)",
      {companyId, refType, refId, userId, content, addTime, addTime});
}

std::int64_t countFor(Database& db, std::int64_t companyId, std::int64_t refType, std::int64_t refId) {
  auto row = db.queryOne(
      "SELECT COUNT(*) AS n FROM messages WHERE company_id = ? AND ref_type = ? AND ref_id = ? AND del = 0",
      {companyId, refType, refId});
  // COUNT(*) always yields a row; the 0 covers only a query that returns nothing.
  return row ? (*row)["n"].get<std::int64_t>() : 0;
}

Feature feature() {
  return Feature{
      "messages",
      [](Database& db) { db.exec(kSchema); },
      [](RouteRegistry& r) {
        r.add("API/spot/message/add.do", Access::Signed, add);
        r.add("API/spot/message/list.do", Access::Signed, list);
      },
      nullptr,  // the reports' demonstration comments come with the demonstration reports
  };
}

}  // namespace standin::messages
