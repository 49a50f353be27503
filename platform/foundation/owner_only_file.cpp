/*
 * Puts files on disk that only their owner can read. write() and copy() fill a Temporary made by
 * mkostemp beside the destination. commitTo() then syncs, closes and renames it over the target,
 * and on any earlier failure the Temporary's destructor unlinks it. open(), fopen() and prepare()
 * create files at kFileMode or narrow them to it for in-place writers, and makeFolders() does the
 * same for folders. Failures go through fail(), which fills the optional error string and returns
 * false.
 */
#include "platform/foundation/owner_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string reason(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// "a/b" gives "a", "/b" gives "/" and "b" gives ".", so the temporary lands in the destination's
// folder and the rename stays on one file system.
std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the rename itself durable; failure to open or sync the folder is ignored, since the file
// is already in place.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A temporary file beside `path`, made exclusively and owner-only; it starts with a dot
// so folder listings of the client pass over it.
class Temporary {
 public:
  explicit Temporary(const std::string& path) : folder_(folderOf(path)) {
    // Room for the suffix within a file name's 255 bytes.
    std::string pattern = folder_ + "/." + nameOf(path).substr(0, 200) + ".XXXXXX";
    // mkostemp rewrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      // Set only on success, so the destructor unlinks only a file this object made.
      name_ = buffer.data();
      ::fchmod(fd_, OwnerOnlyFile::kFileMode);
    }
  }
  ~Temporary() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  int fd() const { return fd_; }
  const std::string& name() const { return name_; }

  // Flushes, closes and renames the file over `path`; on failure the destructor removes it.
  bool commitTo(const std::string& path, OwnerOnlyFile::Durability durability, std::string* error) {
    const bool synced = durability == OwnerOnlyFile::Durability::Cached || ::fsync(fd_) == 0;
    if (!synced) return fail(error, reason("cannot sync", name_));
    const int fd = fd_;
    // Cleared before close so the destructor never closes the descriptor a second time, even when
    // close fails.
    fd_ = -1;
    if (::close(fd) != 0) return fail(error, reason("cannot write", name_));
    if (::rename(name_.c_str(), path.c_str()) != 0) return fail(error, reason("cannot replace", path));
    // Keeps the destructor from unlinking the file that now lives at `path`.
    name_.clear();
    if (durability == OwnerOnlyFile::Durability::Synced) syncFolder(folder_);
    return true;
  }

 private:
  std::string folder_;
  std::string name_;
  int fd_ = -1;
};

int openFlagsOf(const char* mode) {
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    // For example, "w+b" gives O_RDWR | O_CREAT | O_TRUNC; the 'b' plays no part, and an unknown
    // first letter gives -1, which fopen turns into EINVAL.
    case 'w': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a': return (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    case 'r': return plus ? O_RDWR : O_RDONLY;
    default: return -1;
  }
}

}  // namespace

bool OwnerOnlyFile::writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    // A write interrupted before writing anything is retried; a zero-byte write counts as failure,
    // so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OwnerOnlyFile::write(const std::string& path, std::string_view bytes, Durability durability, std::string* error) {
  Temporary temporary(path);
  if (temporary.fd() < 0) return fail(error, reason("cannot create a file beside", path));
  if (!OwnerOnlyFile::writeAll(temporary.fd(), bytes.data(), bytes.size())) return fail(error, reason("cannot write", path));
  return temporary.commitTo(path, durability, error);
}

bool OwnerOnlyFile::copy(const std::string& source, const std::string& destination, Durability durability,
                         std::string* error) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(error, reason("cannot read", source));
  Temporary temporary(destination);
  bool ok = temporary.fd() >= 0;
  // The function goes on rather than returning, so `in` is still closed; ok being false skips the
  // loop.
  if (!ok) fail(error, reason("cannot create a file beside", destination));
  std::vector<char> buffer(1 << 16);
  while (ok) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    // End of file; a read error other than EINTR makes ok false below and names the source as the
    // failing side.
    if (n == 0) break;
    ok = n > 0 ? OwnerOnlyFile::writeAll(temporary.fd(), buffer.data(), static_cast<std::size_t>(n)) : false;
    if (!ok) fail(error, reason(n > 0 ? "cannot write" : "cannot read", n > 0 ? destination : source));
  }
  ::close(in);
  return ok && temporary.commitTo(destination, durability, error);
}

bool OwnerOnlyFile::replace(const std::string& source, const std::string& destination, std::string* error) {
  if (::rename(source.c_str(), destination.c_str()) == 0) return true;
  // Only a cross-device rename falls back to copying. The copy is always Synced, and the source is
  // removed only after the copy succeeded.
  if (errno != EXDEV) return fail(error, reason("cannot replace", destination));
  if (!copy(source, destination, Durability::Synced, error)) return false;
  ::unlink(source.c_str());
  return true;
}

int OwnerOnlyFile::open(const std::string& path, int flags) {
  // O_NOFOLLOW makes the open fail on a symbolic link at `path`; the mode argument matters only
  // when O_CREAT creates the file.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return -1;
  // A file made by an earlier version may still be readable by others.
  struct stat st {};
  // Only regular files are narrowed, through the open descriptor rather than the path.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != kFileMode) ::fchmod(fd, kFileMode);
  return fd;
}

std::FILE* OwnerOnlyFile::fopen(const std::string& path, const char* mode) {
  const int flags = mode ? openFlagsOf(mode) : -1;
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  const int fd = open(path, flags);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

bool OwnerOnlyFile::prepare(const std::string& path, bool create) {
  const int fd = open(path, O_RDWR | (create ? O_CREAT : 0));
  if (fd < 0) return false;
  struct stat st {};
  // Read after open() has tried to narrow the mode, so this is false only when that fchmod failed
  // or the file is not regular.
  const bool ownerOnly = ::fstat(fd, &st) == 0 && (st.st_mode & 0777) == kFileMode;
  ::close(fd);
  return ownerOnly;
}

bool OwnerOnlyFile::makeFolders(const std::string& path, bool parents) {
  if (path.empty()) return false;
  if (parents) {
    // Each missing parent is made owner-only too; parents that exist are not ours to change.
    for (auto slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
      ::mkdir(path.substr(0, slash).c_str(), kFolderMode);
  }
  if (::mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat does not follow a link, so neither a link to a folder nor someone else's folder is
  // chmodded.
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0777) != kFolderMode)
    ::chmod(path.c_str(), kFolderMode);
  // A link to a folder still counts as the folder (stat follows it).
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
