#include "platform/services/contacts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/module.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/contacts_module.h"

namespace platform::services {

namespace {

constexpr const char* kFolderKey = "ContactsFolder";
constexpr const char* kAccessKey = "ContactsAccessGranted";
// A file larger than this is no address book a person keeps by hand: it is skipped
// rather than read into memory.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;

const Module::Table<const VCardReader>& reader() {
  return Module::table<const VCardReader>("fieldstaff_contacts", "fieldstaff_contacts_reader");
}

// FNV-1a, kept to 31 bits and never 0: ids are positive, as the phone's are.
std::int32_t idFor(const std::string& key) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : key) {
    h ^= c;
    h *= 16777619u;
  }
  h &= 0x7fffffffu;
  return static_cast<std::int32_t>(h == 0 ? 1 : h);
}

}  // namespace

std::int32_t IdClaims::claim(std::int32_t id) {
  std::int32_t free = id;
  for (;;) {
    ++probes_;
    const auto it = next_.find(free);
    if (it == next_.end()) break;
    free = it->second;
  }
  while (id != free) {
    ++probes_;
    id = std::exchange(next_[id], free);
  }
  next_[free] = free == 0x7fffffff ? 1 : free + 1;
  return free;
}

namespace {

bool isLine(std::string_view line, std::string_view word) {
  return text::toUpperAscii(text::trim(line)) == word;
}

// A card goes to the vCard library in parts of about this many bytes, each ended where a
// property ends: the library holds many times a text's size in objects of its own while it
// reads it, so a card of two million numbers read whole took well over a gigabyte. An
// ordinary card is one part.
constexpr std::size_t kPartBytes = 256 * 1024;

// A card's text as the vCard library gets it: only lines it can read. The library skips a
// line that holds no ":" (outside quotes) before its end, and loses memory doing so: such
// a line is left out, unless it goes on a quoted-printable value after a soft line break
// ("=" ending the line before). So is a picture, with every line folded into it: nothing
// shows it, and it may be megabytes the library would parse and hold.
class CardText {
 public:
  const std::string& text() const { return text_; }
  void clear() {
    text_.clear();
    held_.clear();
    version_.clear();
    name_.clear();
    propertyStart_ = 0;
    state_ = State::Drop;
    softBreak_ = false;
  }
  // Whether `line` starts a property rather than going on with the one before (folded, or
  // after a soft line break).
  bool startsProperty(std::string_view line) const {
    return !softBreak_ && (line.empty() || (line[0] != ' ' && line[0] != '\t'));
  }
  // The text so far ended as a card, for the library to read; the text goes on as a new
  // part of the same card, with the card's version. Only where a property starts.
  std::string takePart() {
    finishProperty();
    std::string part = std::exchange(text_, "BEGIN:VCARD\n" + version_);
    part += "END:VCARD\n";
    held_.clear();
    name_.clear();
    propertyStart_ = text_.size();
    state_ = State::Drop;
    return part;
  }
  void add(std::string_view line) {
    if (softBreak_) {  // the value goes on, whatever the line holds
      keep(line);
      return;
    }
    if (startsProperty(line)) {  // not folded: a new property
      finishProperty();
      held_.clear();
      state_ = State::Open;
      inQuotes_ = false;
      quotedPrintable_ = false;
      name_ = propertyName(line);
      picture_ = name_ == "PHOTO";
      propertyStart_ = text_.size();
    }
    if (state_ == State::Keep) keep(line);
    if (state_ != State::Open) return;
    const std::size_t colon = nameEnd(line);
    if (colon == std::string_view::npos) {
      held_.append(line).push_back('\n');
      return;
    }
    if (picture_) {
      state_ = State::Drop;
      held_.clear();
      return;
    }
    const std::string head = text::toUpperAscii(held_ + std::string(line.substr(0, colon)));
    quotedPrintable_ = head.find("QUOTED-PRINTABLE") != std::string::npos;
    text_ += held_;
    held_.clear();
    state_ = State::Keep;
    keep(line);
  }

 private:
  enum class State { Drop, Open, Keep };

  // The card's version goes into every later part: the library may read a value by it.
  void finishProperty() {
    if (state_ == State::Keep && name_ == "VERSION" && version_.empty()) version_ = text_.substr(propertyStart_);
  }
  void keep(std::string_view line) {
    text_.append(line).push_back('\n');
    std::string_view end = line;
    while (!end.empty() && end.back() == '\r') end.remove_suffix(1);
    softBreak_ = quotedPrintable_ && !end.empty() && end.back() == '=';
  }
  // Where the name and parameters end (the first ":" outside quotes), going on from the
  // lines before of the same property.
  std::size_t nameEnd(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') inQuotes_ = !inQuotes_;
      else if (line[i] == ':' && !inQuotes_) return i;
    }
    return std::string_view::npos;
  }
  // The name of the property a line starts, without its group ("item1.TEL" is "TEL").
  static std::string propertyName(std::string_view line) {
    std::string_view name = line.substr(0, line.find_first_of(";:"));
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) name.remove_prefix(dot + 1);
    return text::toUpperAscii(name);
  }

  std::string text_, held_;  // held: the lines of a property whose ":" has not come yet
  std::string version_, name_;  // the card's version property; the name of the property read
  std::size_t propertyStart_ = 0;  // where in the text the property read starts
  State state_ = State::Drop;
  bool inQuotes_ = false, quotedPrintable_ = false, picture_ = false, softBreak_ = false;
};

// One part of a card read on from the parts before: its numbers and addresses follow
// theirs; an id or a name counts only where no earlier part had one, as a card's first is
// the one read. False when the part cannot be read (nor, then, the card).
bool readPart(const VCardReader& reader, const std::string& part, VCardFields& card) {
  VCardFields f;
  if (!reader.read(part, f)) return false;
  if (card.uid.empty()) card.uid = std::move(f.uid);
  const auto take = [](bool& has, std::string& value, bool partHas, std::string& partValue) {
    if (has || !partHas) return;
    has = true;
    value = std::move(partValue);
  };
  take(card.hasFullName, card.fullName, f.hasFullName, f.fullName);
  take(card.hasGivenName, card.givenName, f.hasGivenName, f.givenName);
  take(card.hasFamilyName, card.familyName, f.hasFamilyName, f.familyName);
  const auto append = [](std::vector<std::string>& into, std::vector<std::string>& from) {
    if (into.empty()) into = std::move(from);
    else into.insert(into.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
  };
  append(card.phones, f.phones);
  append(card.emails, f.emails);
  return true;
}

// The alert's answer, given once for every request made while it was up.
class AccessAsker : public ui::AlertViewDelegate {
 public:
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void(bool)>>> waiting;
  void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
};
std::shared_ptr<AccessAsker>& asker() {
  static auto* a = [] {
    auto* p = new std::shared_ptr<AccessAsker>();
    Resettable::add([p] { p->reset(); });
    return p;
  }();
  return *a;
}

// Hands the answer over the way the phone does, from another thread, onto the main loop.
void answer(bool granted, std::weak_ptr<const void> owner, std::function<void(bool)> done) {
  SerialQueue::named("contactsAccess")
      .async<bool>([granted] { return granted; }, std::move(owner), std::move(done));
}

void AccessAsker::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) {
  const bool granted = index != alert.cancelButtonIndex();
  UserDefaults::standard().setBool(kAccessKey, granted);
  auto keep = asker();
  asker().reset();
  for (auto& [owner, done] : keep->waiting) answer(granted, owner, std::move(done));
}

}  // namespace

std::string AddressBook::contactsFolder() {
  if (auto s = UserDefaults::standard().stringForKey(kFolderKey); s && !s->empty()) return *s;
  if (const char* env = std::getenv("FIELDSTAFF_CONTACTS_DIR"); env && *env) return env;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/Contacts";
}

void AddressBook::setContactsFolder(const std::string& folder) { UserDefaults::standard().setString(kFolderKey, folder); }

ContactsAuthorization AddressBook::authorizationStatus() {
  auto& d = UserDefaults::standard();
  if (!d.hasKey(kAccessKey)) return ContactsAuthorization::NotDetermined;
  return d.boolForKey(kAccessKey) ? ContactsAuthorization::Authorized : ContactsAuthorization::Denied;
}

void AddressBook::requestAccess(std::weak_ptr<const void> owner, std::function<void(bool)> done) {
  const auto status = authorizationStatus();
  if (status != ContactsAuthorization::NotDetermined) {
    answer(status == ContactsAuthorization::Authorized, std::move(owner), std::move(done));
    return;
  }
  auto& a = asker();
  if (!a) {
    a = std::make_shared<AccessAsker>();
    auto alert = std::make_shared<ui::AlertView>(kAccessTitle, kAccessMessage, a, kDeny,
                                                 std::vector<std::string>{kAllow});
    alert->show();
  }
  a->waiting.emplace_back(std::move(owner), std::move(done));
}

std::shared_ptr<AddressBook> AddressBook::create() {
  if (authorizationStatus() != ContactsAuthorization::Authorized) return std::make_shared<AddressBook>(std::vector<ContactPerson>{});
  return std::make_shared<AddressBook>(readFolder(contactsFolder()));
}

std::optional<ContactPerson> AddressBook::personWithRecordID(std::int32_t id) const {
  for (const auto& p : people_)
    if (p.recordID == id) return p;
  return std::nullopt;
}

std::vector<ContactPerson> AddressBook::readCards(const std::string& content, const std::string& fileName) {
  std::vector<ContactPerson> people;
  const auto& r = reader();
  if (!r) {
    Log::error("contacts: " + r.error);
    return people;
  }
  IdClaims taken;
  CardText card;
  VCardFields f;
  bool inCard = false, readable = true;
  int place = 0;
  for (std::size_t at = 0; at < content.size();) {
    const std::size_t end = std::min(content.find('\n', at), content.size());
    const std::string_view line(content.data() + at, end - at);
    at = end + 1;
    if (isLine(line, "BEGIN:VCARD")) {
      // A card that never ended is broken: what it held is dropped, this one starts afresh.
      inCard = true;
      card.clear();
      f = {};
      readable = true;
    }
    if (!inCard) continue;
    const bool last = isLine(line, "END:VCARD");
    if (!last && card.text().size() >= kPartBytes && card.startsProperty(line)) {
      const std::string part = card.takePart();
      readable = readable && readPart(*r.table, part, f);
    }
    card.add(line);
    if (!last) continue;
    inCard = false;
    ++place;
    if (!readable || !readPart(*r.table, card.text(), f)) {
      Log::info("contacts: a card of " + fileName + " cannot be read; skipped");
      continue;
    }
    ContactPerson p;
    if (f.hasFullName) p.compositeName = f.fullName;
    if (f.hasGivenName) p.firstName = f.givenName;
    if (f.hasFamilyName) p.lastName = f.familyName;
    p.phones = std::move(f.phones);
    p.emails = std::move(f.emails);
    const std::string key = fileName + "\n" +
                            (f.uid.empty() ? "#" + text::formatInt(place) + "\n" + f.fullName : "uid:" + f.uid);
    p.recordID = taken.claim(idFor(key));
    people.push_back(std::move(p));
  }
  return people;
}

namespace {
// The whole of a file, read once into its own string.
std::string fileText(const std::filesystem::path& path, std::uintmax_t size) {
  std::string out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  out.resize(static_cast<std::size_t>(size));
  out.resize(std::fread(out.data(), 1, out.size(), f));
  std::fclose(f);
  return out;
}
}  // namespace

std::vector<ContactPerson> AddressBook::readFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<ContactPerson> people;
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec || !fs::is_directory(root, ec)) return people;
  std::vector<std::pair<fs::path, std::uintmax_t>> files;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const fs::path& p = entry.path();
    if (text::toLowerAscii(p.extension().string()) != ".vcf") continue;
    // Only files that are in the folder itself: a link pointing elsewhere is not followed.
    const fs::path real = fs::weakly_canonical(p, ec);
    if (ec || real.parent_path() != root || !fs::is_regular_file(real, ec)) continue;
    const auto size = fs::file_size(real, ec);
    if (ec || size > kMaxFileBytes) continue;
    files.emplace_back(p, size);
  }
  std::sort(files.begin(), files.end());  // the directory's own order is no order
  IdClaims taken;
  for (const auto& [path, size] : files) {
    for (auto& person : readCards(fileText(path, size), path.filename().string())) {
      person.recordID = taken.claim(person.recordID);
      people.push_back(std::move(person));
    }
  }
  return people;
}

}  // namespace platform::services
