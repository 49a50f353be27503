#pragma once
// The phone's contacts, here: the vCard files (".vcf") in the user's contacts folder. The
// folder is a setting ("ContactsFolder" in the user defaults; else FIELDSTAFF_CONTACTS_DIR;
// else ~/Contacts). Only regular files directly in that folder are read, never through a
// link that leads out of it. A card's picture is never read (nothing shows it), neither
// one held in the card nor one it links to. A card that cannot be read (one holding a NUL
// byte is none) is skipped, the rest of its file still counts.
//
// Access is the user's to give: asked once, by our own alert, and the answer remembered.
// Until it is given, the address book holds nobody.
//
// A person's id is stable from read to read: made from the file's name and the card's
// UID (or, without one, its place in the file and its name).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/alert_view.h"

namespace platform::services {

struct ContactPerson {
  std::int32_t recordID = 0;
  // The card's full name ("FN"), its given and family names ("N"): each absent when the
  // card has none (present but empty is another thing).
  std::optional<std::string> compositeName, firstName, lastName;
  std::vector<std::string> phones, emails;  // in the card's order
};

enum class ContactsAuthorization { NotDetermined, Denied, Authorized };

// Two cards with one id would be one person to the picker: the later one moves on to the
// next free id. Every taken id points at a later one with only taken ids between (the
// pointers shortened as they are followed), so a run of cards sharing one UID is walked
// once, not once per card.
class IdClaims {
 public:
  std::int32_t claim(std::int32_t id);
  // The taken ids looked at and pointers shortened so far: the work, which grows with the
  // number of claims, not with its square.
  std::size_t probes() const { return probes_; }

 private:
  std::unordered_map<std::int32_t, std::int32_t> next_;
  std::size_t probes_ = 0;
};

class AddressBook {
 public:
  static std::string contactsFolder();
  static void setContactsFolder(const std::string& folder);

  static ContactsAuthorization authorizationStatus();
  // Asks for access: the first time by an alert, later from what was answered then. The
  // answer is worked out off the main thread and `done` runs on the main loop, unless
  // `owner` has died by then. Never blocks the caller.
  static void requestAccess(std::weak_ptr<const void> owner, std::function<void(bool granted)> done);
  // The alert's texts.
  static constexpr const char* kAccessTitle = "允许访问您的通讯录吗？";
  static constexpr const char* kAccessMessage = "用于从通讯录添加员工";
  static constexpr const char* kDeny = "不允许";
  static constexpr const char* kAllow = "好";

  // A handle: reads the folder when made (off the main thread where it may be large);
  // empty without access. A handle is used by one thread at a time.
  static std::shared_ptr<AddressBook> create();
  explicit AddressBook(std::vector<ContactPerson> people) : people_(std::move(people)) {}

  const std::vector<ContactPerson>& people() const { return people_; }
  std::size_t personCount() const { return people_.size(); }
  std::optional<ContactPerson> personWithRecordID(std::int32_t id) const;

  // The cards of the folder, read whatever the access (for the handle, tests, benchmarks).
  static std::vector<ContactPerson> readFolder(const std::string& folder);
  // The cards of one file's text; `fileName` goes into the ids.
  static std::vector<ContactPerson> readCards(const std::string& text, const std::string& fileName);

 private:
  std::vector<ContactPerson> people_;
};

}  // namespace platform::services
