#pragma once
// The report area's smaller records: the voice item of a report and a daily work-log
// entry. No screen fills them today; the report record types one of its fields with the
// voice item.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

class AudioMessage;

class ZOVAudioForWorkReport : public platform::Object {
 public:
  std::optional<std::string> mid;
  float height = 56;  // the row it would take
  bool isAudioMessage = false;
  std::optional<nlohmann::json> messageContent;
  std::shared_ptr<AudioMessage> audioMessage;
};

class ZOVDaily : public platform::Object {
 public:
  std::int32_t dailyid = 0;
  std::string title;
  std::string content;
  std::int32_t state = 0;
  std::int32_t count_click = 0;
  std::int32_t user_id = 0;
  std::string datetime_add;
  std::string datetime_update;
  std::int32_t gang_id = 0;
  std::string file_path;
  std::string file_name;
  std::string day;
  std::int32_t attendance = 0;
  std::int32_t task_id = 0;
  std::int32_t duration = 0;
  std::int32_t assess = 0;
  std::int32_t dept_id = 0;
  std::int32_t isread = 0;
  std::string username;
  std::string deptname;
};
