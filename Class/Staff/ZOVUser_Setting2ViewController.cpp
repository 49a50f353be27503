/*
 * Sends back only the record's first role id, as a number, or "0" when there is none.
 */
#include "Staff/ZOVUser_Setting2ViewController.h"

#include "platform/foundation/text.h"

std::vector<std::string> ZOVUser_Setting2ViewController::rolesToSend() const {
  const auto& roles = record().roleIds();
  return {platform::text::formatInt(roles.empty() ? 0 : platform::text::intValue(roles.front()))};
}
