// The stand-in server's pictures: whole answers, byte ranges, a body that breaks off, and
// the demonstration set, read with a plain HTTP client.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QImage>

#include "server/pictures.h"
#include "support/harness.h"
#include "support/server_fixture.h"

namespace pictures = standin::pictures;

namespace {

// Returns a null QImage when the bytes are not a PNG, since the format is fixed to "PNG"; the
// demonstration test relies on isNull() to show that an answer really decodes.
QImage decode(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
}

}  // namespace

// The Range cases are worked from the picture's size N: "bytes=10-" gives 206 with the body from
// byte 10 and Content-Range "bytes 10-(N-1)/N", while a range that starts at N, one past the last
// byte, cannot be met and gives 416.
TEST(ServerPictures, WholeAnswerRangesAndUnknownPaths) {
  fstest::Harness h;
  fstest::ServerFixture server;
  const std::string bytes = pictures::png(40, 30, 9);
  pictures::put(server.server(), "pictures/x/a.png", bytes);
  httplib::Client client("127.0.0.1", server->port());

  auto whole = client.Get("/pictures/x/a.png");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, bytes);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "image/png");

  auto rest = client.Get("/pictures/x/a.png", {{"Range", "bytes=10-"}});
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->status, 206);
  EXPECT_EQ(rest->body, bytes.substr(10));
  EXPECT_EQ(rest->get_header_value("Content-Range"),
            "bytes 10-" + std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()));

  auto past = client.Get("/pictures/x/a.png", {{"Range", "bytes=" + std::to_string(bytes.size()) + "-"}});
  ASSERT_TRUE(past);
  EXPECT_EQ(past->status, 416);

  auto missing = client.Get("/pictures/x/none.png");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);

  // Replacing a picture serves the new bytes.
  pictures::put(server.server(), "pictures/x/a.png", "new");
  // The same path is put again with three bytes that are not a PNG, and the answer is those bytes
  // as they stand.
  EXPECT_EQ(client.Get("/pictures/x/a.png")->body, "new");
}

TEST(ServerPictures, ADroppedAnswerSendsHalfTheBodyOnce) {
  fstest::Harness h;
  fstest::ServerFixture server;
  const std::string bytes = pictures::png(64, 64, 3, true);
  pictures::put(server.server(), "pictures/x/big.png", bytes);
  // Only the next answer for this path is marked to break off.
  pictures::dropNext(server.server(), "pictures/x/big.png");
  httplib::Client client("127.0.0.1", server->port());

  std::string got;
  // The receiver keeps every piece as it arrives, so the bytes sent before the break are still in
  // got after the request as a whole fails.
  auto cut = client.Get("/pictures/x/big.png", [&](const char* data, std::size_t n) {
    got.append(data, n);
    return true;
  });
  EXPECT_FALSE(cut);
  // Half is bytes.size() / 2 with integer division, so for an odd size the shorter half is
  // expected.
  EXPECT_EQ(got, bytes.substr(0, bytes.size() / 2));
  // The drop was used up by the first request, so a second one on the same client gets the whole
  // picture.
  auto whole = client.Get("/pictures/x/big.png");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->body, bytes);
}

TEST(ServerPictures, DemonstrationPicturesArePictures) {
  fstest::Harness h;
  fstest::ServerFixture server(/*demo=*/true);
  httplib::Client client("127.0.0.1", server->port());
  // Checked first so that the loop below cannot pass by having nothing to check.
  ASSERT_FALSE(pictures::demoPaths().empty());
  for (const auto& path : pictures::demoPaths()) {
    SCOPED_TRACE(path);
    auto answer = client.Get(("/" + path).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_FALSE(decode(answer->body).isNull());
  }
  // With the noisy flag set, png(130, 130, 1, true) must still decode at the size asked for.
  const QImage noisy = decode(pictures::png(130, 130, 1, true));
  EXPECT_EQ(noisy.size(), QSize(130, 130));
  // The encoded size must stay within 200 bytes of 130 * 391 = 50830.
  EXPECT_NEAR(static_cast<double>(pictures::png(130, 130, 1, true).size()), 130 * 391, 200);
}
