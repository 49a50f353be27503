// The customer form, its contact editor and the address map end to end on virtual time
// against the stand-in server, pushed by a small opener screen: a new customer with
// contacts and a place picked on the map, what each kind of change sends, a customer the
// server will not let the person change, a double tap, the empty-field texts, the map's
// modes and its geocoder gone, and every way a save can fail.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Customers/ZOVCustomerManager.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Customers/ZOVCustomer_add_chargeController.h"
#include "Customers/ZOVCustomer_mapViewController.h"
#include "Home/ZOVNavigationController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/text.h"
#include "platform/location/geocode_search.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "server/customers.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using platform::location::GeocodeSearch;
using standin::Fault;

namespace {

using FormScreen = ZOVCustomer_addController;
using FormContactEditor = ZOVCustomer_add_chargeController;
using FormMapScreen = ZOVCustomer_mapViewController;
constexpr const char* kFormSave = ZOVCustomerManager::kSavePath;

// Where the phone last was: the geocoder's Wangfujing.
constexpr double kFormLastLatitude = 39.9288;
constexpr double kFormLastLongitude = 116.4164;
constexpr const char* kFormLastAddress = "北京市东城区王府井大街";
constexpr const char* kFormHaidian = "北京市海淀区中关村大街";

// The screen that opens the form; counts the reloads it is asked for on its return.
class FormOpener : public BaseViewController {
 public:
  int reloads = 0;
  void viewDidAppear(bool animated) override {
    if (isNeedDisplay()) ++reloads;
    BaseViewController::viewDidAppear(animated);
  }
};

// A customer as the detail screen receives it.
class FormDetailCatcher : public platform::Object, public customerManagerDelegate {
 public:
  std::shared_ptr<ZOVCustomer> customer;
  void finishGeCustomerDetail(const std::shared_ptr<ZOVCustomer>& c) override { customer = c; }
};

class CustomerForm : public ::testing::Test {
 public:  // the case tables' steps reach the helpers through the fixture
  void SetUp() override {
    who = fstest::signIn(h, s);
    GeocodeSearch::setServiceUrl(s.url("geocode/reverse"));
    ESettingManager::manager()->updateLocation({{"latitudeValue", text::formatDouble(kFormLastLatitude)},
                                                {"longitudeValue", text::formatDouble(kFormLastLongitude)},
                                                {"addressValue", kFormLastAddress},
                                                {"country", "中国"},
                                                {"province", "北京市"},
                                                {"city", "北京市"},
                                                {"district", "东城区"}});
    opener = std::make_shared<FormOpener>();
    nav = std::make_shared<ZOVNavigationController>(opener);
    h.showRoot(nav);
    h.advance(0.1);
  }
  void TearDown() override { GeocodeSearch::setServiceUrl(""); }

  std::int64_t myCompany() { return text::intValue(ESettingManager::manager()->UserInforCompanyId()); }

  // A customer on the server (owned by `owner`, the signed-in person by default) with
  // two contacts and an introduction.
  std::int64_t seedCustomer(std::int64_t owner = 0) {
    auto& db = s->db();
    const auto id = standin::customers::addCustomer(
        db, {myCompany(), owner ? owner : who.userId, "老客户", 2, "北京市东城区王府井大街", 116.4164, 39.9288,
             static_cast<std::int64_t>(fstest::kDefaultStart) - 86400, "", "老介绍"});
    standin::customers::addContact(db, id, {"王五", "13700000001", "采购", "", ""});
    standin::customers::addContact(db, id, {"赵六", "13700000002", "", "", ""});
    return id;
  }
  // The customer as the detail receives it from the server.
  std::shared_ptr<ZOVCustomer> fetch(std::int64_t id) {
    auto catcher = std::make_shared<FormDetailCatcher>();
    auto manager = std::make_shared<ZOVCustomerManager>();
    manager->setDelegate(catcher);
    manager->getCustomerDetail(static_cast<std::int32_t>(id));
    EXPECT_TRUE(h.runUntil([&] { return catcher->customer != nullptr; }));
    return catcher->customer;
  }
  std::vector<std::int64_t> contactIds(std::int64_t customer) {
    std::vector<std::int64_t> ids;
    for (const auto& row : s->db().query("SELECT id FROM customer_contacts WHERE customer_id = ? ORDER BY id", {customer}))
      ids.push_back(row["id"].get<std::int64_t>());
    return ids;
  }

  // The form pushed by the opener.
  std::shared_ptr<FormScreen> open(const std::shared_ptr<ZOVCustomer>& record = nullptr, bool isShow = false) {
    auto form = std::make_shared<FormScreen>();
    form->setCustomer(record);
    form->setDelegate(std::static_pointer_cast<BaseViewController>(opener));
    form->setIsShow(isShow);
    nav->pushViewController(form, true);
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), form);
    return form;
  }
  bool typeInto(const std::shared_ptr<View>& input, const std::string& text) { return h.tap(input) && h.type(text); }
  // The contact editor opened by `tap` (the add button or a contact row).
  std::shared_ptr<FormContactEditor> openEditor(const std::shared_ptr<View>& tap) {
    if (!h.tap(tap)) return nullptr;
    h.advance(0.5);
    auto editor = std::dynamic_pointer_cast<FormContactEditor>(h.topScreen());
    EXPECT_TRUE(editor);
    return editor;
  }
  // A new contact through the editor.
  void addContact(FormScreen& form, const std::string& name, const std::string& telephone) {
    auto editor = openEditor(form.addButton());
    ASSERT_TRUE(editor);
    // A return moves on to the next field.
    ASSERT_TRUE(typeInto(editor->nameField(), name + "\n"));
    ASSERT_TRUE(editor->telephoneField()->isFirstResponder());
    ASSERT_TRUE(h.type(telephone));
    ASSERT_TRUE(h.tap(editor->saveButton()));
    h.advance(0.5);
  }
  // The map opened from the form's address row, its first answer in.
  std::shared_ptr<FormMapScreen> openMap(FormScreen& form) {
    if (!h.tap(form.addressButton())) return nullptr;
    h.advance(0.5);
    auto map = std::dynamic_pointer_cast<FormMapScreen>(h.topScreen());
    EXPECT_TRUE(map);
    return map;
  }
  bool waitForAddress(FormMapScreen& map, const std::string& address) {
    return h.runUntil([&] { return map.addressLabel()->text() == address; });
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    h.pump();
  }
  json lastSave() {
    const auto saves = s->requests(kFormSave);
    return saves.empty() ? json() : saves.back().data();
  }
  std::int64_t storedCustomers(const std::string& name) {
    const auto row = s->db().queryOne("SELECT COUNT(*) AS n FROM customers WHERE name = ?", {name});
    return row ? (*row)["n"].get<std::int64_t>() : -1;
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::shared_ptr<FormOpener> opener;
  std::shared_ptr<ZOVNavigationController> nav;
};

}  // namespace

// The whole road of a new customer: a name, two contacts (one edited, one deleted), the
// map dragged and pinched to another district, a return in the remark; the server stores
// the address, the coordinates and one contact, and the opener reloads after the prompt.
TEST_F(CustomerForm, ANewCustomerWithContactsAndAPlaceFromTheMapIsStored) {
  auto form = open();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), FormScreen::kNewTitle);
  EXPECT_EQ(form->addressLabel()->text(), kFormLastAddress) << "nothing picked: the last known address";
  ASSERT_TRUE(typeInto(form->nameField(), "星光百货"));

  addContact(*form, "张三", "13900000001");
  addContact(*form, "李四", "13900000002");
  ASSERT_EQ(form->messArray().size(), 2u);
  ASSERT_TRUE(form->contactButton(2));
  EXPECT_TRUE(h.labelWithText("李四  13900000002"));

  // The first contact edited: it stays a new one.
  auto editor = openEditor(form->contactButton(1));
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->nameField()->text(), "张三");
  ASSERT_TRUE(typeInto(editor->positionField(), "经理"));
  ASSERT_TRUE(h.tap(editor->saveButton()));
  h.advance(0.5);
  // The second deleted: added here, so nothing goes to the server for it.
  ASSERT_TRUE(h.tap(form->deleteButton(2)));
  EXPECT_EQ(form->messArray().size(), 1u);
  EXPECT_TRUE(form->deleteArray().empty());
  EXPECT_FALSE(form->contactButton(2));

  // The map opens where the phone last was, the pin at its centre.
  auto map = openMap(*form);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->title(), FormMapScreen::kPickTitle);
  ASSERT_TRUE(waitForAddress(*map, kFormLastAddress));
  EXPECT_NEAR(map->curCoordinate().latitude, kFormLastLatitude, 1e-9);
  EXPECT_NEAR(map->curCoordinate().longitude, kFormLastLongitude, 1e-9);
  // Pinched out, then dragged east under the pin: the centre goes west, to Haidian.
  auto mapView = map->mapView();
  const double zoom = mapView->zoomLevel();
  ASSERT_TRUE(h.pinch(mapView, {160, 250}, 280, 20));
  h.advance(0.1);
  EXPECT_LT(mapView->zoomLevel(), zoom - 3);
  ASSERT_TRUE(h.pan(mapView, {40, 250}, {280, 250}));
  h.advance(0.1);
  ASSERT_EQ(mapView->annotations().size(), 1u) << "one pin";
  EXPECT_EQ(mapView->annotations()[0]->coordinate(), mapView->centerCoordinate()) << "the pin follows at once";
  ASSERT_TRUE(waitForAddress(*map, kFormHaidian));
  settle();  // every answer of the drag in
  EXPECT_EQ(map->addressLabel()->text(), kFormHaidian);
  const auto picked = map->curResult();
  ASSERT_TRUE(picked);
  ASSERT_TRUE(h.tap(map->saveButton()));
  h.advance(0.5);
  ASSERT_EQ(h.topScreen(), form);
  EXPECT_EQ(form->addressLabel()->text(), kFormHaidian);

  // The remark comes up above the keyboard; a return in it saves.
  ASSERT_TRUE(h.tap(form->remarkView()));
  h.advance(0.5);
  ASSERT_TRUE(Keyboard::shared().isVisible());
  EXPECT_LE(form->remarkView()->convertRect(form->remarkView()->bounds(), nullptr).maxY(),
            Keyboard::shared().frame().y() + 0.5);
  ASSERT_TRUE(h.type("重要客户"));
  ASSERT_TRUE(h.type("\n"));
  settle();
  EXPECT_EQ(h.promptText(), std::optional<std::string>("添加成功"));
  const json sent = lastSave();
  EXPECT_EQ(sent["name"], "星光百货");
  EXPECT_EQ(sent["address"], kFormHaidian);
  EXPECT_EQ(sent["latitude"], text::formatDouble(picked->coordinate.latitude));
  EXPECT_EQ(sent["longitude"], text::formatDouble(picked->coordinate.longitude));
  EXPECT_EQ(sent["introduction"], "重要客户");
  EXPECT_EQ(sent["customerContactEntityList"],
            json::parse(R"([{"name":"张三","telephone":"13900000001","position":"经理","email":"","note":"",
                            "id":"","operate":"i"}])"));
  EXPECT_FALSE(sent.contains("id"));

  const auto row = s->db().queryOne("SELECT * FROM customers WHERE name = ?", {std::string("星光百货")});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["user_id"], who.userId);
  EXPECT_EQ((*row)["address"], kFormHaidian);
  EXPECT_NEAR((*row)["latitude"].get<double>(), picked->coordinate.latitude, 1e-6);
  EXPECT_NEAR((*row)["longitude"].get<double>(), picked->coordinate.longitude, 1e-6);
  const auto contacts = s->db().query("SELECT * FROM customer_contacts WHERE customer_id = ?", {(*row)["id"].get<std::int64_t>()});
  ASSERT_EQ(contacts.size(), 1u);
  EXPECT_EQ(contacts[0]["name"], "张三");
  EXPECT_EQ(contacts[0]["position"], "经理");

  // Back 1 s after the prompt, the opener told to reload.
  h.advance(0.9);
  EXPECT_EQ(h.topScreen(), form);
  EXPECT_EQ(opener->reloads, 0);
  h.advance(0.6);
  EXPECT_EQ(h.topScreen(), opener);
  EXPECT_EQ(opener->reloads, 1);
  EXPECT_EQ(s->requestCount(kFormSave), 1u);
}

// What each kind of change sends, from a new customer or a received one; and what the
// opener's record holds after the save.
TEST_F(CustomerForm, EachKindOfChangeSendsItsContactsAndValues) {
  struct Case {
    const char* name;
    bool received;  // a customer from the server (two contacts, an introduction)
    std::function<void(CustomerForm&, FormScreen&)> act;
    // The keys checked in what is sent ("id" and the contacts with the received ids
    // substituted for "$0" and "$1"); null: the key must be absent.
    json expect;
    std::size_t rowsLeft;
  };
  const std::vector<Case> cases = {
      {"a new customer with only a name", false,
       [](CustomerForm& t, FormScreen& f) { ASSERT_TRUE(t.typeInto(f.nameField(), "只有名字")); },
       json{{"name", "只有名字"}, {"status", "0"}, {"longitude", "0.000000"}, {"latitude", "0.000000"},
            {"address", ""}, {"chargeAvatar", ""}, {"chargeName", ""}, {"website", ""}, {"introduction", ""},
            {"id", nullptr}, {"customerContactEntityList", nullptr}},
       0},
      {"a received customer saved as it is: its id, its contacts as received", true, [](CustomerForm&, FormScreen&) {},
       json{{"id", "$id"}, {"name", "老客户"}, {"status", "2"}, {"introduction", "老介绍"},
            {"customerContactEntityList",
             {{{"id", "$0"}, {"name", "王五"}, {"telephone", "13700000001"}, {"position", "采购"}, {"email", ""}, {"note", ""}},
              {{"id", "$1"}, {"name", "赵六"}, {"telephone", "13700000002"}, {"position", ""}, {"email", ""}, {"note", ""}}}}},
       2},
      {"one of two received contacts deleted", true,
       [](CustomerForm& t, FormScreen& f) { ASSERT_TRUE(t.h.tap(f.deleteButton(1))); },
       json{{"customerContactEntityList",
             {{{"id", "$1"}, {"name", "赵六"}, {"telephone", "13700000002"}, {"position", ""}, {"email", ""}, {"note", ""}},
              {{"id", "$0"}, {"operate", "d"}}}}},
       1},
      {"a received contact edited", true,
       [](CustomerForm& t, FormScreen& f) {
         auto editor = t.openEditor(f.contactButton(2));
         ASSERT_TRUE(editor);
         ASSERT_TRUE(t.typeInto(editor->emailField(), "z@x.cn"));
         ASSERT_TRUE(t.h.tap(editor->saveButton()));
         t.h.advance(0.5);
       },
       json{{"customerContactEntityList",
             {{{"id", "$0"}, {"name", "王五"}, {"telephone", "13700000001"}, {"position", "采购"}, {"email", ""}, {"note", ""}},
              {{"id", "$1"}, {"name", "赵六"}, {"telephone", "13700000002"}, {"position", ""}, {"email", "z@x.cn"},
               {"note", ""}, {"operate", "u"}}}}},
       2},
      {"a contact added, edited again, then a received one without an id deleted", true,
       [](CustomerForm& t, FormScreen& f) {
         f.messArray()[0].erase("id");
         t.addContact(f, "孙七", "13600000000");
         auto editor = t.openEditor(f.contactButton(3));
         ASSERT_TRUE(editor);
         ASSERT_TRUE(t.typeInto(editor->noteView(), "新人"));
         ASSERT_TRUE(t.h.tap(editor->saveButton()));
         t.h.advance(0.5);
         ASSERT_TRUE(t.h.tap(f.deleteButton(1)));
       },
       json{{"customerContactEntityList",
             {{{"id", "$1"}, {"name", "赵六"}, {"telephone", "13700000002"}, {"position", ""}, {"email", ""}, {"note", ""}},
              {{"id", ""}, {"name", "孙七"}, {"telephone", "13600000000"}, {"position", ""}, {"email", ""},
               {"note", "新人"}, {"operate", "i"}}}}},
       2},
      {"the remark cleared: the old introduction stays", true,
       [](CustomerForm& t, FormScreen& f) { f.remarkView()->setText(""); },
       json{{"introduction", "老介绍"}}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<ZOVCustomer> record;
    std::vector<std::int64_t> ids;
    std::int64_t id = 0;
    if (c.received) {
      id = seedCustomer();
      ids = contactIds(id);
      record = fetch(id);
      ASSERT_TRUE(record);
    }
    auto form = open(record);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), c.received ? FormScreen::kEditTitle : FormScreen::kNewTitle);
    c.act(*this, *form);
    s->clearRecord();
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(form->messArray().size(), c.rowsLeft);
    ASSERT_EQ(s->requestCount(kFormSave), 1u);
    std::string expected = c.expect.dump();
    auto substitute = [&](const std::string& from, const json& to) {
      for (auto at = expected.find(from); at != std::string::npos; at = expected.find(from))
        expected.replace(at - 1, from.size() + 2, to.dump());
    };
    if (c.received) {
      substitute("$id", text::formatInt(id));
      substitute("$0", ids[0]);
      substitute("$1", ids[1]);
    }
    const json sent = lastSave(), want = json::parse(expected);
    for (const auto& [key, value] : want.items()) {
      if (value.is_null()) EXPECT_FALSE(sent.contains(key)) << key;
      else EXPECT_EQ(sent.value(key, json()), value) << key;
    }
    // The opener's record: the saved values, without the change marks.
    if (record) {
      EXPECT_EQ(record->customerContactEntityList.size(), c.rowsLeft);
      for (const auto& contact : record->customerContactEntityList) EXPECT_FALSE(contact.contains("operate"));
      EXPECT_EQ(record->introduction, "老介绍");
    }
    h.advance(1.5);
    EXPECT_EQ(h.topScreen(), opener);
  }
}

// A customer the person only follows: the server refuses the change; the form keeps its
// fields and delete entries, the opener's record is untouched, and a second try names the
// deleted contact once.
TEST_F(CustomerForm, ARefusedSaveKeepsTheFormAndTheRecordAndARetryDeletesOnce) {
  const auto owner = s.addUser("13711112222", "pw123456", "|3|", "老王", myCompany());
  const auto id = seedCustomer(owner);
  standin::customers::addFollower(s->db(), id, who.userId);
  auto record = fetch(id);
  ASSERT_TRUE(record);
  const ZOVCustomer before = *record;
  auto form = open(record);
  ASSERT_TRUE(form);
  form->nameField()->setText("改名");
  ASSERT_TRUE(h.tap(form->deleteButton(1)));
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(h.promptText(), std::optional<std::string>("无权操作"));
    EXPECT_EQ(h.topScreen(), form);
    const auto list = lastSave()["customerContactEntityList"];
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], (json{{"id", contactIds(id)[0]}, {"operate", "d"}}));
    h.advance(2.5);
  }
  EXPECT_EQ(s->requestCount(kFormSave), 2u);
  EXPECT_EQ(form->nameField()->text(), "改名");
  EXPECT_EQ(form->messArray().size(), 1u);
  EXPECT_EQ(form->deleteArray().size(), 1u);
  EXPECT_EQ(record->name, before.name);
  EXPECT_EQ(record->customerContactEntityList, before.customerContactEntityList);
  EXPECT_EQ(contactIds(id).size(), 2u) << "nothing changed on the server";
  h.advance(1.5);
  EXPECT_EQ(h.topScreen(), form) << "a refused form stays open";
  EXPECT_EQ(opener->reloads, 0);
}

// Save is off from sending to the answer, and after a success: one customer however
// often it is tapped.
TEST_F(CustomerForm, ADoubleTapSavesOnce) {
  auto form = open();
  ASSERT_TRUE(form);
  ASSERT_TRUE(typeInto(form->nameField(), "双击公司"));
  ASSERT_TRUE(h.tap(form->saveButton()));
  EXPECT_TRUE(form->isSaving());
  ASSERT_TRUE(h.tap(form->saveButton()));
  settle();
  EXPECT_TRUE(form->isSaved());
  ASSERT_TRUE(h.tap(form->saveButton()));
  settle();
  EXPECT_EQ(s->requestCount(kFormSave), 1u);
  EXPECT_EQ(storedCustomers("双击公司"), 1);
}

// The empty-field texts of the form and the editor; nothing is sent or changed.
TEST_F(CustomerForm, EmptyFieldsAreRefusedWithTheirTexts) {
  const struct {
    const char* name;
    const char* contactName;  // null: the form itself is saved
    const char* telephone;
    const char* text;
  } cases[] = {
      {"company name", nullptr, nullptr, FormScreen::kEmptyName},
      {"contact name", "", "13900000001", FormContactEditor::kEmptyName},
      {"telephone", "张三", "", FormContactEditor::kEmptyTelephone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = open();
    ASSERT_TRUE(form);
    std::shared_ptr<BaseViewController> screen = form;
    if (c.contactName) {
      auto editor = openEditor(form->addButton());
      ASSERT_TRUE(editor);
      if (*c.contactName) ASSERT_TRUE(typeInto(editor->nameField(), c.contactName));
      if (*c.telephone) ASSERT_TRUE(typeInto(editor->telephoneField(), c.telephone));
      screen = editor;
    }
    ASSERT_TRUE(h.tap(c.contactName ? std::static_pointer_cast<FormContactEditor>(screen)->saveButton() : form->saveButton()));
    h.advance(0.5);
    EXPECT_EQ(h.promptText(), std::optional<std::string>(c.text));
    EXPECT_EQ(h.topScreen(), screen);
    EXPECT_TRUE(form->messArray().empty());
    EXPECT_EQ(s->requestCount(kFormSave), 0u);
    h.advance(2.5);
    nav->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// The map's start, its show mode and a save without any answer: a stored position that
// is none opens where the phone last was; with no geocoder the form gets no place and
// keeps the record's position and the last known address.
TEST_F(CustomerForm, TheMapOpensOnItsPositionAndHandsOnlyAnAnswer) {
  const struct {
    const char* name;
    double latitude, longitude;  // the record's; none: a new customer
    bool record;
    bool isShow;
    const char* geocoder;  // "": none configured; null: the stand-in server's
    double startLatitude, startLongitude;
    const char* bar;  // the address shown once the answer is in
  } cases[] = {
      {"a new customer", 0, 0, false, false, nullptr, kFormLastLatitude, kFormLastLongitude, kFormLastAddress},
      {"latitude 0.0", 0.0, 116.4, true, false, nullptr, kFormLastLatitude, kFormLastLongitude, kFormLastAddress},
      {"a stored position", 31.2215, 121.5447, true, false, nullptr, 31.2215, 121.5447, "上海市浦东新区世纪大道"},
      {"show mode", 31.2215, 121.5447, true, true, nullptr, 31.2215, 121.5447, "上海市浦东新区世纪大道"},
      {"no geocoder", 31.2215, 121.5447, true, false, "", 31.2215, 121.5447, ""},
      {"geocoder unreachable", 31.2215, 121.5447, true, false, "http://127.0.0.1:9/geocode/reverse", 31.2215,
       121.5447, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GeocodeSearch::setServiceUrl(c.geocoder ? c.geocoder : s.url("geocode/reverse"));
    std::shared_ptr<ZOVCustomer> record;
    if (c.record) {
      record = std::make_shared<ZOVCustomer>();
      record->customerID = 99;
      record->name = "某客户";
      record->latitude = c.latitude;
      record->longitude = c.longitude;
      record->address = "原来的地址";
    }
    auto form = open(record, c.isShow);
    ASSERT_TRUE(form);
    auto map = openMap(*form);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->title(), c.isShow ? FormMapScreen::kShowTitle : FormMapScreen::kPickTitle);
    EXPECT_EQ(map->saveButton() != nullptr, !c.isShow);
    h.advance(0.1);
    EXPECT_NEAR(map->mapView()->centerCoordinate().latitude, c.startLatitude, 1e-9);
    EXPECT_NEAR(map->mapView()->centerCoordinate().longitude, c.startLongitude, 1e-9);
    if (*c.bar) {
      EXPECT_TRUE(waitForAddress(*map, c.bar));
    } else {
      EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }));
      h.advance(1);
      EXPECT_EQ(map->addressLabel()->text(), "");
      EXPECT_FALSE(map->curResult());
    }
    if (c.isShow) {
      map->back();
    } else {
      ASSERT_TRUE(h.tap(map->saveButton()));
    }
    h.advance(0.5);
    ASSERT_EQ(h.topScreen(), form);
    if (!c.isShow && !*c.bar) {
      EXPECT_FALSE(form->companyResult()) << "no answer, no place";
      EXPECT_EQ(form->addressLabel()->text(), kFormLastAddress);
      ASSERT_TRUE(h.tap(form->saveButton()));
      settle();
      EXPECT_EQ(lastSave()["latitude"], text::formatDouble(c.latitude)) << "the record's position";
      EXPECT_EQ(lastSave()["address"], "原来的地址");
    }
    nav->popToRootViewControllerAnimated(false);
    h.advance(2.5);
  }
}

// Answers can overtake one another: one for a centre the map has since left changes
// neither the bar nor the place that a save hands over.
TEST_F(CustomerForm, ALateAnswerForAnOlderCentreIsDropped) {
  GeocodeSearch::setServiceUrl("");
  auto form = open();
  ASSERT_TRUE(form);
  auto map = openMap(*form);
  ASSERT_TRUE(map);
  auto centreAfterDrag = [&](double dx) {
    map->mapView()->panBy(dx, 0);
    h.advance(0.1);
    return map->curCoordinate();
  };
  const auto a = centreAfterDrag(40), b = centreAfterDrag(40);
  ASSERT_NE(a, b);
  GeocodeSearch searcher;
  map->onGetAddrResult(searcher, {b, "乙地", {}}, platform::location::kGeocodeNoError);
  map->onGetAddrResult(searcher, {a, "甲地", {}}, platform::location::kGeocodeNoError);
  EXPECT_EQ(map->addressLabel()->text(), "乙地");
  ASSERT_TRUE(map->curResult());
  EXPECT_EQ(map->curResult()->coordinate, b);
  map->onGetAddrResult(searcher, {b, "", {}}, platform::location::kGeocodeNetworkError);
  EXPECT_EQ(map->addressLabel()->text(), "乙地") << "a failed answer keeps the last";
  const auto c = centreAfterDrag(-80);
  map->onGetAddrResult(searcher, {c, "丙地", {}}, platform::location::kGeocodeNoError);
  ASSERT_TRUE(h.tap(map->saveButton()));
  h.advance(0.5);
  ASSERT_TRUE(form->companyResult());
  EXPECT_EQ(*form->companyResult(), (CompanyPlace{c, "丙地"}));
  EXPECT_EQ(form->addressLabel()->text(), "丙地");
}

// Show mode: the name and the remark cannot be edited, no contact can be added, the
// remark says there is none.
TEST_F(CustomerForm, ShowModeOnlyShows) {
  auto record = std::make_shared<ZOVCustomer>();
  record->customerID = 5;
  record->name = "只看";
  auto form = open(record, true);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), FormScreen::kShowTitle);
  EXPECT_FALSE(form->nameField()->isEnabled());
  EXPECT_FALSE(form->remarkView()->isEditable());
  EXPECT_EQ(form->remarkView()->text(), FormScreen::kNoRemark);
  EXPECT_TRUE(form->addButton()->isHidden());
  EXPECT_TRUE(form->saveButton());
}

// Every way a save fails, through the form: the text shown, no overlay left, the form
// takes the next save, and only an expired session's save is sent a second time.
TEST_F(CustomerForm, FailedSavesLeaveTheFormUsableAndReplayOnce) {
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    const char* prompt;
  } cases[] = {
      {"refused with msg", Fault::refuse(3, "客户已存在", kFormSave), "客户已存在"},
      {"refused without msg", Fault::refuse(3, "", kFormSave), "操作失败"},
      {"not JSON", Fault::notJson(kFormSave), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kFormSave), "网络好像有点问题"},
      {"session expired, then replayed", std::nullopt, "添加成功"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "故障公司" + std::to_string(++n);
    s->clearRecord();
    auto form = open();
    ASSERT_TRUE(form);
    ASSERT_TRUE(typeInto(form->nameField(), name));
    if (c.fault) s->addFault(*c.fault);
    else s->expireSessions();
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(h.promptText(), std::optional<std::string>(c.prompt));
    EXPECT_FALSE(form->isSaving());
    const bool replayed = !c.fault;
    EXPECT_EQ(s->requestCount(kFormSave), replayed ? 2u : 1u);
    EXPECT_EQ(storedCustomers(name), replayed ? 1 : 0);
    h.advance(2.5);
    EXPECT_TRUE(h.visibleOverlays().empty());
    if (!replayed) {
      // The form takes touches and saves.
      ASSERT_EQ(h.topScreen(), form);
      ASSERT_TRUE(h.tap(form->saveButton()));
      settle();
      EXPECT_EQ(s->requestCount(kFormSave), 2u);
      EXPECT_EQ(storedCustomers(name), 1);
      h.advance(1.5);
    }
    EXPECT_EQ(h.topScreen(), opener);
    nav->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

TEST_F(CustomerForm, Screenshots) {
  const auto id = seedCustomer();
  auto record = fetch(id);
  ASSERT_TRUE(record);
  record->address = "北京市东城区王府井大街 138 号";
  auto form = open(record);
  ASSERT_TRUE(form);
  EXPECT_FALSE(h.screenshot("customer-form").empty());

  auto editor = openEditor(form->contactButton(1));
  ASSERT_TRUE(editor);
  EXPECT_FALSE(h.screenshot("customer-contact").empty());
  editor->back();
  h.advance(0.5);

  auto map = openMap(*form);
  ASSERT_TRUE(map);
  ASSERT_TRUE(waitForAddress(*map, kFormLastAddress));
  EXPECT_FALSE(h.screenshot("customer-map").empty());
}
