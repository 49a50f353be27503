// The contacts module: the vCard parser of the desktop's address book library (EContact,
// no address-book daemon) behind the table of contacts_module.h.
#include <libebook-contacts/libebook-contacts.h>

#include "platform/foundation/module.h"
#include "platform/services/contacts_module.h"

namespace {

using platform::services::VCardFields;

bool text(EContact* c, EContactField field, std::string& out) {
  auto* value = static_cast<char*>(e_contact_get(c, field));
  if (!value) return false;
  out = value;
  g_free(value);
  return true;
}

// The phone numbers and e-mail addresses in the card's order, in one walk over its
// attributes (the library's own getter appends each value to a list it walks to the end).
void numbersAndAddresses(EContact* c, VCardFields& out) {
  for (GList* l = e_vcard_get_attributes(E_VCARD(c)); l; l = l->next) {
    auto* attr = static_cast<EVCardAttribute*>(l->data);
    const char* name = e_vcard_attribute_get_name(attr);
    std::vector<std::string>* into = nullptr;
    if (name && g_ascii_strcasecmp(name, EVC_TEL) == 0) into = &out.phones;
    else if (name && g_ascii_strcasecmp(name, EVC_EMAIL) == 0) into = &out.emails;
    else continue;
    if (char* value = e_vcard_attribute_get_value(attr)) {
      into->emplace_back(value);
      g_free(value);
    }
  }
}

class Reader final : public platform::services::VCardReader {
 public:
  bool read(const std::string& card, VCardFields& out) const override {
    // The library takes a C string: a NUL would cut the card short, and a value cut right
    // after a soft line break ("=") is then read past the end of the library's copy.
    if (card.find('\0') != std::string::npos) return false;
    EContact* c = e_contact_new_from_vcard(card.c_str());
    if (!c) return false;
    text(c, E_CONTACT_UID, out.uid);
    // The card's own full name only: the library makes one up from "N" when it is missing,
    // and a card without one must read as such.
    if (EVCardAttribute* fn = e_vcard_get_attribute(E_VCARD(c), EVC_FN)) {
      out.hasFullName = true;
      if (char* value = e_vcard_attribute_get_value(fn)) {
        out.fullName = value;
        g_free(value);
      }
    }
    out.hasGivenName = text(c, E_CONTACT_GIVEN_NAME, out.givenName);
    out.hasFamilyName = text(c, E_CONTACT_FAMILY_NAME, out.familyName);
    numbersAndAddresses(c, out);
    g_object_unref(c);
    return true;
  }
};

}  // namespace

FIELDSTAFF_MODULE_ENTRY const platform::services::VCardReader* fieldstaff_contacts_reader() {
  static const Reader reader;
  return &reader;
}
