#pragma once
// The server client of the address book: the whole company in one list (ZOVAddress
// records to finishGetList), no paging. No state of its own beyond the base's.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Core/Manager.h"
#include "Customers/ZOVAddress.h"

class ZOVAddressManager : public Manager {
 public:
  static constexpr const char* kListPath = "API/spot/addressList/list.do";

  // `orderByStr` is passed on as it is (the address book asks with "D").
  void getAddressList(const std::string& orderByStr);

  static std::shared_ptr<ZOVAddress> bindObj(const nlohmann::json& element);
};
