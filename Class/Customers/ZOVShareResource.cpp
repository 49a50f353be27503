/*
 * Formats a shared file's size, tests whether its address text is a URL, finds its cache file
 * through LocalFileManager and picks its icon picture. isDownloaded builds on cacheFileName, which
 * works from url, and bindObj fills url from resourceIndex with parsedURL.
 */
#include "Customers/ZOVShareResource.h"


#include "Core/LocalFileManager.h"
#include "platform/foundation/text.h"

namespace {

constexpr std::int64_t kBytesPerUnit = 1024;

// "%.2f" of `v`, free of the locale.
std::string twoDecimals(double v) { return platform::text::formatDouble(v, 2); }

}  // namespace

// Thresholds, traced: 1024 gives "1024Byte" and 1025 gives "1.00KB". 1048576 bytes is exactly 1024
// KB, which is not above the limit, so it gives "1024.00KB"; 1048577 gives "1.00MB".
std::string ZOVShareResource::sizeText(std::int64_t n) {
  if (n <= kBytesPerUnit) return platform::text::formatInt(n) + "Byte";
  const double k = static_cast<double>(n) / kBytesPerUnit;
  if (k > kBytesPerUnit) return twoDecimals(k / kBytesPerUnit) + "MB";
  return twoDecimals(k) + "KB";
}

std::string ZOVShareResource::getResourceSizeStr() const {
  return sizeText(platform::text::longLongValue(resourceSize));
}

std::string ZOVShareResource::parsedURL(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(text[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return {};
  return text;
}

std::optional<std::string> ZOVShareResource::cacheFileName() const { return LocalFileManager::cacheNameForURL(url); }

// False when there is no cache name, without touching the file system.
bool ZOVShareResource::isDownloaded() const {
  const auto name = cacheFileName();
  return name && LocalFileManager::fileExistAtPath(LocalFileManager::manager()->pathForShareresource(*name));
}

// The extension is searched as a substring of each list, in table order, so the first kind
// containing it wins: "p" is matched by the photo list, and "JPG" matches nothing and gets
// "doc.png".
std::string ZOVShareResource::iconNameForAddress(const std::string& resourceIndex) {
  struct Kind {
    const char* picture;
    const char* extensions;
  };
  // Matched inside the whole list, as the lists have always been read.
  static constexpr Kind kKinds[] = {
      {"file_type_doc", ",doc"},   {"file_type_photo", ",jpg,gif,png"}, {"file_type_ppt", ",ppt"},
      {"file_type_txt", ",txt"},   {"file_type_video", ",arm"},         {"file_type_voice", ",mp3,amr,mp4"},
      {"file_type_xls", ",xls"},
  };
  if (resourceIndex.empty()) return "doc.png";
  const std::string ext = LocalFileManager::urlPathExtension(resourceIndex);
  if (ext.empty()) return "doc.png";
  for (const auto& k : kKinds)
    if (std::string_view(k.extensions).find(ext) != std::string_view::npos) return k.picture;
  return "doc.png";
}
