/*
 * Serves the signed-in person's company directory over six routes: people and departments, those
 * directly below someone, adding and changing a person, and a person's visits summed per customer.
 * Each handler reads its parameters from ctx.data, takes the store's lock, checks the caller's
 * rights through the access helpers, and only then reads or writes the users, departments and
 * visits tables. Paged lists share pageOf, whose limit and offset values follow each query's own
 * arguments. They also share people, which turns each matching id into a users::userEntity record.
 * seedDemo adjusts the demonstration rows once they exist.
 */
#include "server/staff.h"

#include <ctime>
#include <optional>

#include "server/access.h"
#include "server/customers.h"
#include "server/server.h"
#include "server/signing.h"
#include "server/users.h"

namespace standin::staff {

namespace {

using nlohmann::json;

// The text every refusal in this file returns, always with code 3.
constexpr const char* kRefused = "无权操作";
// Passed to wholeParam as the largest pageSize accepted.
constexpr std::int64_t kMostPerPage = 1000;

// The signer's id with both role tests read once, so add and modify judge rights on a single
// reading taken under the lock.
struct Caller {
  std::int64_t id = 0;
  bool boss = false;
  bool manager = false;
};

Caller caller(Context& ctx) {
  const auto self = ctx.session->userId;
  return {self, access::isBoss(ctx.db, self), access::isManager(ctx.db, self)};
}

// "LIMIT ? OFFSET ?" of the request's "page" and "pageSize" (no page size: everything).
std::vector<Value> pageOf(const json& d) {
  // page defaults to 1 and matters only with a page size: page 3 of size 20 gives LIMIT 20 OFFSET
  // 40.
  const std::int64_t page = wholeParam(d, "page", 1, kMaxWireInt).value_or(1);
  const auto pageSize = wholeParam(d, "pageSize", 1, kMostPerPage);
  // A limit of -1 with offset 0 is the no-page-size pair; subordinates passes the same pair
  // directly.
  if (!pageSize) return {std::int64_t{-1}, std::int64_t{0}};
  return {*pageSize, (page - 1) * *pageSize};
}

// where is fixed text from this file's callers; args must hold its values first, then the limit
// and offset that close the query. Deleted rows are left out, and ascending ids keep pages from
// overlapping.
json people(Context& ctx, const std::string& where, std::vector<Value> args) {
  json out = json::array();
  for (const auto& p : ctx.db.query("SELECT id FROM users WHERE del = 0 AND " + where + " ORDER BY id LIMIT ? OFFSET ?",
                                    args))
    out.push_back(users::userEntity(ctx.db, p["id"].get<std::int64_t>()));
  return out;
}

// The company's directory, readable by everyone in it.
Reply list(Context& ctx) {
  // The customer id narrows nothing in the query: it only makes the listing depend on the signer
  // having seen that customer, and 0 or absent skips the check.
  const auto customer = wholeParam(ctx.data, "customerId", 0, kMaxWireInt).value_or(0);
  std::lock_guard lock(ctx.db.mutex());
  if (customer > 0 && !customers::seenCustomer(ctx.db, ctx.session->userId, customer)) return envelope(3, kRefused);
  auto args = pageOf(ctx.data);
  // The company id goes first to match the placeholder order: company_id, then LIMIT and OFFSET.
  args.insert(args.begin(), ctx.session->companyId);
  return success(people(ctx, "company_id = ?", std::move(args)));
}

Reply departments(Context& ctx) {
  // Paging is read before the lock because it needs no store access.
  auto args = pageOf(ctx.data);
  args.insert(args.begin(), ctx.session->companyId);
  json out = json::array();
  std::lock_guard lock(ctx.db.mutex());
  for (const auto& r : ctx.db.query("SELECT id, name FROM departments WHERE company_id = ? ORDER BY id LIMIT ? OFFSET ?",
                                    args))
    out.push_back({{"id", r["id"]}, {"name", r["name"]}});
  return success(out);
}

// Those directly below a person the signer reads (no "id": the signer).
Reply subordinates(Context& ctx) {
  const std::int64_t self = ctx.session->userId;
  // Whatever id is read, the query below also filters by the signer's company.
  const std::int64_t of = wholeParam(ctx.data, "id", 1, kMaxWireInt).value_or(self);
  std::lock_guard lock(ctx.db.mutex());
  if (!access::mayRead(ctx.db, self, of)) return envelope(3, kRefused);
  // Subordinates are never paged: -1 and 0 follow the two filter values.
  return success(people(ctx, "sup_user = ? AND company_id = ?", {of, ctx.session->companyId, std::int64_t{-1}, std::int64_t{0}}));
}

// "roleIds" as sent: nothing when left out; a text other than one known role throws.
std::optional<std::string> roleParam(const json& d) {
  // Example: "|1|2|" is neither empty nor one of the three texts, so it throws.
  const std::string roles = textParam(d, "roleIds", 16);
  if (roles.empty()) return std::nullopt;
  if (roles != "|1|" && roles != "|2|" && roles != "|3|") throw BadParameter("roleIds");
  return roles;
}

// A department of the signer's company, or none (0).
bool ownDepartment(Context& ctx, std::int64_t depId) {
  // Department 0 means none and always passes. Any other id must be a row of the signer's company,
  // so another company's department is refused like one that does not exist.
  return depId == 0 ||
         ctx.db.queryOne("SELECT id FROM departments WHERE id = ? AND company_id = ?", {depId, ctx.session->companyId});
}

bool mobileTaken(Context& ctx, const std::string& mobile, std::int64_t besides) {
  // besides leaves out the person being changed, so keeping one's own number is no clash; add
  // passes 0. Deleted rows still count, matching the UNIQUE mobile column in the users table.
  return ctx.db.queryOne("SELECT id FROM users WHERE mobile = ? AND id <> ?", {mobile, besides}).has_value();
}

// A boss or a manager adds a person under themselves, who has not signed in yet.
Reply add(Context& ctx) {
  const auto& d = ctx.data;
  // Parameters are read before the lock; roleParam can throw on an unknown role text before any
  // rights are checked.
  if (!d.is_object()) return envelope(3, "参数错误");
  const std::string mobile = textParam(d, "mobile", 32), realname = textParam(d, "realname", 256);
  const auto roles = roleParam(d);
  const std::int64_t depId = wholeParam(d, "depId", 0, kMaxWireInt).value_or(0);
  const std::int64_t sex = wholeParam(d, "sex", 0, 2).value_or(0);
  std::lock_guard lock(ctx.db.mutex());
  const auto me = caller(ctx);
  // Rights come before the field checks, so plain staff are refused whatever they send. Only a
  // boss may add a boss; a manager may add managers and staff.
  if (!me.boss && !me.manager) return envelope(3, kRefused);
  if (roles == "|1|" && !me.boss) return envelope(3, kRefused);
  if (mobile.empty()) return envelope(3, "手机号不能为空");
  if (realname.empty()) return envelope(3, "姓名不能为空");
  if (!ownDepartment(ctx, depId)) return envelope(3, kRefused);
  if (mobileTaken(ctx, mobile, 0)) return envelope(3, "该手机号已注册");
  users::NewUser u;
  u.mobile = mobile;
  // Nobody knows this password: the person sets one of their own before signing in.
  u.password = randomHex(16);
  u.realname = realname;
  // Without roleIds the new person is staff, placed directly below the caller.
  u.roleIds = roles.value_or("|3|");
  u.companyId = ctx.session->companyId;
  u.depId = depId;
  u.supUser = me.id;
  u.sex = static_cast<int>(sex);
  u.position = textParam(d, "position", 256);
  u.email = textParam(d, "email", 256);
  u.avatar = textParam(d, "avatar", 2048);
  const auto id = users::addUser(ctx.db, u);
  return success({{"id", id}}, "添加成功");
}

// Oneself (keeping one's role), a boss anyone of the company, a manager those below.
Reply modify(Context& ctx) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  const auto id = wholeParam(d, "id", 1, kMaxWireInt);
  if (!id) return envelope(3, "参数错误");
  const auto roles = roleParam(d);
  const auto depId = wholeParam(d, "depId", 0, kMaxWireInt);
  const auto sex = wholeParam(d, "sex", 0, 2);
  std::lock_guard lock(ctx.db.mutex());
  const auto me = caller(ctx);
  auto them = ctx.db.queryOne("SELECT role_ids, company_id FROM users WHERE id = ? AND del = 0", {*id});
  // A missing, deleted or other-company id gets the same refusal, so the answer does not tell
  // these apart.
  if (!them || (*them)["company_id"].get<std::int64_t>() != ctx.session->companyId) return envelope(3, kRefused);
  const bool self = *id == me.id;
  // A boss reaches anyone of the company, other bosses included; a manager reaches only those
  // isAbove finds below them.
  const bool allowed = self || me.boss || (me.manager && access::isAbove(ctx.db, me.id, *id));
  if (!allowed) return envelope(3, kRefused);
  // People editing themselves may resend their current role but not another one.
  if (roles && self && *roles != (*them)["role_ids"].get<std::string>()) return envelope(3, kRefused);
  if (roles == "|1|" && !me.boss) return envelope(3, kRefused);
  // depId holds a value whenever it was sent, 0 included, so sending 0 passes ownDepartment and
  // later clears the department.
  if (depId && !ownDepartment(ctx, *depId)) return envelope(3, kRefused);
  const std::string mobile = textParam(d, "mobile", 32);
  if (!mobile.empty() && mobileTaken(ctx, mobile, *id)) return envelope(3, "该手机号已注册");
  // What the request leaves out stays as it was.
  const std::pair<const char*, std::size_t> texts[] = {
      {"mobile", 32}, {"realname", 256}, {"avatar", 2048}, {"email", 256}};
  // An empty text counts as not sent, so these four fields cannot be cleared. position, tested
  // with contains, can be set to empty.
  for (const auto& [key, most] : texts) {
    const std::string value = textParam(d, key, most);
    if (!value.empty()) ctx.db.run(std::string("UPDATE users SET ") + key + " = ? WHERE id = ?", {value, *id});
  }
  if (d.contains("position"))
    ctx.db.run("UPDATE users SET position = ? WHERE id = ?", {textParam(d, "position", 256), *id});
  if (roles) ctx.db.run("UPDATE users SET role_ids = ? WHERE id = ?", {*roles, *id});
  if (depId) ctx.db.run("UPDATE users SET dep_id = ? WHERE id = ?", {*depId, *id});
  // sex is applied even when it is 0, because the optional holds a value.
  if (sex) ctx.db.run("UPDATE users SET sex = ? WHERE id = ?", {*sex, *id});
  // update_time changes on every allowed request, even one that sets nothing else.
  ctx.db.run("UPDATE users SET update_time = ? WHERE id = ?", {now(), *id});
  return success(nullptr, "修改成功");
}

// A person's sales records, one row per customer visited, the latest visited first.
Reply traces(Context& ctx) {
  const std::int64_t self = ctx.session->userId;
  // A missing staffId means the signer.
  const std::int64_t of = wholeParam(ctx.data, "staffId", 1, kMaxWireInt).value_or(self);
  auto args = pageOf(ctx.data);
  // The person's id goes before LIMIT and OFFSET, matching the query's placeholders.
  args.insert(args.begin(), of);
  std::lock_guard lock(ctx.db.mutex());
  if (!access::mayRead(ctx.db, self, of)) return envelope(3, kRefused);
  json out = json::array();
  // One row per customer, with the count and latest add_time of the person's undeleted visits to
  // undeleted customers. Equal times fall back to customer id, so paging is stable.
  for (const auto& r : ctx.db.query(
           "SELECT v.customer_id, c.name, c.status, COUNT(*) AS n, MAX(v.add_time) AS last FROM visits v "
           "JOIN customers c ON c.id = v.customer_id WHERE v.user_id = ? AND v.del = 0 AND c.del = 0 "
           "GROUP BY v.customer_id ORDER BY last DESC, v.customer_id DESC LIMIT ? OFFSET ?",
           args))
    out.push_back({{"customerId", r["customer_id"]},
                   {"customerName", r["name"]},
                   {"status", r["status"]},
                   {"traceNum", r["n"]},
                   {"lastConnectTime", r["last"]}});
  return success(out);
}

// The demonstration company's tiles: everybody but one has signed in on a phone (the
// list offers to remind that one), and each counts the instructions seeded for them
// (those sent through the server count themselves).
void seedDemo(Database& db) {
  // This touches every user row, not one company; only the row with kDemoNeverSignedIn keeps
  // is_login at 0.
  db.run("UPDATE users SET is_login = 1 WHERE mobile <> ?", {std::string(kDemoNeverSignedIn)});
  // Each user's instruction_num becomes the number of instructions rows for them at the time this
  // runs.
  db.run("UPDATE users SET instruction_num = (SELECT COUNT(*) FROM instructions i WHERE i.user_id = users.id)");
}

}  // namespace

Feature feature() {
  // The second slot is nullptr, so this feature creates no tables of its own. Every route needs a
  // signed request, and the handlers read ctx.session without checking it.
  return Feature{
      "staff",
      nullptr,
      [](RouteRegistry& r) {
        r.add("API/spot/staff/list.do", Access::Signed, list);
        r.add("API/spot/department/list.do", Access::Signed, departments);
        r.add("API/spot/staff/get.do", Access::Signed, subordinates);
        r.add("API/spot/staff/add.do", Access::Signed, add);
        r.add("API/spot/staff/modify.do", Access::Signed, modify);
        r.add("API/spot/staff/trace/list.do", Access::Signed, traces);
      },
      seedDemo,
  };
}

}  // namespace standin::staff
