#pragma once
// The server client of a customer's visits and joint followers: a page of visits, a new
// visit, a new follower and the list of followers. No state of its own: the base keeps,
// signs and re-sends the requests after a re-login, and reports transport failures
// (requestFailed with "网络好像有点问题" and 3).
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Customers/ZOVCustomer_follower.h"
#include "Customers/ZOVCustomer_trace.h"

class ZOVCustomer_traceManagerDelegate : public virtual ManagerDelegate {
 public:
  // A visit was added: the server's text, or "操作成功".
  virtual void finishCreateCustomertrace(const std::string& text) {}
  // A follower was added. `follower` is the one the server answered with, or nullptr when
  // its answer held none: the follower exists all the same, so count it, and reload the
  // list rather than show a blank tile.
  virtual void finishCreateFollower(const std::shared_ptr<ZOVCustomer_follower>& follower) {}
};

class ZOVCustomer_traceManager : public Manager {
 public:
  static constexpr const char* kTraceListPath = "API/spot/customer/trace/list.do";
  static constexpr const char* kTraceAddPath = "API/spot/customer/trace/item.do";
  static constexpr const char* kFollowerAddPath = "API/spot/customer/follower/add.do";
  static constexpr const char* kFollowerListPath = "API/spot/customer/follower/list.do";

  // A page of a customer's visits (ZOVCustomer_trace records to finishGetList, newest
  // first). Ids of 0 or less are not sent.
  void getCustomertraceList(std::int32_t customerId, std::int32_t staffId, std::int32_t page, std::int32_t pageSize);
  // Sends a new visit; success to finishCreateCustomertrace, a refusal to
  // finishGetNSString. The record is not touched.
  void createCustomertrace(const ZOVCustomer_trace& trace);
  // Adds `follower.userId` as a follower of `follower.customerId`; success to
  // finishCreateFollower, a refusal to requestFailed.
  void createFollower(const ZOVCustomer_follower& follower);
  // A customer's followers (ZOVCustomer_follower records to finishGetList). An id of 0 or
  // less is not sent.
  void getFollowerList(std::int32_t customerId);

  // The parameters createCustomertrace sends.
  static nlohmann::json traceParameters(const ZOVCustomer_trace& trace);
  // One object of a reply as a record.
  static std::shared_ptr<ZOVCustomer_trace> bindTrace(const nlohmann::json& element);
  static std::shared_ptr<ZOVCustomer_follower> bindFollower(const nlohmann::json& element);

 private:
  std::shared_ptr<ZOVCustomer_traceManagerDelegate> traceDelegate() const;
};
