#pragma once
// One visit to a customer (a "销售记录", sales record): what a staff member wrote about the
// customer, where, its photos and voice note, and how many replies it has. Filled by
// ZOVCustomer_traceManager::bindTrace from a reply, or by the sales record entry before
// it is sent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

class ZOVComment;

class ZOVCustomer_trace : public platform::Object {
 public:
  std::int32_t traceID = 0;  // "id"; comments on the visit refer to it
  std::int32_t companyId = 0;
  std::int32_t userId = 0;  // the writer
  std::string content;
  std::string userName;  // the writer's name
  std::int32_t addTime = 0;  // seconds since 1970
  std::string address;  // where the writer was
  std::int32_t updateTime = 0;
  std::int32_t customerId = 0;  // not in replies; the entry sets it for sending
  std::string chargeAvatar;  // the avatar address shown on the row
  std::int32_t msgNum = 0;  // replies
  std::int32_t del = 0;
  double longitude = 0;
  double latitude = 0;
  nlohmann::json auditPeople;     // not sent; the entry sets an empty list
  nlohmann::json personalTraces;  // not sent; the entry sets an empty list
  // Resource ids of the photos, which are also their download addresses. Nothing when the
  // reply held no list; a present empty list is still sent as one.
  std::optional<std::vector<std::string>> imageIndex;
  std::string voiceIndex;  // the voice note's resource id (an AMR file); empty: none
  std::string videoIndex;  // nothing sets it
  // The replies, filled by the visit list when the row is opened.
  std::vector<std::shared_ptr<ZOVComment>> commentList;
  std::int32_t instructionNum = 0;

  // Kept with the record's vocabulary; nothing fills or reads them.
  std::string country;
  std::string tag;
  std::string city;
  std::string province;
  std::string district;
  std::string realname;
  std::string contacts;
  std::string otherIndex;
  std::int32_t date = 0;
  std::int32_t locationId = 0;
  std::int32_t customerTraceNum = 0;
  std::int32_t auditNum = 0;
  nlohmann::json customerTraces;
};
