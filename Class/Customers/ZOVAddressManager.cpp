/*
 * Sends the address list request with the account's user and company ids. It turns each element of
 * the reply into a ZOVAddress that holds only the name, position, telephone and department.
 */
#include "Customers/ZOVAddressManager.h"

#include "Core/ReplyValue.h"

using nlohmann::json;

void ZOVAddressManager::getAddressList(const std::string& orderByStr) {
  const json params = {{"userId", accountUserId()},
                       {"alVersion", "1"},
                       {"companyId", accountCompanyId()},
                       {"orderByStr", orderByStr}};
  // The per-element binder is handed to the base's list call, which produces the records passed to
  // finishGetList.
  sendListCall(kListPath, params, [](const json& e) -> std::shared_ptr<platform::Object> { return bindObj(e); });
}

std::shared_ptr<ZOVAddress> ZOVAddressManager::bindObj(const json& e) {
  auto a = std::make_shared<ZOVAddress>();
  // A missing or non-text value becomes an empty string through value_or("").
  auto textOf = [&](const char* key) { return ReplyValue::wholeText(ReplyValue::at(e, key)).value_or(""); };
  a->name = textOf("name");
  a->position = textOf("position");
  a->telephone = textOf("telephone");
  a->department = textOf("department");
  return a;
}
