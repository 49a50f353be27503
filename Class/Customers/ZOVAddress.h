#pragma once
// One person of the company's address book. The list fills only the name, position,
// telephone and department; the other fields stay as a new record has them.
#include <cstdint>
#include <string>

#include "platform/foundation/object.h"

class ZOVAddress : public platform::Object {
 public:
  std::int32_t addressID = 0;
  std::string qq;
  std::string name;
  std::string position;
  std::int32_t addTime = 0;
  std::int32_t updateTime = 0;
  std::int32_t companyId = 0;
  std::int32_t del = 0;
  std::string avatar;
  std::string telephone;  // the number the detail shows and calls
  std::string setphone;
  std::string department;
  double longitude = 0;
};
