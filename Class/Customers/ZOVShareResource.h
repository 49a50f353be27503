#pragma once
// One shared file: the company's, or a customer's attachment. Filled by
// ZOVShareResourceManager::bindObj; the list, the detail and the downloads read it.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

class ZOVShareResource : public platform::Object {
 public:
  std::int32_t resourceID = 0;  // "id": the key of the detail and of a delete
  std::string resourceName;     // the server's stored name (not shown)
  std::string description;
  std::int32_t addTime = 0;     // seconds since 1970
  std::int32_t updateTime = 0;  // seconds since 1970; the time shown
  std::int32_t companyId = 0;
  std::int32_t del = 0;
  std::int32_t uploadUserId = 0;
  std::string uploadUserName;
  std::string title;
  std::string resourceExt;      // the server's own extension field (the icon follows the address)
  std::string resourceSize;     // bytes, as decimal text
  std::string resourceIndex;    // the download address
  std::int32_t isAttachment = 0;
  // Those who opened it, as received: {"userId", "avatar", "realname"} each.
  nlohmann::json checkPeopleList;
  // The address parsed from resourceIndex: its text when it is a URL, else empty. Cached
  // files are named after this text, so it is kept exactly as received.
  std::string url;
  std::string uncheckPeopleMsg;  // the server's sentence about who has not opened it

  // The size for people: "%dByte" up to 1024 bytes, else "%.2fKB", past 1024 KB "%.2fMB".
  std::string getResourceSizeStr() const;
  // The name of the cached file ("shareresource" folder, and "downloadTMP" while it
  // arrives); nothing when the address is not one this client fetches.
  std::optional<std::string> cacheFileName() const;
  // Whether the file is in the cache.
  bool isDownloaded() const;

  // Resource text as a URL: itself when it has a scheme and no blanks or control
  // characters; else empty.
  static std::string parsedURL(const std::string& text);
  // The size text of a byte count.
  static std::string sizeText(std::int64_t bytes);
  // The file icon's picture for a download address: by the extension of the address's
  // path, matched case-sensitively inside each kind's list; "doc.png" when nothing matches.
  static std::string iconNameForAddress(const std::string& resourceIndex);
};
