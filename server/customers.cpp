/*
 * Keeps the company's customers, their contacts, joint followers and visit rows in SQLite, decides
 * who may see or change a customer, and serves the customer list, detail, stage change and
 * create-or-edit routes. The feature's setup runs kSchema and then addMissingColumns, so older
 * stored files gain newer columns. Handlers parse parameters, then hold the database mutex while
 * they check access through maySee or mayEdit, both of which defer to access::mayRead and
 * access::mayChange on the customer's owner. Reads go through kCustomerSelect and are shaped by
 * customerJson. addCustomer, addContact, addFollower and addVisit are the shared writers that the
 * demo seed, the route handlers and the visit feature call.
 */
#include "server/customers.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "server/access.h"
#include "server/geocode.h"
#include "server/instructions.h"
#include "server/server.h"

namespace standin::customers {

namespace {

using nlohmann::json;

// customer_followers has no id column; its (customer_id, user_id) key allows one row per pair,
// which addFollower's INSERT OR IGNORE relies on. visits.images is JSON text, '[]' when empty.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS customers (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  name TEXT NOT NULL,
  status INTEGER NOT NULL DEFAULT 0,
  address TEXT NOT NULL DEFAULT '',
  longitude REAL NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  del INTEGER NOT NULL DEFAULT 0,
  website TEXT NOT NULL DEFAULT '',
  introduction TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS customers_by_company ON customers(company_id, id);
CREATE INDEX IF NOT EXISTS customers_by_user ON customers(user_id, id);
CREATE TABLE IF NOT EXISTS customer_contacts (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL,
  name TEXT NOT NULL DEFAULT '',
  telephone TEXT NOT NULL DEFAULT '',
  position TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS contacts_by_customer ON customer_contacts(customer_id, id);
CREATE TABLE IF NOT EXISTS customer_followers (
  customer_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  add_time INTEGER NOT NULL,
  PRIMARY KEY (customer_id, user_id)
);
CREATE INDEX IF NOT EXISTS followers_by_user ON customer_followers(user_id, customer_id);
CREATE TABLE IF NOT EXISTS visits (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  content TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  del INTEGER NOT NULL DEFAULT 0,
  longitude REAL NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  images TEXT NOT NULL DEFAULT '[]',
  voice TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS visits_by_user ON visits(user_id, add_time);
CREATE INDEX IF NOT EXISTS visits_by_customer ON visits(customer_id, add_time);
)sql";

// The demonstration company's customers, one at each of the geocoder's places so that the
// map picker finds their addresses: every stage, every person in charge, with contacts and
// joint followers. Who visits which on the last days follows: the signed-in demonstration
// person sees customers in today's statistics.
void seedDemo(Database& db) {
  // The first four users overall are taken, and the company is the first user's.
  auto people = db.query("SELECT id, company_id FROM users ORDER BY id LIMIT 4");
  if (people.empty()) return;
  const std::int64_t company = people[0]["company_id"].get<std::int64_t>();
  const std::int64_t today = instructions::dayStart(now());
  struct DemoCustomer {
    const char* name;
    const char* street;  // after the place's address
    const char* contact;
    const char* telephone;
    const char* position;
  };
  const DemoCustomer list[] = {
      {"北京明远贸易有限公司", "18 号", "赵明", "13911110001", "采购经理"},
      {"北京中关村海晟电子", "66 号", "钱海", "13911110002", "总经理"},
      {"天津百川纺织", "102 号", "孙川", "13911110003", "厂长"},
      {"上海恒达物流", "300 号", "李恒", "13911110004", "运营总监"},
      {"上海浦东瑞丰科技", "1000 号", "周瑞", "13911110005", "技术总监"},
      {"广州绿源农业", "208 号", "吴源", "13911110006", "销售主管"},
      {"深圳南山智能设备", "9 号", "郑智", "13911110007", "副总经理"},
      {"东莞新华模具厂", "88 号", "冯华", "13911110008", "厂长"},
      {"杭州曙光软件", "12 号", "陈曙", "13911110009", "项目经理"},
      {"南京玄武文化传媒", "45 号", "褚文", "13911110010", "市场经理"},
      {"成都春熙餐饮管理", "7 号", "卫春", "13911110011", "店长"},
      {"武汉江汉建材", "520 号", "蒋汉", "13911110012", "采购员"},
  };
  const auto& places = geocode::geocodePlaces();
  std::vector<std::int64_t> ids;
  std::vector<std::string> addresses;
  // The loop stops at the shorter of the demo list and the geocoder's places, so ids and addresses
  // may hold fewer than twelve entries.
  for (std::size_t i = 0; i < std::size(list) && i < places.size(); ++i) {
    const auto& place = places[i];
    const auto owner = people[i % people.size()]["id"].get<std::int64_t>();
    // Customers are nudged 0, 0.002 or 0.002·2 degrees east and south in turn; i = 4 gives 0.002.
    const double shift = 0.002 * static_cast<double>(i % 3);
    // status i % 6 covers stages 0 through 5. add_time is 30 - i days ago: i = 0 is 30 days back,
    // and i = 11 is 19.
    NewCustomer c{company, owner, list[i].name, static_cast<std::int64_t>(i % 6), place.formattedAddress + " " + list[i].street,
                  place.longitude + shift, place.latitude - shift, today - static_cast<std::int64_t>(30 - i) * 86400, "", ""};
    c.introduction = i % 2 == 0 ? "老客户，每季度回访一次" : "";
    ids.push_back(addCustomer(db, c));
    addresses.push_back(c.address);
    addContact(db, ids.back(), {list[i].contact, list[i].telephone, list[i].position, "", ""});
    // Every third customer also gets a front desk number; i = 3 ends in digit 3.
    if (i % 3 == 0) addContact(db, ids.back(), {"前台", "0571-8800000" + std::to_string(i % 10), "前台", "", "工作日 9:00-18:00"});
    // The follower index (i + 1) % n differs from the owner's i % n whenever n > 1, and (i + 2) %
    // n differs from it whenever n > 2, so the owner is never one of its own followers.
    if (people.size() > 1) addFollower(db, ids.back(), people[(i + 1) % people.size()]["id"].get<std::int64_t>());
    if (people.size() > 2 && i % 2 == 0) addFollower(db, ids.back(), people[(i + 2) % people.size()]["id"].get<std::int64_t>());
  }
  struct DemoVisit {
    std::size_t person;    // index in `people`
    std::size_t customer;  // index in `ids`
    std::int64_t at;       // seconds after the start of today
    const char* content;
  };
  const DemoVisit visits[] = {
      {0, 0, 9 * 3600 + 1800, "上门拜访，对方采购负责人确认了下季度的需求"},
      {0, 2, 10 * 3600, "电话沟通报价细节"},
      {0, 0, 11 * 3600, "带样品再次拜访，约好下周签约"},
      {0, 3, -86400 + 14 * 3600, "陪同技术人员现场勘察"},
      {1, 1, -86400 + 10 * 3600, "回访老客户，了解使用情况"},
      {1, 4, -2 * 86400 + 15 * 3600, "售后问题处理完毕"},
      {2, 0, 10 * 3600 + 1200, "介绍新产品，客户要了资料"},
      {2, 5, -86400 + 9 * 3600, "首次拜访，初步接触"},
      {2, 2, -2 * 86400 + 16 * 3600, "送正式报价单"},
      {3, 3, -86400 + 11 * 3600, "市场调研，收集竞品信息"},
  };
  for (const auto& v : visits) {
    // Entries pointing past the users or customers actually seeded are skipped.
    if (v.person >= people.size() || v.customer >= ids.size()) continue;
    // today + at with a negative at falls on earlier days: -86400 + 14 * 3600 is yesterday at
    // 14:00.
    addVisit(db, {ids[v.customer], people[v.person]["id"].get<std::int64_t>(), v.content, addresses[v.customer],
                  today + v.at});
  }
}

}  // namespace

// update_time starts equal to add_time, and the owner's customer_num goes up by one with each
// insert.
std::int64_t addCustomer(Database& db, const NewCustomer& c) {
  std::lock_guard lock(db.mutex());
  const auto id = db.run(
      "INSERT INTO customers (company_id, user_id, name, status, address, longitude, latitude, add_time, "
      "update_time, website, introduction) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {c.companyId, c.userId, c.name, c.status, c.address, c.longitude, c.latitude, c.addTime, c.addTime, c.website,
       c.introduction});
  db.run("UPDATE users SET customer_num = customer_num + 1 WHERE id = ?", {c.userId});
  return id;
}

std::int64_t addContact(Database& db, std::int64_t customerId, const NewContact& k) {
  return db.run(
      "INSERT INTO customer_contacts (customer_id, name, telephone, position, email, note) VALUES (?, ?, ?, ?, ?, ?)",
      {customerId, k.name, k.telephone, k.position, k.email, k.note});
}

// Repeats of the same pair are ignored silently and keep their first add_time.
void addFollower(Database& db, std::int64_t customerId, std::int64_t userId) {
  db.run("INSERT OR IGNORE INTO customer_followers (customer_id, user_id, add_time) VALUES (?, ?, ?)",
         {customerId, userId, now()});
}

// A deleted customer is seen by nobody. Otherwise whoever may read its owner's records sees it,
// and so does an active follower still in the customer's company.
bool maySee(Database& db, std::int64_t self, const nlohmann::json& row) {
  if (row.value("del", std::int64_t{0}) != 0) return false;
  if (access::mayRead(db, self, row["user_id"].get<std::int64_t>())) return true;
  // A follower of another company (moved away since) no longer sees it.
  return db
      .queryOne("SELECT 1 FROM customer_followers f JOIN users u ON u.id = f.user_id "
                "WHERE f.customer_id = ? AND f.user_id = ? AND u.company_id = ? AND u.del = 0",
                {row["id"].get<std::int64_t>(), self, row["company_id"].get<std::int64_t>()})
      .has_value();
}

// A deleted customer is never editable; otherwise access::mayChange on the owner decides.
bool mayEdit(Database& db, std::int64_t self, const nlohmann::json& row) {
  return row.value("del", std::int64_t{0}) == 0 && access::mayChange(db, self, row["user_id"].get<std::int64_t>());
}

// The same nullopt stands for an unknown customer and a hidden one; callers answer both with the
// refusal.
std::optional<nlohmann::json> seenCustomer(Database& db, std::int64_t self, std::int64_t customerId) {
  std::lock_guard lock(db.mutex());
  auto row = db.queryOne("SELECT * FROM customers WHERE id = ?", {customerId});
  if (!row || !maySee(db, self, *row)) return std::nullopt;
  return row;
}

// company_id is copied from the customer so visits can be filtered by company. A missing customer
// writes nothing and returns 0.
std::int64_t addVisit(Database& db, const NewVisit& v, const VisitDetails& more) {
  auto customer = db.queryOne("SELECT company_id FROM customers WHERE id = ?", {v.customerId});
  if (!customer) return 0;
  return db.run(
      "INSERT INTO visits (company_id, customer_id, user_id, content, address, add_time, update_time, longitude, "
      "latitude, images, voice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {(*customer)["company_id"].get<std::int64_t>(), v.customerId, v.userId, v.content, v.address, v.addTime,
       v.addTime, more.longitude, more.latitude, json(more.images).dump(), more.voice});
}

// Counts the user's visits in the window [day, day + 86400), grouped by customer in order of each
// customer's first visit that day. Three visits to A and one to B give visits = 4 and two entries,
// whose traceNum values are 3 and 1.
DayOfVisits visitsOfDay(Database& db, std::int64_t userId, std::int64_t day) {
  DayOfVisits out;
  const auto rows = db.query(
      "SELECT v.customer_id, c.name, c.status, COUNT(*) AS n, MIN(v.add_time) AS first FROM visits v "
      "JOIN customers c ON c.id = v.customer_id WHERE v.user_id = ? AND v.add_time >= ? AND v.add_time < ? "
      "AND v.del = 0 GROUP BY v.customer_id ORDER BY first, v.customer_id",
      {userId, day, day + 86400});
  for (const auto& r : rows) {
    out.visits += r["n"].get<std::int64_t>();
    out.customers.push_back({{"customerId", r["customer_id"]},
                             {"customerName", r["name"]},
                             {"status", r["status"]},
                             {"traceNum", r["n"]}});
  }
  return out;
}

namespace {

constexpr const char* kRefused = "无权操作";
constexpr std::int64_t kMostPerPage = 100;
// Highest status the routes accept; stages run from 0 to this.
constexpr std::int64_t kLastStage = 5;

// A customer as the client binds it, with what is counted about it; contacts only in a
// detail.
const char* kCustomerSelect =
    "SELECT c.*, COALESCE(u.realname, '') AS charge_name, COALESCE(u.avatar, '') AS charge_avatar, "
    "(SELECT COUNT(*) FROM visits v WHERE v.customer_id = c.id AND v.del = 0) AS trace_num, "
    "(SELECT COALESCE(MAX(v.add_time), 0) FROM visits v WHERE v.customer_id = c.id AND v.del = 0) AS last_visit, "
    "(SELECT COUNT(*) FROM customer_contacts k WHERE k.customer_id = c.id) AS contact_num, "
    "(SELECT COUNT(*) FROM customer_followers f WHERE f.customer_id = c.id) AS follower_num, "
    "(SELECT COUNT(*) FROM instructions i WHERE i.customer_id = c.id AND i.is_bind = 1) AS instruction_num, "
    "(SELECT COUNT(*) FROM resources r WHERE r.customer_id = c.id) AS attachment_num "
    "FROM customers c LEFT JOIN users u ON u.id = c.user_id ";

// Contacts come in creation order; only the detail route attaches them.
json contactsOf(Database& db, std::int64_t customerId) {
  json out = json::array();
  for (const auto& k : db.query("SELECT * FROM customer_contacts WHERE customer_id = ? ORDER BY id", {customerId}))
    out.push_back({{"id", k["id"]},
                   {"name", k["name"]},
                   {"telephone", k["telephone"]},
                   {"position", k["position"]},
                   {"email", k["email"]},
                   {"note", k["note"]}});
  return out;
}

// The lists other than contacts, and "attachment", are always empty placeholders; lastConnectTime
// is 0 for a customer with no visits.
json customerJson(const json& r, json contacts) {
  return {
      {"id", r["id"]},
      {"name", r["name"]},
      {"status", r["status"]},
      {"address", r["address"]},
      {"longitude", r["longitude"]},
      {"latitude", r["latitude"]},
      {"addTime", r["add_time"]},
      {"updateTime", r["update_time"]},
      {"userId", r["user_id"]},
      {"companyId", r["company_id"]},
      {"del", r["del"]},
      {"chargeName", r["charge_name"]},
      {"chargeAvatar", r["charge_avatar"]},
      {"website", r["website"]},
      {"introduction", r["introduction"]},
      {"traceNum", r["trace_num"]},
      {"lastConnectTime", r["last_visit"]},
      {"contactNum", r["contact_num"]},
      {"followerNum", r["follower_num"]},
      {"instructionNum", r["instruction_num"]},
      {"attachmentNum", r["attachment_num"]},
      {"attachment", ""},
      {"customerContactEntityList", std::move(contacts)},
      {"customerTraceEntityList", json::array()},
      {"attachmentList", json::array()},
  };
}

// Escapes LIKE's wildcards and the escape character with a backslash, then wraps the text for a
// substring match: "5%_a" becomes "%5\%\_a%". This pairs with ESCAPE '\' in list.
std::string likePattern(const std::string& text) {
  std::string out = "%";
  for (const char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// The owners whose customers the "people below" range holds: those below the signer whose
// records the signer reads (a boss: everyone else in the company), or only the one named.
std::vector<std::int64_t> ownersBelow(Context& ctx, const std::string& subName) {
  // The signer is never among the owners. subName must equal a realname exactly, and the person
  // must also pass access::mayRead.
  const std::int64_t self = ctx.session->userId;
  const bool boss = access::isBoss(ctx.db, self);
  std::vector<std::int64_t> out;
  for (const auto& p : ctx.db.query("SELECT id, realname FROM users WHERE company_id = ? AND del = 0 AND id <> ? "
                                    "ORDER BY id",
                                    {ctx.session->companyId, self})) {
    const auto id = p["id"].get<std::int64_t>();
    if (!subName.empty() && p["realname"].get<std::string>() != subName) continue;
    if ((boss || access::isAbove(ctx.db, self, id)) && access::mayRead(ctx.db, self, id)) out.push_back(id);
  }
  return out;
}

Reply list(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  // flag 0 is one's own customers, 1 those of the people below, and 2 those the signer follows.
  const std::int64_t flag = wholeParam(d, "flag", 0, 2).value_or(0);
  const auto status = wholeParam(d, "status", 0, kLastStage);
  const std::int64_t page = wholeParam(d, "page", 1, kMaxWireInt).value_or(1);
  const std::int64_t pageSize = wholeParam(d, "pageSize", 1, kMostPerPage).value_or(20);
  const std::string name = textParam(d, "name", 256), subName = textParam(d, "subName", 256),
                    order = textParam(d, "orderByStr", 8);
  // SQLite's LIKE stops at a NUL, so such a name would match every row; no name has one.
  if (name.find('\0') != std::string::npos) return success(json::array());
  std::lock_guard lock(ctx.db.mutex());
  std::string where = "WHERE c.del = 0 AND c.company_id = ?";
  std::vector<Value> args{ctx.session->companyId};
  // company_id is bound first, so every range is confined to the signer's company.
  if (flag == 0) {
    // One's own; a boss's own range is the whole company.
    if (!access::isBoss(ctx.db, self)) {
      where += " AND c.user_id = ?";
      args.emplace_back(self);
    }
  } else if (flag == 1) {
    const auto owners = ownersBelow(ctx, subName);
    // An empty owner set returns early; otherwise the clause would end as "IN ()", which SQLite
    // cannot parse.
    if (owners.empty()) return success(json::array());
    where += " AND c.user_id IN (";
    for (std::size_t i = 0; i < owners.size(); ++i) {
      where += i ? ", ?" : "?";
      args.emplace_back(owners[i]);
    }
    where += ")";
  } else {
    where += " AND c.id IN (SELECT customer_id FROM customer_followers WHERE user_id = ?)";
    args.emplace_back(self);
  }
  if (status) {
    where += " AND c.status = ?";
    args.emplace_back(*status);
  }
  if (!name.empty()) {
    where += " AND c.name LIKE ? ESCAPE '\\'";
    args.emplace_back(likePattern(name));
  }
  // "1": most sales records first, "0": fewest first; otherwise the latest changed first.
  const std::string by = order == "1"   ? "trace_num DESC, c.id DESC"
                         : order == "0" ? "trace_num ASC, c.id DESC"
                                        : "c.update_time DESC, c.id DESC";
  args.emplace_back(pageSize);
  args.emplace_back((page - 1) * pageSize);
  json ret = json::array();
  for (const auto& r : ctx.db.query(std::string(kCustomerSelect) + where + " ORDER BY " + by + " LIMIT ? OFFSET ?", args))
    ret.push_back(customerJson(r, json::array()));
  return success(ret);
}

// The customer's row with its counts when the signer may see it.
std::optional<json> seenDetail(Context& ctx, std::int64_t id) {
  // The access check precedes the counted query, so counts of a hidden customer are never
  // computed.
  if (!seenCustomer(ctx.db, ctx.session->userId, id)) return std::nullopt;
  return ctx.db.queryOne(std::string(kCustomerSelect) + "WHERE c.id = ?", {id});
}

Reply get(Context& ctx) {
  const auto id = wholeParam(ctx.data, "customerId", 1, kMaxWireInt);
  // A missing id is a parameter error here, while an unseen id is a refusal.
  if (!id) return envelope(3, "参数错误");
  std::lock_guard lock(ctx.db.mutex());
  const auto row = seenDetail(ctx, *id);
  if (!row) return envelope(3, kRefused);
  return success(customerJson(*row, contactsOf(ctx.db, *id)));
}

// The row of a customer the signer may change; nothing for unknown and unseen alike.
std::optional<json> editable(Context& ctx, std::int64_t id) {
  auto row = ctx.db.queryOne("SELECT * FROM customers WHERE id = ?", {id});
  if (!row || !mayEdit(ctx.db, ctx.session->userId, *row)) return std::nullopt;
  return row;
}

Reply modifyStatus(Context& ctx) {
  const auto id = wholeParam(ctx.data, "id", 1, kMaxWireInt);
  const auto status = wholeParam(ctx.data, "status", 0, kLastStage);
  if (!id || !status) return envelope(3, "参数错误");
  std::lock_guard lock(ctx.db.mutex());
  if (!editable(ctx, *id)) return envelope(3, kRefused);
  // Changing the stage also bumps update_time, which moves the customer up in list's default
  // order.
  ctx.db.run("UPDATE customers SET status = ?, update_time = ? WHERE id = ?", {*status, now(), *id});
  return success(nullptr, "修改成功");
}

// One element of "customerContactEntityList" that asks for a change.
struct ContactChange {
  char operate = 0;  // 'i', 'u' or 'd'
  std::int64_t id = 0;
  NewContact fields;
};

// The changes the list asks for; elements without "operate" are the contacts as they were
// and change nothing.
std::vector<ContactChange> contactChanges(const json& d) {
  std::vector<ContactChange> out;
  const auto it = d.find("customerContactEntityList");
  if (it == d.end() || it->is_null()) return out;
  if (!it->is_array()) throw BadParameter("customerContactEntityList");
  for (const auto& e : *it) {
    if (!e.is_object()) throw BadParameter("customerContactEntityList");
    // "operate" is limited to one character; longer values are handled by textParam.
    const std::string operate = textParam(e, "operate", 1);
    if (operate.empty()) continue;
    if (operate != "i" && operate != "u" && operate != "d") throw BadParameter("operate");
    ContactChange c;
    c.operate = operate[0];
    // A change or delete without "id" takes 0, and item's ownership check then looks that 0 up
    // like any other id.
    if (c.operate != 'i') c.id = wholeParam(e, "id", 1, kMaxWireInt).value_or(0);
    // A delete carries no fields.
    if (c.operate != 'd')
      c.fields = {textParam(e, "name", 256), textParam(e, "telephone", 64), textParam(e, "position", 256),
                  textParam(e, "email", 256), textParam(e, "note", 4096)};
    out.push_back(std::move(c));
  }
  return out;
}

// Creates a customer (no "id": the signer owns it and is its person in charge) or changes
// one the signer may change, with its contacts, all or nothing.
Reply item(Context& ctx) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  const std::int64_t self = ctx.session->userId;
  const auto id = wholeParam(d, "id", 1, kMaxWireInt);
  const std::string name = textParam(d, "name", 256);
  const auto status = wholeParam(d, "status", 0, kLastStage);
  const auto longitude = realParam(d, "longitude", -180, 180), latitude = realParam(d, "latitude", -90, 90);
  // A malformed contact list throws BadParameter before the lock is taken or anything is written.
  const auto changes = contactChanges(d);
  std::lock_guard lock(ctx.db.mutex());
  if (id) {
    if (!editable(ctx, *id)) return envelope(3, kRefused);
  } else if (name.empty()) {
    return envelope(3, "公司名称不能为空");
  }
  // A change or delete names a contact of this very customer (a new one has none yet).
  for (const auto& c : changes) {
    if (c.operate == 'i') continue;
    // On a new customer, any 'u' or 'd' entry is refused; an edit may only touch contacts of this
    // customer.
    if (!id || !ctx.db.queryOne("SELECT id FROM customer_contacts WHERE id = ? AND customer_id = ?", {c.id, *id}))
      return envelope(3, kRefused);
  }
  const std::int64_t t = now();
  Database::Transaction transaction(ctx.db);
  std::int64_t customer = id.value_or(0);
  if (!id) {
    NewCustomer c{ctx.session->companyId, self, name, status.value_or(0), textParam(d, "address", 1024),
                  longitude.value_or(0), latitude.value_or(0), t, "", ""};
    c.website = textParam(d, "website", 1024);
    c.introduction = textParam(d, "introduction");
    // addCustomer also increments the signer's customer_num inside the same transaction.
    customer = addCustomer(ctx.db, c);
  } else {
    // What the request leaves out stays as it was.
    if (!name.empty()) ctx.db.run("UPDATE customers SET name = ? WHERE id = ?", {name, customer});
    if (status) ctx.db.run("UPDATE customers SET status = ? WHERE id = ?", {*status, customer});
    if (longitude) ctx.db.run("UPDATE customers SET longitude = ? WHERE id = ?", {*longitude, customer});
    if (latitude) ctx.db.run("UPDATE customers SET latitude = ? WHERE id = ?", {*latitude, customer});
    // These keys change only when present, so sending "" clears the field while omitting it keeps
    // it. introduction may be up to 64 << 10 = 65536.
    const std::pair<const char*, std::size_t> texts[] = {{"address", 1024}, {"website", 1024}, {"introduction", 64u << 10}};
    for (const auto& [key, most] : texts)
      if (d.contains(key))
        ctx.db.run(std::string("UPDATE customers SET ") + key + " = ? WHERE id = ?", {textParam(d, key, most), customer});
    // Every edit bumps update_time, even when it only changes contacts.
    ctx.db.run("UPDATE customers SET update_time = ? WHERE id = ?", {t, customer});
  }
  for (const auto& c : changes) {
    const auto& f = c.fields;
    if (c.operate == 'i')
      addContact(ctx.db, customer, f);
    else if (c.operate == 'u')
      ctx.db.run("UPDATE customer_contacts SET name = ?, telephone = ?, position = ?, email = ?, note = ? "
                 "WHERE id = ? AND customer_id = ?",
                 {f.name, f.telephone, f.position, f.email, f.note, c.id, customer});
    else
      ctx.db.run("DELETE FROM customer_contacts WHERE id = ? AND customer_id = ?", {c.id, customer});
  }
  transaction.commit();
  return success({{"id", customer}}, id ? "修改成功" : "添加成功");
}

// Columns added since the first stored files; such a file gains them empty.
void addMissingColumns(Database& db) {
  // A NOT NULL column added with ALTER TABLE needs a non-null default under SQLite, hence the
  // DEFAULT on each.
  const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> added[] = {
      {"customers", {{"website", "TEXT NOT NULL DEFAULT ''"}, {"introduction", "TEXT NOT NULL DEFAULT ''"}}},
      {"visits",
       {{"longitude", "REAL NOT NULL DEFAULT 0"}, {"latitude", "REAL NOT NULL DEFAULT 0"},
        {"images", "TEXT NOT NULL DEFAULT '[]'"}, {"voice", "TEXT NOT NULL DEFAULT ''"}}},
  };
  for (const auto& [table, columns] : added) {
    std::vector<std::string> have;
    for (const auto& c : db.query(std::string("PRAGMA table_info(") + table + ")"))
      have.push_back(c["name"].get<std::string>());
    for (const auto& [column, type] : columns)
      if (std::find(have.begin(), have.end(), column) == have.end())
        db.exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type);
  }
}

}  // namespace

Feature feature() {
  return Feature{
      "customers",
      [](Database& db) {
        // kSchema runs first: a new file gets every column from it and addMissingColumns then adds
        // nothing, while an old file keeps its tables and gains only the missing columns.
        db.exec(kSchema);
        addMissingColumns(db);
      },
      [](RouteRegistry& r) {
        r.add("API/spot/customer/list.do", Access::Signed, list);
        r.add("API/spot/customer/get.do", Access::Signed, get);
        r.add("API/spot/customer/status/modify.do", Access::Signed, modifyStatus);
        r.add("API/spot/customer/item.do", Access::Signed, item);
      },
      seedDemo,
  };
}

}  // namespace standin::customers
