#include "server/resources.h"

#include <ctime>

#include "server/pictures.h"
#include "server/server.h"
#include "server/signing.h"

namespace standin::resources {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS resources (
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  user_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL DEFAULT 0,
  kind TEXT NOT NULL,
  shared INTEGER NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL
);
)sql";

constexpr const char* kAmrMagic = "#!AMR\n";

struct Kind {
  const char* type;
  const char* idKey;
  bool shared;
};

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
  const std::int64_t customer = kind.shared ? wholeParam(d, "customerId", 0, kMaxWireInt).value_or(0) : 0;
  const RecordedFile* file = dataPart(ctx.request);
  if (!file || file->content.empty()) return envelope(3, "文件不能为空");
  const bool voice = std::string(kind.type) == "voice";
  if (voice && file->content.compare(0, 6, kAmrMagic) != 0) return envelope(3, "文件格式不符");

  const std::string path = "files/" + randomHex(16) + (voice ? ".amr" : ".jpg");
  pictures::put(ctx.server, path, file->content, voice ? "audio/amr" : "image/jpeg");
  addResource(ctx.db, {path, ctx.session->userId, ctx.session->companyId, customer, kind.type, kind.shared});
  return success({{kind.idKey, ctx.server.baseURL() + path}}, "上传成功");
}

}  // namespace

std::optional<StoredResource> resourceAt(Database& db, const std::string& address) {
  const auto at = address.find("files/");
  if (at == std::string::npos) return std::nullopt;
  auto row = db.queryOne("SELECT * FROM resources WHERE path = ?", {address.substr(at)});
  if (!row) return std::nullopt;
  const auto& r = *row;
  return StoredResource{r["path"].get<std::string>(), r["user_id"].get<std::int64_t>(),
                        r["company_id"].get<std::int64_t>(), r["customer_id"].get<std::int64_t>(),
                        r["kind"].get<std::string>(), r["shared"].get<std::int64_t>() != 0};
}

void addResource(Database& db, const StoredResource& r) {
  db.run(
      "INSERT INTO resources (path, user_id, company_id, customer_id, kind, shared, add_time) VALUES (?, ?, ?, ?, "
      "?, ?, ?)",
      {r.path, r.userId, r.companyId, r.customerId, r.kind, std::int64_t{r.shared ? 1 : 0},
       static_cast<std::int64_t>(std::time(nullptr))});
}

Feature feature() {
  return Feature{
      "resources",
      [](Database& db) { db.exec(kSchema); },
      [](RouteRegistry& r) {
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
