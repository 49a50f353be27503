/*
 * Exercises FileDownload against a local HTTP server, with the harness loop driving each transfer
 * to its end on virtual time. Each test wires an Outcome to a download through watch, which counts
 * finish, failure and progress callbacks and keeps the last error and byte counts. runToEnd starts
 * the download and pumps the loop until a finish or a failure has arrived. Tests then check the
 * destination, the temporary path and its ".validator" companion, permissions, status code and
 * resume state. Server handlers stall, break off or ignore Range to reach the failure, resume and
 * restart paths.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "platform/foundation/sandbox.h"
#include "platform/net/file_download.h"
#include "platform/net/form_request.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/local_http_server.h"

using platform::net::DownloadError;
using platform::net::FileDownload;

namespace {

// Builds a fixed byte string where byte i is (i * 7 + i / 251) % 251. The i / 251 term moves each
// 251-byte cycle by one: byte 0 is 0, while byte 251 is (1757 + 1) % 251 = 1. So data shifted by a
// whole cycle still compares unequal.
std::string pattern(std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 251);
  return s;
}

using fstest::readFile;
using fstest::writeFile;

// Compares without printing megabytes of binary on a mismatch.
::testing::AssertionResult sameContent(const std::string& path, const std::string& expected) {
  const std::string got = readFile(path);
  if (got == expected) return ::testing::AssertionSuccess();
  // i stops at the first differing byte. If one string is a prefix of the other, it stops at the
  // shorter length, and the reported sizes tell the two cases apart.
  std::size_t i = 0;
  while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
  return ::testing::AssertionFailure() << path << " has " << got.size() << " bytes, expected " << expected.size()
                                       << "; first difference at byte " << i;
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Compared with == against the whole permission set, so any group, other or execute bit fails the
// check.
constexpr auto ownerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// What one download reported.
struct Outcome {
  // done() only tells that finish or failure ran, not which. Tests read finished and failed to
  // tell.
  int finished = 0;
  int failed = 0;
  int progress = 0;
  // Values from the latest progress call. A complete transfer ends with both equal to the body
  // size.
  std::int64_t lastReceived = 0;
  std::int64_t lastExpected = 0;
  DownloadError error;
  bool done() const { return finished + failed > 0; }
};

// The handlers capture o by reference, so the Outcome must outlive any callback the download can
// still make.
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
  // The destination lives under caches and the partial file under tmp, so the two paths sit in
  // different folders.
  std::string dest = platform::Sandbox::join(platform::Sandbox::caches(), "picture");
  std::string temp = platform::Sandbox::join(platform::Sandbox::tmp(), "picture.part");

  // Starts the download and runs the loop until it reported its end.
  bool runToEnd(FileDownload& d, Outcome& o) {
    watch(d, o);
    d.start();
    // Tests ASSERT on this result before reading the Outcome.
    return h.runUntil([&] { return o.done(); });
  }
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
  // start() must return before any outcome, so handlers are only called from the loop that
  // runUntil pumps.
  EXPECT_FALSE(o.done()) << "outcomes never arrive from inside start()";
  ASSERT_TRUE(h.runUntil([&] { return o.done(); }));

  EXPECT_EQ(o.finished, 1);
  EXPECT_EQ(o.failed, 0);
  EXPECT_EQ(d.statusCode(), 200);
  EXPECT_FALSE(d.isRunning());
  EXPECT_GE(o.progress, 1);
  // 300 * 1024 = 307200 bytes both received and expected in the last progress report.
  EXPECT_EQ(o.lastReceived, static_cast<std::int64_t>(body.size()));
  EXPECT_EQ(o.lastExpected, static_cast<std::int64_t>(body.size()));
  EXPECT_TRUE(sameContent(dest, body));
  // The partial file is gone once its bytes have become the destination.
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(FileDownload::runningCount(), 0);
}

// Replies held in memory are bounded; a file goes to disk as it arrives and may be larger.
TEST_F(FileDownloadTest, AFileLargerThanAnyReplyIsStillDownloaded) {
  // 33554435 bytes, all 'v' except the trailing "end". A copy cut at the first 32 MiB keeps its
  // size close but fails sameContent at the tail.
  const std::string body = std::string((32u << 20) + 1, 'v') + "end";
  server.http.Get("/clip", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "video/quicktime");
  });
  server.start();
  FileDownload d(server.url("/clip"), dest);
  Outcome o;
  ASSERT_TRUE(runToEnd(d, o));
  EXPECT_EQ(o.finished, 1) << o.error.message;
  EXPECT_TRUE(sameContent(dest, body));
}

TEST_F(FileDownloadTest, ErrorStatusIsAFailureAndNeverBecomesTheFile) {
  // Atomic because the handler reads it on the server's thread while the loop below changes it
  // between downloads.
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
    // A stale partial from an earlier attempt must be removed even when the new answer is an
    // error.
    writeFile(temp, "left by an earlier attempt");
    FileDownload d(server.url("/pic"), dest);
    d.setTemporaryPath(temp);
    Outcome o;
    ASSERT_TRUE(runToEnd(d, o));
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
  ASSERT_TRUE(runToEnd(d, o));
  EXPECT_EQ(o.failed, 1);
  EXPECT_FALSE(exists(dest));
}

// The first answer breaks off half-way. The second start resumes only when the first answer
// carried a usable validator: a strong ETag is sent back in If-Range, a weak one gives way to
// Last-Modified, and with neither the file is fetched from the beginning.
TEST_F(FileDownloadTest, DroppedBodyResumesOnlyWithAValidator) {
  const std::string body = pattern(256 * 1024);
  // What identifies the file in the first answer, and what the resumed request must carry.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> validators;
    std::string ifRange;  // "" : no continuation, the file starts over
  };
  const std::vector<Case> cases = {
      {"strong ETag", {{"ETag", "\"v1\""}, {"Last-Modified", "Tue, 10 Mar 2026 01:00:00 GMT"}}, "\"v1\""},
      {"weak ETag, Last-Modified", {{"ETag", "W/\"v1\""}, {"Last-Modified", "Tue, 10 Mar 2026 01:00:00 GMT"}},
       "Tue, 10 Mar 2026 01:00:00 GMT"},
      {"neither", {}, ""},
  };
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> asked;  // Range, If-Range per request
  // Read by the server thread. It is set before each case's first start and not touched while a
  // request runs.
  const Case* current = nullptr;
  server.http.Get("/pic", [&](const httplib::Request& req, httplib::Response& res) {
    bool first;
    {
      std::lock_guard lock(m);
      asked.emplace_back(req.get_header_value("Range"), req.get_header_value("If-Range"));
      // Decided under the lock, since only the first request of a case is cut short.
      first = asked.size() == 1;
    }
    for (const auto& [k, v] : current->validators) res.set_header(k, v);
    // The first answer breaks off half-way; later ones honour the Range asked for.
    res.set_content_provider(body.size(), "image/jpeg",
                             [&, first](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // With a 262144-byte body the first answer stops at the first call
                               // whose offset reaches 131072. Returning false ends the connection
                               // mid-body.
                               if (first && offset >= body.size() / 2) return false;
                               // At most 16 KiB per call, so the provider is called many times and
                               // the cut falls at a call boundary.
                               sink.write(body.data() + offset, std::min<std::size_t>(length, 16 * 1024));
                               return true;
                             });
  });
  server.start();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    // Cleared per case so the size check below counts only this case's two requests.
    asked.clear();
    std::filesystem::remove(dest);
    FileDownload d(server.url("/pic"), dest);
    d.setTemporaryPath(temp);
    Outcome o;
    ASSERT_TRUE(runToEnd(d, o));
    ASSERT_EQ(o.failed, 1);
    EXPECT_EQ(o.error.kind, DownloadError::Kind::Transport);
    EXPECT_FALSE(exists(dest));
    const auto partial = std::filesystem::file_size(temp);
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, body.size());
    EXPECT_EQ(std::filesystem::status(temp).permissions(), ownerOnly);
    // A validator file is only expected when the first answer gave something to put in If-Range.
    if (!c.ifRange.empty()) EXPECT_EQ(std::filesystem::status(temp + ".validator").permissions(), ownerOnly);

    // The same object is started again. Continuation rests on the partial and validator files left
    // by the failed run.
    Outcome again;
    ASSERT_TRUE(runToEnd(d, again));
    ASSERT_EQ(again.finished, 1);
    EXPECT_TRUE(sameContent(dest, body));
    EXPECT_EQ(std::filesystem::status(dest).permissions(), ownerOnly);
    EXPECT_FALSE(exists(temp));
    EXPECT_FALSE(exists(temp + ".validator"));
    std::lock_guard lock(m);
    ASSERT_EQ(asked.size(), 2u) << "one request per start: the network layer sends nothing again by itself";
    EXPECT_EQ(asked[0].first, "");
    if (c.ifRange.empty()) {
      EXPECT_FALSE(d.resumed());
      EXPECT_EQ(asked[1].first, "");
    } else {
      EXPECT_TRUE(d.resumed());
      EXPECT_EQ(d.statusCode(), 206);
      // The Range starts at the partial file's size. A partial of 131072 bytes asks for
      // "bytes=131072-".
      EXPECT_EQ(asked[1].first, "bytes=" + std::to_string(partial) + "-");
      EXPECT_EQ(asked[1].second, c.ifRange);
    }
  }
}

// A partial file left with a validator, and what the server has by the next start.
TEST_F(FileDownloadTest, PartialFileOfAnotherVersionIsNeverContinued) {
  // Same length as v2, so a file spliced from a v1 prefix and v2 remainder would have the right
  // size and only differ in content.
  const std::string v1 = pattern(8000);
  const std::string v2 = std::string(8000, 'x');
  struct Case {
    const char* name;
    std::string partial;
    std::string served;
    bool ignoresRange;  // answers 200 with the whole file whatever Range asked
    int requests;
  };
  const std::vector<Case> cases = {
      // If-Range names v1, the server has v2: it answers in full and the file starts over.
      {"replaced", v1.substr(0, 3000), v2, false, 1},
      // A server that ignores Range: the whole answer starts the file over.
      {"range ignored", v1.substr(0, 3000), v1, true, 1},
      // The partial file is longer than the file is now (416): fetched again in full.
      {"longer than the file", pattern(10000), v1, false, 2},
  };
  const Case* current = nullptr;
  std::atomic<int> requests{0};
  std::string lastIfRange;
  server.http.Get("/pic", [&](const httplib::Request& req, httplib::Response& res) {
    ++requests;
    lastIfRange = req.get_header_value("If-Range");
    const std::string& served = current->served;
    // The ETag follows the content served, so the "replaced" case answers "\"v2\"" against an
    // If-Range of "\"v1\"".
    const std::string etag = served == v1 ? "\"v1\"" : "\"v2\"";
    res.set_header("ETag", etag);
    // A Range is honoured only when the server does not ignore it, one was sent, and If-Range
    // names the current version.
    const bool honour = !current->ignoresRange && req.has_header("Range") && lastIfRange == etag;
    // substr(6) drops "bytes=" and stoul reads the start offset up to '-'. A 10000-byte partial
    // against an 8000-byte file gives 416, and the download then asks again without Range, hence
    // two requests.
    if (honour && std::stoul(req.get_header_value("Range").substr(6)) >= served.size()) {
      res.status = 416;
      return;
    }
    if (honour) {
      // The whole file is set here, and the HTTP layer cuts it to the requested range.
      res.set_content(served, "image/jpeg");  // cut to the range by the HTTP layer
      return;
    }
    res.status = 200;
    // A chunked 200 with the whole file, so no Content-Length or Content-Range tells the client a
    // range was skipped.
    res.set_chunked_content_provider("image/jpeg", [&served](std::size_t offset, httplib::DataSink& sink) {
      if (offset < served.size()) sink.write(served.data() + offset, served.size() - offset);
      else sink.done();
      return true;
    });
  });
  server.start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current = &c;
    requests = 0;
    writeFile(temp, c.partial);
    // Names v1, matching the ETag the handler gives for v1.
    writeFile(temp + ".validator", "\"v1\"");
    FileDownload d(server.url("/pic"), dest);
    d.setTemporaryPath(temp);
    Outcome o;
    ASSERT_TRUE(runToEnd(d, o));
    ASSERT_EQ(o.finished, 1);
    EXPECT_EQ(requests, c.requests);
    // In each case the file is rebuilt from the start of a full answer, never continued.
    EXPECT_FALSE(d.resumed());
    EXPECT_TRUE(sameContent(dest, c.served));
    EXPECT_FALSE(exists(temp + ".validator"));
  }
}

TEST_F(FileDownloadTest, StalledServerTimesOutOnVirtualTime) {
  server.http.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
    server.stall();
    res.set_content("late", "image/jpeg");
  });
  server.start();

  FileDownload d(server.url("/pic"), dest);
  d.setTemporaryPath(temp);
  // Default time-out of 60 seconds, checked before advancing virtual time past it.
  EXPECT_EQ(d.timeout(), 60);
  Outcome o;
  watch(d, o);
  d.start();
  // Time starts counting only once the request has reached the server and is held there.
  ASSERT_TRUE(h.runUntil([&] { return server.stalledCount() == 1; }));
  h.advance(59);
  EXPECT_FALSE(o.done());
  EXPECT_TRUE(d.isRunning());
  // 59 + 1.5 = 60.5 seconds, past the 60-second limit, so the failure must already have been
  // reported on return.
  h.advance(1.5);
  ASSERT_EQ(o.failed, 1);
  EXPECT_EQ(o.error.kind, DownloadError::Kind::Timeout);
  EXPECT_FALSE(d.isRunning());
  EXPECT_EQ(FileDownload::runningCount(), 0);

  server.release();
  // Runs the loop for 0.3 with a predicate that never holds, giving the released late answer time
  // to arrive.
  h.runUntil([] { return false; }, 0.3);
  EXPECT_EQ(o.finished, 0) << "the late answer is not taken after the time-out";
  EXPECT_FALSE(exists(dest));
}

// Three held requests end three ways: a is cancelled, b is destroyed, and c loses the owner
// registered with setOwner. None of their handlers may run afterwards.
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
  // Waits up to 5 for c's destination. Only a and b are checked for leaving no file.
  h.runUntil([&] { return exists(dest + "-c"); }, 5);
  // 120 seconds is twice the time-out, so no late time-out failure may reach the handlers either.
  h.advance(120);  // no time-out either
  for (const Outcome* o : {&cancelled, &destroyed, &orphaned}) {
    EXPECT_EQ(o->finished + o->failed + o->progress, 0);
  }
  EXPECT_FALSE(exists(dest + "-a"));
  EXPECT_FALSE(exists(dest + "-b"));
}

TEST_F(FileDownloadTest, OnlyHttpAndHttpsAreFetched) {
  // None of these start a transfer. The BadURL failure arrives only on the next pump, not inside
  // start().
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
  // The scheme check ignores case.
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
  // The second download, started while the first holds the temporary path, is given another one.
  EXPECT_NE(second.temporaryPath(), temp);
  // Both requests are held at once, so the two transfers overlap.
  ASSERT_TRUE(h.runUntil([&] { return server.stalledCount() == 2; }));
  server.release();
  ASSERT_TRUE(h.runUntil([&] { return o1.done() && o2.done(); }));
  EXPECT_EQ(o1.finished, 1);
  EXPECT_EQ(o2.finished, 1);
  // dest is the whole body even though two transfers wrote it.
  EXPECT_TRUE(sameContent(dest, body));
  EXPECT_FALSE(exists(temp));
  EXPECT_FALSE(exists(second.temporaryPath()));
}
