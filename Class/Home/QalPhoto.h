#pragma once
// The record of one picture or voice upload: its local id `mid` names the cached file the
// screen writes and tags the upload, so that the reply finds the record again.
#include <cstdint>
#include <memory>
#include <string>

#include "Model/PhotoObj.h"
#include "platform/foundation/object.h"

class QalPhoto : public platform::Object {
 public:
  // Left 0: kept for the server's picture fields, nothing reads them.
  std::int32_t imageid = 0;
  std::int32_t user_id = 0;
  std::int32_t product_id = 0;
  std::int32_t image_id = 0;
  std::int32_t is_thunbnail = 0;
  // Seconds since 1970 with six decimals ("%f").
  std::string mid;
  std::shared_ptr<PhotoObj> photoContent;

  // A record stamped with now. Two records made within one microsecond still get ids of
  // their own: the second takes the next free microsecond, so their files never clash.
  static std::shared_ptr<QalPhoto> stampedNow();
  // "%f" of a moment given in whole microseconds since 1970.
  static std::string midForMicroseconds(std::int64_t micros);
};
