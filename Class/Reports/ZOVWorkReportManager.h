#pragma once
// The server client of work reports: the day's statistics that seed a new report, the
// report lists, one report, and the sending of a new report. No state of its own: the
// base keeps the requests, signs them, signs in again when the session has expired, and
// reports transport failures.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Reports/ZOVWorkReport.h"

class WorkReportManagerDelegate : public virtual ManagerDelegate {
 public:
  // The day's statistics: its customer entries (as sent), the sales records and trace
  // entries of the day, the server's hint code and its top-level "msg" when it sent one.
  virtual void finishGetListSucceed(const nlohmann::json& customerTraces, std::int32_t traceNum,
                                    std::int32_t instructionNum, std::int32_t status,
                                    const std::optional<std::string>& msg) {}
};

class ZOVWorkReportManager : public Manager {
 public:
  static constexpr const char* kStatisticsPath = "API/spot/workReport/dailyStatstic/get.do";
  static constexpr const char* kDetailPath = "API/spot/workReport/get.do";
  static constexpr const char* kListPath = "API/spot/workReport/list.do";
  static constexpr const char* kAddPath = "API/spot/workReport/add.do";
  static constexpr const char* kDefaultFailure = "操作失败，请稍后再试";

  ZOVWorkReportManager() = default;

  // Statistics of the day holding `date` (seconds since 1970).
  void getdailyStatstic(std::int64_t date);
  // One report; its reply goes to finishGetList. An id below 1 is not sent.
  void getWorkReportDetail(std::int32_t reportId);
  // A page of reports: the caller's own, or those of `searchUserId` when it is 1 or more.
  void getWorkReportList(std::int32_t searchUserId, std::int32_t page, std::int32_t pageSize);
  // Sends a new report; the whole reply (null when it is not JSON) reaches
  // getCallBackForDictionary, and the caller judges it.
  void createWorkReport(const ZOVWorkReport& report);

  // The parameters createWorkReport sends.
  static nlohmann::json reportParameters(const ZOVWorkReport& report);
  // One element of a report list as a record: numbers from numbers or number texts (0
  // when missing), texts as sent, the lists as sent (empty unless arrays).
  static std::shared_ptr<ZOVWorkReport> reportFromReply(const nlohmann::json& element);

 private:
  void getdailyStatsticCallBack(const RequestPtr& request);
  std::shared_ptr<WorkReportManagerDelegate> reportDelegate() const;
};
