// Files written owner-only and in one step, whatever the umask, and what a failed write
// leaves behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/owner_only_file.h"
#include "support/harness.h"

using platform::OwnerOnlyFile;
namespace fs = std::filesystem;

namespace {

// lstat reads the link itself, so a planted symlink reports its own mode, not its target's; 07777
// keeps the permission and special bits; an unreadable path gives 0, which matches no expected
// mode.
unsigned modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A missing file yields an empty string rather than an error.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A file left by an earlier version: readable by everyone.
void writeOpenFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are flushed before the
  // chmod to 0644.
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), 0644);
}

// Sorted so comparisons don't depend on directory order; any temporary file left behind shows up
// as an extra name.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The loosest umask a user may have: nothing the client writes may depend on it.
class OwnerOnlyFileTest : public ::testing::Test {
 protected:
  // umask 0 keeps open modes like 0666 as requested, so only the code under test can produce 0600;
  // TearDown restores the caller's mask.
  void SetUp() override {
    oldMask_ = ::umask(0);
    dir = h.sandbox() + "/files";
    fs::create_directories(dir);
  }
  void TearDown() override { ::umask(oldMask_); }

  fstest::Harness h;
  std::string dir;

 private:
  mode_t oldMask_ = 0;
};

// Writes past `bytes` fail (EFBIG) for as long as it lives.
class FileSizeLimit {
 public:
  // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of ending the test
  // process.
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // Only the soft limit is lowered; the hard limit stays as it was, so the destructor may raise
    // the soft limit back.
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores both the old limit and the old SIGXFSZ handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(OwnerOnlyFileTest, AWholeFileReplacesTheOldOneOwnerOnlyAndLeavesNothingElse) {
  const std::string path = dir + "/store.json";
  writeOpenFile(path, "old");
  std::string error;
  ASSERT_TRUE(OwnerOnlyFile::write(path, "new", OwnerOnlyFile::Durability::Synced, &error)) << error;
  EXPECT_EQ(readAll(path), "new");
  EXPECT_EQ(modeOf(path), 0600u);
  // Cached durability gives the same 0600 mode for a 100000-byte file.
  ASSERT_TRUE(OwnerOnlyFile::write(dir + "/cache", std::string(100000, 'x'), OwnerOnlyFile::Durability::Cached));
  EXPECT_EQ(modeOf(dir + "/cache"), 0600u);
  // Only the two target files exist: no temporary file is left after a successful write.
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"cache", "store.json"}));

  // A copy is owner-only whatever the source's mode.
  writeOpenFile(dir + "/seed", "seed bytes");
  // The source is 0644 but the copy is 0600.
  ASSERT_TRUE(OwnerOnlyFile::copy(dir + "/seed", dir + "/copy"));
  EXPECT_EQ(readAll(dir + "/copy"), "seed bytes");
  EXPECT_EQ(modeOf(dir + "/copy"), 0600u);
}

TEST_F(OwnerOnlyFileTest, AFailedWriteLeavesTheOldFileIntactAndNoTemporaryFile) {
  const std::string path = dir + "/store.json";
  writeOpenFile(path, "old");
  // 64 KiB is far past the 4096-byte limit, so writing or copying the whole of it must fail
  // partway.
  const std::string big(64 * 1024, 'x');
  writeOpenFile(dir + "/big", big);
  struct Case {
    const char* what;
    std::function<bool(std::string*)> write;
  };
  const Case cases[] = {
      {"the disk fills while writing",
       [&](std::string* error) {
         // The limit lives only inside the lambda, so it is lifted again before the checks below
         // read files.
         FileSizeLimit limit(4096);
         return OwnerOnlyFile::write(path, big, OwnerOnlyFile::Durability::Synced, error);
       }},
      {"the disk fills while copying",
       [&](std::string* error) {
         FileSizeLimit limit(4096);
         return OwnerOnlyFile::copy(dir + "/big", path, OwnerOnlyFile::Durability::Synced, error);
       }},
      {"the copy's source is missing",
       [&](std::string* error) { return OwnerOnlyFile::copy(dir + "/missing", path, OwnerOnlyFile::Durability::Synced, error); }},
      {"the folder is missing",
       [&](std::string* error) { return OwnerOnlyFile::write(dir + "/nowhere/x", "new", OwnerOnlyFile::Durability::Synced, error); }},
  };
  // Each failing case must give error text, keep "old" in the target and leave only "big" and
  // "store.json" in the folder.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.write(&error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(readAll(path), "old") << c.what;
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"big", "store.json"})) << c.what;
  }
  // The rename itself fails: a folder stands where the file goes.
  fs::create_directory(dir + "/taken");
  std::ofstream(dir + "/taken/inside") << "x";
  // "taken" is a folder with a file in it, so the final rename onto it fails; the listing then
  // shows no temporary file.
  EXPECT_FALSE(OwnerOnlyFile::write(dir + "/taken", "new"));
  EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"big", "store.json", "taken"}));
}

TEST_F(OwnerOnlyFileTest, FilesWrittenInPlaceAreOwnerOnlyAndNoLinkIsFollowed) {
  // Made, and narrowed when an earlier version left it open.
  for (const bool existed : {false, true}) {
    const std::string path = dir + (existed ? "/old.wav" : "/new.wav");
    if (existed) writeOpenFile(path, "old");
    // "wb" creates the new file at 0600 and both truncates and narrows the 0644 one.
    std::FILE* f = OwnerOnlyFile::fopen(path, "wb");
    ASSERT_TRUE(f) << path;
    std::fputs("RIFF", f);
    std::fclose(f);
    EXPECT_EQ(readAll(path), "RIFF");
    EXPECT_EQ(modeOf(path), 0600u) << path;
  }
  const std::string db = dir + "/db.sql";
  // With create false, a missing file fails and stays missing; with true it is made at 0600.
  EXPECT_FALSE(OwnerOnlyFile::prepare(db, false));
  EXPECT_FALSE(fs::exists(db)) << "reading never makes the file";
  EXPECT_TRUE(OwnerOnlyFile::prepare(db, true));
  EXPECT_EQ(modeOf(db), 0600u);
  writeOpenFile(db, "SQLite format 3");
  // An existing 0644 file is narrowed to 0600 and its bytes are kept.
  EXPECT_TRUE(OwnerOnlyFile::prepare(db, false));
  EXPECT_EQ(modeOf(db), 0600u);
  EXPECT_EQ(readAll(db), "SQLite format 3");

  // A link planted where the recording goes does not lead the write elsewhere.
  writeOpenFile(dir + "/elsewhere", "theirs");
  // The test expects fopen through the planted link to fail with ELOOP, and prepare with create
  // true to fail too.
  fs::create_symlink(dir + "/elsewhere", dir + "/temp.wav");
  EXPECT_EQ(OwnerOnlyFile::fopen(dir + "/temp.wav", "wb"), nullptr);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(OwnerOnlyFile::prepare(dir + "/temp.wav", true));
  // The link's target keeps its bytes and its 0644 mode.
  EXPECT_EQ(readAll(dir + "/elsewhere"), "theirs");
  EXPECT_EQ(modeOf(dir + "/elsewhere"), 0644u);
}

TEST_F(OwnerOnlyFileTest, FoldersAreOwnerOnlyAndOnlyTheFolderAskedForIsNarrowed) {
  // Every level made, not just the last, is 0700.
  EXPECT_TRUE(OwnerOnlyFile::makeFolders(dir + "/a/b/c"));
  for (const char* sub : {"/a", "/a/b", "/a/b/c"}) EXPECT_EQ(modeOf(dir + sub), 0700u) << sub;

  // With the second argument false, missing parents make it fail and nothing is created.
  EXPECT_FALSE(OwnerOnlyFile::makeFolders(dir + "/x/y", false)) << "no parents asked for";
  EXPECT_FALSE(fs::exists(dir + "/x"));

  // A folder of an earlier version is narrowed; the folders above it are not ours to change.
  fs::create_directories(dir + "/open/cache");
  ::chmod((dir + "/open").c_str(), 0755);
  ::chmod((dir + "/open/cache").c_str(), 0755);
  // The existing 0755 folder asked for becomes 0700, while its 0755 parent is left as it was.
  EXPECT_TRUE(OwnerOnlyFile::makeFolders(dir + "/open/cache"));
  EXPECT_EQ(modeOf(dir + "/open/cache"), 0700u);
  EXPECT_EQ(modeOf(dir + "/open"), 0755u);

  std::ofstream(dir + "/file") << "x";
  // A path naming a regular file fails.
  EXPECT_FALSE(OwnerOnlyFile::makeFolders(dir + "/file"));
}

}  // namespace
