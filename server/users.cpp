/*
 * Creates the companies, departments and users tables, and serves sign-in, registration and
 * sign-out. A sign-in passes the guard, looks the mobile up and checks the password hash. It then
 * marks the person signed in, and signedIn opens a session and replies with the session code, the
 * menu for the person's roles and their userEntity record. Registration hashes outside the lock,
 * then creates a company and its first boss in one locked step. addCompany, addUser and userEntity
 * also serve the staff feature, and the seed builds a demonstration company of four people.
 */
#include "server/users.h"

#include <ctime>

#include "server/server.h"
#include "server/sign_in_guard.h"
#include "server/signing.h"

namespace standin::users {

namespace {

// dep_id and sup_user use 0 for none, and role_ids holds a text such as "|3|". mobile is unique
// across all rows, deleted ones included, so the mobile checks here and in staff ignore del.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS companies (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  add_time INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS departments (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  mobile TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  realname TEXT NOT NULL DEFAULT '',
  sex INTEGER NOT NULL DEFAULT 1,
  role_ids TEXT NOT NULL DEFAULT '|3|',
  dep_id INTEGER NOT NULL DEFAULT 0,
  sup_user INTEGER NOT NULL DEFAULT 0,
  position TEXT NOT NULL DEFAULT '',
  email TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  customer_num INTEGER NOT NULL DEFAULT 0,
  instruction_num INTEGER NOT NULL DEFAULT 0,
  report_num INTEGER NOT NULL DEFAULT 0,
  is_login INTEGER NOT NULL DEFAULT 0,
  ios_token TEXT NOT NULL DEFAULT '',
  del INTEGER NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL
);
)sql";

// The menu entries, in the order replies list them.
const char* kMenuAliases[] = {"instruction", "workReport", "myCustomer", "addressList", "shareResource",
                              "task",        "myStaff",    "staffReport", "setting"};

// The reply of a successful sign-in or registration.
Reply signedIn(Context& ctx, std::int64_t userId, std::int64_t companyId, const std::string& msg) {
  // The session is opened before the record is read; a record without roleIds gets the staff menu.
  const std::string code = ctx.server.openSession(userId, companyId);
  auto entity = userEntity(ctx.db, userId);
  nlohmann::json ret = {
      {"sessionCode", code},
      {"menus", menusFor(entity.value("roleIds", std::string("|3|")))},
      {"userEntity", entity},
  };
  return success(ret, msg);
}

Reply login(Context& ctx) {
  const std::string mobile = textParam(ctx.data, "mobile");
  const std::string password = textParam(ctx.data, "password");
  // Empty input is refused before beginSignIn is reached.
  if (mobile.empty() || password.empty()) return envelope(2, "请输入手机号和密码");
  // After a few wrong passwords for a number, or many from an address, sign-ins stop for
  // a while, before any password is looked at. The attempt counts as a failure until its
  // password is found right.
  auto attempt = ctx.server.signInGuard().beginSignIn(mobile, ctx.request.remoteAddress);
  if (!attempt) return envelope(2, "尝试次数过多，请稍后再试");
  auto user = ctx.db.queryOne("SELECT id, company_id, password_hash FROM users WHERE mobile = ? AND del = 0",
                              {mobile});
  const bool valid = user ? verifyPassword(password, (*user)["password_hash"].get<std::string>())
                          : verifyPasswordOfNobody(password);
  // An unknown mobile and a wrong password get the same answer.
  if (!valid) return envelope(2, "手机号或密码错误");
  attempt.succeeded();
  const auto id = (*user)["id"].get<std::int64_t>();
  // ios_token is replaced by what was sent, so a sign-in without iosToken stores an empty text.
  ctx.db.run("UPDATE users SET is_login = 1, ios_token = ? WHERE id = ?", {textParam(ctx.data, "iosToken", 256), id});
  return signedIn(ctx, id, (*user)["company_id"].get<std::int64_t>(), "登录成功");
}

Reply regist(Context& ctx) {
  const std::string phone = textParam(ctx.data, "phone", 32);
  const std::string password = textParam(ctx.data, "password");
  std::string company = textParam(ctx.data, "companyName", 256);
  if (phone.empty() || password.empty()) return envelope(3, "请输入手机号和密码");
  // The limit comes first: past it, no answer tells which numbers have an account.
  if (!ctx.server.signInGuard().registrationAllowed(ctx.request.remoteAddress))
    return envelope(3, "注册过于频繁，请稍后再试");
  // This first check runs without the lock and counts deleted rows too; it spares the hashing when
  // the number is plainly taken.
  if (ctx.db.queryOne("SELECT id FROM users WHERE mobile = ?", {phone})) return envelope(3, "该手机号已注册");
  // Without a company name, the company is named after the phone number.
  if (company.empty()) company = phone;
  NewUser details;
  details.mobile = phone;
  details.password = password;
  // The registrant becomes the boss of the new company.
  details.roleIds = "|1|";
  // The hash takes its time outside the store's lock; the number is checked again with
  // the lock held, as the new company and person are added.
  const std::string hash = hashPassword(password);
  std::int64_t id = 0;
  {
    std::lock_guard lock(ctx.db.mutex());
    if (ctx.db.queryOne("SELECT id FROM users WHERE mobile = ?", {phone})) return envelope(3, "该手机号已注册");
    // details.companyId is set before addUser, so addUser does not create a second company.
    details.companyId = addCompany(ctx.db, company);
    id = addUser(ctx.db, details, hash);
  }
  // signedIn runs after the lock is released.
  return signedIn(ctx, id, details.companyId, "注册成功");
}

Reply logout(Context& ctx) {
  // is_login is cleared before the session closes, while ctx.session is still read.
  ctx.db.run("UPDATE users SET is_login = 0 WHERE id = ?", {ctx.session->userId});
  ctx.server.closeSession(ctx.session->code);
  return success(nullptr, "退出成功");
}

// Order matters: each supUser is the id returned for the person above. So the boss is added before
// the manager, and the manager before the two staff. Each addUser call hashes kDemoPassword anew.
void seedDemo(Database& db) {
  const auto company = addCompany(db, "演示科技有限公司");
  const auto sales = addDepartment(db, company, "销售部");
  const auto market = addDepartment(db, company, "市场部");
  NewUser boss{kDemoMobile, kDemoPassword, "王建国", "|1|", company, 0, 0, 1, "总经理", "wang@example.com", ""};
  const auto bossId = addUser(db, boss);
  NewUser manager{"13800000002", kDemoPassword, "李秀英", "|2|", company, sales, bossId, 2, "销售经理",
                   "li@example.com", ""};
  const auto managerId = addUser(db, manager);
  addUser(db, NewUser{"13800000003", kDemoPassword, "张伟", "|3|", company, sales, managerId, 1, "销售代表",
                       "zhang@example.com", ""});
  // This mobile is the one staff::kDemoNeverSignedIn names.
  addUser(db, NewUser{"13800000004", kDemoPassword, "刘芳", "|3|", company, market, managerId, 2, "市场专员",
                       "liu@example.com", ""});
}

}  // namespace

std::int64_t addCompany(Database& db, const std::string& name) {
  return db.run("INSERT INTO companies (name, add_time) VALUES (?, ?)", {name, now()});
}

std::int64_t addDepartment(Database& db, std::int64_t companyId, const std::string& name) {
  return db.run("INSERT INTO departments (company_id, name) VALUES (?, ?)", {companyId, name});
}

std::int64_t addUser(Database& db, const NewUser& details) {
  return addUser(db, details, hashPassword(details.password));
}

std::int64_t addUser(Database& db, const NewUser& details, const std::string& passwordHash) {
  std::lock_guard lock(db.mutex());
  // A companyId of 0 creates a company named after the realname, or after the mobile when there is
  // none, under the same lock as the insert.
  const auto company = details.companyId ? details.companyId : addCompany(db, details.realname.empty() ? details.mobile : details.realname);
  return db.run(
      "INSERT INTO users (company_id, mobile, password_hash, realname, sex, role_ids, dep_id, sup_user, position, "
      "email, avatar, add_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {company, details.mobile, passwordHash, details.realname, std::int64_t{details.sex}, details.roleIds,
       details.depId, details.supUser, details.position, details.email, details.avatar, now(), now()});
}

nlohmann::json userEntity(Database& db, std::int64_t userId) {
  // There is no del filter, so a deleted person's record still comes back with its del field. The
  // LEFT JOIN and COALESCE give an empty departmentName for dep_id 0 or a missing department.
  auto u = db.queryOne(
      "SELECT u.*, COALESCE(d.name, '') AS department_name FROM users u "
      "LEFT JOIN departments d ON d.id = u.dep_id WHERE u.id = ?",
      {userId});
  // An unknown id yields JSON null.
  if (!u) return nullptr;
  const auto& r = *u;
  // id and userId both carry the row id.
  return {
      {"id", r["id"]},
      {"addTime", r["add_time"]},
      {"userId", r["id"]},
      {"updateTime", r["update_time"]},
      {"del", r["del"]},
      {"customerNum", r["customer_num"]},
      {"companyId", r["company_id"]},
      {"roleIds", r["role_ids"]},
      {"supUser", r["sup_user"]},
      {"instructionNum", r["instruction_num"]},
      {"reportNum", r["report_num"]},
      {"realname", r["realname"]},
      {"avatar", r["avatar"]},
      {"mobile", r["mobile"]},
      {"isLogin", r["is_login"]},
      {"depId", r["dep_id"]},
      {"sex", r["sex"]},
      {"departmentName", r["department_name"]},
      {"position", r["position"]},
      {"email", r["email"]},
  };
}

nlohmann::json menusFor(const std::string& roleIds) {
  // Staff-only means the text has no '1' and no '2' anywhere. Example: "|3|" gives isUse 0 for
  // myStaff and staffReport and 1 for the other seven; "|2|" gives 1 for all nine.
  const bool staffOnly = roleIds.find('1') == std::string::npos && roleIds.find('2') == std::string::npos;
  nlohmann::json menus = nlohmann::json::array();
  for (const char* alias : kMenuAliases) {
    const std::string a = alias;
    const bool managersOnly = a == "myStaff" || a == "staffReport";
    menus.push_back({{"alias", a}, {"isUse", staffOnly && managersOnly ? 0 : 1}});
  }
  return menus;
}

Feature feature() {
  return Feature{
      "users",
      [](Database& db) { db.exec(kSchema); },
      [](RouteRegistry& r) {
        // Sign-in and registration are reachable without a session; logout needs one.
        r.add("API/spot/user/login.do", Access::SignIn, login);
        r.add("API/spot/user/regist.do", Access::SignIn, regist);
        r.add("API/spot/user/logout.do", Access::Signed, logout);
      },
      seedDemo,
  };
}

}  // namespace standin::users
