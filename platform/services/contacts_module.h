#pragma once
// The table of the contacts module: one vCard read into plain fields. The module carries
// the vCard library (with GLib and what it brings), opened on the first read of the
// contacts, so neither start-up nor a session that never opens the contacts pays for it.
#include <string>
#include <vector>

namespace platform::services {

struct VCardFields {
  std::string uid;
  bool hasFullName = false, hasGivenName = false, hasFamilyName = false;
  std::string fullName, givenName, familyName;
  std::vector<std::string> phones, emails;  // in the card's order
};

class VCardReader {
 public:
  virtual ~VCardReader() = default;
  // One card ("BEGIN:VCARD" ... "END:VCARD"). False when it cannot be read, and for a card
  // holding a NUL byte. Only what the card holds is taken: nothing it links to is fetched.
  virtual bool read(const std::string& card, VCardFields& out) const = 0;
};

}  // namespace platform::services
