#include "server/customers.h"

#include <ctime>

#include "server/instructions.h"

namespace standin::customers {

namespace {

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
  del INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS customers_by_company ON customers(company_id, id);
CREATE TABLE IF NOT EXISTS visits (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  content TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  del INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS visits_by_user ON visits(user_id, add_time);
CREATE INDEX IF NOT EXISTS visits_by_customer ON visits(customer_id, add_time);
)sql";

// The demonstration company's customers, one in each sales stage, and who visits which on
// the last days: the signed-in demonstration person sees customers in today's statistics.
void seedDemo(Database& db) {
  auto people = db.query("SELECT id, company_id FROM users ORDER BY id LIMIT 4");
  if (people.empty()) return;
  const std::int64_t company = people[0]["company_id"].get<std::int64_t>();
  const std::int64_t today = instructions::dayStart(static_cast<std::int64_t>(std::time(nullptr)));
  struct DemoCustomer {
    const char* name;
    const char* address;
    double latitude, longitude;
  };
  const DemoCustomer list[] = {
      {"杭州明远贸易有限公司", "浙江省杭州市西湖区文三路 90 号", 30.2780, 120.1420},
      {"宁波海晟电子科技", "浙江省宁波市鄞州区天童南路 588 号", 29.8170, 121.5560},
      {"绍兴百川纺织", "浙江省绍兴市柯桥区金柯桥大道 1 号", 30.0890, 120.4930},
      {"嘉兴恒达物流", "浙江省嘉兴市南湖区中山东路 1200 号", 30.7530, 120.7690},
      {"温州瑞丰鞋业", "浙江省温州市鹿城区车站大道 2 号", 28.0000, 120.6720},
      {"湖州绿源农业", "浙江省湖州市吴兴区区府路 1 号", 30.8730, 120.0930},
  };
  std::vector<std::int64_t> ids;
  for (std::size_t i = 0; i < std::size(list); ++i) {
    const auto owner = people[i % people.size()]["id"].get<std::int64_t>();
    ids.push_back(addCustomer(db, {company, owner, list[i].name, static_cast<std::int64_t>(i), list[i].address,
                                   list[i].longitude, list[i].latitude, today - 30 * 86400}));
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
    if (v.person >= people.size()) continue;
    addVisit(db, {ids[v.customer], people[v.person]["id"].get<std::int64_t>(), v.content, list[v.customer].address,
                  today + v.at});
  }
}

}  // namespace

std::int64_t addCustomer(Database& db, const NewCustomer& c) {
  return db.run(
      "INSERT INTO customers (company_id, user_id, name, status, address, longitude, latitude, add_time, "
      "update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {c.companyId, c.userId, c.name, c.status, c.address, c.longitude, c.latitude, c.addTime, c.addTime});
}

std::int64_t addVisit(Database& db, const NewVisit& v) {
  auto customer = db.queryOne("SELECT company_id FROM customers WHERE id = ?", {v.customerId});
  if (!customer) return 0;
  return db.run(
      "INSERT INTO visits (company_id, customer_id, user_id, content, address, add_time, update_time) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      {(*customer)["company_id"].get<std::int64_t>(), v.customerId, v.userId, v.content, v.address, v.addTime,
       v.addTime});
}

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

Feature feature() {
  return Feature{
      "customers",
      [](Database& db) { db.exec(kSchema); },
      nullptr,
      seedDemo,
  };
}

}  // namespace standin::customers
