/*
 * Keeps the pictures and voice notes people upload. Each upload route checks the signer, the
 * route's type, an optional customer and the file itself, then stores the bytes and the row of the
 * resources table together, but only while the person stays under their byte bound. Rows are found
 * by the part of an address from "files/" on, so a report or visit can accept an address only when
 * ownAttachments finds it to be the signer's own live upload of the right kind. The schema is made
 * and older tables gain their missing columns before any route runs.
 */
#include "server/resources.h"

#include <algorithm>
#include <ctime>
#include <tuple>
#include <utility>
#include <vector>

#include "server/customers.h"
#include "server/instructions.h"
#include "server/pictures.h"
#include "server/server.h"
#include "server/signing.h"

namespace standin::resources {

namespace {

// A row whose del is not 0 is ignored by resourceAt and roomFor: it no longer resolves to a file
// and no longer counts against its person's bound. The UNIQUE path means no two rows share an
// address.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS resources (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL DEFAULT 0,
  kind TEXT NOT NULL,
  shared INTEGER NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL DEFAULT 0,
  update_time INTEGER NOT NULL DEFAULT 0,
  del INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS resources_by_company ON resources(company_id, customer_id, shared, del);
)sql";

// Columns added since the first stored files; such a file gains them empty.
void addMissingColumns(Database& db) {
  std::vector<std::string> have;
  // The columns the table has now, read by name, so each listed column is added only when absent
  // and running this again changes nothing.
  for (const auto& c : db.query("PRAGMA table_info(resources)")) have.push_back(c["name"].get<std::string>());
  const std::pair<const char*, const char*> columns[] = {{"title", "TEXT NOT NULL DEFAULT ''"},
                                                         {"size", "INTEGER NOT NULL DEFAULT 0"},
                                                         {"update_time", "INTEGER NOT NULL DEFAULT 0"},
                                                         {"del", "INTEGER NOT NULL DEFAULT 0"}};
  // Each column carries a default because SQLite cannot add a NOT NULL column without one to a
  // table that already has rows; old rows get '' or 0.
  for (const auto& [name, type] : columns)
    if (std::find(have.begin(), have.end(), name) == have.end())
      db.exec(std::string("ALTER TABLE resources ADD COLUMN ") + name + " " + type);
}

// Compared at the start of a voice note. A file shorter than these six bytes compares unequal and
// is refused.
constexpr const char* kAmrMagic = "#!AMR\n";

// What sets the three upload routes apart: the "type" that "data" must name, the key the address
// is answered under, and whether a "customerId" is read.
struct Kind {
  const char* type;
  const char* idKey;
  bool shared;
};

// The first multipart part named "data"; later parts of that name are ignored.
const RecordedFile* dataPart(const RecordedRequest& request) {
  for (const auto& f : request.files)
    if (f.key == "data") return &f;
  return nullptr;
}

Reply upload(Context& ctx, const Kind& kind) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  // Acts for the signer only, inside the signer's company; both must be named.
  if (wholeParam(d, "userId", 0, kMaxWireInt) != ctx.session->userId ||
      wholeParam(d, "companyId", 0, kMaxWireInt) != ctx.session->companyId)
    return envelope(3, "无权操作");
  if (textParam(d, "type", 16) != kind.type) return envelope(3, "文件类型不符");
  // Only a shared picture can belong to a customer; the other routes store 0 whatever "customerId"
  // says. A value out of range throws BadParameter, which the dispatcher answers with errorcode 3.
  const std::int64_t customer = kind.shared ? wholeParam(d, "customerId", 0, kMaxWireInt).value_or(0) : 0;
  // A customer's attachment only from someone who sees that customer.
  if (customer > 0 && !customers::seenCustomer(ctx.db, ctx.session->userId, customer)) return envelope(3, "无权操作");
  const RecordedFile* file = dataPart(ctx.request);
  if (!file || file->content.empty()) return envelope(3, "文件不能为空");
  const bool voice = std::string(kind.type) == "voice";
  if (voice && file->content.compare(0, 6, kAmrMagic) != 0) return envelope(3, "文件格式不符");

  // The extension follows the route, not the uploaded name, which is kept only as the title.
  const std::string path = "files/" + randomHex(16) + (voice ? ".amr" : ".jpg");
  const auto size = static_cast<std::int64_t>(file->content.size());
  const std::int64_t self = ctx.session->userId;
  // What one person keeps is bounded; the file and its record are added in one step with
  // the check.
  const bool kept = pictures::keep(ctx.server, path, file->content, voice ? "audio/amr" : "image/jpeg", [&] {
    // The bound includes this file: with a limit of 100 bytes and 90 held, a 10-byte file fits and
    // an 11-byte one is refused, and then nothing is stored.
    if (!roomFor(ctx.server, self, size)) return false;
    addResource(ctx.db, {path, self, ctx.session->companyId, customer, kind.type, kind.shared, file->fileName, size, 0});
    return true;
  });
  if (!kept) return envelope(3, "存储空间不足");
  return success({{kind.idKey, ctx.server.baseURL() + path}}, "上传成功");
}

}  // namespace

std::optional<StoredResource> resourceAt(Database& db, const std::string& address) {
  const auto at = address.find("files/");
  if (at == std::string::npos) return std::nullopt;
  auto row = db.queryOne("SELECT * FROM resources WHERE path = ? AND del = 0", {address.substr(at)});
  if (!row) return std::nullopt;
  const auto& r = *row;
  return StoredResource{r["path"].get<std::string>(),        r["user_id"].get<std::int64_t>(),
                        r["company_id"].get<std::int64_t>(),   r["customer_id"].get<std::int64_t>(),
                        r["kind"].get<std::string>(),          r["shared"].get<std::int64_t>() != 0,
                        r["title"].get<std::string>(),         r["size"].get<std::int64_t>()};
}

AttachedFiles ownAttachments(Database& db, std::int64_t self, const nlohmann::json& d) {
  AttachedFiles out;
  // An address resolves only to a live upload of `self` whose kind matches the key it came under.
  auto own = [&](const std::string& at, const char* kind) -> std::optional<std::string> {
    const auto r = resourceAt(db, at);
    if (!r || r->userId != self || r->kind != kind) return std::nullopt;
    return r->path;
  };
  if (const auto it = d.find("imageIndexList"); it != d.end() && !it->is_null()) {
    if (!it->is_array()) throw BadParameter("imageIndexList");
    for (const auto& e : *it) {
      if (!e.is_string()) throw BadParameter("imageIndexList");
      const auto path = own(e.get<std::string>(), "image");
      // One foreign, unknown or wrong-kind picture refuses the whole record; the paths gathered so
      // far are dropped.
      if (!path) return {{}, {}, {}, true};
      out.images.push_back(*path);
    }
  }
  const std::tuple<const char*, const char*, std::string*> single[] = {{"voiceIndex", "voice", &out.voice},
                                                                       {"videoIndex", "video", &out.video}};
  for (const auto& [key, kind, into] : single) {
    // A missing or empty key means no file of that kind; an address over 2048 bytes throws
    // BadParameter.
    const std::string at = textParam(d, key, 2048);
    if (at.empty()) continue;
    const auto path = own(at, kind);
    if (!path) return {{}, {}, {}, true};
    *into = *path;
  }
  return out;
}

bool roomFor(Server& server, std::int64_t person, std::int64_t size) {
  Database& db = server.db();
  const auto uploads =
      db.queryOne("SELECT COALESCE(SUM(size), 0) AS n FROM resources WHERE user_id = ? AND del = 0", {person});
  const std::int64_t held = (*uploads)["n"].get<std::int64_t>() + instructions::keptMediaBytes(db, person);
  return held + size <= server.options().maxKeptBytesPerPerson;
}

std::int64_t addResource(Database& db, const StoredResource& r) {
  // Without a given moment the file is added now, and update_time starts equal to add_time.
  const std::int64_t t = r.addTime ? r.addTime : now();
  return db.run(
      "INSERT INTO resources (path, user_id, company_id, customer_id, kind, shared, add_time, title, size, "
      "update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {r.path, r.userId, r.companyId, r.customerId, r.kind, std::int64_t{r.shared ? 1 : 0}, t, r.title, r.size, t});
}

Feature feature() {
  return Feature{
      "resources",
      [](Database& db) {
        db.exec(kSchema);
        addMissingColumns(db);
      },
      [](RouteRegistry& r) {
        // All three routes share upload; only the shared one reads a customer. No demonstration
        // data is made.
        r.add("API/spot/resource/upload.do", Access::Signed,
              [](Context& c) { return upload(c, {"image", "resourceIndex", true}); });
        r.add("API/spot/resource/image/add.do", Access::Signed,
              [](Context& c) { return upload(c, {"image", "indexStr", false}); });
        r.add("API/spot/resource/voice/add.do", Access::Signed,
              [](Context& c) { return upload(c, {"voice", "indexStr", false}); });
      },
      nullptr,
  };
}

}  // namespace standin::resources
