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

std::vector<std::string> values(EContact* c, EContactField field) {
  std::vector<std::string> out;
  auto* list = static_cast<GList*>(e_contact_get(c, field));
  for (GList* l = list; l; l = l->next)
    if (l->data) out.emplace_back(static_cast<const char*>(l->data));
  g_list_free_full(list, g_free);
  return out;
}

class Reader final : public platform::services::VCardReader {
 public:
  bool read(const std::string& card, VCardFields& out) const override {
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
    out.phones = values(c, E_CONTACT_TEL);
    out.emails = values(c, E_CONTACT_EMAIL);
    if (auto* photo = static_cast<EContactPhoto*>(e_contact_get(c, E_CONTACT_PHOTO))) {
      if (photo->type == E_CONTACT_PHOTO_TYPE_INLINED && photo->data.inlined.data)
        out.photo.assign(reinterpret_cast<const char*>(photo->data.inlined.data), photo->data.inlined.length);
      e_contact_photo_free(photo);
    }
    g_object_unref(c);
    return true;
  }
};

}  // namespace

FIELDSTAFF_MODULE_ENTRY const platform::services::VCardReader* fieldstaff_contacts_reader() {
  static const Reader reader;
  return &reader;
}
