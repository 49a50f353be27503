#pragma once
// The app's folders and the names of all its files: the recording, and each voice, picture
// and clip file of a medium, named by the medium's id (the local id of one being sent, or
// mediaKey() of a downloaded one's media id). Nothing else builds these paths. Paths are
// fixed once the shared instance exists, so every path operation may be called from any
// thread. Folders are made owner-only (0700).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/object.h"

class LocalFileManager : public platform::Object {
 public:
  // The shared instance; made once (safely when the first calls race), creating the
  // folders it owns.
  static std::shared_ptr<LocalFileManager> manager();

  // Computes the paths and creates the folders this manager owns when absent.
  void setUp();

  const std::string& docPath() const { return docPath_; }                 // Documents
  const std::string& libPath() const { return libPath_; }                 // Library
  const std::string& libCachePath() const { return libCachePath_; }       // Library/Caches
  const std::string& libPrivatePath() const { return libPrivatePath_; }   // Library/Private Document
  const std::string& tempPath() const { return tempPath_; }               // tmp/downloadTMP
  const std::string& thumbnailFolder() const { return thumbnailFolder_; }
  const std::string& audioFolder() const { return audioFolder_; }
  const std::string& shareresourceFolder() const { return shareresourceFolder_; }

  // Creates the folder (owner-only) when nothing is there, and narrows one that is to the
  // owner; with `secondary`, missing parents first. Failures are ignored (a later write
  // into the folder reports them).
  static void touchFolder(const std::string& path, bool secondary = false);

  // The account store file: Library/Private Document/db.sql.
  std::string DBPath() const;
  // thumbnails + the key's hash name.
  std::string pathForImageFile(const std::string& key) const;
  // Documents + the key's hash name.
  std::string pathForDocPath(const std::string& key) const;
  // tmp/downloadTMP, audios, shareresource + a file name (passed through safeName).
  std::string tempPathForFile(const std::string& fileName) const;
  std::string pathForAudioFile(const std::string& fileName) const;
  std::string pathForShareresource(const std::string& fileName) const;

  // ---- The files of a medium, by its id (passed through safeName).
  // The recorder's file: "temp.wav" in the sandbox's tmp folder.
  std::string recordingPath() const;
  // The `n`th private copy of the recording, which an encoding reads while the next
  // recording goes on: "encoding-<n>.wav" beside it.
  std::string recordingCopyPath(unsigned n) const;
  // A voice's AMR file in the audio cache, "<id>.amr": what is uploaded and what is played.
  std::string voiceFile(const std::string& id) const;
  // Where a voice download is written before it moves to voiceFile(id): "<id>.amr" in
  // tmp/downloadTMP.
  std::string voiceDownloadFile(const std::string& id) const;
  // The WAV decoded from voiceFile(id) for playing: "<id>.wav" in the audio cache.
  std::string voicePlaybackFile(const std::string& id) const;
  // A picture's and a clip's file in the picture cache, under the id's hash name.
  std::string pictureFile(const std::string& id) const;
  std::string clipFile(const std::string& id) const;
  // The id a downloaded medium's files are named by: the hash name of its media id (a
  // media id is the server's, and may be any text).
  static std::string mediaKey(const std::string& mediaId);

  // Moves a file when both paths are non-empty and nothing is at the destination yet;
  // a failed move is ignored.
  static void moveFileFrom(const std::string& source, const std::string& destination);
  static bool fileExistAtPath(const std::string& path);
  // Removes a file or a folder with its contents; errors are ignored.
  static void removeFileAtPath(const std::string& path);
  // Empties the thumbnails cache.
  void removeThumbnails();

  // The 32-bit hash of a text's UTF-8 bytes (FNV-1a): the same on every run and build,
  // because cache files keep their names between runs.
  static std::uint32_t hashValue(const std::string& key);
  // The hash as an unsigned decimal number, no extension.
  static std::string hashName(const std::string& key);
  // The cache file name of a file downloaded from `url` (its absolute text): hashName of
  // it, then "." and the extension of the address's path when that is 1 to 10 ASCII
  // letters and digits (any other extension comes from the server and is left out). No
  // name for an address that is not fetched: only http and https are.
  static std::optional<std::string> cacheNameForURL(const std::string& url);
  // The extension of an address's path (query and fragment left out); "" when none.
  static std::string urlPathExtension(const std::string& url);

  // The one check for file names made from server data (ids, extensions, last parts of
  // addresses): a safe name is one non-empty path component, not "." or "..", without
  // "/", "\" or NUL.
  static bool isSafeFileName(const std::string& name);
  // The name itself when it is safe; otherwise a neutral name that stays inside the
  // folder: "/", "\" and NUL become "_", and an empty, "." or ".." name gets a "_" prefix.
  static std::string safeName(const std::string& name);

 private:
  LocalFileManager() = default;

  std::string docPath_;
  std::string libPath_;
  std::string libCachePath_;
  std::string libPrivatePath_;
  std::string tempPath_;
  std::string thumbnailFolder_;
  std::string audioFolder_;
  std::string shareresourceFolder_;
};
