/*
 * Builds the work-report requests and turns their replies into records. Each call starts from
 * accountParameters, adds its own fields as texts, and sends through the base. List and detail
 * replies are read element by element through reportFromReply. The new report's reply comes back
 * as a dictionary. The statistics reply is checked here and handed to the
 * WorkReportManagerDelegate. Reply values are read loosely: numbers and number texts bind alike,
 * and a missing list becomes an empty array.
 */
#include "Reports/ZOVWorkReportManager.h"

#include "Core/ReplyValue.h"
#include "platform/foundation/text.h"

using nlohmann::json;
namespace text = platform::text;

namespace {

// Whole numbers arrive as numbers or as texts; both go through the text form, as every
// reader of the client does, so "15" and 15 bind alike.
std::int32_t wholeNumber(const json& element, const char* key) {
  // Anything wholeText cannot give as whole text falls back to an empty text before parsing.
  return text::intValue(ReplyValue::wholeText(ReplyValue::at(element, key)).value_or(""));
}

double decimal(const json& element, const char* key) {
  const json& v = ReplyValue::at(element, key);
  // Numbers are taken directly and number texts are parsed, so 121.5 and "121.5" both give 121.5;
  // null, missing or other kinds give 0.
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return text::doubleValue(v.get_ref<const std::string&>());
  return 0;
}

// Returns a copy; a null or non-array value becomes an empty array, so the records and the
// requests hold an array either way.
json arrayOrEmpty(const json& value) { return value.is_array() ? value : json::array(); }

// Adapts reportFromReply to the list calls' element reader, which returns a platform::Object
// pointer.
std::shared_ptr<platform::Object> readReport(const json& element) {
  return ZOVWorkReportManager::reportFromReply(element);
}

}  // namespace

void ZOVWorkReportManager::getdailyStatstic(std::int64_t date) {
  json params = accountParameters();
  // The date is sent as text, e.g. 1700000000 becomes "1700000000".
  params["date"] = text::formatInt(date);
  // The reply is routed to getdailyStatsticCallBack, which does its own checks instead of the list
  // or dictionary handling.
  sendCall(kStatisticsPath, params, bind([this](const RequestPtr& r) { getdailyStatsticCallBack(r); }));
}

void ZOVWorkReportManager::getWorkReportDetail(std::int32_t reportId) {
  json params = accountParameters();
  // Ids of 0 and below are left out, so the request carries no workReportId at all.
  if (reportId >= 1) params["workReportId"] = text::formatInt(reportId);
  sendListCall(kDetailPath, params, readReport);
}

void ZOVWorkReportManager::getWorkReportList(std::int32_t searchUserId, std::int32_t page, std::int32_t pageSize) {
  json params = accountParameters();
  // An id below 1 leaves the key out, which asks for the caller's own reports.
  if (searchUserId >= 1) params["searchUserId"] = text::formatInt(searchUserId);
  params["page"] = text::formatInt(page);
  params["pageSize"] = text::formatInt(pageSize);
  sendListCall(kListPath, params, readReport);
}

void ZOVWorkReportManager::createWorkReport(const ZOVWorkReport& report) {
  sendDictionaryCall(kAddPath, reportParameters(report));
}

json ZOVWorkReportManager::reportParameters(const ZOVWorkReport& report) {
  json params = accountParameters();
  params["content"] = report.content;
  // The date and the counts go as whole-number texts; longitude and latitude go through
  // formatDouble.
  params["date"] = text::formatInt(report.date);
  params["address"] = report.address;
  params["longitude"] = text::formatDouble(report.longitude);
  params["latitude"] = text::formatDouble(report.latitude);
  // Customer entries go back exactly as held, or as an empty array.
  params["customerTraces"] = arrayOrEmpty(report.customerTraces);
  params["imageIndexList"] = arrayOrEmpty(report.imageIndex);
  // Empty voice or video ids are left out of the request entirely.
  if (!report.voiceIndex.empty()) params["voiceIndex"] = report.voiceIndex;
  if (!report.videoIndex.empty()) params["videoIndex"] = report.videoIndex;
  params["instructionNum"] = text::formatInt(report.instructionNum);
  return params;
}

std::shared_ptr<ZOVWorkReport> ZOVWorkReportManager::reportFromReply(const json& e) {
  auto r = std::make_shared<ZOVWorkReport>();
  // Reads a key as text, giving an empty text when it is missing or unreadable.
  auto textOf = [&](const char* key) { return ReplyValue::wholeText(ReplyValue::at(e, key)).value_or(""); };
  r->reportID = wholeNumber(e, "id");
  r->userId = wholeNumber(e, "userId");
  r->content = textOf("content");
  // The times go through text, so seconds sent as numbers or as texts both parse into 64 bits.
  r->date = text::longLongValue(textOf("date"));
  r->addTime = text::longLongValue(textOf("addTime"));
  r->address = textOf("address");
  r->realname = textOf("realname");
  r->isReadStatus = wholeNumber(e, "isReadStatus");
  r->del = wholeNumber(e, "del");
  r->instructionNum = wholeNumber(e, "instructionNum");
  r->msgNum = wholeNumber(e, "msgNum");
  r->customerTraceNum = wholeNumber(e, "customerTraceNum");
  r->auditNum = wholeNumber(e, "auditNum");
  r->longitude = decimal(e, "longitude");
  r->latitude = decimal(e, "latitude");
  // The reply's customerTracesList fills customerTraces, not the record's customerTracesList
  // field.
  r->customerTraces = arrayOrEmpty(ReplyValue::at(e, "customerTracesList"));
  r->auditPeople = arrayOrEmpty(ReplyValue::at(e, "auditPeopleList"));
  r->personalTraces = arrayOrEmpty(ReplyValue::at(e, "personalTracesList"));
  r->imageIndex = arrayOrEmpty(ReplyValue::at(e, "imageIndexList"));
  r->voiceIndex = textOf("voiceIndex");
  r->videoIndex = textOf("videoIndex");
  return r;
}

void ZOVWorkReportManager::getdailyStatsticCallBack(const RequestPtr& request) {
  handleReply(request, [&](const std::optional<json>& reply) {
    auto d = reportDelegate();
    // A missing, non-object or nonzero-error reply ends in requestFailed: with messageOf's text
    // when there is a reply, otherwise with the default text.
    if (!reply || !reply->is_object() || errorCodeOf(*reply) != 0) {
      if (d) d->requestFailed(reply ? messageOf(*reply, kDefaultFailure) : kDefaultFailure);
      return;
    }
    // All the figures sit under "ret".
    const json& ret = ReplyValue::at(*reply, "ret");
    if (!ret.is_object()) {
      // The editor waits under its loading overlay for these figures: a reply without them
      // must end the wait, not leave the screen blocked.
      if (d) d->requestFailed(kDefaultFailure);
      return;
    }
    json customers = json::array();
    // Only object entries are kept; a missing or non-array list leaves the array empty.
    if (const json& list = ReplyValue::at(ret, "customerTracesList"); list.is_array())
      for (const auto& entry : list)
        if (entry.is_object()) customers.push_back(entry);
    // traceNum and instructionNum bind from numbers or texts, hint goes through integer32, and msg
    // is read from the reply's top level rather than from ret.
    if (d)
      d->finishGetListSucceed(customers, wholeNumber(ret, "traceNum"), wholeNumber(ret, "instructionNum"),
                              ReplyValue::integer32(ReplyValue::at(ret, "hint")), getString(*reply, "msg"));
  });
}

std::shared_ptr<WorkReportManagerDelegate> ZOVWorkReportManager::reportDelegate() const {
  // Null when there is no delegate or it is not a WorkReportManagerDelegate, which is why every
  // call site checks d.
  return std::dynamic_pointer_cast<WorkReportManagerDelegate>(delegate());
}
