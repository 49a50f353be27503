#pragma once
// The app's localisation table: the key is the text itself. The table for the language in
// use is resources/i18n/<language>.json, a flat object of key to translation; without a
// table or an entry the fallback shows, and an empty fallback means the key itself.
#include <string>

namespace platform {

class Localization {
 public:
  static std::string lookup(const std::string& key, const std::string& fallback = {});
  // The language whose table is read ("zh-Hans" unless FIELDSTAFF_LANGUAGE says otherwise);
  // setting it forgets the loaded table.
  static std::string language();
  static void setLanguage(const std::string& language);
};

// The common form: lookup with the key as its own fallback.
inline std::string localized(const std::string& key) { return Localization::lookup(key); }

}  // namespace platform
