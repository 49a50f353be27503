#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/foundation/sandbox.h"
#include "platform/net/file_download.h"
#include "platform/net/form_request.h"
#include "support/harness.h"
#include "support/local_http_server.h"

using platform::net::DownloadError;
using platform::net::FileDownload;

namespace {

std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 251);
  return s;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

// Compares without printing megabytes of binary on a mismatch.
::testing::AssertionResult sameContent(const std::string& path, const std::string& expected) {
  const std::string got = readFile(path);
  if (got == expected) return ::testing::AssertionSuccess();
  std::size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << path << " has " << got.size() << " bytes, expected " << expected.size()
                                       << "; first difference at byte " << i;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// What one download reported.
struct Outcome {
  int finished = 0;
  int failed = 0;
  int progress = 0;
  std::int64_t lastReceived = 0;
  std::int64_t lastExpected = 0;
  DownloadError error;
  bool done() const { return finished + failed > 0; }
};

void watch(FileDownload& d, Outcome& o) {
  d.setFinishHandler([&o] { ++o.finished; });
  d.setFailureHandler([&o](const DownloadError& e) {
    ++o.failed;
    o.error = e;
  });
  d.setProgressHandler([&o](std::int64_t r, std::int64_t e) {
    ++o.progress;
    o.lastReceived = r;
    o.lastExpected = e;
  });
}

class FileDownloadTest : public ::testing::Test {
 protected:
  fstest::Harness h;
  fstest::LocalHttpServer server;
  std::string dest = platform::Sandbox::join(platform::Sandbox::caches(), "picture");
  std::string temp = platform::Sandbox::join(platform::Sandbox::tmp(), "picture.part");
};

}  // namespace

TEST_F(FileDownloadTest, GoodAnswerReplacesTheDestinationAndReportsProgress) {
  const std::string body = pattern(300 * 1024);
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "image/jpeg");
  });
  server.start();
  writeFile(dest, "an older picture");

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  Outcome o;
  watch(d, o);
  d.start();
  EXPECT_TRUE(d.isRunning());
  EXPECT_FALSE(o.done()) << "outcomes never arrive from inside start()";
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));

  EXPECT_EQ(o.finished, 1);
  EXPECT_EQ(o.failed, 0);
  EXPECT_EQ(d.statusCode(), 200);
  EXPECT_FALSE(d.isRunning());
  EXPECT_GE(o.progress, 1);
  EXPECT_EQ(o.lastReceived, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(o.lastExpected, static_cast<std::int64_t>(body.size()));
  EXPECT_TRUE(sameContent(dest, body));
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(FileDownload::runningCount(), 0);
}

TEST_F(FileDownloadTest, ErrorStatusIsAFailureAndNeverBecomesTheFile) {
  std::atomic<int> status{404};
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content("<html>not here</html>", "text/html");
  });
  server.start();

  for (int code : {404, 500, 503}) {
    SCOPED_TRACE(code);
    status = code;
    writeFile(dest, "the cached picture");
    writeFile(temp, "left by an earlier attempt");
    FileDownload d(server.url("/pic"), dest);
    d.setTemporaryPath(temp);
    Outcome o;
    watch(d, o);
    d.start();
    ASSERT_TRUE(h.runUntil([&] { return o.done(); }));
    EXPECT_EQ(o.finished, 0);
    ASSERT_EQ(o.failed, 1);
    EXPECT_EQ(o.error.kind, DownloadError::Kind::HttpStatus);
    EXPECT_EQ(o.error.httpStatus, code);
    EXPECT_EQ(readFile(dest), "the cached picture");
    EXPECT_FALSE(exists(temp));
  }
  // Nothing cached before: nothing cached after.
  std::filesystem::remove(dest);
  FileDownload d(server.url("/pic"), dest);
  Outcome o;
  watch(d, o);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));
  EXPECT_EQ(o.failed, 1);
  EXPECT_FALSE(exists(dest));
}

TEST_F(FileDownloadTest, DroppedBodyResumesFromThePartialFile) {
  const std::string body = pattern(256 * 1024);
  std::atomic<int> requests{0};
  std::mutex m;
  std::vector<std::string> ranges;
  server.http.Get("/pic", [&](const httplib::Request& req, httplib::Response& res) {
    const bool first = requests++ == 0;
    {
      std::lock_guard lock(m);
      ranges.push_back(req.get_header_value("Range"));
    }
    // The first answer breaks off half-way; later ones honour the Range asked for.
    res.set_content_provider(body.size(), "image/jpeg",
                             [&, first](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               if (first && offset >= body.size() / 2) return false;
                               const std::size_t n = std::min<std::size_t>(length, 16 * 1024);
                               sink.write(body.data() + offset, n);
                               return true;
                             });
  });
  server.start();

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  Outcome o;
  watch(d, o);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));
  ASSERT_EQ(o.failed, 1);
  EXPECT_EQ(o.error.kind, DownloadError::Kind::Transport);
  EXPECT_FALSE(exists(dest));
  const auto partial = std::filesystem::file_size(temp);
  EXPECT_GT(partial, 0u);
  EXPECT_LT(partial, body.size());

  Outcome again;
  watch(d, again);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return again.done(); }));
  ASSERT_EQ(again.finished, 1);
  EXPECT_TRUE(d.resumed());
  EXPECT_EQ(d.statusCode(), 206);
  EXPECT_TRUE(sameContent(dest, body));
  EXPECT_FALSE(exists(temp));
  std::lock_guard lock(m);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], "");
  EXPECT_EQ(ranges[1], "bytes=" + std::to_string(partial) + "-");
}

TEST_F(FileDownloadTest, ServerThatIgnoresRangeStartsTheFileOver) {
  const std::string body = pattern(64 * 1024);
  std::string askedRange;
  server.http.Get("/pic", [&](const httplib::Request& req, httplib::Response& res) {
    askedRange = req.get_header_value("Range");
    // The whole body, whatever Range asked (a streamed answer is never cut to a range).
    res.status = 200;
    res.set_chunked_content_provider("image/jpeg", [&](std::size_t offset, httplib::DataSink& sink) {
      if (offset < body.size()) {
        sink.write(body.data() + offset, std::min<std::size_t>(body.size() - offset, 8192));
      } else {
        sink.done();
      }
      return true;
    });
  });
  server.start();
  writeFile(temp, body.substr(0, 1000));

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  Outcome o;
  watch(d, o);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));
  ASSERT_EQ(o.finished, 1);
  EXPECT_EQ(askedRange, "bytes=1000-");
  EXPECT_FALSE(d.resumed());
  EXPECT_TRUE(sameContent(dest, body));
}

TEST_F(FileDownloadTest, PartialFileThatNoLongerFitsIsFetchedAgain) {
  const std::string body = pattern(4096);
  std::atomic<int> requests{0};
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content(body, "image/jpeg");
  });
  server.start();
  writeFile(temp, pattern(10000));  // longer than the picture is now: the server answers 416

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  Outcome o;
  watch(d, o);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));
  ASSERT_EQ(o.finished, 1);
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(sameContent(dest, body));
}

TEST_F(FileDownloadTest, StalledServerTimesOutOnVirtualTime) {
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    server.stall();
    res.set_content("late", "image/jpeg");
  });
  server.start();

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  EXPECT_EQ(d.timeout(), 60);
  Outcome o;
  watch(d, o);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return server.stalledCount() == 1; }));
  h.advance(59);
  EXPECT_FALSE(o.done());
  EXPECT_TRUE(d.isRunning());
  h.advance(1.5);
  ASSERT_EQ(o.failed, 1);
  EXPECT_EQ(o.error.kind, DownloadError::Kind::Timeout);
  EXPECT_FALSE(d.isRunning());
  EXPECT_EQ(FileDownload::runningCount(), 0);

  server.release();
  h.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(o.finished, 0) << "the late answer is not taken after the time-out";
  EXPECT_FALSE(exists(dest));
}

TEST_F(FileDownloadTest, NoHandlerRunsAfterCancelOrOnceTheDownloadOrItsOwnerIsGone) {
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    server.stall();
    res.set_content("picture", "image/jpeg");
  });
  server.start();

  Outcome cancelled, destroyed, orphaned;
  FileDownload a(server.url("/pic"), dest + "-a");
  watch(a, cancelled);
  a.start();
  auto b = std::make_unique<FileDownload>(server.url("/pic"), dest + "-b");
  watch(*b, destroyed);
  b->start();
  auto owner = std::make_shared<int>(0);
  FileDownload c(server.url("/pic"), dest + "-c");
  c.setOwner(owner);
  watch(c, orphaned);
  c.start();
  ASSERT_TRUE(h.runUntil([&] { return server.stalledCount() == 3; }));

  a.cancel();
  b.reset();
  owner.reset();
  EXPECT_FALSE(a.isRunning());
  server.release();
  h.runUntil([&] { return exists(dest + "-c"); }, 5);
  h.advance(120);  // no time-out either
  for (const Outcome* o : {&cancelled, &destroyed, &orphaned}) {
    EXPECT_EQ(o->finished + o->failed + o->progress, 0);
  }
  EXPECT_FALSE(exists(dest + "-a"));
  EXPECT_FALSE(exists(dest + "-b"));
}

TEST_F(FileDownloadTest, OnlyHttpAndHttpsAreFetched) {
  for (const std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/pic", "javascript:alert(1)", "", "http://"}) {
    SCOPED_TRACE(url);
    FileDownload d(url, dest);
    Outcome o;
    watch(d, o);
    d.start();
    EXPECT_FALSE(d.isRunning());
    EXPECT_FALSE(o.done());
    h.pump();
    ASSERT_EQ(o.failed, 1);
    EXPECT_EQ(o.error.kind, DownloadError::Kind::BadURL);
    EXPECT_FALSE(exists(dest));
  }
  EXPECT_TRUE(platform::net::isFetchableURL("HTTPS://example.com/a.png"));
}

TEST_F(FileDownloadTest, TwoTransfersToOneFileEachWriteTheirOwnTemporary) {
  const std::string body = pattern(200 * 1024);
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    server.stall();
    res.set_content(body, "image/jpeg");
  });
  server.start();

  FileDownload first(server.url("/pic"), dest);
  FileDownload second(server.url("/pic"), dest);
  first.setTemporaryPath(temp);
  second.setTemporaryPath(temp);
  Outcome o1, o2;
  watch(first, o1);
  watch(second, o2);
  first.start();
  second.start();
  EXPECT_EQ(first.temporaryPath(), temp);
  EXPECT_NE(second.temporaryPath(), temp);
  ASSERT_TRUE(h.runUntil([&] { return server.stalledCount() == 2; }));
  server.release();
  ASSERT_TRUE(h.runUntil([&] { return o1.done() && o2.done(); }));
  EXPECT_EQ(o1.finished, 1);
  EXPECT_EQ(o2.finished, 1);
  EXPECT_TRUE(sameContent(dest, body));
  EXPECT_FALSE(exists(temp));
  EXPECT_FALSE(exists(second.temporaryPath()));
}
