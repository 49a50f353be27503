#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/contacts.h"
#include "platform/ui/view_controller.h"
#include "support/harness.h"

namespace {

using platform::services::AddressBook;
using platform::services::ContactPerson;
using platform::services::ContactsAuthorization;

void contactsWrite(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A 1x1 PNG, inline in a card.
constexpr const char* kContactsPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

std::string contactsFixtureFolder(const std::string& sandbox) {
  const std::string dir = sandbox + "/contacts";
  std::filesystem::create_directories(dir);
  contactsWrite(dir + "/people.vcf",
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:wang-1\r\nFN:王 小明\r\nN:王;小明;;;\r\n"
                "TEL;TYPE=CELL:(010) 6552-9988\r\nTEL;TYPE=WORK:138 0013 8000\r\n"
                "EMAIL:a@example.com\r\nEMAIL:b@example.com\r\nEND:VCARD\r\n"
                // Given name only, no full name.
                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Émile;;;\r\nTEL:+33 1 23\r\nEND:VCARD\r\n"
                // A full name of blanks; a photo held in the card.
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:blank\r\nFN:   \r\nPHOTO;ENCODING=b;TYPE=PNG:" +
                    std::string(kContactsPng) +
                    "\r\nEND:VCARD\r\n"
                    // A card that never ends: dropped; the next one still counts.
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\n"
                    "begin:vcard\nversion:3.0\nuid:anna\nfn:anna\nPHOTO;VALUE=uri:http://127.0.0.1:9/x.png\nend:vcard\n"
                    // No name at all.
                    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:nobody\r\nTEL:10086\r\nEND:VCARD\r\n");
  contactsWrite(dir + "/garbage.VCF", "\x89PNG\r\n\x1a\n not a card at all");
  contactsWrite(dir + "/notes.txt", "BEGIN:VCARD\nFN:Not read\nEND:VCARD\n");
  // A link out of the folder is not followed.
  const std::string outside = sandbox + "/outside.vcf";
  contactsWrite(outside, "BEGIN:VCARD\nVERSION:3.0\nFN:Outsider\nEND:VCARD\n");
  std::filesystem::create_symlink(outside, dir + "/link.vcf");
  return dir;
}

TEST(Contacts, CardsReadIntoPeopleWithStableIds) {
  fstest::Harness h;
  const std::string dir = contactsFixtureFolder(h.sandbox());
  const auto people = AddressBook::readFolder(dir);
  std::map<std::string, ContactPerson> byName;
  for (const auto& p : people) byName[p.compositeName.value_or(p.firstName.value_or("<none>"))] = p;
  ASSERT_EQ(people.size(), 5u);
  EXPECT_FALSE(byName.count("Broken"));
  EXPECT_FALSE(byName.count("Outsider"));
  EXPECT_FALSE(byName.count("Not read"));

  const auto& wang = byName.at("王 小明");
  EXPECT_EQ(wang.lastName, "王");
  EXPECT_EQ(wang.firstName, "小明");
  EXPECT_EQ(wang.phones, (std::vector<std::string>{"(010) 6552-9988", "138 0013 8000"}));
  EXPECT_EQ(wang.emails, (std::vector<std::string>{"a@example.com", "b@example.com"}));

  const auto& emile = byName.at("Émile");
  EXPECT_FALSE(emile.compositeName);
  EXPECT_EQ(emile.firstName, "Émile");
  EXPECT_EQ(emile.lastName.value_or(""), "");

  EXPECT_TRUE(byName.count("   "));  // its photo is left out, the card still reads
  EXPECT_TRUE(byName.count("anna"));  // an address is never fetched
  const auto& nobody = byName.at("<none>");
  EXPECT_EQ(nobody.phones, std::vector<std::string>{"10086"});

  // Ids: positive, distinct, the same on the next read.
  std::set<std::int32_t> ids;
  for (const auto& p : people) {
    EXPECT_GT(p.recordID, 0);
    ids.insert(p.recordID);
  }
  EXPECT_EQ(ids.size(), people.size());
  const auto again = AddressBook::readFolder(dir);
  ASSERT_EQ(again.size(), people.size());
  for (std::size_t i = 0; i < people.size(); ++i) EXPECT_EQ(again[i].recordID, people[i].recordID);

  // Two cards of the same text get two ids.
  const std::string twice = "BEGIN:VCARD\nVERSION:3.0\nFN:Same\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:Same\nEND:VCARD\n";
  const auto same = AddressBook::readCards(twice, "a.vcf");
  ASSERT_EQ(same.size(), 2u);
  EXPECT_NE(same[0].recordID, same[1].recordID);
  EXPECT_TRUE(AddressBook::readFolder(h.sandbox() + "/no-such-folder").empty());

  // The sample the demonstration run uses reads whole.
  const auto sample = AddressBook::readFolder(platform::Sandbox::resourcePath() + "/contacts");
  EXPECT_EQ(sample.size(), 13u);

}

// The library reads a card as a C string: one holding a NUL is refused whole (cut there, a
// quoted-printable value ending in "=" would be read past its end), and the cards around
// it still count. A picture in a card is left out whatever its layout, and what follows it
// in the card still reads.
TEST(Contacts, ACardWithANulIsRefusedAndAPictureIsLeftOut) {
  using namespace std::string_literals;
  fstest::Harness h;
  const std::string card = "BEGIN:VCARD\nVERSION:3.0\nFN:Before\nEND:VCARD\n";
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> names;
  } cases[] = {
      {"a NUL after a soft line break",
       card + "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:=E4=\0\r\nEND:VCARD\r\n"s +
           "BEGIN:VCARD\nVERSION:3.0\nFN:After\nEND:VCARD\n",
       {"Before", "After"}},
      {"a NUL inside a name", card + "BEGIN:VCARD\nVERSION:3.0\nFN:Cut\0Here\nEND:VCARD\n"s,
       {"Before"}},
      {"a folded picture",
       "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b;TYPE=PNG:" + std::string(kContactsPng) +
           "\r\n  AAAA\r\n\tAAAA\r\nFN:Folded\r\nTEL:1\r\nEND:VCARD\r\n",
       {"Folded"}},
      {"lines that are no property left out, a quoted-printable value going on kept",
       "BEGIN:VCARD\nVERSION:2.1\nVERBytes3.0\nX;Y=\"a:b\"\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E7=8E=8B=\n"
       "=E5=B0=8F\nEND:VCARD\n",
       {"王小"}},
      {"an old-style picture block, then the card's end right after it",
       "BEGIN:VCARD\nVERSION:2.1\nitem1.photo;ENCODING=BASE64;TYPE=PNG:\n" + std::string(kContactsPng) +
           "\nAAAA\n\nFN:Block\nTEL:2\nEND:VCARD\n"
           "BEGIN:VCARD\nVERSION:2.1\nFN:Last\nPHOTO;ENCODING=BASE64:AAAA\nEND:VCARD\n",
       {"Block", "Last"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> names;
    for (const auto& p : AddressBook::readCards(c.text, "cards.vcf")) {
      names.push_back(p.compositeName.value_or("<none>"));
      if (names.back() == "Folded") EXPECT_EQ(p.phones, std::vector<std::string>{"1"});
      if (names.back() == "Block") EXPECT_EQ(p.phones, std::vector<std::string>{"2"});
    }
    EXPECT_EQ(names, c.names);
  }
}

// Cards sharing one UID each get their own id, the next free one, whatever their number,
// for work that grows with the cards, not with their square; numbers of one card keep the
// card's order.
TEST(Contacts, CardsSharingAUidGetTheNextFreeIds) {
  fstest::Harness h;
  std::string text;
  for (int i = 0; i < 4; ++i) text += "BEGIN:VCARD\nVERSION:3.0\nUID:same\nFN:P" + std::to_string(i) + "\nEND:VCARD\n";
  text += "BEGIN:VCARD\nVERSION:3.0\nFN:Many\n";
  for (int i = 0; i < 500; ++i) text += "TEL:" + std::to_string(1000 + i) + "\n";
  text += "END:VCARD\n";
  const auto people = AddressBook::readCards(text, "a.vcf");
  ASSERT_EQ(people.size(), 5u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(people[i].recordID, people[0].recordID + i);
  ASSERT_EQ(people[4].phones.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(people[4].phones[i], std::to_string(1000 + i));

  // One id asked for `n` times (cards sharing a UID), then each id of that run asked for
  // again (a folder's ids taken once more across its files).
  const auto work = [](int n) {
    platform::services::IdClaims claims;
    for (int i = 0; i < n; ++i) EXPECT_EQ(claims.claim(1000), 1000 + i);
    for (int i = 0; i < n; ++i) EXPECT_EQ(claims.claim(1000 + i), 1000 + n + i);
    return claims.probes();
  };
  const std::size_t few = work(2000), many = work(8000);
  EXPECT_LE(many, 4 * few + 100);  // four times the claims, four times the work
  EXPECT_LE(many, 8 * 2 * 8000u);  // a few looks a claim
}

// A card of many numbers goes to the vCard library in parts, and reads as if whole: every
// number and address in the card's order, the UID and names wherever they stand (the
// first of each, as in a card read whole), a value going on over soft line breaks never
// cut; a part that cannot be read refuses the card, and the next card still counts.
TEST(Contacts, ACardOfManyNumbersReadsWhole) {
  using namespace std::string_literals;
  fstest::Harness h;
  std::string numbers;
  for (int i = 0; i < 40000; ++i) {  // about a megabyte: several parts
    numbers += "TEL;TYPE=CELL:138 " + std::to_string(10000000 + i) + "\r\n";
    if (i % 10000 == 5000) numbers += "EMAIL:p" + std::to_string(i) + "@example.com\r\n";
  }
  const std::string head = "BEGIN:VCARD\r\nVERSION:2.1\r\n", end = "END:VCARD\r\n";
  const std::string names = "UID:many\r\nFN:Many\r\nN:Lee;Ann;;;\r\n";
  const std::string next = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Next\r\nEND:VCARD\r\n";
  const std::size_t cut = numbers.find("\r\n", 600000) + 2;  // a line's end in a later part
  // A name over 2,000 soft line breaks, from the end of the first part into the second.
  const std::size_t firstPart = numbers.find("\r\n", 250000) + 2;
  std::string longName = "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
  for (int i = 0; i < 2000; ++i) longName += "=41=\r\n";
  longName += "=42\r\nN:Lee;Ann;;;\r\n";
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> fullName;  // none: the card is refused
  } cases[] = {
      {"names before the numbers", head + names + numbers + end + next, "Many"},
      {"names after the numbers", head + numbers + names + end + next, "Many"},
      {"names again later", head + names + numbers + "UID:other\r\nFN:Other\r\nN:Other;One;;;\r\n" + end + next,
       "Many"},
      {"a name over soft line breaks across parts",
       head + "UID:many\r\n" + numbers.substr(0, firstPart) + longName + numbers.substr(firstPart) + end + next,
       std::string(2000, 'A') + "B"},
      {"a NUL amid the numbers",
       head + names + numbers.substr(0, cut) + "TEL:1\0\r\n"s + numbers.substr(cut) + end + next, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto people = AddressBook::readCards(c.text, "many.vcf");
    ASSERT_EQ(people.size(), c.fullName ? 2u : 1u);
    EXPECT_EQ(people.back().compositeName, "Next");
    if (!c.fullName) continue;
    const auto& p = people[0];
    EXPECT_EQ(p.compositeName, c.fullName);
    EXPECT_EQ(p.firstName, "Ann");
    EXPECT_EQ(p.lastName, "Lee");
    EXPECT_EQ(p.recordID, AddressBook::readCards(head + "UID:many\r\n" + end, "many.vcf").at(0).recordID);
    ASSERT_EQ(p.phones.size(), 40000u);
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(p.phones[i], "138 " + std::to_string(10000000 + i));
    EXPECT_EQ(p.emails, (std::vector<std::string>{"p5000@example.com", "p15000@example.com", "p25000@example.com",
                                                  "p35000@example.com"}));
  }
}

TEST(Contacts, AccessAskedOnceAnsweredOnTheMainLoopAndRemembered) {
  struct Case {
    const char* button;
    bool granted;
  };
  for (const Case c : {Case{AddressBook::kAllow, true}, Case{AddressBook::kDeny, false}}) {
    fstest::Harness h;
    h.showRoot(std::make_shared<platform::ui::ViewController>());
    AddressBook::setContactsFolder(contactsFixtureFolder(h.sandbox()));
    auto owner = std::make_shared<int>(0);
    EXPECT_EQ(AddressBook::authorizationStatus(), ContactsAuthorization::NotDetermined);
    EXPECT_TRUE(AddressBook::create()->people().empty());
    std::vector<bool> answers;
    std::vector<std::thread::id> answeredOn;
    const auto record = [&](bool g) {
      answers.push_back(g);
      answeredOn.push_back(std::this_thread::get_id());
    };
    // Two screens asking while the alert is up share the one alert.
    AddressBook::requestAccess(owner, record);
    AddressBook::requestAccess(owner, record);
    ASSERT_TRUE(h.visibleAlert());
    EXPECT_EQ(h.visibleAlert()->title(), AddressBook::kAccessTitle);
    EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{AddressBook::kDeny, AddressBook::kAllow}));
    ASSERT_TRUE(h.tapAlertButton(c.button));
    ASSERT_TRUE(h.runUntil([&] { return answers.size() == 2; }));
    // Answered from another thread, but always handed over on the main loop.
    EXPECT_EQ(answeredOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
    EXPECT_EQ(answers, std::vector<bool>(2, c.granted));
    EXPECT_EQ(AddressBook::create()->personCount(), c.granted ? 5u : 0u);

    // Remembered: no alert the next time, the same answer; none for an owner that died.
    answers.clear();
    AddressBook::requestAccess(owner, [&](bool g) { answers.push_back(g); });
    auto gone = std::make_shared<int>(0);
    bool goneAnswered = false;
    AddressBook::requestAccess(gone, [&](bool) { goneAnswered = true; });
    gone.reset();
    EXPECT_FALSE(h.visibleAlert());
    ASSERT_TRUE(h.runUntil([&] { return answers.size() == 1; }));
    h.pump();
    EXPECT_EQ(answers, std::vector<bool>{c.granted});
    EXPECT_FALSE(goneAnswered);
    if (c.granted) {
      auto book = AddressBook::create();
      const auto& first = book->people().front();
      EXPECT_EQ(book->personWithRecordID(first.recordID)->compositeName, first.compositeName);
      EXPECT_FALSE(book->personWithRecordID(-5));
    }
  }
}

}  // namespace
