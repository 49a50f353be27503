// The stand-in server's picture serving as downloads meet it: validators, If-Range and
// byte ranges, and a picture replaced between two requests.
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>

#include "platform/foundation/sandbox.h"
#include "platform/net/file_download.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/picture_host.h"

namespace {

using fstest::readFile;

}  // namespace

TEST(PictureServing, RangesAndIfRange) {
  fstest::Harness h;
  fstest::PictureHost host;
  const std::string bytes = "0123456789";
  host.put("a.png", bytes);
  httplib::Client client("127.0.0.1", host.server().port());
  const auto plain = client.Get("/" + fstest::PictureHost::path("a.png"));
  ASSERT_TRUE(plain);
  // Validators from a plain request, reused below as If-Range values.
  const std::string etag = plain->get_header_value("ETag");
  const std::string modified = plain->get_header_value("Last-Modified");
  EXPECT_EQ(etag.front(), '"') << "a strong entity tag";
  EXPECT_FALSE(modified.empty());

  struct Case {
    std::string range, ifRange;
    int status;
    std::string body, contentRange;
  };
  const std::vector<Case> cases = {
      {"bytes=4-", "", 206, "456789", "bytes 4-9/10"},
      {"bytes=2-3", "", 206, "23", "bytes 2-3/10"},
      {"bytes=-5", "", 206, "56789", "bytes 5-9/10"},
      {"bytes=4-", etag, 206, "456789", "bytes 4-9/10"},
      {"bytes=4-", modified, 206, "456789", "bytes 4-9/10"},
      {"bytes=4-", "\"another version\"", 200, bytes, ""},
      {"bytes=0-1,4-5", "", 200, bytes, ""},
      {"bytes=10-", "", 416, "", "bytes */10"},
      {"bytes=-0", "", 416, "", "bytes */10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range + " / " + c.ifRange);
    httplib::Headers headers = {{"Range", c.range}};
    if (!c.ifRange.empty()) headers.emplace("If-Range", c.ifRange);
    const auto res = client.Get("/" + fstest::PictureHost::path("a.png"), headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->body, c.body);
    // get_header_value gives an empty string when the header is absent, so the "" cases check that
    // no Content-Range was sent.
    EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange);
  }
}

TEST(PictureServing, APictureReplacedBetweenTwoRequestsIsNeverCachedHalfAndHalf) {
  fstest::Harness h;
  fstest::PictureHost host;
  const std::string before = standin::pictures::png(200, 100, 1, true);
  const std::string after = standin::pictures::png(200, 100, 2, true);
  // Equal sizes, so a cache built from part of one and the rest of the other could not be caught
  // by length.
  ASSERT_EQ(before.size(), after.size());
  host.put("a.png", before);
  host.dropNext("a.png");
  const std::string dest = platform::Sandbox::join(platform::Sandbox::caches(), "a.png");
  platform::net::FileDownload d(host.url("a.png"), dest);
  int finished = 0, failed = 0;
  d.setFinishHandler([&] { ++finished; });
  d.setFailureHandler([&](const platform::net::DownloadError&) { ++failed; });
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return failed == 1; }));
  // After dropNext the first start fails and leaves a non-empty partial file.
  EXPECT_GT(std::filesystem::file_size(d.temporaryPath()), 0u);

  host.put("a.png", after);
  d.start();
  ASSERT_TRUE(h.runUntil([&] { return finished == 1; }));
  EXPECT_EQ(host.requests("a.png"), 2);
  // The second request asked for a range, yet resumed() is false. The replacement was taken whole
  // because the first version's validator no longer matched.
  EXPECT_FALSE(host.lastRange("a.png").empty()) << "the second request asked for the rest";
  EXPECT_FALSE(d.resumed());
  EXPECT_TRUE(readFile(dest) == after) << "the cache holds the replacement whole";
}
