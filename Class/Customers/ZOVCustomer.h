#pragma once
// One customer as the lists, the detail and the form show it, and as the form sends it.
// The three lists stay exactly as the server sent them (null when it sent none): the form
// hands untouched contacts back unchanged.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/object.h"

class ZOVCustomer : public platform::Object {
 public:
  std::string address;
  std::string name;  // the company's name
  std::int32_t status = 0;  // the sales stage, 0 to 5
  std::int32_t addTime = 0;  // seconds since 1970
  std::int32_t userId = 0;
  std::int32_t instructionNum = 0;
  std::string chargeName;  // the person in charge
  double longitude = 0;
  double latitude = 0;
  std::int32_t attachmentNum = 0;
  std::int32_t traceNum = 0;  // sales records
  std::int32_t updateTime = 0;
  std::int32_t customerID = 0;  // "id"; 0 before the server created it
  std::int32_t companyId = 0;
  std::int32_t del = 0;
  std::string introduction;  // the remark
  nlohmann::json customerTraceEntityList;
  // Contacts: {"id", "name", "telephone", "position", "email", "note"} and, on those the
  // form made or changed, "operate" ("i", "u" or "d").
  nlohmann::json customerContactEntityList;
  nlohmann::json attachmentList;
  std::int32_t followerNum = 0;
  std::int32_t contactNum = 0;
  std::string chargeAvatar;
  std::string website;
  std::string attachment;
  bool rowSelected = false;  // the row chosen in a single-choice customer list
  std::int32_t lastConnectTime = 0;
};
