#pragma once
// One comment on a work report (refType 1) or a customer visit (refType 2), as the
// comment list gives it: who wrote it (name, avatar in `imgURL`, sex), when, and the text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Model/PhotoObj.h"

class ZOVComment : public PhotoObj {
 public:
  std::int32_t Commenid = 0;  // "id"
  std::int32_t userId = 0;    // the commenter
  std::int32_t to_user_id = 0;
  std::int32_t obj_id = 0;
  std::int32_t type = 0;
  std::string content;
  std::int32_t is_read = 0;
  std::string datetime;
  std::int32_t addTime = 0;  // as the server sends it
  std::string userName;
  std::int32_t sex = 0;
  nlohmann::json messageContent = nlohmann::json::array();
  std::int32_t updateTime = 0;
  std::int32_t del = 0;
  std::int32_t refType = 0;
  std::int32_t refId = 0;

  // A comment read from one element of the list reply: whole numbers from numbers or
  // digit texts (0 when missing or null), texts through Manager::getString. Nothing for
  // an element whose "userId" is null: a comment of nobody is not shown.
  static std::shared_ptr<ZOVComment> fromReply(const nlohmann::json& element);
};
