/*
 * Checks LocalFileManager, the shared holder of the client's folder layout under the sandbox home:
 * where each folder and file path lies, that the folders exist and are owner-only, that hashed
 * cache names stay the same across runs, that names from server data are rewritten so their paths
 * stay in their folder, and how files are moved and removed. Each test starts from an
 * fstest::Harness, whose sandbox() is the home. platform::Resettable::resetAll() drops shared
 * instances, so the next LocalFileManager::manager() call behaves as in a new run. hashName is the
 * decimal text of hashValue, and the image, document and download cache names are built from it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Core/LocalFileManager.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/sandbox.h"
#include "support/files.h"
#include "support/harness.h"

namespace fs = std::filesystem;

namespace {

using fstest::readFile;
using fstest::writeFile;

// Every path is the sandbox home plus a fixed suffix. Only the five folders in the loop are
// required to exist right after manager(); Documents and Library are compared as strings only.
TEST(LocalFileManager, FoldersLieWhereTheyAlwaysHaveAndAreMade) {
  fstest::Harness h;
  auto m = LocalFileManager::manager();
  const std::string home = h.sandbox();
  EXPECT_EQ(m->docPath(), home + "/Documents");
  EXPECT_EQ(m->libPath(), home + "/Library");
  EXPECT_EQ(m->libCachePath(), home + "/Library/Caches");
  EXPECT_EQ(m->libPrivatePath(), home + "/Library/Private Document");
  EXPECT_EQ(m->tempPath(), home + "/tmp/downloadTMP");
  EXPECT_EQ(m->thumbnailFolder(), home + "/Library/Caches/thumbnails");
  EXPECT_EQ(m->audioFolder(), home + "/Library/Caches/audios");
  EXPECT_EQ(m->shareresourceFolder(), home + "/Library/Caches/shareresource");
  for (const auto& folder : {m->libPrivatePath(), m->tempPath(), m->thumbnailFolder(), m->audioFolder(),
                             m->shareresourceFolder()})
    EXPECT_TRUE(fs::is_directory(folder)) << folder;

  EXPECT_EQ(m->DBPath(), home + "/Library/Private Document/db.sql");
  EXPECT_EQ(m->tempPathForFile("a.mp4"), home + "/tmp/downloadTMP/a.mp4");
  EXPECT_EQ(m->pathForAudioFile("12.amr"), home + "/Library/Caches/audios/12.amr");
  // A share resource keeps the name it is given, so a name that is itself a hash is not hashed
  // again.
  EXPECT_EQ(m->pathForShareresource("3805062389.pdf"), home + "/Library/Caches/shareresource/3805062389.pdf");
  // Image and document files are named by hashName of the whole argument with no extension, so "a"
  // becomes 3826002220 and this address becomes 3805062389, the values pinned in
  // HashNamesArePinned.
  EXPECT_EQ(m->pathForImageFile("http://example.com/a.png"), home + "/Library/Caches/thumbnails/3805062389");
  EXPECT_EQ(m->pathForDocPath("a"), home + "/Documents/3826002220");

  // A medium's files, by its id.
  EXPECT_EQ(m->recordingPath(), home + "/tmp/temp.wav");
  // The copy is named by the integer id, so id 3 gives encoding-3.wav, under tmp itself rather
  // than under downloadTMP.
  EXPECT_EQ(m->recordingCopyPath(3), home + "/tmp/encoding-3.wav");
  // ".amr" is appended to the id as given, even when the id already holds a dot.
  EXPECT_EQ(m->voiceFile("1773106200.5"), home + "/Library/Caches/audios/1773106200.5.amr");
  EXPECT_EQ(m->voiceDownloadFile("12"), home + "/tmp/downloadTMP/12.amr");
  EXPECT_EQ(m->voicePlaybackFile("12"), home + "/Library/Caches/audios/12.wav");
  // Picture and clip files share the thumbnails folder and the same hash name, so one key names
  // one file for both.
  EXPECT_EQ(m->pictureFile("a"), home + "/Library/Caches/thumbnails/3826002220");
  EXPECT_EQ(m->clipFile("a"), home + "/Library/Caches/thumbnails/3826002220");
  EXPECT_EQ(LocalFileManager::mediaKey("http://example.com/a.png"), "3805062389");
}

// Every folder of the client is its owner's alone, also one that an earlier version left
// open to others.
TEST(LocalFileManager, FoldersAreOwnerOnlyAlsoWhenAnEarlierRunLeftThemOpen) {
  fstest::Harness h;
  const std::string home = h.sandbox();
  // Created before any manager exists and opened with 0755, as a folder left by an earlier run.
  fs::create_directories(home + "/Library/Caches/audios");
  for (const char* folder : {"/Library", "/Library/Caches", "/Library/Caches/audios", "/tmp"})
    fs::permissions(home + folder, fs::perms(0755));
  platform::Resettable::resetAll();  // a new run
  // The home is set again after the reset so that the new manager works in the same sandbox.
  platform::Sandbox::setHome(home);
  auto m = LocalFileManager::manager();
  // The list also holds the home and Documents, which were not opened above. The check is for
  // exactly owner_all, so any group or other bit fails it.
  for (const std::string& folder :
       {home, home + "/Library", m->libCachePath(), m->audioFolder(), home + "/tmp", m->tempPath(),
        m->thumbnailFolder(), m->libPrivatePath(), m->shareresourceFolder(), m->docPath()})
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
}

// Cached files keep their names between runs, so the hash is pinned.
TEST(LocalFileManager, HashNamesArePinned) {
  fstest::Harness h;
  // Each key's value is fixed, the empty and multibyte keys included, because a cached file
  // written in one run must be found under the same name in the next.
  const std::pair<std::string, std::uint32_t> table[] = {
      {"", 2166136261u}, {"a", 3826002220u}, {"foobar", 3214735720u}, {"天", 838244159u},
      {"http://example.com/a.png", 3805062389u}};
  for (const auto& [key, value] : table) {
    EXPECT_EQ(LocalFileManager::hashValue(key), value) << key;
    EXPECT_EQ(LocalFileManager::hashName(key), std::to_string(value)) << key;
  }
  // A path is built before and after a reset; equal paths mean a thumbnail cached earlier is found
  // again.
  const std::string before = LocalFileManager::manager()->pathForImageFile("http://example.com/a.png");
  platform::Resettable::resetAll();  // a new run
  EXPECT_EQ(LocalFileManager::manager()->pathForImageFile("http://example.com/a.png"), before);
}

TEST(LocalFileManager, NamesFromServerDataStayInsideTheirFolder) {
  fstest::Harness h;
  auto m = LocalFileManager::manager();
  // The rows show safeName's rules: '/', '\\' and NUL each become '_'; a name that is empty, "."
  // or ".." gets '_' in front; anything else stays. For example, "../x" becomes ".._x", and
  // "12./.." becomes "12._..", while "..amr" and "a b.pdf" are kept.
  const std::pair<std::string, std::string> table[] = {
      {"12.amr", "12.amr"},        {"..amr", "..amr"},           {"a b.pdf", "a b.pdf"},
      {"../x", ".._x"},            {"../../etc/passwd", ".._.._etc_passwd"},
      {"..", "_.."},               {".", "_."},                  {"", "_"},
      {"/abs", "_abs"},            {"a\\b", "a_b"},              {std::string("a\0b", 3), "a_b"},
      {"12./..", "12._.."}};
  for (const auto& [name, safe] : table) {
    // isSafeFileName is true exactly for the names that safeName leaves unchanged.
    EXPECT_EQ(LocalFileManager::isSafeFileName(name), name == safe) << name;
    EXPECT_EQ(LocalFileManager::safeName(name), safe) << name;
    for (const auto& [path, folder] : {std::pair{m->pathForAudioFile(name), m->audioFolder()},
                                       std::pair{m->voiceFile(name), m->audioFolder()},
                                       std::pair{m->voicePlaybackFile(name), m->audioFolder()},
                                       std::pair{m->voiceDownloadFile(name), m->tempPath()},
                                       std::pair{m->pathForShareresource(name), m->shareresourceFolder()},
                                       std::pair{m->tempPathForFile(name), m->tempPath()}}) {
      // lexically_normal resolves "." and ".." segments, so a name that climbed out of its folder,
      // or into a subfolder, would give a different parent. Each of the six path builders is held
      // to its own folder.
      EXPECT_EQ(fs::path(path).lexically_normal().parent_path().string(), folder) << name;
    }
  }
}

TEST(LocalFileManager, TouchFolderMovesAndRemovals) {
  fstest::Harness h;
  auto m = LocalFileManager::manager();
  const std::string base = m->docPath();

  // Without the second argument a missing parent is not created, so nothing appears at all; with
  // true the missing parents are made too.
  LocalFileManager::touchFolder(base + "/one/two");  // parent missing, no secondary
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(base + "/one"));
  LocalFileManager::touchFolder(base + "/one/two", true);
  EXPECT_TRUE(fs::is_directory(base + "/one/two"));

  const std::string src = m->tempPathForFile("dl.part");
  const std::string dst = m->pathForShareresource("file.txt");
  writeFile(src, "new");
  // An empty source or destination makes the move do nothing, and the source file stays where it
  // is.
  LocalFileManager::moveFileFrom("", dst);
  LocalFileManager::moveFileFrom(src, "");
  EXPECT_TRUE(LocalFileManager::fileExistAtPath(src));
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(dst));

  writeFile(dst, "cached");
  // An existing destination is kept rather than overwritten, so it must be removed before the move
  // can succeed; a successful move leaves no source behind.
  LocalFileManager::moveFileFrom(src, dst);  // an existing file is not replaced
  EXPECT_EQ(readFile(dst), "cached");
  LocalFileManager::removeFileAtPath(dst);
  LocalFileManager::moveFileFrom(src, dst);
  EXPECT_EQ(readFile(dst), "new");
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(src));

  writeFile(m->pathForImageFile("x"), "img");
  // The folder's contents are removed, but the folder itself stays, so later thumbnail writes need
  // no touchFolder.
  m->removeThumbnails();
  EXPECT_TRUE(fs::is_directory(m->thumbnailFolder()));
  EXPECT_TRUE(fs::is_empty(m->thumbnailFolder()));
  LocalFileManager::removeFileAtPath(base + "/missing");  // no error
}

TEST(LocalFileManager, SharedInstanceIsMadeOnceUnderRacingFirstCalls) {
  fstest::Harness h;
  // Twenty rounds, each starting from a reset, so that four threads race the very first manager()
  // call every time; all four must get one and the same instance.
  for (int round = 0; round < 20; ++round) {
    platform::Resettable::resetAll();
    std::shared_ptr<LocalFileManager> seen[4];
    std::vector<std::thread> threads;
    for (auto& s : seen) threads.emplace_back([&s] { s = LocalFileManager::manager(); });
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
  }
}

}  // namespace

// Cached downloads are named by the address: its hash, and its extension only when that is
// short and plain; nothing for an address this client does not fetch.
TEST(LocalFileManager, CacheNamesOfDownloadAddresses) {
  // Rows map an address to the extension its cache name keeps. Only the last path segment counts,
  // and the query and fragment are ignored; only the final suffix is taken, and its case is kept.
  // A suffix of up to 10 characters is accepted, and 11 is too many. A trailing dot, a dot in a
  // folder or host name, or a '%', '_' or non-ASCII character in the suffix gives no extension.
  fstest::Harness h;
  const std::pair<std::string, std::string> named[] = {
      {"http://h/f/a.pdf", ".pdf"},
      {"https://h/f/a.PDF?x=1.exe#y.sh", ".PDF"},
      {"HTTP://h/f/a.tar.gz", ".gz"},
      {"http://h/f/a.abcdefghij", ".abcdefghij"},  // 10 characters
      {"http://h/f/a.abcdefghijk", ""},            // 11
      {"http://h/f/a", ""},
      {"http://h/f/a.", ""},
      {"http://h/f.d/a", ""},
      {"http://h.png", ""},
      {"http://h/f/a.p%2Fdf", ""},
      {"http://h/f/a.p_f", ""},
      {"http://h/f/a.中文", ""},
      {"http://h/f/..", ""},
  };
  for (const auto& [url, ext] : named) {
    const auto name = LocalFileManager::cacheNameForURL(url);
    // ASSERT rather than EXPECT, so the dereference below never runs on an empty result.
    ASSERT_TRUE(name) << url;
    EXPECT_EQ(*name, LocalFileManager::hashName(url) + ext) << url;
    EXPECT_TRUE(LocalFileManager::isSafeFileName(*name));
  }
  // No name at all for an empty address, a scheme other than http or https, an address without a
  // host, or text with no scheme.
  for (const char* url : {"", "ftp://h/a.pdf", "file:///etc/passwd", "javascript:alert(1)", "http:///a.pdf", "a.pdf"})
    EXPECT_FALSE(LocalFileManager::cacheNameForURL(url)) << url;
  // The same address names the same file on every run.
  EXPECT_EQ(LocalFileManager::cacheNameForURL("http://example.com/a.png"), "3805062389.png");
}
