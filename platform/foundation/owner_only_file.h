#pragma once
// The one way the client puts files on disk. Everything it writes (settings, the account
// store, recordings, voice files, pictures, clips, downloads, caches) holds what a person
// said, showed or signed in with, so every file is readable by its owner only (0600) and
// every folder it makes is the owner's alone (0700), whatever the process's umask.
//
// Whole files are replaced in one step: written to a temporary file in the same folder,
// flushed (and synced when it must survive a crash), then renamed over the old one. A
// reader sees the old file or the new one, never half of it; a failed write leaves the old
// file as it was and no temporary file behind.
//
// Files that a stream or a library writes in place (a recording as it comes in, a download
// under way, SQLite's database, a muxer's movie) get the same policy at creation: open()
// and fopen() make them 0600 and narrow a file left wider by an earlier run; prepare()
// does so for a file that a library opens by name afterwards.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

class OwnerOnlyFile {
 public:
  static constexpr unsigned kFileMode = 0600;
  static constexpr unsigned kFolderMode = 0700;

  // How far a whole-file write goes before it counts as done: `Synced` also syncs the
  // file and its folder (stores that must survive a power cut); `Cached` leaves that to
  // the system (caches that can be made again).
  enum class Durability { Synced, Cached };

  // Replaces `path` with `bytes` atomically. False (with the reason in `error`) when it
  // could not; the old file is then untouched.
  static bool write(const std::string& path, std::string_view bytes, Durability durability = Durability::Synced,
                    std::string* error = nullptr);
  // Copies `source` to `destination` the same way; the copy is owner-only whatever the
  // source's mode.
  static bool copy(const std::string& source, const std::string& destination,
                   Durability durability = Durability::Synced, std::string* error = nullptr);
  // Puts the file `source` in place of `destination` in one step: a rename, or across file
  // systems an atomic copy followed by removing `source`.
  static bool replace(const std::string& source, const std::string& destination, std::string* error = nullptr);

  // Writes every byte to a descriptor, going on after interruptions; false on an error.
  static bool writeAll(int fd, const char* data, std::size_t size);

  // open(2) for writing in place: a created file is 0600 and an existing one is narrowed to
  // 0600; a link at `path` is never followed. The descriptor closes on exec. -1 on failure
  // (errno set).
  static int open(const std::string& path, int flags);
  // The same as a stdio stream; `mode` is one of fopen's ("wb", "ab", "w+b", "r+b"...).
  static std::FILE* fopen(const std::string& path, const char* mode);
  // Makes the file at `path` owner-only before a library opens it by name, creating it
  // empty first when `create` is set. True when an owner-only file is there now.
  static bool prepare(const std::string& path, bool create);

  // Makes the folder (with its missing parents unless `parents` is false) 0700, and
  // narrows the folder itself to 0700 when it already exists. True when it is a folder now.
  static bool makeFolders(const std::string& path, bool parents = true);
};

}  // namespace platform
