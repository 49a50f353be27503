// Adding staff from the phone's contacts end to end on virtual time against the stand-in
// server: the chooser, the contacts picker on the shipped sample (sections, "No Name",
// people without a name left out, search, ticking), the import of ticked contacts as new
// staff, refused access, a broken file, the answers' faults; and the conversion of a
// contact into a staff record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Home/EAppDelegate.h"
#include "Staff/ABRecordRef_QalCustomer.h"
#include "Staff/ZOVAddress_AddType.h"
#include "Staff/ZOVStaffManager.h"
#include "Staff/ZOVStaff_AddType.h"
#include "Staff/ZOVStaff_AddViewController.h"
#include "Staff/ZOVStaff_VJContactsMultiPickerController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/collation.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/user_defaults.h"
#include "platform/graphics/font.h"
#include "platform/services/contacts.h"
#include "platform/ui/navigation_controller.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"
#include "reload_counting_screen.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using platform::services::AddressBook;
using platform::services::ContactPerson;
using standin::Fault;

namespace {

using Chooser = ZOVStaff_AddType;
using Picker = ZOVStaff_VJContactsMultiPickerController;
constexpr const char* kImportAdd = ZOVStaffManager::kAddPath;
constexpr const char* kImportManager = "13800000002";

std::vector<std::string> importNames(const ContactRows& rows) {
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r->name.value_or("<none>"));
  return names;
}

class ContactsImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    contacts = fs::path(h.sandbox()) / "Contacts";
    fs::create_directories(contacts);
    fs::copy_file(fs::path(Sandbox::resourcePath()) / "contacts" / "sample.vcf", contacts / "sample.vcf");
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn(kImportManager);
    settle();
    AddressBook::setContactsFolder(contacts.string());
    list = std::make_shared<fstest::ReloadCountingScreen>();
    nav()->pushViewController(list, false);
    h.advance(0.5);
  }

  std::shared_ptr<NavigationController> nav() { return client->app->navigationController(); }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.1);
  }
  template <class C = Chooser>
  std::shared_ptr<C> openChooser() {
    auto chooser = std::make_shared<C>();
    chooser->setDelegate(std::static_pointer_cast<BaseViewController>(list));
    nav()->pushViewController(chooser, true);
    h.advance(0.5);
    h.window()->layoutIfNeeded();
    return chooser;
  }
  std::shared_ptr<TableViewCell> chooserRow(Chooser& c, int row) {
    return c.tableview()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
  }
  // "从手机通迅录添加" tapped; access answered with `allow` when asked; the list read.
  std::shared_ptr<Picker> openPicker(Chooser& c, bool allow = true) {
    EXPECT_TRUE(h.tap(chooserRow(c, 0)));
    h.advance(0.5);
    auto picker = std::dynamic_pointer_cast<Picker>(h.topScreen());
    EXPECT_TRUE(picker);
    if (!picker) return nullptr;
    if (h.visibleAlert()) {
      EXPECT_EQ(h.visibleAlert()->title(), AddressBook::kAccessTitle);
      EXPECT_TRUE(h.tapAlertButton(allow ? AddressBook::kAllow : AddressBook::kDeny));
    }
    if (allow) EXPECT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    else settle();
    h.window()->layoutIfNeeded();
    return picker;
  }
  // The full list's place of the named contact.
  std::optional<IndexPath> pathOf(Picker& p, const std::string& name) {
    const auto& sections = p.listContent();
    for (std::size_t s = 0; s < sections.size(); ++s)
      for (std::size_t r = 0; r < sections[s].size(); ++r)
        if (sections[s][r]->name == name) return IndexPath::forRow(static_cast<int>(r), static_cast<int>(s));
    return std::nullopt;
  }
  // A tap on the contact's row in the full list (scrolled into view first).
  void tick(Picker& p, const std::string& name) {
    const auto path = pathOf(p, name);
    ASSERT_TRUE(path) << name;
    p.tableView()->scrollToRowAtIndexPath(*path, TableViewScrollPosition::None, false);
    h.window()->layoutIfNeeded();
    ASSERT_TRUE(h.tap(p.tableView()->cellForRowAtIndexPath(*path)));
    h.pump();
  }
  std::vector<json> sent() {
    std::vector<json> out;
    for (const auto& r : server->requests(kImportAdd)) out.push_back(r.data());
    return out;
  }
  int usersWithMobile(const std::string& mobile) {
    const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM users WHERE mobile = ?", {mobile});
    return row ? (*row)["n"].get<int>() : -1;
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  std::shared_ptr<fstest::ReloadCountingScreen> list;
  fs::path contacts;
};

}  // namespace

TEST(ContactsConversion, NamesNumbersAndSeparators) {
  const struct {
    const char* what;
    std::optional<std::string> full, first, last;
    std::vector<std::string> phones;
    std::optional<std::string> listed;
    std::string realname, mobile;
  } cases[] = {
      {"family blank given", "张 伟", "伟", "张", {"138 0013 8001", "010-6552 0001"}, "张 伟", "张伟", "13800138001"},
      {"no full name", std::nullopt, "Oscar", "Ng", {"(852) 2123-4567"}, "Oscar Ng", "OscarNg", "85221234567"},
      {"a missing first name is an empty part", std::nullopt, std::nullopt, "Smith", {}, " Smith", "Smith", ""},
      {"an empty family part is no last name", std::nullopt, "小明", "", {"+86 134 0013 8010"}, "小明", "小明",
       "+8613400138010"},
      {"blanks only", "   ", std::nullopt, std::nullopt, {}, "   ", "", ""},
      {"no name at all", std::nullopt, std::nullopt, std::nullopt, {"10086"}, std::nullopt, "", "10086"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ContactPerson p;
    p.compositeName = c.full;
    p.firstName = c.first;
    p.lastName = c.last;
    p.phones = c.phones;
    EXPECT_EQ(ABRecordRef_QalCustomer::listedName(p), c.listed);
    const ZOVStaff staff = ABRecordRef_QalCustomer::ABRecordRefToQalCustomer(p);
    EXPECT_EQ(staff.realname(), c.realname);
    EXPECT_EQ(staff.mobile(), c.mobile);
    EXPECT_EQ(staff.companyId(), 0);
    EXPECT_TRUE(staff.roleIds().empty());
  }
  EXPECT_EQ(ABRecordRef_QalCustomer::telephoneWithReformat(std::nullopt), std::nullopt);
  EXPECT_EQ(ABRecordRef_QalCustomer::telephoneWithReformat("+1 (212) 555-0199"), "+12125550199");
  EXPECT_TRUE(ABRecordRef_QalCustomer::containsString("ABC", "b"));
  EXPECT_FALSE(ABRecordRef_QalCustomer::containsString("ABC", ""));
  EXPECT_TRUE(ABRecordRef_QalCustomer::containsString(std::nullopt, "x"));
  ZOVStaff back;
  back.setRealname("王芳");
  back.setMobile("13900138003");
  const ContactPerson person = ABRecordRef_QalCustomer::QalCustomerToABRecordRef(back);
  EXPECT_EQ(person.lastName, "王芳");
  EXPECT_EQ(person.phones, std::vector<std::string>{"13900138003"});
}

// The sample as the picker lists it: sections by initial in the language's order, "No Name"
// in italics for a blank name, nobody without a name, each row with its last number.
TEST_F(ContactsImportTest, ThePickerListsTheSampleInSectionsByInitial) {
  auto chooser = openChooser();
  EXPECT_EQ(chooser->title(), "添加员工");
  EXPECT_EQ(chooserRow(*chooser, 0)->textLabel()->text(), "从手机通迅录添加");
  EXPECT_EQ(chooserRow(*chooser, 1)->textLabel()->text(), "手工添加");
  EXPECT_EQ(chooser->tableview()->frame().height(), 88);
  auto picker = openPicker(*chooser);
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->title(), "导入手机通讯录");
  EXPECT_FALSE(picker->confirmButton()->isEnabled());
  const auto& collation = IndexedCollation::current();
  ContactRows all;
  for (std::size_t s = 0; s < picker->listContent().size(); ++s)
    for (const auto& row : picker->listContent()[s]) {
      EXPECT_EQ(row->sectionNumber, static_cast<int>(s));
      EXPECT_EQ(collation.sectionForName(*row->name), static_cast<int>(s)) << *row->name;
      all.push_back(row);
    }
  EXPECT_EQ(picker->listContent().size(), collation.sectionTitles().size());
  // 13 cards: the one without any name is left out; "小明" has only a given name.
  ASSERT_EQ(all.size(), 12u);
  const auto names = importNames(all);
  for (const char* name : {"张伟", "李娜", "Émile Durand", "anna berg", "Zoë Hart", "小明", "   "})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  const auto zhang = pathOf(*picker, "张伟");
  ASSERT_TRUE(zhang);
  const auto& zRow = picker->listContent()[static_cast<std::size_t>(zhang->section)][static_cast<std::size_t>(zhang->row)];
  EXPECT_EQ(collation.sectionTitles()[static_cast<std::size_t>(zhang->section)], "Z");
  EXPECT_EQ(zRow->tel, "01065520001") << "the last number, without separators";
  EXPECT_EQ(zRow->email, "zhangwei@example.com");
  // Within a section, the language's order.
  for (const auto& section : picker->listContent())
    for (std::size_t r = 1; r < section.size(); ++r)
      EXPECT_FALSE(collation.less(*section[r]->name, *section[r - 1]->name));
  // Empty sections have no header; the index leads with the search symbol.
  const auto titles = picker->sectionIndexTitlesForTableView(*picker->tableView());
  ASSERT_FALSE(titles.empty());
  EXPECT_EQ(titles.front(), TableView::kIndexSearch);
  for (std::size_t s = 0; s < picker->listContent().size(); ++s)
    EXPECT_EQ(picker->tableViewTitleForHeaderInSection(*picker->tableView(), static_cast<int>(s)).has_value(),
              !picker->listContent()[s].empty());
  // The blank name, in the last section, reads "No Name" in italics.
  const auto blank = pathOf(*picker, "   ");
  ASSERT_TRUE(blank);
  picker->tableView()->scrollToRowAtIndexPath(*blank, TableViewScrollPosition::None, false);
  h.window()->layoutIfNeeded();
  auto cell = picker->tableView()->cellForRowAtIndexPath(*blank);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->textLabel()->text(), "No Name");
  EXPECT_TRUE(cell->textLabel()->font().isItalic());
  EXPECT_FALSE(picker->tableView()->cellForRowAtIndexPath(*blank)->accessoryView()->frame().isEmpty());
}

// Ticking by row and by check box; the confirm button follows the count; a lower-case
// search without accents finds by prefix, and what is ticked among the results stays
// ticked in the full list after the search ends by either button.
TEST_F(ContactsImportTest, TickingAndSearchShareTheRows) {
  auto chooser = openChooser();
  auto picker = openPicker(*chooser);
  ASSERT_TRUE(picker);
  tick(*picker, "李娜");
  EXPECT_EQ(picker->selectedCount(), 1u);
  EXPECT_TRUE(picker->confirmButton()->isEnabled());
  tick(*picker, "李娜");
  EXPECT_EQ(picker->selectedCount(), 0u);
  EXPECT_FALSE(picker->confirmButton()->isEnabled());
  // The check box itself.
  const auto li = pathOf(*picker, "李娜");
  ASSERT_TRUE(li);
  auto box = picker->checkBox(*picker->tableView(), *li);
  ASSERT_TRUE(box);
  ASSERT_TRUE(h.tap(box));
  EXPECT_TRUE(box->isSelected());
  EXPECT_EQ(picker->selectedCount(), 1u);

  const struct {
    const char* typed;
    std::vector<std::string> found;
    bool endByCancel;
  } cases[] = {
      {"em", {"Émile Durand"}, false},
      {"zo", {"Zoë Hart"}, true},
      {"anna bergs", {}, false},  // longer than the name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(h.tap(picker->searchBar()->textField()));
    EXPECT_TRUE(picker->isSearchState());
    EXPECT_FALSE(picker->searchBar()->showsCancelButton());
    ASSERT_TRUE(h.type(c.typed));
    EXPECT_EQ(importNames(picker->filteredListContent()), c.found);
    auto results = picker->searchDisplay()->searchResultsTableView();
    if (!c.found.empty()) {
      h.window()->layoutIfNeeded();
      ASSERT_TRUE(h.tap(results->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
      EXPECT_TRUE(picker->filteredListContent()[0]->rowSelected);
    }
    if (c.endByCancel) {
      picker->searchBarCancelButtonClicked(*picker->searchBar());
    } else {
      ASSERT_TRUE(h.pressReturn());
    }
    h.advance(0.5);
    EXPECT_FALSE(picker->isSearchState());
    EXPECT_FALSE(picker->searchDisplay()->isActive());
    for (const auto& name : c.found) {
      const auto path = pathOf(*picker, name);
      ASSERT_TRUE(path);
      picker->tableView()->scrollToRowAtIndexPath(*path, TableViewScrollPosition::None, false);
      h.window()->layoutIfNeeded();
      auto shown = picker->checkBox(*picker->tableView(), *path);
      ASSERT_TRUE(shown);
      EXPECT_TRUE(shown->isSelected()) << name << " ticked in the results, ticked in the list";
    }
  }
  EXPECT_EQ(picker->selectedCount(), 3u);
  // A tap after the search toggles the contact tapped.
  tick(*picker, "Zoë Hart");
  EXPECT_EQ(picker->selectedCount(), 2u);
}

// Three ticked contacts: three adds in the order shown, each staff with the first number;
// every answer shows; the chooser goes back 1 s after the last one and the list reloads.
TEST_F(ContactsImportTest, ThreeTickedContactsAreAddedInOrder) {
  auto chooser = openChooser();
  auto picker = openPicker(*chooser);
  ASSERT_TRUE(picker);
  for (const char* name : {"张伟", "Émile Durand", "李娜"}) tick(*picker, name);
  // The adds are held at the server until all three are made: they are sent in the order
  // the chooser makes them, whatever order they arrive in.
  server->addFault(Fault::stall(kImportAdd, 3));
  ASSERT_TRUE(h.tap(picker->confirmButton()));
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), chooser) << "the picker closes";
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kImportAdd) == 3; }, 30));
  ASSERT_TRUE(chooser->customerMan());
  std::vector<json> data;
  for (const auto& request : chooser->customerMan()->minionsArray())
    data.push_back(json::parse(request->getPostValueforKey("data").value_or("null")));
  ASSERT_EQ(data.size(), 3u);
  EXPECT_EQ(chooser->pendingAnswers(), 3u);
  server->releaseStalls();
  ASSERT_TRUE(h.runUntil([&] { return chooser->pendingAnswers() == 0 && fstest::idle(); }, 30));
  h.pump();
  // The order shown: "Émile Durand" under E, "李娜" under L, "张伟" under Z.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ÉmileDurand", "+33142685300"}, {"李娜", "02155550102"}, {"张伟", "13800138001"}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(data[i]["realname"], expected[i].first);
    EXPECT_EQ(data[i]["mobile"], expected[i].second);
    EXPECT_EQ(data[i]["roleIds"], "|3|");
    EXPECT_EQ(data[i]["depId"], "0");
    EXPECT_EQ(data[i]["sex"], "0");
    EXPECT_EQ(data[i]["position"], "");
    for (const char* absent : {"id", "avatar", "email"}) EXPECT_FALSE(data[i].contains(absent)) << absent;
    EXPECT_EQ(usersWithMobile(expected[i].second), 1);
  }
  EXPECT_EQ(h.promptText(), std::optional<std::string>("添加成功"));
  EXPECT_EQ(chooser->pendingAnswers(), 0u);
  h.advance(1.0);
  EXPECT_EQ(h.topScreen(), list);
  EXPECT_EQ(list->reloads, 1);
}

// Refused access: an empty list, the confirm button off, back to the chooser. A broken
// file beside the sample is skipped; the sample still reads whole.
TEST_F(ContactsImportTest, RefusedAccessLeavesTheListEmptyAndABrokenFileIsSkipped) {
  {
    auto chooser = openChooser();
    auto picker = openPicker(*chooser, false);
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->isLoaded());
    EXPECT_TRUE(picker->listContent().empty());
    EXPECT_EQ(picker->tableView()->numberOfSections(), 0);
    EXPECT_FALSE(picker->confirmButton()->isEnabled());
    EXPECT_FALSE(h.visibleAlert()) << "no message";
    picker->dismissAction();
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), chooser);
    nav()->popToViewController(list, false);
    h.advance(0.5);
  }
  // Access once refused is remembered: granted again through the settings store here.
  UserDefaults::standard().removeObject("ContactsAccessGranted");
  std::ofstream(contacts / "broken.vcf") << "BEGIN:VCARD\nVERSION:3.0\nFN:Half\nTEL:1\n"
                                          << "BEGIN:VCARD\nVERSION:3.0\nFN:Whole Card\nEND:VCARD\n"
                                          << std::string("\x89PNG\r\n\x1a\n", 8);
  auto chooser = openChooser();
  auto picker = openPicker(*chooser, true);
  ASSERT_TRUE(picker);
  std::size_t rows = 0;
  for (const auto& s : picker->listContent()) rows += s.size();
  EXPECT_EQ(rows, 13u) << "the sample's 12 and the whole card of the broken file";
  EXPECT_TRUE(pathOf(*picker, "Whole Card"));
  EXPECT_FALSE(pathOf(*picker, "Half"));
}

// Every way one contact's add can fail while the other is added: each answer shows, each
// person is added once (an expired session's adds are sent once more after the sign-in),
// and the chooser goes back since one succeeded.
TEST_F(ContactsImportTest, FaultsOfAnImportAddEachPersonOnce) {
  const struct {
    const char* name;
    std::optional<Fault> fault;  // on the first add the server receives; none: sessions expire
  } cases[] = {
      {"refused with msg", Fault::refuse(3, "无权操作", kImportAdd)},
      {"refused without msg", Fault::refuse(3, "", kImportAdd)},
      {"not JSON", Fault::notJson(kImportAdd)},
      {"dropped", Fault::drop(kImportAdd)},
      {"session expired, then replayed", std::nullopt},
  };
  const std::vector<std::pair<std::string, std::string>> people = {{"刘洋", "13700138004"}, {"赵磊", "13500138006"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->db().run("DELETE FROM users WHERE mobile IN (?, ?)", {people[0].second, people[1].second});
    server->clearRecord();
    auto chooser = openChooser();
    auto picker = openPicker(*chooser);
    ASSERT_TRUE(picker);
    for (const auto& p : people) tick(*picker, p.first);
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    ASSERT_TRUE(h.tap(picker->confirmButton()));
    h.advance(0.5);
    const std::size_t sends = c.fault ? 2 : 4;
    ASSERT_TRUE(h.runUntil(
        [&] { return server->requestCount(kImportAdd) >= sends && chooser->pendingAnswers() == 0 && fstest::idle(); },
        30));
    h.pump();
    EXPECT_EQ(server->requestCount(kImportAdd), sends);
    for (const auto& p : people) {
      const auto data = sent();
      EXPECT_EQ(std::count_if(data.begin(), data.end(), [&](const json& d) { return d.value("mobile", "") == p.second; }),
                c.fault ? 1 : 2)
          << p.first;
    }
    EXPECT_EQ(usersWithMobile(people[0].second) + usersWithMobile(people[1].second), c.fault ? 1 : 2);
    EXPECT_TRUE(h.promptText().has_value()) << "each answer shows its prompt";
    h.advance(1.0);
    EXPECT_EQ(h.topScreen(), list) << "one was added: back to the list";
    h.advance(2);
  }
}

// The address book's chooser goes back 1 s after handing the contacts over, whatever the
// answers; its title is its own.
TEST_F(ContactsImportTest, TheAddressBookChooserGoesBackAfterHandingOver) {
  auto chooser = openChooser<ZOVAddress_AddType>();
  EXPECT_EQ(chooser->title(), "添加通讯录");
  auto picker = openPicker(*chooser);
  ASSERT_TRUE(picker);
  tick(*picker, "王芳");
  server->addFault(Fault::stall(kImportAdd));
  ASSERT_TRUE(h.tap(picker->confirmButton()));
  h.advance(0.5);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kImportAdd) == 1; }, 30));
  h.advance(1.0);
  EXPECT_EQ(h.topScreen(), list) << "gone without waiting for the answer";
  EXPECT_EQ(list->reloads, 1);
  server->releaseStalls();
  settle();
}

// The chooser (docs/screens/staff-add-type.png), the picker on the sample with two ticked
// (contacts-picker.png) and a search under way (contacts-search.png).
TEST_F(ContactsImportTest, Screenshots) {
  auto chooser = openChooser();
  EXPECT_FALSE(h.screenshot("staff-add-type").empty());
  auto picker = openPicker(*chooser);
  ASSERT_TRUE(picker);
  tick(*picker, "anna berg");
  tick(*picker, "陈静");
  picker->tableView()->setContentOffset({0, 0});
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("contacts-picker").empty());
  ASSERT_TRUE(h.tap(picker->searchBar()->textField()));
  ASSERT_TRUE(h.type("z"));
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("contacts-search").empty());
}
