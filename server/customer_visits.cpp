/*
 * Serves a customer's visit records and joint followers through four signed routes, plus one open
 * route that serves the demonstration voice note. Each handler parses its parameters first. It
 * then holds the database mutex while it checks access through customers::seenCustomer,
 * customers::mayEdit or access::mayRead, and reads or writes the visits and customer_followers
 * tables. visitJson and followerJson turn rows into the objects the client binds, and the list and
 * add handlers share them. seedDemo tops up the first customer's history and gives the company's
 * three newest visits photos, a voice note and replies.
 */
#include "server/customer_visits.h"

#include <string>
#include <vector>

#include "server/access.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/messages.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "server/server.h"

namespace standin::customervisits {

namespace {

using nlohmann::json;

// One refusal text serves every access failure and every missing id, so an unknown customer and an
// unseen one answer alike.
constexpr const char* kRefused = "无权操作";
// pageSize may range from 1 to this bound and defaults to 20.
constexpr std::int64_t kMostPerPage = 100;
// Message kind used both for counting replies to a visit and for seeding them, so the two stay
// keyed alike.
constexpr std::int64_t kVisitComments = 2;
// Longest visit content textParam accepts: 64 << 10 = 65536.
constexpr std::size_t kLongestVisit = 64u << 10;
// This one path is the pictures::store key, the value written into a visit's voice column and the
// open route in feature(), so all three must stay equal.
constexpr const char* kDemoVoicePath = "files/demo-visit-voice.amr";

// Makes a stored relative path absolute on this server; an empty path stays "" so a visit without
// voice does not report the bare base URL.
std::string address(Context& ctx, const std::string& path) {
  return path.empty() ? std::string() : ctx.server.baseURL() + path;
}

// A visit row (with its writer's "realname" and "avatar") as the client binds it.
json visitJson(Context& ctx, const json& r) {
  // The images column holds a JSON array of relative paths, '[]' by default; each entry becomes a
  // full address.
  json images = json::array();
  for (const auto& path : json::parse(r["images"].get<std::string>())) images.push_back(address(ctx, path.get<std::string>()));
  // The id names the row and also keys its reply count, together with the company and
  // kVisitComments; instructionNum is always 0 here.
  const auto id = r["id"].get<std::int64_t>();
  return {
      {"id", id},
      {"companyId", r["company_id"]},
      {"customerId", r["customer_id"]},
      {"userId", r["user_id"]},
      {"userName", r["realname"]},
      {"chargeAvatar", r["avatar"]},
      {"content", r["content"]},
      {"address", r["address"]},
      {"addTime", r["add_time"]},
      {"updateTime", r["update_time"]},
      {"del", r["del"]},
      {"longitude", r["longitude"]},
      {"latitude", r["latitude"]},
      {"msgNum", messages::countFor(ctx.db, r["company_id"].get<std::int64_t>(), kVisitComments, id)},
      {"imageIndexList", images},
      {"voiceIndex", address(ctx, r["voice"].get<std::string>())},
      {"instructionNum", 0},
  };
}

// Without customerId the writer is staffId or, by default, the signer; access::mayRead must allow
// it and rows are kept to the signer's company. With customerId the signer must see the customer,
// and staffId only narrows the writer.
Reply traceList(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  const auto customer = wholeParam(d, "customerId", 1, kMaxWireInt);
  const auto staff = wholeParam(d, "staffId", 1, kMaxWireInt);
  // Page 3 with pageSize 20 gives OFFSET (3 - 1) * 20 = 40.
  const std::int64_t page = wholeParam(d, "page", 1, kMaxWireInt).value_or(1);
  const std::int64_t pageSize = wholeParam(d, "pageSize", 1, kMostPerPage).value_or(20);
  std::lock_guard lock(ctx.db.mutex());
  std::string where = "WHERE v.del = 0";
  std::vector<Value> args;
  if (customer) {
    // The refusal comes before the query, so no row of an unseen customer is read.
    if (!customers::seenCustomer(ctx.db, self, *customer)) return envelope(3, kRefused);
    where += " AND v.customer_id = ?";
    args.emplace_back(*customer);
    if (staff) {
      where += " AND v.user_id = ?";
      args.emplace_back(*staff);
    }
  } else {
    const std::int64_t writer = staff.value_or(self);
    if (!access::mayRead(ctx.db, self, writer)) return envelope(3, kRefused);
    where += " AND v.user_id = ? AND v.company_id = ?";
    args.emplace_back(writer);
    args.emplace_back(ctx.session->companyId);
  }
  // LIMIT and OFFSET are bound last, matching the order of the placeholders after the WHERE
  // clause.
  args.emplace_back(pageSize);
  args.emplace_back((page - 1) * pageSize);
  json ret = json::array();
  // The LEFT JOIN keeps visits whose writer row is gone, and COALESCE gives them "" as name and
  // avatar. id DESC breaks ties in add_time so pages do not overlap.
  for (const auto& r : ctx.db.query("SELECT v.*, COALESCE(u.realname, '') AS realname, COALESCE(u.avatar, '') AS avatar "
                                    "FROM visits v LEFT JOIN users u ON u.id = v.user_id " +
                                        where + " ORDER BY v.add_time DESC, v.id DESC LIMIT ? OFFSET ?",
                                    args))
    ret.push_back(visitJson(ctx, r));
  return success(ret);
}

// Adds a visit written by the signer. The access check runs before the empty-content check, so a
// customer the signer cannot see always answers with the refusal.
Reply traceItem(Context& ctx) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  const std::int64_t self = ctx.session->userId;
  const auto customer = wholeParam(d, "customerId", 1, kMaxWireInt);
  // A missing customerId answers the refusal rather than a parameter error.
  if (!customer) return envelope(3, kRefused);
  customers::NewVisit v;
  v.customerId = *customer;
  v.userId = self;
  v.content = textParam(d, "content", kLongestVisit);
  v.address = textParam(d, "address", 1024);
  customers::VisitDetails more;
  // Absent coordinates are stored as 0.
  more.longitude = realParam(d, "longitude", -180, 180).value_or(0);
  more.latitude = realParam(d, "latitude", -90, 90).value_or(0);
  std::lock_guard lock(ctx.db.mutex());
  if (!customers::seenCustomer(ctx.db, self, *customer)) return envelope(3, kRefused);
  if (v.content.empty()) return envelope(3, "内容不能为空");
  // The files go out to everyone who sees the customer: only what the writer uploaded.
  auto files = resources::ownAttachments(ctx.db, self, d);
  // When any file is not the signer's own, the request is refused and nothing is written.
  if (files.refused) return envelope(3, "只能使用自己上传的文件");
  more.images = std::move(files.images);
  more.voice = std::move(files.voice);
  v.addTime = now();
  // addVisit copies add_time into update_time and takes company_id from the customer row.
  const auto id = customers::addVisit(ctx.db, v, more);
  return success({{"id", id}}, "添加成功");
}

// A follower row (customer_followers with its person's "realname" and "avatar").
json followerJson(const json& r) {
  // updateTime repeats add_time and del is fixed at 0 because customer_followers keeps neither
  // column.
  return {{"id", r["id"]},           {"customerId", r["customer_id"]}, {"userId", r["user_id"]},
          {"realname", r["realname"]}, {"avatar", r["avatar"]},         {"addTime", r["add_time"]},
          {"updateTime", r["add_time"]}, {"del", 0}};
}

// The table's key is (customer_id, user_id), so rowid serves as the id. The inner JOIN drops
// followers whose users row is missing.
const char* kFollowerSelect =
    "SELECT f.rowid AS id, f.customer_id, f.user_id, f.add_time, u.realname, u.avatar FROM customer_followers f "
    "JOIN users u ON u.id = f.user_id ";

// Checks run in this order: both ids present, the customer exists and the signer may change it,
// the person is an active colleague of the customer's company, the person is not the owner, and
// the person is not already following.
Reply followerAdd(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  const auto customer = wholeParam(d, "customerId", 1, kMaxWireInt);
  const auto person = wholeParam(d, "followersUserId", 1, kMaxWireInt);
  if (!customer || !person) return envelope(3, kRefused);
  std::lock_guard lock(ctx.db.mutex());
  const auto row = ctx.db.queryOne("SELECT * FROM customers WHERE id = ?", {*customer});
  if (!row || !customers::mayEdit(ctx.db, self, *row)) return envelope(3, kRefused);
  // A colleague of the customer's company; nobody else is named, whether there or not.
  const auto colleague = ctx.db.queryOne("SELECT id FROM users WHERE id = ? AND company_id = ? AND del = 0",
                                         {*person, (*row)["company_id"].get<std::int64_t>()});
  if (!colleague) return envelope(3, kRefused);
  if (*person == (*row)["user_id"].get<std::int64_t>()) return envelope(3, "客户负责人不能成为共同跟进人");
  // Duplicates are caught here so they get their own message; addFollower's INSERT OR IGNORE would
  // otherwise skip them silently.
  if (ctx.db.queryOne("SELECT 1 FROM customer_followers WHERE customer_id = ? AND user_id = ?", {*customer, *person}))
    return envelope(3, "该同事已是共同跟进人");
  customers::addFollower(ctx.db, *customer, *person);
  // The new row is read back through kFollowerSelect so the answer has the same shape as a list
  // entry.
  const auto added =
      ctx.db.queryOne(std::string(kFollowerSelect) + "WHERE f.customer_id = ? AND f.user_id = ?", {*customer, *person});
  return success(followerJson(*added), "添加成功");
}

Reply followerList(Context& ctx) {
  const auto customer = wholeParam(ctx.data, "customerId", 1, kMaxWireInt);
  if (!customer) return envelope(3, kRefused);
  std::lock_guard lock(ctx.db.mutex());
  if (!customers::seenCustomer(ctx.db, ctx.session->userId, *customer)) return envelope(3, kRefused);
  json ret = json::array();
  // rowid breaks ties between followers added in the same second.
  for (const auto& r : ctx.db.query(std::string(kFollowerSelect) + "WHERE f.customer_id = ? ORDER BY f.add_time, f.rowid",
                                    {*customer}))
    ret.push_back(followerJson(r));
  return success(ret);
}

// The demonstration company's visits get photos, a voice note and replies, and its first
// customer a history long enough to page through (27 visits: a page of 20, then 7).
void seedDemo(Database& db) {
  // Only the lowest-id customer gets the long history; with no customer or no active colleague
  // nothing is seeded.
  const auto first = db.queryOne("SELECT * FROM customers ORDER BY id LIMIT 1");
  if (!first) return;
  const std::int64_t customer = (*first)["id"].get<std::int64_t>(), company = (*first)["company_id"].get<std::int64_t>();
  const auto people = db.query("SELECT id FROM users WHERE company_id = ? AND del = 0 ORDER BY id LIMIT 4", {company});
  if (people.empty()) return;
  const std::int64_t today = instructions::dayStart(now());
  const char* notes[] = {"电话回访，客户对交货期满意", "寄送样品并确认收货", "讨论年度框架协议的条款",
                         "客户提出新的包装需求",     "陪同客户参观工厂",   "节前拜访，送上公司礼品"};
  // The loop only tops the count up to 27, so reseeding adds nothing once the history is long
  // enough. With 3 existing visits it runs i = 3..26 and adds 24.
  const std::int64_t existing =
      (*db.queryOne("SELECT COUNT(*) AS n FROM visits WHERE customer_id = ?", {customer}))["n"].get<std::int64_t>();
  for (std::int64_t i = existing; i < 27; ++i) {
    // Writers rotate through at most four active people of the company.
    const auto& writer = people[static_cast<std::size_t>(i) % people.size()]["id"];
    customers::NewVisit v;
    v.customerId = customer;
    v.userId = writer.get<std::int64_t>();
    v.content = notes[i % 6];
    v.address = (*first)["address"].get<std::string>();
    // i = 0 lands yesterday at 15:00, and i = 26 lands 27 days ago at 15:00.
    v.addTime = today - (i + 1) * 86400 + 15 * 3600;
    // The customer's coordinates, with no images and an empty voice.
    customers::addVisit(db, v, {(*first)["longitude"].get<double>(), (*first)["latitude"].get<double>(), {}, ""});
  }
  // The newest visits of the demonstration: two photos on one, one photo on another, the
  // voice note on a third; each of the first two with a short exchange of replies.
  std::vector<std::string> photos;
  // Only demo pictures whose path contains "photo" are attached.
  for (const auto& p : pictures::demoPaths())
    if (p.find("photo") != std::string::npos) photos.push_back(p);
  pictures::store(db, kDemoVoicePath, pictures::demoVoice(), "audio/amr");
  // The three newest visits are taken across the whole company, not only the first customer's.
  const auto newest = db.query("SELECT id, user_id, add_time FROM visits WHERE company_id = ? AND del = 0 "
                               "ORDER BY add_time DESC, id DESC LIMIT 3",
                               {company});
  for (std::size_t i = 0; i < newest.size(); ++i) {
    const auto id = newest[i]["id"].get<std::int64_t>(), writer = newest[i]["user_id"].get<std::int64_t>();
    const auto at = newest[i]["add_time"].get<std::int64_t>();
    if (i < 2) {
      // i = 0 takes up to two photos and i = 1 up to one; std::min guards against having fewer
      // photos.
      std::vector<std::string> mine(photos.begin(), photos.begin() + static_cast<std::ptrdiff_t>(std::min(photos.size(), 2 - i)));
      db.run("UPDATE visits SET images = ? WHERE id = ?", {json(mine).dump(), id});
      // The question comes from the next person in rotation 30 minutes after the visit, and the
      // writer answers 10 minutes later.
      const auto other = people[(i + 1) % people.size()]["id"].get<std::int64_t>();
      messages::addMessage(db, company, other, kVisitComments, id, "客户的预算大概是多少？", at + 1800);
      messages::addMessage(db, company, writer, kVisitComments, id, "初步预算二十万左右，下周给正式答复。", at + 2400);
    } else {
      // The third newest visit gets the voice note.
      db.run("UPDATE visits SET voice = ? WHERE id = ?", {std::string(kDemoVoicePath), id});
    }
  }
}

}  // namespace

Feature feature() {
  return Feature{
      "customer visits",
      nullptr,  // the visits and followers are tables of the customers
      [](RouteRegistry& r) {
        r.add("API/spot/customer/trace/list.do", Access::Signed, traceList);
        r.add("API/spot/customer/trace/item.do", Access::Signed, traceItem);
        r.add("API/spot/customer/follower/add.do", Access::Signed, followerAdd);
        r.add("API/spot/customer/follower/list.do", Access::Signed, followerList);
        // Open access lets the voiceIndex address be fetched without a signature.
        r.add(kDemoVoicePath, Access::Open, pictures::answer);
      },
      seedDemo,
  };
}

}  // namespace standin::customervisits
