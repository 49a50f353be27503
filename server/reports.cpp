/*
 * Serves daily work reports: one row per person and company day, with the people who have read it
 * in report_reads. The handlers statistics, list and get take the database mutex before reading,
 * while add leaves locking to storeReport, which takes it itself. storeReport turns a NewReport
 * into an insert or an update of that day's row, and markRead records a reader at most once.
 * reportJson builds the wire form, turning stored file paths into addresses and gathering readers
 * and message counts. seedDemo builds demonstration reports through the same storeReport and
 * markRead, and feature ties schema, routes and seed together.
 */
#include "server/reports.h"

#include <ctime>
#include <optional>

#include "server/access.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/messages.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "server/server.h"

namespace standin::reports {

namespace {

using nlohmann::json;

// A report is one per person and day ("day": the start of the company's day); its files
// are kept as paths, so their addresses follow the server's.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS reports (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  day INTEGER NOT NULL,
  date INTEGER NOT NULL,
  content TEXT NOT NULL,
  address TEXT NOT NULL DEFAULT '',
  longitude REAL NOT NULL DEFAULT 0,
  latitude REAL NOT NULL DEFAULT 0,
  customer_traces TEXT NOT NULL DEFAULT '[]',
  images TEXT NOT NULL DEFAULT '[]',
  voice TEXT NOT NULL DEFAULT '',
  video TEXT NOT NULL DEFAULT '',
  instruction_num INTEGER NOT NULL DEFAULT 0,
  customer_trace_num INTEGER NOT NULL DEFAULT 0,
  add_time INTEGER NOT NULL,
  update_time INTEGER NOT NULL,
  del INTEGER NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX IF NOT EXISTS reports_by_day ON reports(user_id, day);
CREATE TABLE IF NOT EXISTS report_reads (
  report_id INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  read_time INTEGER NOT NULL,
  PRIMARY KEY (report_id, user_id)
);
)sql";

// Sent as the message of statistics when the asker already has a live report for that day.
constexpr const char* kReportedText = "当天的日报已提交，再次提交将更新原日报";
constexpr const char* kUnseen = "无权查看";
// 64u << 10 = 65536, the length limit textParam gets for a report's content.
constexpr std::size_t kLongestReport = 64u << 10;
// Upper bound for pageSize in list; a larger value fails wholeParam's range.
constexpr std::int64_t kMostPerPage = 100;

// The demonstration files of reports, served from the start like any upload.
constexpr const char* kDemoVoicePath = "files/demo-report-voice.amr";
constexpr const char* kDemoClipPath = "files/demo-report-clip.mov";

// An empty path stays empty, so a report without voice or video sends "" rather than the bare base
// URL; otherwise the path is appended directly, e.g. "files/x.amr" becomes baseURL() +
// "files/x.amr".
std::string address(Context& ctx, const std::string& path) {
  return path.empty() ? std::string() : ctx.server.baseURL() + path;
}

// "customerTraces": the statistics' entries, sent back as they came; only objects are kept.
json traceEntries(const json& d) {
  // Absent or null gives an empty array; any other non-array throws BadParameter; non-object
  // elements are dropped, e.g. [{"a":1}, 5, "x"] keeps only {"a":1}.
  const auto it = d.find("customerTraces");
  json out = json::array();
  if (it == d.end() || it->is_null()) return out;
  if (!it->is_array()) throw BadParameter("customerTraces");
  for (const auto& e : *it)
    if (e.is_object()) out.push_back(e);
  return out;
}

// The reader counts as having read the report if they wrote it or appear in report_reads; readers
// come in read_time order, with rowid breaking ties, and their count is auditNum.
json reportJson(Context& ctx, const json& r, std::int64_t reader) {
  const std::int64_t id = r["id"].get<std::int64_t>(), author = r["user_id"].get<std::int64_t>();
  auto person = ctx.db.queryOne("SELECT realname FROM users WHERE id = ?", {author});
  json reviewers = json::array();
  bool read = reader == author;
  for (const auto& p : ctx.db.query(
           "SELECT u.id, u.realname, u.avatar FROM report_reads r JOIN users u ON u.id = r.user_id "
           "WHERE r.report_id = ? ORDER BY r.read_time, r.rowid",
           {id})) {
    read = read || p["id"].get<std::int64_t>() == reader;
    reviewers.push_back({{"userId", p["id"]}, {"realname", p["realname"]}, {"avatar", p["avatar"]}});
  }
  json images = json::array();
  // images is stored as a JSON array of paths; each becomes an address through address().
  for (const auto& path : json::parse(r["images"].get<std::string>())) images.push_back(address(ctx, path.get<std::string>()));
  return {
      {"id", id},
      {"userId", author},
      {"content", r["content"]},
      {"date", r["date"]},
      {"addTime", r["add_time"]},
      {"address", r["address"]},
      {"realname", person ? (*person)["realname"] : json("")},
      {"isReadStatus", read ? 1 : 0},
      {"del", r["del"]},
      {"instructionNum", r["instruction_num"]},
      {"msgNum", messages::countFor(ctx.db, r["company_id"].get<std::int64_t>(), 1, id)},
      {"customerTraceNum", r["customer_trace_num"]},
      {"auditNum", reviewers.size()},
      {"longitude", r["longitude"]},
      {"latitude", r["latitude"]},
      {"customerTracesList", json::parse(r["customer_traces"].get<std::string>())},
      {"auditPeopleList", reviewers},
      {"personalTracesList", json::array()},
      {"imageIndexList", images},
      {"voiceIndex", address(ctx, r["voice"].get<std::string>())},
      {"videoIndex", address(ctx, r["video"].get<std::string>())},
  };
}

// The day comes from "date" (or now) cut to its start by dayStart, so any moment of a day gives
// the same statistics; only a report with del = 0 counts as already reported.
Reply statistics(Context& ctx) {
  const std::int64_t self = ctx.session->userId;
  const std::int64_t day = instructions::dayStart(wholeParam(ctx.data, "date", 0, kMaxMoment).value_or(now()));
  std::lock_guard lock(ctx.db.mutex());
  const auto visits = customers::visitsOfDay(ctx.db, self, day);
  const bool reported =
      ctx.db.queryOne("SELECT id FROM reports WHERE user_id = ? AND day = ? AND del = 0", {self, day}).has_value();
  const json ret = {
      {"instructionNum", instructions::countOfDay(ctx.db, self, day)},
      {"traceNum", visits.visits},
      {"customerTracesList", visits.customers},
      {"hint", reported ? kHintReported : 0},
  };
  // The message is empty unless a report for that day exists.
  return success(ret, reported ? kReportedText : "");
}

// No lock is taken here; storeReport takes the database mutex itself.
Reply add(Context& ctx) {
  const auto& d = ctx.data;
  if (!d.is_object()) return envelope(3, "参数错误");
  NewReport r;
  r.userId = ctx.session->userId;
  r.content = textParam(d, "content", kLongestReport);
  if (r.content.empty()) return envelope(3, "日报内容不能为空");
  // The date decides the row: storeReport cuts it to its day, so a second add for the same day
  // updates the first report.
  r.date = wholeParam(d, "date", 0, kMaxMoment).value_or(now());
  r.address = textParam(d, "address", 1024);
  r.longitude = realParam(d, "longitude", -180, 180).value_or(0);
  r.latitude = realParam(d, "latitude", -90, 90).value_or(0);
  r.customerTraces = traceEntries(d);
  r.instructionNum = wholeParam(d, "instructionNum", 0, kMaxWireInt).value_or(0);
  // The files go out to everyone who reads the report: only what the author uploaded.
  auto files = resources::ownAttachments(ctx.db, r.userId, d);
  // Any attachment not uploaded by the author refuses the whole report before anything is stored.
  if (files.refused) return envelope(3, "只能使用自己上传的文件");
  r.images = std::move(files.images);
  r.voice = std::move(files.voice);
  r.video = std::move(files.video);
  // On an update this becomes update_time only; the row's add_time stays as first stored.
  r.addTime = now();
  const auto stored = storeReport(ctx.db, r);
  return success({{"id", stored.id}}, stored.added ? "提交成功" : "日报已更新");
}

// The people whose reports the signer asks for, or nothing when they may not read them.
std::optional<std::vector<std::int64_t>> authorsAsked(Context& ctx) {
  const std::int64_t self = ctx.session->userId;
  const std::int64_t search = wholeParam(ctx.data, "searchUserId", 0, kMaxWireInt).value_or(0);
  if (search <= 0) return std::vector<std::int64_t>{self};
  if (search != self) {
    if (!access::mayRead(ctx.db, self, search)) return std::nullopt;
    return std::vector<std::int64_t>{search};
  }
  // One's own id: everyone of the company one may read (staff: themselves).
  std::vector<std::int64_t> out;
  for (const auto& p : ctx.db.query("SELECT id FROM users WHERE company_id = ? AND del = 0 ORDER BY id",
                                    {ctx.session->companyId})) {
    const auto id = p["id"].get<std::int64_t>();
    if (access::mayRead(ctx.db, self, id)) out.push_back(id);
  }
  // Keeps the IN list of list non-empty when mayRead grants nobody.
  if (out.empty()) out.push_back(self);
  return out;
}

// page starts at 1 and pageSize defaults to 20; the offset is (page - 1) * pageSize, e.g. page 3
// of 20 skips 40 reports.
Reply list(Context& ctx) {
  const std::int64_t page = wholeParam(ctx.data, "page", 1, kMaxWireInt).value_or(1);
  const std::int64_t pageSize = wholeParam(ctx.data, "pageSize", 1, kMostPerPage).value_or(20);
  // Held across authorsAsked and reportJson, which both query the database.
  std::lock_guard lock(ctx.db.mutex());
  const auto authors = authorsAsked(ctx);
  if (!authors) return envelope(3, kUnseen);
  std::string in;
  std::vector<Value> args;
  for (const auto id : *authors) {
    in += in.empty() ? "?" : ", ?";
    args.emplace_back(id);
  }
  // Arguments follow the placeholders: author ids, then LIMIT, then OFFSET.
  args.emplace_back(pageSize);
  args.emplace_back((page - 1) * pageSize);
  json ret = json::array();
  for (const auto& r : ctx.db.query("SELECT * FROM reports WHERE del = 0 AND user_id IN (" + in +
                                        ") ORDER BY day DESC, add_time DESC, id DESC LIMIT ? OFFSET ?",
                                    args))
    ret.push_back(reportJson(ctx, r, ctx.session->userId));
  return success(ret);
}

// A missing, deleted or unreadable report all get the same kUnseen answer.
Reply get(Context& ctx) {
  const auto id = wholeParam(ctx.data, "workReportId", 1, kMaxWireInt);
  if (!id) return envelope(3, "参数错误");
  const std::int64_t self = ctx.session->userId;
  std::lock_guard lock(ctx.db.mutex());
  auto row = ctx.db.queryOne("SELECT * FROM reports WHERE id = ? AND del = 0", {*id});
  if (!row || !access::mayRead(ctx.db, self, (*row)["user_id"].get<std::int64_t>())) return envelope(3, kUnseen);
  // Marked before building the reply, so a reader other than the author already shows as read and
  // in auditPeopleList.
  markRead(ctx.db, *id, self);
  return success(json::array({reportJson(ctx, *row, self)}));
}

// A short QuickTime clip of uncompressed frames (a bar crossing a gradient), so that the
// demonstration has a video to play without an encoder in the server.
std::string demoClip() {
  constexpr int kWidth = 64, kHeight = 48, kFrames = 20, kScale = 600, kFrameTime = 60;
  constexpr std::uint32_t kFrameBytes = kWidth * kHeight * 3;
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto u16 = [](std::uint32_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
  auto box = [&](const char* type, const std::string& body) { return u32(8 + body.size()) + type + body; };
  const std::string zeros4(4, '\0');
  const std::string matrix = u32(0x10000) + u32(0) + u32(0) + u32(0) + u32(0x10000) + u32(0) + u32(0) + u32(0) +
                             u32(0x40000000);
  std::string frames;
  for (int f = 0; f < kFrames; ++f)
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // The bar is the 8-pixel column band numbered f % 8, moving one band per frame and
        // wrapping after eight, e.g. frame 10 lights x 16 to 23.
        const bool bar = x / 8 == f % (kWidth / 8);
        // Outside the bar the colour grows with x and y; the largest x gives 40 + 3 * 63 = 229,
        // still within a byte.
        frames.push_back(static_cast<char>(bar ? 250 : 40 + 3 * x));
        frames.push_back(static_cast<char>(bar ? 250 : 60 + 3 * y));
        frames.push_back(static_cast<char>(bar ? 250 : 160));
      }
  const std::string ftyp = box("ftyp", std::string("qt  ") + u32(0x200) + "qt  ");
  const std::string mdat = box("mdat", frames);
  const std::uint32_t duration = kFrames * kFrameTime;
  const std::string mvhd = box("mvhd", zeros4 + zeros4 + zeros4 + u32(kScale) + u32(duration) + u32(0x10000) +
                                           u16(0x100) + std::string(10, '\0') + matrix + std::string(24, '\0') +
                                           u32(2));
  const std::string tkhd = box("tkhd", u32(3) + zeros4 + zeros4 + u32(1) + zeros4 + u32(duration) +
                                           std::string(8, '\0') + u16(0) + u16(0) + u16(0) + u16(0) + matrix +
                                           u32(kWidth << 16) + u32(kHeight << 16));
  const std::string mdhd = box("mdhd", zeros4 + zeros4 + zeros4 + u32(kScale) + u32(duration) + u16(0) + u16(0));
  const std::string hdlr = box("hdlr", zeros4 + "mhlr" + "vide" + zeros4 + zeros4 + zeros4 + std::string(1, '\0'));
  const std::string vmhd = box("vmhd", u32(1) + u16(0x40) + std::string(6, '\0'));
  const std::string dhlr = box("hdlr", zeros4 + "dhlr" + "alis" + zeros4 + zeros4 + zeros4 + std::string(1, '\0'));
  const std::string dinf = box("dinf", box("dref", zeros4 + u32(1) + box("alis", u32(1))));
  const std::string entry = box("raw ", std::string(6, '\0') + u16(1) + u16(0) + u16(0) + zeros4 + zeros4 + zeros4 +
                                            u16(kWidth) + u16(kHeight) + u32(72u << 16) + u32(72u << 16) + zeros4 +
                                            u16(1) + std::string(32, '\0') + u16(24) + u16(0xffff));
  // One chunk holds all 20 frames, each of kFrameBytes, each lasting kFrameTime units.
  const std::string stbl =
      box("stbl", box("stsd", zeros4 + u32(1) + entry) + box("stts", zeros4 + u32(1) + u32(kFrames) + u32(kFrameTime)) +
                      box("stsc", zeros4 + u32(1) + u32(1) + u32(kFrames) + u32(1)) +
                      box("stsz", zeros4 + u32(kFrameBytes) + u32(kFrames)) +
                      box("stco", zeros4 + u32(1) + u32(static_cast<std::uint32_t>(ftyp.size() + 8))));
  const std::string moov =
      box("moov", mvhd + box("trak", tkhd + box("mdia", mdhd + hdlr + box("minf", vmhd + dhlr + dinf + stbl))));
  // The order must match the offset written into stco; moving mdat would point the player at the
  // wrong bytes.
  return ftyp + mdat + moov;
}

// Everyone's reports of the last three days (the staff also today's), counted from their
// instructions and visits; some with photos, one with a voice note and one with a clip,
// some already read by those above.
void seedDemo(Database& db) {
  // Days are stepped back by 86400 seconds from today's start as dayStart gives it.
  const std::int64_t today = instructions::dayStart(now());
  const auto people = db.query("SELECT id, company_id, sup_user, role_ids FROM users ORDER BY id");
  const auto& photos = pictures::demoPaths();
  const char* remarks[] = {"上午拜访客户，下午整理报价资料。", "跟进重点客户，明天继续沟通合同细节。",
                           "参加部门例会，梳理本周的客户名单。"};
  pictures::store(db, kDemoVoicePath, pictures::demoVoice(), "audio/amr");
  pictures::store(db, kDemoClipPath, demoClip(), "video/quicktime");
  bool voiceGiven = false, clipGiven = false;
  for (std::size_t i = 0; i < people.size(); ++i) {
    const auto& p = people[i];
    const auto id = p["id"].get<std::int64_t>();
    // Only a role_ids of exactly "|3|" counts as staff; staff get reports from today back, others
    // from yesterday back.
    const bool staff = p["role_ids"].get<std::string>() == "|3|";
    for (int back = staff ? 0 : 1; back <= 3; ++back) {
      const std::int64_t day = today - back * 86400;
      const auto visits = customers::visitsOfDay(db, id, day);
      const auto instructionNum = instructions::countOfDay(db, id, day);
      NewReport r;
      r.userId = id;
      r.content = "日报总结:个人销售记录" + std::to_string(visits.visits) + "条,个人轨迹" +
                  std::to_string(instructionNum) + "条\r\n" + remarks[(i + static_cast<std::size_t>(back)) % 3];
      // Today's report is at 09:30 (34200 seconds into the day), older ones at 18:00.
      r.date = r.addTime = day + (back == 0 ? 9 * 3600 + 1800 : 18 * 3600);
      r.address = "浙江省杭州市西湖区文三路";
      r.longitude = 120.1551;
      r.latitude = 30.2741;
      r.customerTraces = visits.customers;
      r.instructionNum = instructionNum;
      // When i + back is odd, up to back photos whose path contains "photo" are attached, e.g. i =
      // 1, back = 2 gives two.
      if ((i + static_cast<std::size_t>(back)) % 2 == 1)
        for (std::size_t k = 0; k < photos.size() && r.images.size() < static_cast<std::size_t>(back); ++k)
          if (photos[k].find("photo") != std::string::npos) r.images.push_back(photos[k]);
      // The first staff person in id order gets the voice note on yesterday's report and the clip
      // on the one before, since both checks pass within that person's loop.
      if (staff && back == 1 && !voiceGiven) {
        resources::addResource(db, {kDemoVoicePath, id, p["company_id"].get<std::int64_t>(), 0, "voice", false, "", 0, 0});
        r.voice = kDemoVoicePath;
        voiceGiven = true;
      } else if (staff && back == 2 && !clipGiven) {
        resources::addResource(db, {kDemoClipPath, id, p["company_id"].get<std::int64_t>(), 0, "video", false, "", 0, 0});
        r.video = kDemoClipPath;
        clipGiven = true;
      }
      const auto stored = storeReport(db, r);
      // Yesterday's staff reports carry a short thread: the one above asks, the author answers.
      if (staff && back == 1 && p["sup_user"].get<std::int64_t>() > 0) {
        const auto company = p["company_id"].get<std::int64_t>();
        messages::addMessage(db, company, p["sup_user"].get<std::int64_t>(), 1, stored.id,
                             "这周的拜访安排得不错，继续跟进。", r.date + 3600);
        messages::addMessage(db, company, id, 1, stored.id, "收到，周五前把报价发给客户。", r.date + 4200);
      }
      // Those above have read the older ones.
      if (back >= 2)
        for (auto above = p["sup_user"].get<std::int64_t>(); above > 0;) {
          markRead(db, stored.id, above);
          auto next = db.queryOne("SELECT sup_user FROM users WHERE id = ?", {above});
          above = next ? (*next)["sup_user"].get<std::int64_t>() : 0;
        }
    }
  }
}

}  // namespace

// The row is found by user and day regardless of del, so storing into a day with a deleted report
// revives it (del = 0) instead of hitting the unique (user_id, day) index.
Stored storeReport(Database& db, const NewReport& r) {
  std::lock_guard lock(db.mutex());
  const std::int64_t day = instructions::dayStart(r.date);
  auto person = db.queryOne("SELECT company_id FROM users WHERE id = ?", {r.userId});
  // A user that does not exist gives company 0.
  const std::int64_t company = person ? (*person)["company_id"].get<std::int64_t>() : 0;
  // customer_trace_num is recounted from the day's visits, not taken from the submitted
  // customerTraces.
  const std::int64_t visits = customers::visitsOfDay(db, r.userId, day).visits;
  // Anything other than an array is stored as "[]".
  const std::string traces = r.customerTraces.is_array() ? r.customerTraces.dump() : "[]";
  const std::string images = json(r.images).dump();
  auto existing = db.queryOne("SELECT id FROM reports WHERE user_id = ? AND day = ?", {r.userId, day});
  if (existing) {
    const std::int64_t id = (*existing)["id"].get<std::int64_t>();
    db.run(
        "UPDATE reports SET date = ?, content = ?, address = ?, longitude = ?, latitude = ?, customer_traces = ?, "
        "images = ?, voice = ?, video = ?, instruction_num = ?, customer_trace_num = ?, update_time = ?, del = 0 "
        "WHERE id = ?",
        {r.date, r.content, r.address, r.longitude, r.latitude, traces, images, r.voice, r.video, r.instructionNum,
         visits, r.addTime, id});
    return {id, false};
  }
  const std::int64_t id = db.run(
      "INSERT INTO reports (company_id, user_id, day, date, content, address, longitude, latitude, "
      "customer_traces, images, voice, video, instruction_num, customer_trace_num, add_time, update_time) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {company, r.userId, day, r.date, r.content, r.address, r.longitude, r.latitude, traces, images, r.voice,
       r.video, r.instructionNum, visits, r.addTime, r.addTime});
  // report_num grows only when a new row is inserted, never on an update.
  db.run("UPDATE users SET report_num = report_num + 1 WHERE id = ?", {r.userId});
  return {id, true};
}

// The primary key with INSERT OR IGNORE keeps the first read_time on repeat reads; selecting from
// reports inserts nothing for a missing report or when the reader is its author. No lock is taken;
// get calls it under the mutex it holds.
void markRead(Database& db, std::int64_t reportId, std::int64_t readerId) {
  db.run(
      "INSERT OR IGNORE INTO report_reads (report_id, user_id, read_time) SELECT id, ?, ? FROM reports "
      "WHERE id = ? AND user_id <> ?",
      {readerId, now(), reportId, readerId});
}

// The demonstration voice and clip are stored by pictures::store without routes, so they are added
// here, open to anyone and answered by pictures::answer.
Feature feature() {
  return Feature{
      "reports",
      [](Database& db) { db.exec(kSchema); },
      [](RouteRegistry& r) {
        r.add("API/spot/workReport/dailyStatstic/get.do", Access::Signed, statistics);
        r.add("API/spot/workReport/add.do", Access::Signed, add);
        r.add("API/spot/workReport/list.do", Access::Signed, list);
        r.add("API/spot/workReport/get.do", Access::Signed, get);
        r.add(kDemoVoicePath, Access::Open, pictures::answer);
        r.add(kDemoClipPath, Access::Open, pictures::answer);
      },
      seedDemo,
  };
}

}  // namespace standin::reports
