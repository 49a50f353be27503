#include "server/pictures.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "server/server.h"
#include "server/signing.h"

namespace standin::pictures {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS picture (
  path TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  bytes TEXT NOT NULL,
  modified INTEGER NOT NULL DEFAULT 0,
  drop_next INTEGER NOT NULL DEFAULT 0,
  file TEXT NOT NULL DEFAULT ''
);
)";

// Stores made before uploads were kept on disk gain the column that names their file.
void addFileColumn(Database& db) {
  for (const auto& c : db.query("PRAGMA table_info(picture)"))
    if (c["name"] == "file") return;
  db.exec("ALTER TABLE picture ADD COLUMN file TEXT NOT NULL DEFAULT ''");
}

std::string diskPath(Server& server, const std::string& file) { return server.filesFolder() + "/" + file; }

std::atomic<std::uint64_t> gKeptBytesReadWhole{0};

// The bytes of a kept file: in its row, or on disk under the name its row gives.
std::optional<std::string> bytesOf(Server& server, const nlohmann::json& row) {
  const std::string file = row["file"].get<std::string>();
  if (file.empty()) return row["bytes"].get<std::string>();
  std::ifstream in(diskPath(server, file), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  std::string bytes = std::move(out).str();
  gKeptBytesReadWhole += bytes.size();
  return bytes;
}

// A step of keeping a file, for the tests that watch them (Server::Options::storeStep).
void step(Server& server, const char* name) {
  if (const auto& watch = server.options().storeStep) watch(name);
}

// Makes what was written to `fd` (a file, or a folder's entries) last through a crash.
bool synced(int fd) { return ::fsync(fd) == 0; }

// Writes `bytes` to a new file of the server's folder; its name, or "" when it cannot. The
// file and the folder's entry for it are on the disk before it returns, so a row that
// names the file, written after, never names a short or missing file after a crash.
std::string writeNewFile(Server& server, const std::string& bytes) {
  const std::string name = randomHex(16);
  const std::string path = diskPath(server, name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return {};
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  bool whole = written == bytes.size() && synced(fd);
  whole = ::close(fd) == 0 && whole;
  if (whole) step(server, "file synced");
  const int folder = whole ? ::open(server.filesFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  whole = folder >= 0 && synced(folder);
  if (folder >= 0) ::close(folder);
  if (whole) step(server, "folder synced");
  if (!whole) ::unlink(path.c_str());
  return whole ? name : std::string();
}

// Names of files this server writes: 32 hexadecimal digits. Only such files of the folder
// are ever removed as left over.
bool namedAsKept(const std::string& name) {
  return name.size() == 32 &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void appendBigEndian(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

void appendChunk(std::string& out, const char* type, const std::string& data) {
  appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

// One range of a Range header: "bytes=N-", "bytes=N-M" or "bytes=-S".
struct ByteRange {
  bool suffix = false;
  std::size_t first = 0;   // or the suffix length
  std::optional<std::size_t> last;
};

// The single byte range asked for; nullopt for anything else (several ranges, other units).
std::optional<ByteRange> parseRange(const std::string& header) {
  const std::string prefix = "bytes=";
  if (header.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string rangeSet = header.substr(prefix.size());
  if (rangeSet.find(',') != std::string::npos) return std::nullopt;
  const char* begin = rangeSet.data();
  const char* end = rangeSet.data() + rangeSet.size();
  ByteRange r;
  if (begin != end && *begin == '-') {
    r.suffix = true;
    ++begin;
  }
  auto [next, ec] = std::from_chars(begin, end, r.first);
  if (ec != std::errc()) return std::nullopt;
  if (r.suffix) return next == end ? std::optional(r) : std::nullopt;
  if (next == end || *next != '-') return std::nullopt;
  ++next;
  if (next != end) {
    std::size_t last = 0;
    auto [after, ec2] = std::from_chars(next, end, last);
    if (ec2 != std::errc() || after != end || last < r.first) return std::nullopt;
    r.last = last;
  }
  return r;
}

// A strong entity tag of the bytes: FNV-1a 64 and the length.
std::string entityTag(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char text[48];
  std::snprintf(text, sizeof text, "\"%016llx-%zx\"", static_cast<unsigned long long>(h), bytes.size());
  return text;
}

// A file on disk never changes under its name (a replaced file gets a new one): its name
// and length are a strong tag without reading it.
std::string fileTag(const std::string& file, std::uint64_t size) {
  char length[24];
  std::snprintf(length, sizeof length, "%llx", static_cast<unsigned long long>(size));
  return "\"" + file + "-" + length + "\"";
}

// An HTTP date ("Tue, 10 Mar 2026 01:30:00 GMT"), free of the process's locale.
std::string httpDate(std::int64_t seconds) {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

}  // namespace

Reply answer(Context& ctx) {
  auto row = ctx.db.queryOne("SELECT content_type, bytes, file, modified, drop_next FROM picture WHERE path = ?",
                             {ctx.request.path});
  // A file kept on disk is opened, not read: its answer is sent from the disk.
  const std::string file = row ? (*row)["file"].get<std::string>() : std::string();
  const auto opened = file.empty() ? nullptr : OpenFile::open(diskPath(ctx.server, file));
  if (!row || (!file.empty() && !opened)) {
    Reply missing;
    missing.status = 404;
    missing.contentType = "text/plain; charset=utf-8";
    missing.body = "no such picture";
    return missing;
  }
  Reply r;
  r.contentType = (*row)["content_type"].get<std::string>();
  if (!opened) r.body = (*row)["bytes"].get<std::string>();
  const std::uint64_t size = opened ? opened->size() : r.body.size();
  const std::string etag = opened ? fileTag(file, size) : entityTag(r.body);
  const std::string modified = httpDate((*row)["modified"].get<std::int64_t>());
  r.headers = {{"Accept-Ranges", "bytes"}, {"ETag", etag}, {"Last-Modified", modified}};
  if (opened) r.file = FilePart{opened, 0, size};
  if ((*row)["drop_next"].get<std::int64_t>() > 0) {
    ctx.db.run("UPDATE picture SET drop_next = drop_next - 1 WHERE path = ?", {ctx.request.path});
    r.cutAfter = size / 2;
  }
  const std::string& ifRange = ctx.request.ifRange;
  const bool sameVersion = ifRange.empty() || ifRange == etag || ifRange == modified;
  if (ctx.request.range.empty() || !sameVersion) return r;  // the whole picture
  const auto range = parseRange(ctx.request.range);
  if (!range) return r;
  const bool satisfiable = range->suffix ? range->first > 0 && size > 0 : range->first < size;
  if (satisfiable) {
    r.status = 206;  // the HTTP layer sends the part of a body in memory asked for, with its Content-Range
    if (r.file) {
      const std::uint64_t first = range->suffix ? size - std::min<std::uint64_t>(range->first, size) : range->first;
      const std::uint64_t last =
          range->suffix ? size - 1 : std::min<std::uint64_t>(range->last.value_or(size - 1), size - 1);
      r.file->offset = first;
      r.file->length = last + 1 - first;
      r.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                  std::to_string(size));
    }
  } else {
    r.status = 416;
    r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    r.body.clear();
    r.file.reset();
    r.cutAfter.reset();
  }
  return r;
}

void store(Database& db, const std::string& path, const std::string& bytes, const std::string& contentType) {
  db.run(
      "INSERT INTO picture (path, content_type, bytes, modified) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(path) DO UPDATE SET content_type = excluded.content_type, bytes = excluded.bytes, "
      "modified = excluded.modified, file = ''",
      {path, contentType, bytes, static_cast<std::int64_t>(std::time(nullptr))});
}

bool keep(Server& server, const std::string& path, const std::string& bytes, const std::string& contentType,
          const std::function<bool()>& allowed) {
  const std::string file = writeNewFile(server, bytes);
  if (file.empty()) return false;
  Database& db = server.db();
  // The file's row and the rows `allowed` adds for it stand or fall together; the file
  // goes when they are undone.
  Database::Transaction transaction(db);
  db.onOutcome([&server] { step(server, "committed"); },
               [onDisk = diskPath(server, file)] { ::unlink(onDisk.c_str()); });
  if (allowed && !allowed()) return false;
  step(server, "record written");
  db.run("INSERT INTO picture (path, content_type, bytes, modified, file) VALUES (?, ?, '', ?, ?)",
         {path, contentType, static_cast<std::int64_t>(std::time(nullptr)), file});
  transaction.commit();
  return true;
}

void remove(Server& server, const std::string& path) {
  Database& db = server.db();
  Database::Transaction transaction(db);
  const auto row = db.queryOne("SELECT file FROM picture WHERE path = ?", {path});
  if (!row) return;
  const std::string file = (*row)["file"].get<std::string>();
  db.run("DELETE FROM picture WHERE path = ?", {path});
  // The bytes leave the disk only once no row can name them again.
  if (!file.empty()) db.onOutcome([onDisk = diskPath(server, file)] { ::unlink(onDisk.c_str()); });
  transaction.commit();
}

void sweep(Server& server) {
  Database& db = server.db();
  std::lock_guard lock(db.mutex());
  // A shared file marked deleted whose row outlived the mark (a store of an older server
  // stopped between the two) is served no more.
  db.run("DELETE FROM picture WHERE path IN (SELECT path FROM resources WHERE del = 1)");
  std::set<std::string> named;
  for (const auto& row : db.query("SELECT file FROM picture WHERE file <> ''")) named.insert(row["file"].get<std::string>());
  // Files no row names: written by an upload that never committed, or left by a removal
  // that never finished. Nothing else names or counts them.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(server.filesFolder(), error)) {
    const std::string name = entry.path().filename().string();
    if (namedAsKept(name) && !named.count(name) && entry.is_regular_file(error)) ::unlink(entry.path().c_str());
  }
}

namespace {

struct DemoPicture {
  const char* path;
  int width;
  int height;
};

constexpr DemoPicture kDemo[] = {
    {"pictures/demo/avatar-1.png", 96, 96},   {"pictures/demo/avatar-2.png", 96, 96},
    {"pictures/demo/avatar-3.png", 96, 96},   {"pictures/demo/avatar-4.png", 96, 96},
    {"pictures/demo/avatar-5.png", 96, 96},   {"pictures/demo/avatar-6.png", 96, 96},
    {"pictures/demo/photo-1.png", 640, 480},  {"pictures/demo/photo-2.png", 480, 640},
    {"pictures/demo/photo-3.png", 640, 360},
};

}  // namespace

std::string png(int width, int height, std::uint32_t seed, bool noise) {
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 3));
  std::uint32_t state = seed * 2654435761u + 1;
  const int r0 = static_cast<int>(seed * 67 % 200), g0 = static_cast<int>(seed * 131 % 200),
            b0 = static_cast<int>(seed * 197 % 200);
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < width; ++x) {
      if (noise) {
        for (int c = 0; c < 3; ++c) {
          state ^= state << 13;
          state ^= state >> 17;
          state ^= state << 5;
          raw.push_back(static_cast<char>(state & 0xff));
        }
      } else {
        raw.push_back(static_cast<char>(r0 + 55 * x / std::max(1, width)));
        raw.push_back(static_cast<char>(g0 + 55 * y / std::max(1, height)));
        raw.push_back(static_cast<char>(b0 + 55 * (x + y) / std::max(1, width + height)));
      }
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), noise ? Z_NO_COMPRESSION : Z_BEST_SPEED);
  packed.resize(packedSize);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  appendBigEndian(header, static_cast<std::uint32_t>(width));
  appendBigEndian(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  appendChunk(out, "IHDR", header);
  appendChunk(out, "IDAT", packed);
  appendChunk(out, "IEND", "");
  return out;
}

void put(Server& server, const std::string& path, const std::string& bytes, const std::string& contentType) {
  store(server.db(), path, bytes, contentType);
  server.routes().add(path, Access::Open, answer);
}

std::string bytesAt(Server& server, const std::string& path) {
  auto row = server.db().queryOne("SELECT bytes, file FROM picture WHERE path = ?", {path});
  return row ? bytesOf(server, *row).value_or(std::string()) : std::string();
}

std::uint64_t keptBytesReadWhole() { return gKeptBytesReadWhole.load(); }

void dropNext(Server& server, const std::string& path, int times) {
  server.db().run("UPDATE picture SET drop_next = ? WHERE path = ?", {std::int64_t{times}, path});
}

std::string demoVoice() {
  std::string out = "#!AMR\n";
  for (int i = 0; i < 150; ++i) out += std::string(1, '\x3c') + std::string(31, '\0');
  return out;
}

const std::vector<std::string>& demoPaths() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> out;
    for (const auto& d : kDemo) out.emplace_back(d.path);
    return out;
  }();
  return paths;
}

Feature feature() {
  return Feature{
      "pictures",
      [](Database& db) {
        db.exec(kSchema);
        addFileColumn(db);
      },
      [](RouteRegistry& r) {
        for (const auto& d : kDemo) r.add(d.path, Access::Open, answer);
        // Uploaded files and the demonstration's shared files, however many and from
        // whichever run of the server.
        r.addPrefix("files/", Access::Open, answer);
      },
      [](Database& db) {
        std::uint32_t seed = 1;
        for (const auto& d : kDemo) store(db, d.path, png(d.width, d.height, seed++), "image/png");
      },
  };
}

}  // namespace standin::pictures
