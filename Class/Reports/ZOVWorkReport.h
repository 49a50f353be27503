#pragma once
// One daily work report as the report lists give it, and as the editor fills it before
// sending it. The four lists stay exactly as the server sent them: the editor hands the
// day's customer entries back unchanged, and the detail reads the reviewers as given.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

class ZOVAudioForWorkReport;

class ZOVWorkReport : public platform::Object {
 public:
  std::int32_t reportID = 0;   // "id"
  std::int32_t companyId = 0;  // no reply fills it
  std::int32_t userId = 0;     // the author
  std::string content;
  std::int64_t date = 0;     // a moment within the report's day, seconds since 1970
  std::int64_t addTime = 0;  // seconds since 1970
  std::string address;
  std::string realname;
  std::int32_t isReadStatus = 0;  // 1 once the signed-in person has read it
  std::int32_t del = 0;
  std::int32_t instructionNum = 0;
  std::int32_t msgNum = 0;
  std::int32_t customerTraceNum = 0;
  std::int32_t auditNum = 0;
  double longitude = 0;
  double latitude = 0;
  // Customer entries: {"customerId", "customerName", "status", "traceNum"}.
  nlohmann::json customerTraces = nlohmann::json::array();
  // Reviewers: {"userId", "realname", "avatar"}.
  nlohmann::json auditPeople = nlohmann::json::array();
  nlohmann::json personalTraces = nlohmann::json::array();
  // Resource ids of the photos (texts).
  nlohmann::json imageIndex = nlohmann::json::array();
  std::string voiceIndex;
  std::string videoIndex;
  // Kept with the record's vocabulary; nothing sets or reads them.
  nlohmann::json customerTracesList = nlohmann::json::array();
  std::shared_ptr<ZOVAudioForWorkReport> profile_record;
};
