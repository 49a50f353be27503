/*
 * Converts between a contact-book person and a ZOVStaff record, with no shared state.
 * ABRecordRefToQalCustomer builds the name and the mobile from the person, cleaning the number
 * through telephoneWithReformat. QalCustomerToABRecordRef goes the other way.
 */
#include "Staff/ABRecordRef_QalCustomer.h"

#include <algorithm>

#include "platform/foundation/text.h"

using platform::services::ContactPerson;

namespace {

// A last name counts only when it holds something: a card's empty family part ("N:;小明")
// is no last name, or the listed name would end in a blank.
bool hasLastName(const ContactPerson& p) { return p.lastName && !p.lastName->empty(); }

void removeAll(std::string& s, const std::string& part) {
  // Each hit is erased and the search resumes at the same index, where the text after it now
  // begins; removing " " from "1 2 3" gives "123".
  for (auto at = s.find(part); at != std::string::npos; at = s.find(part, at)) s.erase(at, part.size());
}

}  // namespace

bool ABRecordRef_QalCustomer::containsString(const std::optional<std::string>& text, const std::string& part) {
  if (!text) return true;
  if (part.empty()) return false;
  return platform::text::toLowerAscii(*text).find(platform::text::toLowerAscii(part)) != std::string::npos;
}

std::optional<std::string> ABRecordRef_QalCustomer::telephoneWithReformat(const std::optional<std::string>& phone) {
  if (!phone) return std::nullopt;
  std::string out = *phone;
  // The separators are dropped one after another: "(010) 555-12" loses "-", then " ", then "(" and
  // ")", ending as "01055512".
  for (const char* separator : {"-", " ", "(", ")"})
    if (containsString(out, separator)) removeAll(out, separator);
  return out;
}

std::optional<std::string> ABRecordRef_QalCustomer::listedName(const ContactPerson& p) {
  if (p.compositeName && !p.compositeName->empty()) return p.compositeName;
  if (hasLastName(p)) return p.firstName.value_or("") + " " + *p.lastName;
  if (p.firstName && !p.firstName->empty()) return p.firstName;
  return std::nullopt;
}

ZOVStaff ABRecordRef_QalCustomer::ABRecordRefToQalCustomer(const ContactPerson& p) {
  ZOVStaff staff;
  // Unlike listedName, the stored name keeps no blanks: "Li Ming" is stored as "LiMing".
  if (p.compositeName && !p.compositeName->empty()) {
    std::string name = *p.compositeName;
    removeAll(name, " ");
    staff.setRealname(name);
  } else if (hasLastName(p)) {
    staff.setRealname(p.firstName.value_or("") + *p.lastName);
  } else if (p.firstName) {
    staff.setRealname(*p.firstName);
  }
  if (!p.phones.empty()) staff.setMobile(telephoneWithReformat(p.phones.front()).value_or(""));
  staff.setCompanyId(0);
  return staff;
}

ContactPerson ABRecordRef_QalCustomer::QalCustomerToABRecordRef(const ZOVStaff& staff) {
  ContactPerson p;
  // The whole stored name goes into the last-name field.
  p.lastName = staff.realname();
  p.phones = {staff.mobile()};
  return p;
}
