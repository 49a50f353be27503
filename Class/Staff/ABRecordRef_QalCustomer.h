#pragma once
// Turns a person of the phone's contacts into a new staff record and back. No state: class
// operations only.
#include <optional>
#include <string>

#include "Model/ZOVStaff.h"
#include "platform/services/contacts.h"

class ABRecordRef_QalCustomer {
 public:
  // A new record (all numbers 0, no roles): the name without blanks (the full name, or the
  // first and last names run together), the first phone number without separators.
  static ZOVStaff ABRecordRefToQalCustomer(const platform::services::ContactPerson& person);
  // A person whose last name is the record's name and whose only number is its mobile.
  static platform::services::ContactPerson QalCustomerToABRecordRef(const ZOVStaff& staff);
  // The number without "-", " ", "(" and ")" (a leading "+" stays); none for none.
  static std::optional<std::string> telephoneWithReformat(const std::optional<std::string>& phone);
  // Whether `part` occurs in `text`, both in lower case; an empty part never occurs, a
  // missing text counts as containing.
  static bool containsString(const std::optional<std::string>& text, const std::string& part);
  // The name a contact is listed under: the full name, else the first and last names with
  // one blank between (a missing first name an empty part) when there is a last name, else
  // the first name; none when the person has no name at all.
  static std::optional<std::string> listedName(const platform::services::ContactPerson& person);
};
