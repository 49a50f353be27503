/*
 * Serves the company's shared files and customers' attachments over three signed routes, and seeds
 * demonstration files. get and delete go through readable, which keeps only live shared rows of
 * the signer's company and then asks mayRead; list checks the customer with seenCustomer and
 * filters on customer_id, where 0 means company files. resourceJson turns each kSelect row into
 * the reply's shape and reads share_readers through readersOf. get records the caller as a reader
 * before unreadSentence names who is left, and every route holds the database mutex while it
 * works.
 */
#include "server/share_resources.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "server/access.h"
#include "server/customers.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "server/server.h"
#include "server/signing.h"

namespace standin::shareresources {

namespace {

using nlohmann::json;

// Sent for every refusal, so a file one may not read answers the same as a missing one.
constexpr const char* kRefused = "无权操作";
// Upper bound handed to wholeParam for pageSize, capping the rows one list page asks for.
constexpr std::int64_t kMostPerPage = 100;

// The primary key keeps one row per reader and file, which addReader's INSERT OR IGNORE relies on;
// rowid order is the order in which readers first opened the file.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS share_readers (
  resource_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  add_time INTEGER NOT NULL,
  PRIMARY KEY (resource_id, user_id)
);
)sql";

// A shared file with its uploader's name, as the lists and the detail read it.
const char* kSelect =
    "SELECT r.*, COALESCE(u.realname, '') AS uploader FROM resources r LEFT JOIN users u ON u.id = r.user_id ";

// With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path comes back: "a.pdf"
// stays "a.pdf".
std::string lastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Only the last part is searched, so a dot in a directory name is never taken: "files/x.y/plan"
// gives "", and "files/a.b.pdf" gives "pdf".
std::string extensionOf(const std::string& path) {
  const std::string name = lastPart(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Readers in the order they were first recorded, with id, avatar and name from users; a reader
// whose user row is gone drops out through the inner join.
json readersOf(Database& db, std::int64_t resourceId) {
  json out = json::array();
  for (const auto& r : db.query("SELECT u.id, u.avatar, u.realname FROM share_readers s JOIN users u ON u.id = s.user_id "
                                "WHERE s.resource_id = ? ORDER BY s.rowid",
                                {resourceId}))
    out.push_back({{"userId", r["id"]}, {"avatar", r["avatar"]}, {"realname", r["realname"]}});
  return out;
}

// resourceSize goes out as a string, resourceIndex is the server's base URL followed by the stored
// path, and isAttachment is 1 exactly when customer_id is above 0.
json resourceJson(Context& ctx, const json& r) {
  const std::string path = r["path"].get<std::string>();
  return {
      {"id", r["id"]},
      {"resourceName", lastPart(path)},
      {"description", ""},
      {"addTime", r["add_time"]},
      {"updateTime", r["update_time"]},
      {"companyId", r["company_id"]},
      {"del", r["del"]},
      {"uploadUserId", r["user_id"]},
      {"uploadUserName", r["uploader"]},
      {"title", r["title"]},
      {"resourceExt", extensionOf(path)},
      {"resourceSize", std::to_string(r["size"].get<std::int64_t>())},
      {"resourceIndex", ctx.server.baseURL() + path},
      {"isAttachment", r["customer_id"].get<std::int64_t>() > 0 ? 1 : 0},
      {"checkPeopleList", readersOf(ctx.db, r["id"].get<std::int64_t>())},
  };
}

// Whether `self` may read the file: a company file by everyone in its company, an
// attachment by whoever sees its customer.
bool mayRead(Context& ctx, std::int64_t self, const json& row) {
  // customer_id 0 marks a company file; any positive id makes the row an attachment.
  const auto customer = row["customer_id"].get<std::int64_t>();
  if (customer > 0) return customers::seenCustomer(ctx.db, self, customer).has_value();
  // A deleted user finds no row here, so they read no company file.
  const auto person = ctx.db.queryOne("SELECT company_id FROM users WHERE id = ? AND del = 0", {self});
  return person && (*person)["company_id"] == row["company_id"];
}

// The live shared file `id` of the signer's company, when the signer may read it.
std::optional<json> readable(Context& ctx, std::int64_t id) {
  // Only rows still shared and not deleted inside the signer's own company are found, so another
  // company's file is refused before mayRead runs.
  auto row = ctx.db.queryOne(std::string(kSelect) + "WHERE r.id = ? AND r.shared = 1 AND r.del = 0 AND r.company_id = ?",
                             {id, ctx.session->companyId});
  if (!row || !mayRead(ctx, ctx.session->userId, *row)) return std::nullopt;
  return row;
}

// "还有2人未查阅：张伟、刘芳", or that everyone has.
std::string unreadSentence(Context& ctx, const json& row) {
  // Candidates are the company's live users not yet in share_readers, narrowed by mayRead, so for
  // an attachment only those who see its customer are named; they are ordered by user id.
  std::vector<std::string> names;
  for (const auto& p : ctx.db.query("SELECT id, realname FROM users WHERE company_id = ? AND del = 0 AND id NOT IN "
                                    "(SELECT user_id FROM share_readers WHERE resource_id = ?) ORDER BY id",
                                    {row["company_id"].get<std::int64_t>(), row["id"].get<std::int64_t>()}))
    if (mayRead(ctx, p["id"].get<std::int64_t>(), row)) names.push_back(p["realname"].get<std::string>());
  if (names.empty()) return "所有人都已查阅";
  std::string out = "还有" + std::to_string(names.size()) + "人未查阅：";
  // The first name gets no separator and each later one is preceded by "、".
  for (std::size_t i = 0; i < names.size(); ++i) out += (i ? "、" : "") + names[i];
  return out;
}

Reply list(Context& ctx) {
  const auto& d = ctx.data;
  // OFFSET is (page - 1) * pageSize, so page 3 with 20 per page skips 40 rows.
  const std::int64_t page = wholeParam(d, "page", 1, kMaxWireInt).value_or(1);
  const std::int64_t pageSize = wholeParam(d, "pageSize", 1, kMostPerPage).value_or(20);
  // The default 0 lists company files, because those rows have customer_id 0; a positive id lists
  // that customer's attachments.
  const std::int64_t customer = wholeParam(d, "customerId", 0, kMaxWireInt).value_or(0);
  std::lock_guard lock(ctx.db.mutex());
  // Checked before the query, so a customer one cannot see gets the refusal rather than an empty
  // list.
  if (customer > 0 && !customers::seenCustomer(ctx.db, ctx.session->userId, customer)) return envelope(3, kRefused);
  json out = json::array();
  for (const auto& r : ctx.db.query(std::string(kSelect) +
                                        "WHERE r.company_id = ? AND r.customer_id = ? AND r.shared = 1 AND r.del = 0 "
                                        "ORDER BY r.update_time DESC, r.id DESC LIMIT ? OFFSET ?",
                                    {ctx.session->companyId, customer, pageSize, (page - 1) * pageSize}))
    out.push_back(resourceJson(ctx, r));
  return success(out);
}

Reply get(Context& ctx) {
  // A missing or non-positive id is a parameter error here, while delete answers the same case
  // with the refusal.
  const auto id = wholeParam(ctx.data, "id", 1, kMaxWireInt);
  if (!id) return envelope(3, "参数错误");
  std::lock_guard lock(ctx.db.mutex());
  const auto row = readable(ctx, *id);
  if (!row) return envelope(3, kRefused);
  // Recorded before unreadSentence runs, so the caller never appears among the unread; on a repeat
  // visit INSERT OR IGNORE keeps the first row.
  addReader(ctx.db, *id, ctx.session->userId);
  json out = resourceJson(ctx, *row);
  out["uncheckPeopleMsg"] = unreadSentence(ctx, *row);
  return success(out);
}

Reply remove(Context& ctx) {
  // A missing id becomes 0, which readable never finds, so it gets the same refusal as a forbidden
  // file.
  const auto id = wholeParam(ctx.data, "id", 0, kMaxWireInt).value_or(0);
  std::lock_guard lock(ctx.db.mutex());
  const auto row = readable(ctx, id);
  // Permission to change is judged against the stored uploader; an attachment must also have
  // passed mayRead inside readable.
  if (!row || !access::mayChange(ctx.db, ctx.session->userId, (*row)["user_id"].get<std::int64_t>()))
    return envelope(3, kRefused);
  // A deleted file is gone: its address answers 404 and its bytes leave the disk. The mark
  // and the file's row go in one step, so no crash leaves a deleted file served.
  Database::Transaction transaction(ctx.db);
  ctx.db.run("UPDATE resources SET del = 1, update_time = ? WHERE id = ?", {now(), id});
  pictures::remove(ctx.server, (*row)["path"].get<std::string>());
  transaction.commit();
  return success(nullptr, "删除成功");
}

// Backslash-escapes the three characters that end or escape a PDF literal string, so "a(b)"
// becomes "a\(b\)"; all other bytes pass through unchanged.
std::string escapedPdfText(const std::string& line) {
  std::string out;
  for (const char c : line) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

const char* kTextFile =
    "共享资料使用说明\n"
    "\n"
    "1. 在列表中点击文件，先下载再预览。\n"
    "2. 向左滑动一行可以查看详情，管理人员可以删除。\n"
    "3. 右上角的加号可以上传一张图片。\n";

// An RTF document, which word processors open as a .doc.
const char* kDocFile =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 Quarterly sales plan\\par "
    "Visit every key customer once a month.\\par}";

}  // namespace

// The (resource_id, user_id) key makes repeat calls change nothing, and the first add_time stays.
void addReader(Database& db, std::int64_t resourceId, std::int64_t userId) {
  db.run("INSERT OR IGNORE INTO share_readers (resource_id, user_id, add_time) VALUES (?, ?, ?)",
         {resourceId, userId, now()});
}

std::string pdf(const std::string& line) {
  // The content stream draws the line at 24 points, 72 units from the left and 760 up the 595 by
  // 842 page.
  const std::string content = "BT /F1 24 Tf 72 760 Td (" + escapedPdfText(line) + ") Tj ET\n";
  // Entry i becomes PDF object i + 1, which the "n 0 R" references between them assume; reordering
  // the entries breaks the catalog, page tree and font links.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  };
  // Each object's byte offset is taken before it is appended, because the cross-reference table
  // lists where each object starts.
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = out.size();
  // The free entry for object 0 comes first, hence objects.size() + 1 entries: 6 for the five
  // objects.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (const auto offset : offsets) {
    // Each entry is exactly 20 bytes (ten-digit offset, space, five-digit generation, space, 'n',
    // space, newline), and the buffer of 24 holds it with its terminator.
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

const std::vector<DemoFile>& demoFiles() {
  // Built on the first call; seedDemo pairs entry i with bytes[i], so both lists must keep the
  // same order and length.
  static const std::vector<DemoFile> files = {
      {"files/demo-share-catalogue.pdf", "产品手册2026.pdf", "application/pdf"},
      {"files/demo-share-showroom.png", "展厅照片.png", "image/png"},
      {"files/demo-share-guide.txt", "使用说明.txt", "text/plain; charset=utf-8"},
      {"files/demo-share-plan.doc", "季度销售计划.doc", "application/msword"},
      {"files/demo-share-panorama.png", "展厅全景图.png", "image/png"},
      {nullptr, "客户资料.txt", "text/plain; charset=utf-8", true},
  };
  return files;
}

namespace {

void seedDemo(Database& db) {
  auto people = db.query("SELECT id, company_id FROM users ORDER BY id LIMIT 4");
  // Without any users nothing is seeded.
  if (people.empty()) return;
  const std::int64_t company = people[0]["company_id"].get<std::int64_t>();
  const std::string bytes[] = {
      pdf("Product catalogue 2026"),
      pictures::png(640, 480, 21),
      kTextFile,
      kDocFile,
      pictures::png(1000, 1000, 22, true),  // about 3 MB: uncompressed noise
      "客户联系记录与报价单说明\n",
  };
  const auto customer =
      db.queryOne("SELECT id, user_id FROM customers WHERE company_id = ? ORDER BY id LIMIT 1", {company});
  // Rounded down to a multiple of 86400 seconds; file i is dated (files.size() - i) days before
  // that, so of six files the first is six days back and the last one day back.
  const std::int64_t today = now() - now() % 86400;
  const auto& files = demoFiles();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& f = files[i];
    // Without a customer only the attachment is skipped; because i still indexes both lists, the
    // other files keep their bytes.
    if (f.attachment && !customer) continue;
    // A null path gets a random 32-hex-digit name under files/, as an upload would.
    const std::string path = f.path ? f.path : "files/" + randomHex(16) + ".txt";
    pictures::store(db, path, bytes[i], f.contentType);
    // The attachment is uploaded by the user_id of the customer row; the other files rotate
    // through the users found, so file i goes to user i modulo their count.
    const auto uploader = f.attachment ? (*customer)["user_id"].get<std::int64_t>() : people[i % people.size()]["id"].get<std::int64_t>();
    const std::int64_t tiedTo = f.attachment ? (*customer)["id"].get<std::int64_t>() : 0;
    resources::StoredResource r{path, uploader, company, tiedTo, "file", true, f.title,
                                static_cast<std::int64_t>(bytes[i].size()),
                                today - static_cast<std::int64_t>(files.size() - i) * 86400};
    // Because of k + i < 3, file 0 gets up to the first three users as readers, file 1 two and
    // file 2 one, while later files get none.
    const auto id = resources::addResource(db, r);
    // The first files have been opened by some of the company already.
    for (std::size_t k = 0; k + i < 3 && k < people.size(); ++k) addReader(db, id, people[k]["id"].get<std::int64_t>());
  }
}

}  // namespace

// Bundles the share_readers schema, the three signed routes and the demonstration seeding into one
// feature.
Feature feature() {
  return Feature{
      "shareResources",
      [](Database& db) { db.exec(kSchema); },
      [](RouteRegistry& r) {
        r.add("API/spot/shareResource/list.do", Access::Signed, list);
        r.add("API/spot/shareResource/get.do", Access::Signed, get);
        r.add("API/spot/shareResource/delete.do", Access::Signed, remove);
      },
      seedDemo,
  };
}

}  // namespace standin::shareresources
