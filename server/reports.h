#pragma once
// Daily work reports: the statistics that seed a day's report, the report itself, the
// lists of reports and one report read by someone above its author.
//
//   POST API/spot/workReport/dailyStatstic/get.do  {"date"}: the signer's own day holding
//        the moment (today without one): {"instructionNum", "traceNum" (visits),
//        "customerTracesList" (one entry per customer visited), "hint"}; "hint" 36 and a
//        top-level "msg" when that day's report is already written
//   POST API/spot/workReport/add.do   the signer's report of the day holding "date"; a
//        second one that day replaces the first. "content" must not be empty; the photos
//        ("imageIndexList"), "voiceIndex" and "videoIndex" must be the signer's own uploads
//   POST API/spot/workReport/list.do  {"searchUserId", "page", "pageSize"}, newest day first:
//        without "searchUserId" one's own reports; with one's own id, a boss or manager
//        gets every report they may read; with another person's id, that person's reports,
//        to those who may read them
//   POST API/spot/workReport/get.do   {"workReportId"}: to its author and those who may read
//        it; a reader other than the author becomes one of its reviewers
//
// All four are signed and act for the signer (server/access.h); a person or report the
// signer may not read gets the same refusal as an unknown one.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/database.h"
#include "server/routes.h"

namespace standin::reports {

// The statistics' hint that the day's report is already written.
constexpr std::int64_t kHintReported = 36;

struct NewReport {
  std::int64_t userId = 0;
  std::string content;
  std::int64_t date = 0;  // a moment of the report's day
  std::string address;
  double longitude = 0;
  double latitude = 0;
  nlohmann::json customerTraces = nlohmann::json::array();
  std::vector<std::string> images;  // paths of the files, without the base URL
  std::string voice;                // the same ("" none)
  std::string video;                // the same ("" none)
  std::int64_t instructionNum = 0;
  std::int64_t addTime = 0;
};
// Stores the person's report of its day, or replaces the one written that day; returns
// its id and whether it was new.
struct Stored {
  std::int64_t id = 0;
  bool added = false;
};
Stored storeReport(Database& db, const NewReport& report);

// `readerId` has read the report: a reviewer of it unless they wrote it.
void markRead(Database& db, std::int64_t reportId, std::int64_t readerId);

Feature feature();

}  // namespace standin::reports
