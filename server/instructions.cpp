#include "server/instructions.h"

#include <openssl/evp.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>

#include "server/access.h"
#include "server/customers.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "server/server.h"
#include "server/signing.h"

namespace standin::instructions {

namespace {

const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS instructions (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  from_user INTEGER NOT NULL DEFAULT 0,
  operator INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '',
  type TEXT NOT NULL DEFAULT 'text',
  level TEXT NOT NULL DEFAULT '',
  description TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT 3,
  target INTEGER NOT NULL DEFAULT 0,
  memo TEXT NOT NULL DEFAULT '',
  longitude REAL NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  country TEXT NOT NULL DEFAULT '',
  province TEXT NOT NULL DEFAULT '',
  city TEXT NOT NULL DEFAULT '',
  district TEXT NOT NULL DEFAULT '',
  address TEXT NOT NULL DEFAULT '',
  text_string TEXT NOT NULL DEFAULT '',
  location_id INTEGER NOT NULL DEFAULT 0,
  start_time INTEGER NOT NULL DEFAULT 0,
  end_time INTEGER NOT NULL DEFAULT 0,
  add_time_client INTEGER NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  image_key TEXT NOT NULL DEFAULT '',
  voice_key TEXT NOT NULL DEFAULT '',
  video_key TEXT NOT NULL DEFAULT '',
  is_bind INTEGER NOT NULL DEFAULT 0,
  customer_id INTEGER NOT NULL DEFAULT 0,
  customer_name TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS instructions_by_user ON instructions(user_id, add_time);
CREATE TABLE IF NOT EXISTS instruction_media (
  key TEXT PRIMARY KEY,
  instruction_id INTEGER NOT NULL,
  kind TEXT NOT NULL,
  file_name TEXT NOT NULL,
  content TEXT NOT NULL,
  path TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS instruction_media_by_instruction ON instruction_media(instruction_id);
)sql";

// Media are kept as other uploads are (server/pictures.h): the bytes under `path`, on
// disk for an upload. Stores of older servers hold their media base64 in `content`, with
// no path; those are served from there as they were.
void addMediaColumns(Database& db) {
  std::vector<std::string> have;
  for (const auto& c : db.query("PRAGMA table_info(instruction_media)")) have.push_back(c["name"].get<std::string>());
  const std::pair<const char*, const char*> columns[] = {{"path", "TEXT NOT NULL DEFAULT ''"},
                                                         {"size", "INTEGER NOT NULL DEFAULT 0"}};
  for (const auto& [name, type] : columns)
    if (std::find(have.begin(), have.end(), name) == have.end())
      db.exec(std::string("ALTER TABLE instruction_media ADD COLUMN ") + name + " " + type);
}

constexpr const char* kMediaPath = "API/spot/instruction/media.do";

// Instruction types: "image", "voice" and "video" come through their upload routes.
bool knownType(const std::string& type) {
  return type == "text" || type == "signin" || type == "image" || type == "voice" || type == "video";
}

std::int64_t id(const nlohmann::json& d, const char* key) { return wholeParam(d, key, 0, kMaxWireInt).value_or(0); }
std::int64_t moment(const nlohmann::json& d, const char* key) { return wholeParam(d, key, 0, kMaxMoment).value_or(0); }

std::string unbase64(const std::string& text) {
  std::string out(3 * (text.size() / 4) + 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return {};
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

std::string mediaURL(Context& ctx, const std::string& key) {
  return key.empty() ? std::string() : ctx.server.baseURL() + kMediaPath + "?key=" + key;
}

nlohmann::json instructionJson(Context& ctx, const nlohmann::json& r) {
  return {
      {"id", r["id"]},
      {"userId", r["user_id"]},
      {"fromUser", r["from_user"]},
      {"operator", r["operator"]},
      {"name", r["name"]},
      {"type", r["type"]},
      {"level", r["level"]},
      {"description", r["description"]},
      {"status", r["status"]},
      {"target", r["target"]},
      {"memo", r["memo"]},
      {"longitude", r["longitude"]},
      {"latitude", r["latitude"]},
      {"country", r["country"]},
      {"province", r["province"]},
      {"city", r["city"]},
      {"district", r["district"]},
      {"address", r["address"]},
      {"textString", r["text_string"]},
      {"locationId", r["location_id"]},
      {"startTime", r["start_time"]},
      {"endTime", r["end_time"]},
      {"addTime", r["add_time"]},
      {"updateTime", r["update_time"]},
      {"imageIndex", mediaURL(ctx, r["image_key"].get<std::string>())},
      {"voiceIndex", mediaURL(ctx, r["voice_key"].get<std::string>())},
      {"videoIndex", mediaURL(ctx, r["video_key"].get<std::string>())},
      {"isBind", r["is_bind"]},
      {"customerId", r["customer_id"]},
      {"customerName", r["customer_name"]},
  };
}

// The media a kind of send must carry, under the form field "data1".
const RecordedFile* mediaPart(const RecordedRequest& request) {
  for (const auto& f : request.files)
    if (f.key == "data1") return &f;
  return nullptr;
}

// Where a media file's bytes are kept (server/pictures.h): a path no route serves, the
// file being fetched by its key from kMediaPath.
std::string keptPath(const std::string& key) { return "media/" + key; }

std::string mediaType(const std::string& kind) {
  return kind == "image" ? "image/jpeg" : kind == "voice" ? "audio/amr" : "video/mp4";
}

// The media row of a file kept at keptPath(key), and the instruction pointed at it.
void addMediaRow(Database& db, const std::string& key, std::int64_t instruction, const std::string& kind,
                 const std::string& fileName, std::size_t size) {
  db.run("INSERT INTO instruction_media (key, instruction_id, kind, file_name, content, path, size) "
         "VALUES (?, ?, ?, ?, '', ?, ?)",
         {key, instruction, kind, fileName, keptPath(key), static_cast<std::int64_t>(size)});
  db.run("UPDATE instructions SET " + kind + "_key = ? WHERE id = ?", {key, instruction});
}

// The instruction's media of `kind`, replaced by a new one: its row and its bytes go, as
// nothing names them any more.
void removeMedia(Server& server, std::int64_t instruction, const std::string& kind) {
  Database& db = server.db();
  const auto row = db.queryOne("SELECT " + kind + "_key AS key FROM instructions WHERE id = ?", {instruction});
  const std::string key = row ? (*row)["key"].get<std::string>() : std::string();
  const auto media = key.empty() ? std::nullopt : db.queryOne("SELECT path FROM instruction_media WHERE key = ?", {key});
  if (!media) return;
  db.run("DELETE FROM instruction_media WHERE key = ?", {key});
  const std::string path = (*media)["path"].get<std::string>();
  if (!path.empty()) pictures::remove(server, path);
}

// "instruction/add.do" (kind "") and the three uploads ("image", "voice", "video").
Reply add(Context& ctx, const std::string& kind) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  const std::int64_t self = ctx.session->userId;
  // An instruction is sent by the person it belongs to.
  if (id(d, "userId") != self) return envelope(3, "无权操作");
  std::string type = textParam(d, "type", 16);
  if (type.empty()) type = kind.empty() ? "text" : kind;
  if (!knownType(type)) return envelope(3, "参数错误");
  if (!kind.empty() && type != kind) return envelope(3, "指令类型不符");
  const RecordedFile* file = kind.empty() ? nullptr : mediaPart(ctx.request);
  if (!kind.empty() && (!file || file->content.empty())) return envelope(3, "文件不能为空");
  const std::int64_t status = wholeParam(d, "status", 0, kMaxWireInt).value_or(0);
  const std::int64_t endTime = moment(d, "endTime");
  const std::string description = textParam(d, "description"), textString = textParam(d, "textString"),
                    memo = textParam(d, "memo");
  const std::string key = file ? randomHex(16) : std::string();

  std::int64_t instruction = id(d, "id");
  // The record's rows, written under the store's lock in one transaction; with a file,
  // together with the file's rows, and false (nothing written) when the person has no room
  // left for it.
  auto write = [&]() -> bool {
    const std::int64_t t = now();
    // Only one's own record is changed. Any other id, unknown or someone else's alike, is
    // the client's own local id of a new record and is not kept.
    const bool mine = instruction > 0 &&
                      ctx.db.queryOne("SELECT id FROM instructions WHERE id = ? AND user_id = ?", {instruction, self});
    if (mine) {
      // A task being completed, or a record sent again: its state and text change. A
      // task's description is what was asked of the person and stays as the giver wrote it.
      ctx.db.run(
          "UPDATE instructions SET status = ?, description = CASE WHEN from_user <> 0 THEN description ELSE ? END, "
          "text_string = ?, memo = ?, end_time = ?, update_time = ? WHERE id = ?",
          {status, description, textString, memo, endTime, t, instruction});
    } else {
      // What a person sends of their own accord is never a task given to them, whatever
      // "fromUser" it claims: only tasks stored by their manager or boss carry one.
      instruction = ctx.db.run(
          "INSERT INTO instructions (user_id, from_user, operator, name, type, level, description, status, target, "
          "memo, longitude, latitude, country, province, city, district, address, text_string, start_time, "
          "end_time, add_time_client, add_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
          "?, ?, ?, ?, ?, ?, ?, ?)",
          {self, 0, id(d, "operator"), textParam(d, "name"), type, textParam(d, "level", 64),
           description, status, wholeParam(d, "target", kMinWireInt, kMaxWireInt).value_or(0), memo,
           realParam(d, "longitude", -180, 180).value_or(0), realParam(d, "latitude", -90, 90).value_or(0),
           textParam(d, "country"), textParam(d, "province"), textParam(d, "city"), textParam(d, "district"),
           textParam(d, "address"), textString, moment(d, "startTime"), endTime, moment(d, "addTimeClient"), t, t});
      ctx.db.run("UPDATE users SET instruction_num = instruction_num + 1 WHERE id = ?", {self});
    }
    if (!file) return true;
    if (mine) removeMedia(ctx.server, instruction, kind);
    if (!resources::roomFor(ctx.server, self, static_cast<std::int64_t>(file->content.size()))) return false;
    addMediaRow(ctx.db, key, instruction, kind, file->fileName, file->content.size());
    return true;
  };
  if (file) {
    // Kept as other uploads are: on disk, within the person's bound.
    if (!pictures::keep(ctx.server, keptPath(key), file->content, mediaType(kind), write))
      return envelope(3, "存储空间不足");
  } else {
    Database::Transaction transaction(ctx.db);
    write();
    transaction.commit();
  }
  return success({{"id", instruction}, {"type", type}}, "操作成功");
}

Reply list(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  if (id(d, "userId") != self) return envelope(3, "无权查看");
  const auto status = wholeParam(d, "status", 0, kMaxWireInt);  // "": every status
  // The person's tasks only: what someone above them gave them, open or done, newest first.
  const std::string tasks = "SELECT * FROM instructions WHERE user_id = ? AND from_user <> 0 AND from_user <> user_id";
  auto rows = !status ? ctx.db.query(tasks + " ORDER BY add_time DESC, id DESC", {self})
                      : ctx.db.query(tasks + " AND status = ? ORDER BY add_time DESC, id DESC", {self, *status});
  nlohmann::json ret = nlohmann::json::array();
  for (const auto& r : rows) ret.push_back(instructionJson(ctx, r));
  return success(ret);
}

constexpr std::int64_t kMostDaysPerPage = 31;

// One group of a page: a day, or a part of a busy day.
struct DayPart {
  std::int64_t day = 0;  // its start
  std::int64_t skip = 0;  // records of the day before it, newest first
  std::int64_t count = 0;
};

// Page `page` of the person's groups before `until`, `perPage` groups a page, newest
// first. Each day is one group, or several of at most kMostPerDayGroup records when it is
// busier: a page then holds its groups' worth of records whatever a day holds, and the
// lists of the client, which add a page's groups after the ones they have, show a busy day
// as a few sections in a row. Only the days' counts are read to find the page.
std::vector<DayPart> pageOfDays(Database& db, std::int64_t person, std::int64_t until, std::int64_t page,
                                std::int64_t perPage) {
  constexpr auto kPart = static_cast<std::int64_t>(kMostPerDayGroup);
  // The day of a moment as dayStart() counts it, in days since 1970.
  const std::string local = "(add_time + " + std::to_string(kDayOffset) + ")";
  const auto days = db.query("SELECT (" + local + " - CASE WHEN " + local +
                                 " < 0 THEN 86399 ELSE 0 END) / 86400 AS day, COUNT(*) AS n FROM instructions "
                                 "WHERE user_id = ? AND add_time < ? GROUP BY day ORDER BY day DESC",
                             {person, until});
  std::int64_t skip = (page - 1) * perPage;
  std::vector<DayPart> out;
  for (const auto& row : days) {
    const std::int64_t n = row["n"].get<std::int64_t>();
    const std::int64_t parts = (n + kPart - 1) / kPart;
    if (skip >= parts) {
      skip -= parts;
      continue;
    }
    for (std::int64_t p = skip; p < parts && static_cast<std::int64_t>(out.size()) < perPage; ++p)
      out.push_back({row["day"].get<std::int64_t>() * 86400 - kDayOffset, p * kPart, std::min(kPart, n - p * kPart)});
    skip = 0;
    if (static_cast<std::int64_t>(out.size()) == perPage) break;
  }
  return out;
}

Reply groupList(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  if (id(d, "userId") != self) return envelope(3, "无权查看");
  const std::int64_t staffId = id(d, "staffId");
  const std::int64_t target = staffId > 0 ? staffId : self;
  if (!access::mayRead(ctx.db, self, target)) return envelope(3, "无权查看");
  // Pages count from 1; with at most 31 groups a page the first group asked for stays far
  // inside 64 bits.
  const std::int64_t page = wholeParam(d, "pageNow", 1, kMaxWireInt).value_or(1);
  const std::int64_t days = wholeParam(d, "days", 1, kMostDaysPerPage).value_or(5);
  const std::int64_t date = moment(d, "date");
  const std::int64_t until = date > 0 ? dayStart(date) + 86400 : std::numeric_limits<std::int64_t>::max();

  std::lock_guard lock(ctx.db.mutex());
  auto person = ctx.db.queryOne("SELECT realname FROM users WHERE id = ?", {target});
  const std::string name = person ? (*person)["realname"].get<std::string>() : std::string();
  nlohmann::json ret = nlohmann::json::array();
  for (const auto& part : pageOfDays(ctx.db, target, until, page, days)) {
    // Each group's instructions newest first.
    const auto items = ctx.db.query(
        "SELECT * FROM instructions WHERE user_id = ? AND add_time >= ? AND add_time < ? "
        "ORDER BY add_time DESC, id DESC LIMIT ? OFFSET ?",
        {target, part.day, std::min(part.day + 86400, until), part.count, part.skip});
    if (items.empty()) continue;
    const auto& newest = items.front();
    std::int64_t start = newest["start_time"].get<std::int64_t>(), end = start, updated = 0;
    nlohmann::json children = nlohmann::json::array();
    for (const auto& r : items) {
      start = std::min(start, r["start_time"].get<std::int64_t>());
      end = std::max(end, r["end_time"].get<std::int64_t>());
      updated = std::max(updated, r["update_time"].get<std::int64_t>());
      children.push_back(instructionJson(ctx, r));
    }
    ret.push_back({
        {"id", newest["id"]},
        {"date", part.day},
        {"startTime", start},
        {"endTime", end},
        {"updateTime", updated},
        {"name", name},
        {"type", "day"},
        {"status", 3},
        {"description", ""},
        {"level", ""},
        {"target", 0},
        {"userId", target},
        {"fromUser", 0},
        {"operator", 0},
        {"memo", ""},
        {"locationId", 0},
        {"address", newest["address"]},
        {"country", newest["country"]},
        {"province", newest["province"]},
        {"city", newest["city"]},
        {"instructions", children},
    });
  }
  return success(ret);
}

Reply bindCustomer(Context& ctx) {
  const auto& d = ctx.data;
  const std::int64_t self = ctx.session->userId;
  if (id(d, "userId") != self) return envelope(3, "无权操作");
  const std::int64_t instruction = id(d, "instructionId");
  const std::int64_t customer = id(d, "customerId");
  if (customer <= 0) return envelope(3, "请选择客户");
  std::lock_guard lock(ctx.db.mutex());
  // Unknown and unseen instructions and customers are refused alike. The customer's name
  // is the one it has, whatever the request calls it.
  auto row = ctx.db.queryOne("SELECT user_id FROM instructions WHERE id = ?", {instruction});
  if (!row || !access::mayChange(ctx.db, self, (*row)["user_id"].get<std::int64_t>()))
    return envelope(3, "无权操作");
  const auto bound = customers::seenCustomer(ctx.db, self, customer);
  if (!bound) return envelope(3, "无权操作");
  ctx.db.run("UPDATE instructions SET is_bind = 1, customer_id = ?, customer_name = ?, update_time = ? WHERE id = ?",
             {customer, (*bound)["name"].get<std::string>(), now(), instruction});
  return success(nullptr, "关联成功");
}

// Media files are addressed by an unguessable key, as the company's file store does.
Reply media(Context& ctx) {
  const auto key = ctx.request.field("key");
  auto row = key ? ctx.db.queryOne("SELECT kind, content, path FROM instruction_media WHERE key = ?", {*key})
                 : std::nullopt;
  if (!row) {
    Reply r = envelope(404, "文件不存在");
    r.status = 404;
    return r;
  }
  const std::string path = (*row)["path"].get<std::string>();
  if (!path.empty()) {
    // Answered as every kept file is (server/pictures.h), from where it is kept.
    RecordedRequest at;
    at.method = ctx.request.method;
    at.path = path;
    at.range = ctx.request.range;
    at.ifRange = ctx.request.ifRange;
    at.remoteAddress = ctx.request.remoteAddress;
    Context kept{ctx.server, ctx.db, at, nullptr, std::nullopt};
    return pictures::answer(kept);
  }
  Reply r;
  r.contentType = mediaType((*row)["kind"].get<std::string>());
  r.body = unbase64((*row)["content"].get<std::string>());
  return r;
}

void seedDemo(Database& db) {
  const std::int64_t today = dayStart(now());
  auto people = db.query("SELECT id, realname FROM users ORDER BY id");
  for (const auto& p : people) {
    const auto id = p["id"].get<std::int64_t>();
    NewInstruction checkIn{id, "signin", "", "签到", 3, 30.2741, 120.1551, "浙江省杭州市西湖区文三路", "杭州市",
                            today + 9 * 3600};
    addInstruction(db, checkIn);
    NewInstruction note{id, "text", "上午拜访客户，对方对新产品很感兴趣 (微笑)", "", 3, 30.2800, 120.1600,
                         "浙江省杭州市西湖区教工路", "杭州市", today - 86400 + 15 * 3600};
    addInstruction(db, note);
    // A week of traces with every kind: more days than one page of five, a picture, a
    // voice note, a video (its file a placeholder, not a playable clip) and check-ins.
    for (int back = 1; back <= 7; ++back) {
      const std::int64_t day = today - back * 86400;
      const double north = 30.27 + 0.004 * back;
      addInstruction(db, {id, "signin", "", "签到", 3, north, 120.150, "浙江省杭州市西湖区文三路 90 号", "杭州市",
                          day + 8 * 3600 + 40 * 60});
      addInstruction(db, {id, "text", "和 @王建国 一起拜访了老客户，下周再跟进报价", "", 3, north + 0.002, 120.156,
                          "浙江省杭州市西湖区教工路 18 号", "杭州市", day + 10 * 3600 + 15 * 60});
      const auto photo = addInstruction(db, {id, "image", "", "门店陈列", 3, north + 0.003, 120.161,
                                             "浙江省杭州市拱墅区莫干山路 100 号", "杭州市", day + 14 * 3600});
      attachMedia(db, photo, "image", "image.jpg",
                      pictures::png(320, 240, static_cast<std::uint32_t>(id * 10 + back)));
      const auto voice = addInstruction(db, {id, "voice", "", "拜访小结", 3, north + 0.001, 120.166,
                                             "浙江省杭州市拱墅区湖墅南路", "杭州市", day + 16 * 3600 + 30 * 60});
      attachMedia(db, voice, "voice", "voice.amr", silentVoice(3));
      if (back % 3 == 1) {
        const auto video = addInstruction(db, {id, "video", "", "门店客流", 3, north + 0.002, 120.170,
                                               "浙江省杭州市下城区延安路", "杭州市", day + 17 * 3600 + 45 * 60});
        attachMedia(db, video, "video", "video.mp4", std::string("demo video placeholder"));
      }
    }
  }
  // Everyone below someone gets tasks of every kind over three days from the person
  // directly above them; the oldest is already done.
  struct DemoTask {
    const char* type;
    const char* description;
    std::int64_t at;  // seconds after the start of today
  };
  const DemoTask tasks[] = {
      {"text", "本周内回访三家重点客户，把客户的反馈整理后发给我", -2 * 86400 + 10 * 3600},
      {"signin", "明天上午九点前到文三路门店签到", -86400 + 8 * 3600},
      {"image", "拍一张新品陈列的照片", -86400 + 14 * 3600},
      {"voice", "用语音说一下今天拜访的情况", 9 * 3600},
      {"video", "录一段门店客流的视频", 11 * 3600},
  };
  for (const auto& p : db.query("SELECT id, sup_user FROM users WHERE sup_user <> 0 ORDER BY id")) {
    bool first = true;
    for (const auto& t : tasks) {
      const auto task = addTask(db, {p["id"].get<std::int64_t>(), p["sup_user"].get<std::int64_t>(), t.type,
                                     t.description, today + t.at});
      if (task && first) db.run("UPDATE instructions SET status = 3, text_string = ? WHERE id = ?", {"已回访", *task});
      first = false;
    }
  }
}

}  // namespace

std::string silentVoice(int seconds) {
  std::string amr = "#!AMR\n";
  for (int frame = 0; frame < seconds * 50; ++frame) {
    amr.push_back(static_cast<char>(0x3C));
    amr.append(31, '\0');
  }
  return amr;
}

bool attachMedia(Database& db, std::int64_t instruction, const std::string& kind, const std::string& fileName,
                 const std::string& bytes) {
  // The kind names the column, so only the three media kinds are taken.
  if (kind != "image" && kind != "voice" && kind != "video") return false;
  const std::string key = randomHex(16);
  Database::Transaction transaction(db);
  pictures::store(db, keptPath(key), bytes, mediaType(kind));
  addMediaRow(db, key, instruction, kind, fileName, bytes.size());
  transaction.commit();
  return true;
}

std::int64_t dayStart(std::int64_t t) {
  const std::int64_t local = t + kDayOffset;
  const std::int64_t day = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  return day * 86400 - kDayOffset;
}

std::int64_t countOfDay(Database& db, std::int64_t userId, std::int64_t day) {
  auto row = db.queryOne("SELECT COUNT(*) AS n FROM instructions WHERE user_id = ? AND add_time >= ? AND add_time < ?",
                         {userId, day, day + 86400});
  return row ? (*row)["n"].get<std::int64_t>() : 0;
}

std::int64_t addInstruction(Database& db, const NewInstruction& s) {
  return db.run(
      "INSERT INTO instructions (user_id, type, description, text_string, status, longitude, latitude, address, "
      "city, start_time, end_time, add_time_client, add_time, update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?, ?, ?)",
      {s.userId, s.type, s.description, s.textString, s.status, s.longitude, s.latitude, s.address, s.city,
       s.startTime, s.startTime, s.startTime, s.startTime, s.startTime});
}

std::optional<std::int64_t> addTask(Database& db, const NewTask& task) {
  if (task.fromUser == task.userId || !knownType(task.type) || !access::mayChange(db, task.fromUser, task.userId))
    return std::nullopt;
  return db.run(
      "INSERT INTO instructions (user_id, from_user, operator, type, description, status, start_time, end_time, "
      "add_time_client, add_time, update_time) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)",
      {task.userId, task.fromUser, task.fromUser, task.type, task.description, task.addTime, task.addTime,
       task.addTime, task.addTime, task.addTime});
}

std::optional<nlohmann::json> instructionRow(Database& db, std::int64_t id) {
  return db.queryOne("SELECT * FROM instructions WHERE id = ?", {id});
}

std::optional<std::string> mediaBytes(Server& server, const std::string& key) {
  auto row = server.db().queryOne("SELECT content, path FROM instruction_media WHERE key = ?", {key});
  if (!row) return std::nullopt;
  const std::string path = (*row)["path"].get<std::string>();
  return path.empty() ? unbase64((*row)["content"].get<std::string>()) : pictures::bytesAt(server, path);
}

std::int64_t keptMediaBytes(Database& db, std::int64_t person) {
  // Media of older stores are counted by their base64 text.
  const auto row = db.queryOne(
      "SELECT COALESCE(SUM(CASE WHEN m.path = '' THEN LENGTH(m.content) / 4 * 3 ELSE m.size END), 0) AS n "
      "FROM instruction_media m JOIN instructions i ON i.id = m.instruction_id WHERE i.user_id = ?",
      {person});
  return (*row)["n"].get<std::int64_t>();
}

Feature feature() {
  return Feature{
      "instructions",
      [](Database& db) {
        db.exec(kSchema);
        addMediaColumns(db);
      },
      [](RouteRegistry& r) {
        r.add("API/spot/instruction/add.do", Access::Signed, [](Context& c) { return add(c, ""); });
        r.add("API/spot/instruction/image/add.do", Access::Signed, [](Context& c) { return add(c, "image"); });
        r.add("API/spot/instruction/voice/add.do", Access::Signed, [](Context& c) { return add(c, "voice"); });
        r.add("API/spot/instruction/video/add.do", Access::Signed, [](Context& c) { return add(c, "video"); });
        r.add("API/spot/instruction/list.do", Access::Signed, list);
        r.add("API/spot/instruction/group/list.do", Access::Signed, groupList);
        r.add("API/spot/instruction/group/list/customer.do", Access::Signed, bindCustomer);
        r.add(kMediaPath, Access::Open, media);
      },
      seedDemo,
  };
}

}  // namespace standin::instructions
