#pragma once
// Files people upload for their screens: pictures (an avatar, the pictures of a report or
// a visit, a shared resource of the user or of a customer) and voice notes (AMR-NB).
//
//   POST API/spot/resource/upload.do       a shared picture; answers {"resourceIndex": address}
//   POST API/spot/resource/image/add.do    a picture; answers {"indexStr": address}
//   POST API/spot/resource/voice/add.do    a voice note; answers {"indexStr": address}
//
// All three are signed. "data" must name the signed-in person as "userId", that person's
// company as "companyId" and the route's "type" ("image" or "voice"); the file is the
// multipart part "data" and must not be empty, a voice note must begin with "#!AMR\n".
// A shared picture with a "customerId" above 0 is that customer's attachment, taken only
// from someone who sees the customer (server/customers.h).
// The address answered serves the file (GET, with ranges) under a random key of its own,
// so nobody finds a file without being given its address.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/routes.h"

namespace standin {
class Server;
}

namespace standin::resources {

struct StoredResource {
  std::string path;  // where the file is served, without the base URL
  std::int64_t userId = 0;
  std::int64_t companyId = 0;
  std::int64_t customerId = 0;  // 0: none
  std::string kind;             // "image" or "voice"
  bool shared = false;          // uploaded as a shared resource
  std::string title;            // the file's name as uploaded
  std::int64_t size = 0;        // bytes
  std::int64_t addTime = 0;     // 0: now
};

// The live (not deleted) resource served at `address` (a full address or a path), or nothing.
std::optional<StoredResource> resourceAt(Database& db, const std::string& address);

// The files a record names by address ("imageIndexList", "voiceIndex", "videoIndex"),
// as paths. They go out to everyone who reads the record, so each must be an upload of the
// signer of its kind (a picture, a voice note, a video); `refused` when one is not.
// Malformed lists throw BadParameter.
struct AttachedFiles {
  std::vector<std::string> images;
  std::string voice;
  std::string video;
  bool refused = false;
};
AttachedFiles ownAttachments(Database& db, std::int64_t self, const nlohmann::json& data);

// Whether `person` may keep `size` bytes more: all they keep (their live uploads and the
// media of their instructions) stays within Server::Options::maxKeptBytesPerPerson. Ask
// under the store's lock, in the step that adds the file.
bool roomFor(Server& server, std::int64_t person, std::int64_t size);

// Keeps a file put by other means (demonstration data) as if its person had uploaded it;
// returns its id.
std::int64_t addResource(Database& db, const StoredResource& resource);

Feature feature();

}  // namespace standin::resources
