// The staff form and the two personal forms end to end on virtual time against the
// stand-in server's demonstration company (a boss, a manager over two staff members, two
// departments): the empty-field alerts, adding by hand and a double tap, the department and
// role sheets, an avatar picked from the picture folder, an edit the server refuses, every
// way a save can fail, and one's own profile saved, stored and opened again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Home/EAppDelegate.h"
#include "Home/ZOVViewController.h"
#include "Staff/ZOVStaffManager.h"
#include "Staff/ZOVStaff_AddViewController.h"
#include "Staff/ZOVUser_Setting2ViewController.h"
#include "Staff/ZOVUser_SettingViewController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/toolbar.h"
#include "server/server.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"
#include "reload_counting_screen.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

using Form = ZOVStaff_AddViewController;
constexpr const char* kFormAdd = ZOVStaffManager::kAddPath;
constexpr const char* kFormModify = ZOVStaffManager::kModifyPath;
constexpr const char* kFormDepartments = ZOVStaffManager::kDepartmentPath;
constexpr const char* kFormImage = "API/spot/resource/image/add.do";
constexpr const char* kFormBoss = "13800000001";
constexpr const char* kFormManager = "13800000002";
constexpr const char* kFormStaff = "13800000003";

class FormDirectory : public fstest::Recording<StaffManagerDelegate> {};

class StaffFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(pictures);
    setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);
    client = std::make_unique<fstest::HomeClient>(h, server);
  }
  void TearDown() override { unsetenv("FIELDSTAFF_PICTURES_DIR"); }

  std::shared_ptr<NavigationController> nav() { return client->app->navigationController(); }
  // Signs the demonstration person in and puts the opener over the home.
  void signInAs(const std::string& mobile) {
    client->signIn(mobile);
    settle();
    opener = std::make_shared<fstest::ReloadCountingScreen>();
    nav()->pushViewController(opener, false);
    h.advance(0.5);
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.1);
  }
  // The person's record as the staff list holds it.
  std::shared_ptr<ZOVStaff> person(const std::string& realname) {
    auto catcher = std::make_shared<FormDirectory>();
    auto manager = std::make_shared<ZOVStaffManager>();
    manager->setDelegate(catcher);
    manager->getAddressList(1, 100, 0);
    EXPECT_TRUE(h.runUntil([&] { return !catcher->events.empty(); }));
    for (const auto& item : catcher->list)
      if (auto staff = std::dynamic_pointer_cast<ZOVStaff>(item); staff && staff->realname() == realname) return staff;
    ADD_FAILURE() << "no " << realname;
    return nullptr;
  }
  // The form pushed over the opener: add mode without a record.
  std::shared_ptr<Form> open(const std::shared_ptr<ZOVStaff>& record = nullptr) {
    auto form = std::make_shared<Form>();
    form->setIsReg(!record);
    form->setStaff(record);
    form->setDelegate(std::static_pointer_cast<BaseViewController>(opener));
    nav()->pushViewController(form, true);
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), form);
    return form;
  }
  bool typeInto(const std::shared_ptr<View>& input, const std::string& text) { return h.tap(input) && h.type(text); }
  void fillNew(Form& form, const std::string& name, const std::string& mobile) {
    form.nameTF()->setText(name);
    form.telTF()->setText(mobile);
  }
  json lastData(const char* path) {
    const auto requests = server->requests(path);
    return requests.empty() ? json() : requests.back().data();
  }
  int usersWithMobile(const std::string& mobile) {
    const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM users WHERE mobile = ?", {mobile});
    return row ? (*row)["n"].get<int>() : -1;
  }
  std::string storedName(std::int64_t id) {
    const auto row = server->db().queryOne("SELECT realname FROM users WHERE id = ?", {id});
    return row ? (*row)["realname"].get<std::string>() : "";
  }
  std::int64_t departmentId(const std::string& name) {
    const auto row = server->db().queryOne("SELECT id FROM departments WHERE name = ?", {name});
    return row ? (*row)["id"].get<std::int64_t>() : 0;
  }
  // The department field tapped and its sheet up, the departments loaded.
  std::shared_ptr<BaseActionSheet> openDepartmentSheet(Form& form) {
    EXPECT_TRUE(h.tap(form.departmentTF()));
    settle();
    auto sheet = form.sheet();
    EXPECT_TRUE(sheet && sheet->isVisible()) << "the department sheet";
    return sheet && sheet->isVisible() ? sheet : nullptr;
  }
  // The sheet's done ("完成", the last item) or cancel ("取消", the first).
  void closeSheet(BaseActionSheet& sheet, bool done) {
    const auto& items = sheet.toolBar()->items();
    ASSERT_TRUE(h.tap(sheet.toolBar()->viewForItem(done ? *items.back() : *items.front())));
    h.advance(0.5);
  }
  // The picture folder's first picture through the avatar holder's sheet and the crop.
  void pickAvatar(Form& form) {
    ASSERT_TRUE(h.tap(form.contactView()));
    auto sheet = form.pictureOperator() ? form.pictureOperator()->sheet() : nullptr;
    ASSERT_TRUE(sheet && sheet->isVisible());
    for (int i = 0; i < sheet->numberOfButtons(); ++i)
      if (sheet->buttonTitleAtIndex(i) == "选图") ASSERT_TRUE(h.tap(sheet->buttonAtIndex(i)));
    h.advance(1);
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(form.presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    ASSERT_FALSE(picker->entries().empty());
    ASSERT_TRUE(h.tap(picker->entries()[0].cell));
    h.advance(0.5);
    ASSERT_TRUE(picker->isEditing()) << "the square crop of an avatar";
    ASSERT_TRUE(h.tap(picker->useButton()));
    h.advance(1);
    ASSERT_TRUE(h.runUntil([&] { return !form.photo() && fstest::idle(); }, 30));
    h.advance(0.1);
  }

  // A picture in the folder; signed in as `mobile`, the form of `name` open.
  std::shared_ptr<Form> editWithAPicture(const char* mobile, const std::string& name) {
    EXPECT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 1200, 900));
    signInAs(mobile);
    auto record = person(name);
    return record ? open(record) : nullptr;
  }
  // Signs whoever is signed in out, and `mobile` in.
  void switchTo(const std::string& mobile) {
    if (ESettingManager::manager()->UserInforStaff()) {
      client->home()->logOut();
      h.advance(0.5);
    }
    client->signIn(mobile);
    settle();
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  std::shared_ptr<fstest::ReloadCountingScreen> opener;
  fs::path pictures;
};

}  // namespace

TEST_F(StaffFormTest, EmptyNameOrPhoneIsRefusedByAnAlertAndNothingIsSent) {
  signInAs(kFormManager);
  const struct {
    const char* name;
    const char* phone;
    const char* alert;
  } cases[] = {
      {"", "", Form::kEmptyName},  // the name is checked first
      {"", "13911110000", Form::kEmptyName},
      {"赵六", "", Form::kEmptyPhone},
      {" ", "", Form::kEmptyPhone},  // one blank is a name
  };
  auto form = open();
  ASSERT_TRUE(form);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "/" + c.phone);
    fillNew(*form, c.name, c.phone);
    ASSERT_TRUE(h.tap(form->saveButton()));
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), c.alert);
    EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
    ASSERT_TRUE(h.tapAlertButton("确定"));
    h.advance(0.5);
    EXPECT_FALSE(h.overlayShowing(Form::kCreating));
  }
  EXPECT_EQ(server->requestCount(kFormAdd), 0u);
}

// Add mode without touching role or sex: |3| and "1"; the return key walks the fields; a
// second and a third tap on save (during the save and after it) add nobody more; the form
// goes 1 s after the prompt and the list below reloads.
TEST_F(StaffFormTest, AddingByHandSendsTheDefaultsAndADoubleTapAddsOnePerson) {
  signInAs(kFormManager);
  auto form = open();
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), "添加员工");
  EXPECT_EQ(form->rolesTF()->text(), "员工");
  EXPECT_FALSE(form->sexBtu1()->isSelected());
  EXPECT_FALSE(form->sexBtu2()->isSelected());
  EXPECT_EQ(form->contentView()->contentSize().height, 700);
  ASSERT_EQ(form->separators().size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(form->separators()[i]->frame().y(), 42 + 40.0 * i);

  ASSERT_TRUE(typeInto(form->nameTF(), "孙七\n"));
  EXPECT_TRUE(form->telTF()->isFirstResponder()) << "return moves to the phone";
  ASSERT_TRUE(h.type("13911112222"));
  ASSERT_TRUE(typeInto(form->positionTF(), "销售\n"));
  EXPECT_TRUE(form->emailTF()->isFirstResponder());

  ASSERT_TRUE(h.tap(form->saveButton()));
  EXPECT_TRUE(form->isSaving());
  EXPECT_TRUE(h.overlayShowing(Form::kCreating));
  ASSERT_TRUE(h.tap(form->saveButton()));
  settle();
  EXPECT_EQ(h.promptText(), std::optional<std::string>("添加成功"));
  ASSERT_TRUE(h.tap(form->saveButton()));
  h.pump();
  EXPECT_EQ(server->requestCount(kFormAdd), 1u);
  EXPECT_EQ(usersWithMobile("13911112222"), 1);
  const json sent = lastData(kFormAdd);
  EXPECT_EQ(sent["roleIds"], "|3|");
  EXPECT_EQ(sent["sex"], "1");
  EXPECT_EQ(sent["depId"], "0");
  EXPECT_EQ(sent["position"], "销售");
  EXPECT_FALSE(sent.contains("id"));
  EXPECT_FALSE(sent.contains("avatar"));
  h.advance(1.0);
  EXPECT_EQ(h.topScreen(), opener);
  EXPECT_EQ(opener->reloads, 1);
}

// The department sheet opens on the person's department (the first when the person has
// none); "完成" takes the choice, "取消" nothing. The role sheet starts on the person's role,
// on "管理层" for a boss, and a boss edited without it keeps |1|.
TEST_F(StaffFormTest, TheSheetsStartOnThePersonsDepartmentAndRole) {
  signInAs(kFormBoss);
  const auto sales = departmentId("销售部"), market = departmentId("市场部");
  ASSERT_GT(market, sales);
  const struct {
    const char* name;
    std::int64_t department;  // the sheet's first choice
    int rolesRow;             // the role sheet's first choice
    const char* roleText;
  } cases[] = {
      {"刘芳", market, 1, "员工"},
      {"李秀英", sales, 0, "管理层"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = person(c.name);
    ASSERT_TRUE(record);
    auto form = open(record);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "编辑信息");
    EXPECT_EQ(form->rolesTF()->text(), c.roleText);
    EXPECT_EQ(form->departmentTF()->text(), record->departmentName());
    const auto asked = server->requestCount(kFormDepartments);
    auto sheet = openDepartmentSheet(*form);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(form->picker()->pickerViews().size(), 2u);
    EXPECT_EQ(Utility::legalInt(form->curDic()["id"]), c.department);
    closeSheet(*sheet, false);
    EXPECT_EQ(form->departmentId(), c.department) << "cancel changes nothing";

    // The other department, chosen on the wheel.
    sheet = openDepartmentSheet(*form);
    ASSERT_TRUE(sheet);
    form->picker()->userSelectRow(c.department == sales ? 1 : 0, 0);
    closeSheet(*sheet, true);
    EXPECT_EQ(server->requestCount(kFormDepartments), asked + 1) << "loaded once";
    EXPECT_EQ(form->departmentId(), c.department == sales ? market : sales);
    EXPECT_EQ(form->departmentTF()->text(), c.department == sales ? "市场部" : "销售部");

    ASSERT_TRUE(h.tap(form->rolesTF()));
    h.advance(0.5);
    ASSERT_TRUE(form->sheet() && form->sheet()->isVisible());
    EXPECT_EQ(form->picker()->selectedRowInComponent(0), c.rolesRow);
    closeSheet(*form->sheet(), true);
    server->clearRecord();
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(lastData(kFormModify)["roleIds"], c.rolesRow == 0 ? "|2|" : "|3|");
    EXPECT_EQ(lastData(kFormModify)["depId"], text::formatInt(form->departmentId()));
    h.advance(1.5);
    nav()->popToViewController(opener, false);
    h.advance(0.5);
  }

  // A person without a department starts on the first; a boss edited without the role
  // sheet keeps |1|, with it confirmed unturned becomes |2| (the boss is never offered).
  auto boss = person("王建国");
  ASSERT_TRUE(boss);
  ASSERT_EQ(boss->depId(), 0);
  auto form = open(boss);
  ASSERT_TRUE(form);
  EXPECT_EQ(form->rolesTF()->text(), "老板");
  auto sheet = openDepartmentSheet(*form);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(Utility::legalInt(form->curDic()["id"]), sales);
  closeSheet(*sheet, false);
  server->clearRecord();
  ASSERT_TRUE(h.tap(form->saveButton()));
  settle();
  EXPECT_EQ(lastData(kFormModify)["roleIds"], "|1|");
  EXPECT_EQ(lastData(kFormModify)["id"], text::formatInt(boss->staffID()));
}

TEST_F(StaffFormTest, AnAvatarFromThePictureFolderUploadsShowsAndIsSaved) {
  auto form = editWithAPicture(kFormManager, "张伟");
  ASSERT_TRUE(form);
  const auto record = form->staff();
  pickAvatar(*form);
  ASSERT_EQ(server->requestCount(kFormImage), 1u);
  const auto uploads = server->requests(kFormImage);
  ASSERT_EQ(uploads[0].files.size(), 1u);
  EXPECT_EQ(uploads[0].files[0].fileName, "image.jpg");
  EXPECT_FALSE(form->avatar().empty());
  ASSERT_TRUE(form->avatarView()->photoObj());
  EXPECT_EQ(form->avatarView()->photoObj()->imgURL(), form->avatar());
  EXPECT_TRUE(h.runUntil([&] { return form->avatarView()->shownSize().width > 0; }, 30)) << "the picture shows";
  EXPECT_TRUE(h.visibleOverlays().empty() || !h.overlayShowing(Form::kUploading));

  // A second picture gets an upload id of its own.
  const auto firstId = form->avatarView()->photoObj()->poid();
  pickAvatar(*form);
  EXPECT_NE(form->avatarView()->photoObj()->poid(), firstId);

  ASSERT_TRUE(h.tap(form->saveButton()));
  settle();
  EXPECT_EQ(lastData(kFormModify)["avatar"], form->avatar());
  const auto row = server->db().queryOne("SELECT avatar FROM users WHERE id = ?", {std::int64_t{record->staffID()}});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["avatar"].get<std::string>(), form->avatar());
  EXPECT_EQ(record->avatar(), form->avatar()) << "the list's record takes the saved avatar";
}

// A manager may not change the boss: the refusal shows, the form keeps what was typed for
// another try, the list's record and the server keep the old values.
TEST_F(StaffFormTest, AManagerEditingTheBossIsRefusedAndTheListKeepsItsValues) {
  signInAs(kFormManager);
  auto boss = person("王建国");
  ASSERT_TRUE(boss);
  auto form = open(boss);
  ASSERT_TRUE(form);
  form->nameTF()->setText("王老板");
  form->positionTF()->setText("董事长");
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(h.promptText(), std::optional<std::string>("无权操作"));
    EXPECT_FALSE(form->isSaving());
    h.advance(2.5);
  }
  EXPECT_EQ(server->requestCount(kFormModify), 2u);
  EXPECT_EQ(h.topScreen(), form);
  EXPECT_EQ(form->nameTF()->text(), "王老板");
  EXPECT_EQ(form->positionTF()->text(), "董事长");
  EXPECT_EQ(boss->realname(), "王建国");
  EXPECT_EQ(boss->position(), "总经理");
  EXPECT_EQ(storedName(boss->staffID()), "王建国");
  EXPECT_EQ(opener->reloads, 0);
}

// Every way an add can fail: the text shows, the overlay goes, the form takes touches and a
// second save adds the person; an expired session is signed in again and the add replayed
// once. Each person is added once.
TEST_F(StaffFormTest, FailedSavesLeaveTheFormUsableAndAddEachPersonOnce) {
  signInAs(kFormManager);
  const struct {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    const char* prompt;
  } cases[] = {
      {"refused with msg", Fault::refuse(3, "该手机号已注册", kFormAdd), "该手机号已注册"},
      {"refused without msg", Fault::refuse(3, "", kFormAdd), "操作失败"},
      {"not JSON", Fault::notJson(kFormAdd), "操作失败，请稍后再试"},
      {"dropped", Fault::drop(kFormAdd), "网络好像有点问题"},
      {"session expired, then replayed", std::nullopt, "添加成功"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string mobile = "1391000000" + std::to_string(++n);
    server->clearRecord();
    auto form = open();
    ASSERT_TRUE(form);
    fillNew(*form, "故障" + std::to_string(n), mobile);
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    ASSERT_TRUE(h.tap(form->saveButton()));
    settle();
    EXPECT_EQ(h.promptText(), std::optional<std::string>(c.prompt));
    EXPECT_FALSE(form->isSaving());
    const bool replayed = !c.fault;
    EXPECT_EQ(server->requestCount(kFormAdd), replayed ? 2u : 1u);
    EXPECT_EQ(usersWithMobile(mobile), replayed ? 1 : 0);
    h.advance(2.5);
    EXPECT_TRUE(h.visibleOverlays().empty());
    if (!replayed) {
      ASSERT_EQ(h.topScreen(), form);
      ASSERT_TRUE(h.tap(form->saveButton()));
      settle();
      EXPECT_EQ(server->requestCount(kFormAdd), 2u);
      EXPECT_EQ(usersWithMobile(mobile), 1);
      h.advance(1.5);
    }
    EXPECT_EQ(h.topScreen(), opener);
  }
}

// One's own profile from the home's "个人设置": the screen by role, the role sent, the
// record stored and shown again on the next opening; a company without departments.
TEST_F(StaffFormTest, TheOwnProfileKeepsTheRoleAndIsStoredForTheNextOpening) {
  const struct {
    const char* mobile;
    bool managerScreen;
    const char* roles;
  } cases[] = {
      {kFormManager, true, "|2|"},
      {kFormBoss, true, "|1|"},
      {kFormStaff, false, "|3|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mobile);
    switchTo(c.mobile);
    auto openProfile = [&]() -> std::shared_ptr<StaffRecordScreen> {
      client->home()->gosettingViewController();
      h.advance(0.5);
      return std::dynamic_pointer_cast<StaffRecordScreen>(h.topScreen());
    };
    auto profile = openProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(std::dynamic_pointer_cast<ZOVUser_Setting2ViewController>(profile) != nullptr, c.managerScreen);
    EXPECT_FALSE(profile->rolesTF()) << "no role on one's own profile";
    EXPECT_EQ(profile->title(), "编辑信息");
    EXPECT_EQ(profile->separators().size(), c.managerScreen ? 8u : 7u);
    profile->positionTF()->setText("新职位");
    profile->emailTF()->setText("me@example.com");
    ASSERT_TRUE(h.tap(profile->sexBtu2()));
    ASSERT_TRUE(h.tap(profile->saveButton()));
    settle();
    EXPECT_EQ(lastData(kFormModify)["roleIds"], c.roles);
    EXPECT_EQ(h.promptText(), std::optional<std::string>("修改成功"));
    auto stored = ESettingManager::manager()->UserInforStaff();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->position(), "新职位");
    EXPECT_EQ(stored->email(), "me@example.com");
    EXPECT_EQ(stored->sex(), 2);
    h.advance(1.0);
    EXPECT_EQ(h.topScreen(), client->home()) << "pops 1 s later";
    h.advance(2);

    auto again = openProfile();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->positionTF()->text(), "新职位");
    EXPECT_EQ(again->emailTF()->text(), "me@example.com");
    if (auto staffScreen = std::dynamic_pointer_cast<ZOVUser_SettingViewController>(again)) {
      EXPECT_EQ(staffScreen->sexTF()->text(), "女");
      EXPECT_FALSE(again->sexBtu2()->isSelected());
    } else {
      EXPECT_TRUE(again->sexBtu2()->isSelected());
    }
    nav()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// With no department in the company, a staff user's department tap says so; a boss sees
// nothing happen. The staff form's sheet opens on the first department whatever the record.
TEST_F(StaffFormTest, WithoutDepartmentsTheStaffProfileSaysSoAndTheBossSeesNothing) {
  server->db().run("DELETE FROM departments", {});
  for (const auto* mobile : {kFormStaff, kFormBoss}) {
    SCOPED_TRACE(mobile);
    switchTo(mobile);
    client->home()->gosettingViewController();
    h.advance(0.5);
    auto profile = std::dynamic_pointer_cast<StaffRecordScreen>(h.topScreen());
    ASSERT_TRUE(profile);
    ASSERT_TRUE(h.tap(profile->departmentTF()));
    settle();
    EXPECT_FALSE(profile->sheet());
    if (mobile == std::string(kFormStaff)) EXPECT_EQ(h.promptText(), std::optional<std::string>(ZOVUser_SettingViewController::kNoDepartment));
    else EXPECT_FALSE(h.promptText());
    EXPECT_TRUE(h.visibleOverlays().empty() || !h.overlayShowing(Form::kLoadingDepartments));
    h.advance(2.5);
    nav()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// The staff form as a user sees it (docs/screens/staff-form.png) and with its department
// sheet open (staff-form-sheet.png); one's own profile (own-profile.png).
TEST_F(StaffFormTest, Screenshots) {
  auto form = editWithAPicture(kFormBoss, "刘芳");
  ASSERT_TRUE(form);
  pickAvatar(*form);
  ASSERT_TRUE(h.runUntil([&] { return form->avatarView()->shownSize().width > 0 && fstest::idle(); }, 30));
  h.advance(2.5);
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("staff-form").empty());
  auto sheet = openDepartmentSheet(*form);
  ASSERT_TRUE(sheet);
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("staff-form-sheet").empty());
  closeSheet(*sheet, false);
  nav()->popToRootViewControllerAnimated(false);
  h.advance(0.5);

  client->home()->gosettingViewController();
  h.advance(0.5);
  ASSERT_TRUE(std::dynamic_pointer_cast<StaffRecordScreen>(h.topScreen()));
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("own-profile").empty());
}
