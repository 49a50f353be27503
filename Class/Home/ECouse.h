#pragma once
// A training course: title, lessons and the course's picture (the picture reference's
// fields). Nothing in the client makes courses yet.
#include <cstdint>
#include <string>

#include "Model/PhotoObj.h"

class ECouse : public PhotoObj {
 public:
  std::int32_t num = 0;
  std::int32_t topicId = 0;
  bool ishot = false;
  std::string title;
  std::string tname;
  std::string summary;
  float size = 0;
  std::int32_t classHour = 0;  // lessons in the course
  std::int32_t update = 0;     // lessons published so far
};
