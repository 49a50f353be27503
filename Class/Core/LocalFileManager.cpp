/*
 * Builds every on-disk path the app uses from the platform sandbox roots, computed once in setUp()
 * on the shared instance, and creates the folders it owns as owner-only. Names for each medium
 * come from ids passed through safeName(), or through hashName() where a key is hashed, so server
 * text never adds a path separator. hashValue() is a fixed FNV-1a over bytes, so cache names stay
 * the same from one run to the next. The static helpers move, test and remove files through
 * std::filesystem's error_code overloads, so failures are swallowed rather than thrown.
 * cacheNameForURL() and urlPathExtension() turn a download address into a cache file name.
 */
#include "Core/LocalFileManager.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "Core/SharedInstance.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/sandbox.h"
#include "platform/net/form_request.h"

namespace fs = std::filesystem;
using platform::Sandbox;

// The factory lambda builds the instance and runs setUp() before handing it out, so any caller
// that receives it sees the paths filled.
std::shared_ptr<LocalFileManager> LocalFileManager::manager() {
  // Heap-allocated and never deleted, so the slot can still be used during static destruction at
  // exit.
  static auto* slot = new SharedInstance<LocalFileManager>();
  return slot->get([] {
    auto made = std::shared_ptr<LocalFileManager>(new LocalFileManager());
    made->setUp();
    return made;
  });
}

// The roots are read first because the derived folders join onto them: libPrivatePath_ onto
// libPath_, and the thumbnail, audio and share folders onto libCachePath_. Documents, Library and
// Caches are only read here, never created.
void LocalFileManager::setUp() {
  docPath_ = Sandbox::documents();
  libPath_ = Sandbox::library();
  libCachePath_ = Sandbox::caches();
  libPrivatePath_ = Sandbox::join(libPath_, "Private Document");
  tempPath_ = Sandbox::join(Sandbox::tmp(), "downloadTMP");
  thumbnailFolder_ = Sandbox::join(libCachePath_, "thumbnails");
  audioFolder_ = Sandbox::join(libCachePath_, "audios");
  shareresourceFolder_ = Sandbox::join(libCachePath_, "shareresource");
  // Only these five folders are created; with secondary true, missing parents are made as well.
  for (const auto* folder : {&libPrivatePath_, &tempPath_, &thumbnailFolder_, &audioFolder_, &shareresourceFolder_})
    touchFolder(*folder, true);
}

void LocalFileManager::touchFolder(const std::string& path, bool secondary) {
  platform::OwnerOnlyFile::makeFolders(path, secondary);
}

std::string LocalFileManager::DBPath() const { return Sandbox::join(libPrivatePath_, "db.sql"); }

// A fixed name, so each recording overwrites the one before it; recordingCopyPath() gives each
// encoding its own file, e.g. n = 3 gives encoding-3.wav.
std::string LocalFileManager::recordingPath() const { return Sandbox::join(Sandbox::tmp(), "temp.wav"); }

std::string LocalFileManager::recordingCopyPath(unsigned n) const {
  return Sandbox::join(Sandbox::tmp(), "encoding-" + std::to_string(n) + ".wav");
}

// The id goes through safeName() here and again inside pathForAudioFile(); the second pass leaves
// an already safe name unchanged, e.g. "a/b" becomes "a_b.amr" either way.
std::string LocalFileManager::voiceFile(const std::string& id) const { return pathForAudioFile(safeName(id) + ".amr"); }

std::string LocalFileManager::voiceDownloadFile(const std::string& id) const {
  return tempPathForFile(safeName(id) + ".amr");
}

std::string LocalFileManager::voicePlaybackFile(const std::string& id) const {
  return pathForAudioFile(safeName(id) + ".wav");
}

// Pictures and clips share one path rule, so the same id gives the same file for both.
std::string LocalFileManager::pictureFile(const std::string& id) const { return pathForImageFile(id); }

std::string LocalFileManager::clipFile(const std::string& id) const { return pathForImageFile(id); }

// A hash name is digits only, so it is a valid file name whatever the media id holds.
std::string LocalFileManager::mediaKey(const std::string& mediaId) { return hashName(mediaId); }

// The key is hashed rather than sanitised, so two distinct keys share a file only when their
// 32-bit hashes collide.
std::string LocalFileManager::pathForImageFile(const std::string& key) const {
  return Sandbox::join(thumbnailFolder_, hashName(key));
}

std::string LocalFileManager::pathForDocPath(const std::string& key) const {
  return Sandbox::join(docPath_, hashName(key));
}

std::string LocalFileManager::tempPathForFile(const std::string& fileName) const {
  return Sandbox::join(tempPath_, safeName(fileName));
}

std::string LocalFileManager::pathForAudioFile(const std::string& fileName) const {
  return Sandbox::join(audioFolder_, safeName(fileName));
}

std::string LocalFileManager::pathForShareresource(const std::string& fileName) const {
  return Sandbox::join(shareresourceFolder_, safeName(fileName));
}

// An atomic rename is tried first; only a cross-device failure falls back to copy-then-delete, and
// any other rename error is ignored.
void LocalFileManager::moveFileFrom(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return;
  std::error_code ec;
  // An existing destination wins: a move never replaces a file already cached.
  if (fs::exists(fs::symlink_status(destination, ec))) return;
  fs::rename(source, destination, ec);
  // The source is removed only after the copy reports success, so a failed copy never loses the
  // file.
  if (ec == std::errc::cross_device_link && platform::OwnerOnlyFile::copy(source, destination)) fs::remove(source, ec);
}

// Uses the error_code overload, so a path that cannot be checked reports false instead of
// throwing.
bool LocalFileManager::fileExistAtPath(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

// remove_all handles a single file or a whole tree; a missing path is not an error.
void LocalFileManager::removeFileAtPath(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove_all(path, ec);
}

// The folder is deleted with its contents and then recreated, so later writes into it find it
// present.
void LocalFileManager::removeThumbnails() {
  removeFileAtPath(thumbnailFolder_);
  touchFolder(thumbnailFolder_, true);
}

// FNV-1a: each byte is XORed in and then multiplied by the prime, and uint32_t arithmetic wraps
// modulo 2^32. Example: "a" (byte 0x61) gives 3826002220.
std::uint32_t LocalFileManager::hashValue(const std::string& key) {
  std::uint32_t h = 2166136261u;
  // Bytes are read as unsigned char, so UTF-8 bytes above 0x7F mix in as 128 to 255 rather than as
  // negative values.
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

std::string LocalFileManager::hashName(const std::string& key) { return std::to_string(hashValue(key)); }

std::string LocalFileManager::urlPathExtension(const std::string& url) {
  std::string_view rest(url);
  // Query and fragment are cut first, so a dot inside them is never taken for the extension; when
  // neither is present, npos keeps the whole text.
  rest = rest.substr(0, rest.find_first_of("?#"));
  // The path starts after the authority; an address without "//" is all path.
  if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
    const auto path = rest.find('/', scheme + 3);
    rest = path == std::string_view::npos ? std::string_view() : rest.substr(path);
  }
  const auto slash = rest.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
  const auto dot = last.rfind('.');
  // No dot, or a leading dot as in ".png", gives no extension; "b." returns an empty text because
  // nothing follows the dot.
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(last.substr(dot + 1));
}

std::optional<std::string> LocalFileManager::cacheNameForURL(const std::string& url) {
  if (!platform::net::isFetchableURL(url)) return std::nullopt;
  constexpr std::size_t kLongestExtension = 10;
  const std::string ext = urlPathExtension(url);
  // The extension must be 1 to 10 ASCII letters or digits, checked byte by byte so non-ASCII bytes
  // fail. Example: "JPG" passes, while "php%3F" fails on '%'.
  const bool plain = !ext.empty() && ext.size() <= kLongestExtension &&
                     std::all_of(ext.begin(), ext.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
  std::string name = plain ? hashName(url) + "." + ext : hashName(url);
  // A name that fails the shared check yields no name at all instead of a path.
  if (!isSafeFileName(name)) return std::nullopt;
  return name;
}

bool LocalFileManager::isSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The separator set is built with an explicit length of 3 so that NUL is part of it; a plain
  // literal would end at the NUL.
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string LocalFileManager::safeName(const std::string& name) {
  if (isSafeFileName(name)) return name;
  std::string out = name;
  for (char& c : out)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  // Examples: "" becomes "_", ".." becomes "_..", and "a\b" becomes "a_b" through the loop above.
  if (out.empty() || out == "." || out == "..") out = "_" + out;
  return out;
}
