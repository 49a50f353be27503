// A listed shared file downloaded into the cache under its cache name: a transfer dropped
// half-way is resumed with If-Range; a file replaced meanwhile arrives whole and new; an
// error page caches nothing and a later try works.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/LocalFileManager.h"
#include "Customers/ZOVShareResourceManager.h"
#include "platform/net/file_download.h"
#include "server/pictures.h"
#include "server/resources.h"
#include "support/client_fixture.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using platform::net::DownloadError;
using platform::net::FileDownload;
using standin::Fault;

namespace {

constexpr const char* kSharePath = "files/share-plan.pdf";

// Builds deterministic bytes that differ by seed, so a replaced file is told apart from the first;
// the modulo keeps each byte below 251, e.g. seed 1 gives 1 at index 0 and 14 at index 1.
std::string sharePattern(std::size_t size, int seed) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 13 + i / 97 + static_cast<std::size_t>(seed)) % 251);
  return s;
}

// Signs in, serves a 300000-byte file under the share path, records it as a shared resource, and
// takes it back as the list hands it over, so the download uses the client's own URL and cache
// name.
struct ShareDownloadFixture {
  fstest::Harness h;
  fstest::ServerFixture s;
  std::shared_ptr<ZOVShareResource> resource;
  std::string name, cached, partial;

  ShareDownloadFixture() {
    auto who = fstest::signIn(h, s);
    const auto company =
        (*s->db().queryOne("SELECT company_id FROM users WHERE id = ?", {who.userId}))["company_id"].get<std::int64_t>();
    // The bytes are put before the record is added, and the record's size matches their 300000
    // bytes.
    put(sharePattern(300000, 1));
    standin::resources::addResource(s->db(), {kSharePath, who.userId, company, 0, "file", true, "方案.pdf", 300000, 0});
    // The file as the list hands it over.
    auto delegate = std::make_shared<fstest::RecordingDelegate>();
    auto manager = std::make_shared<ZOVShareResourceManager>();
    manager->setDelegate(delegate);
    manager->getResourceList(1, 20, 0);
    // Waits for the delegate's first event with the client idle; `at(0)` throws if the list came
    // back empty.
    EXPECT_TRUE(h.runUntil([&] { return !delegate->events.empty() && fstest::idle(); }));
    resource = std::dynamic_pointer_cast<ZOVShareResource>(delegate->lastList.at(0));
    name = resource->cacheFileName().value_or("");
    // `cached` is where a finished download lands; `partial` is the temporary file that a cut
    // transfer leaves and a resume continues from.
    cached = LocalFileManager::manager()->pathForShareresource(name);
    partial = LocalFileManager::manager()->tempPathForFile(name);
  }

  void put(const std::string& bytes) { standin::pictures::put(s.server(), kSharePath, bytes, "application/pdf"); }

  // Runs one download of the resource to its end; the error when it failed.
  std::optional<DownloadError> download(bool* resumed = nullptr) {
    // Each call makes a fresh download with the same target and temporary path, so a second call
    // can pick up the first one's partial file; it returns nothing on success.
    FileDownload d(resource->url, cached);
    d.setTemporaryPath(partial);
    bool finished = false;
    std::optional<DownloadError> failed;
    d.setFinishHandler([&] { finished = true; });
    d.setFailureHandler([&](const DownloadError& e) { failed = e; });
    d.start();
    EXPECT_TRUE(h.runUntil([&] { return finished || failed; }));
    if (resumed) *resumed = d.resumed();
    return failed;
  }
};

}  // namespace

TEST(ShareDownload, ADroppedDownloadResumesWithIfRangeUnderTheCacheName) {
  ShareDownloadFixture f;
  EXPECT_EQ(f.name, LocalFileManager::hashName(f.s.baseURL() + kSharePath) + ".pdf");
  EXPECT_FALSE(f.resource->isDownloaded());
  // The next transfer is cut part-way, so it fails with a transport error and leaves only the
  // partial file.
  standin::pictures::dropNext(f.s.server(), kSharePath);
  const auto cut = f.download();
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->kind, DownloadError::Kind::Transport);
  EXPECT_FALSE(f.resource->isDownloaded());
  EXPECT_TRUE(std::filesystem::exists(f.partial));

  // Clears the request record so that only the resuming request is counted.
  f.s->clearRecord();
  bool resumed = false;
  EXPECT_FALSE(f.download(&resumed));
  EXPECT_TRUE(resumed);
  const auto asked = f.s->requests(kSharePath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].range.rfind("bytes=", 0), 0u);
  // A range that does not start at zero shows the transfer continued from the bytes already held.
  EXPECT_NE(asked[0].range, "bytes=0-");
  EXPECT_FALSE(asked[0].ifRange.empty());
  EXPECT_TRUE(f.resource->isDownloaded());
  EXPECT_EQ(fstest::readFile(f.cached), sharePattern(300000, 1));
}

TEST(ShareDownload, AFileReplacedMeanwhileArrivesWholeAndNew) {
  ShareDownloadFixture f;
  standin::pictures::dropNext(f.s.server(), kSharePath);
  ASSERT_TRUE(f.download());
  const std::string replaced = sharePattern(250000, 2);
  f.put(replaced);
  // Starts true so that the check below shows the download itself reported no resume.
  bool resumed = true;
  EXPECT_FALSE(f.download(&resumed));
  EXPECT_FALSE(resumed);
  EXPECT_EQ(fstest::readFile(f.cached), replaced);
}

TEST(ShareDownload, AnErrorPageCachesNothingAndALaterTryWorks) {
  standin::Reply missing;
  missing.status = 404;
  missing.contentType = "text/html";
  missing.body = "<html>not found</html>";
  const std::pair<const char*, Fault> cases[] = {
      {"404", Fault::answer(missing, kSharePath)},
      {"500", Fault::serverErrorPage(kSharePath)},
  };
  // Each case gets a new fixture, so no file cached by an earlier case hides a failure; the second
  // try is expected to be served the original bytes.
  for (const auto& [label, fault] : cases) {
    SCOPED_TRACE(label);
    ShareDownloadFixture f;
    f.s->addFault(fault);
    const auto failed = f.download();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, DownloadError::Kind::HttpStatus);
    EXPECT_FALSE(f.resource->isDownloaded());
    EXPECT_FALSE(std::filesystem::exists(f.cached));
    EXPECT_FALSE(f.download());
    EXPECT_EQ(fstest::readFile(f.cached), sharePattern(300000, 1));
  }
}
