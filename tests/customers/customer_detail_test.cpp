// The customer detail end to end on virtual time against the stand-in server: opened from
// the customer list with the row's record or by id, the stage sheet, calls to contacts,
// the form and the record written back after its save, the attachments tab with its
// upload and preview, and what the screen does with no record at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Core/LocalFileManager.h"
#include "Core/Utility.h"
#include "Customers/ZOVCustomerCell.h"
#include "Customers/ZOVCustomerViewController.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Customers/ZOVCustomer_StaffViewController.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Customers/ZOVCustomer_traceCell.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Customers/ZOVShareResourceCell.h"
#include "Home/EcouseListView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "platform/foundation/text.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/services/file_preview.h"
#include "platform/services/telephone.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/application.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/messages.h"
#include "server/server.h"
#include "server/users.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Detail = ZOVCustomer_ContentViewController;

namespace {

constexpr const char* kDetailGet = ZOVCustomerManager::kDetailPath;
constexpr const char* kDetailStage = ZOVCustomerManager::kStatusPath;
constexpr const char* kDetailSave = ZOVCustomerManager::kSavePath;
constexpr const char* kDetailUpload = "API/spot/resource/upload.do";
constexpr const char* kDetailFiles = "API/spot/shareResource/list.do";
// A staff member of the demonstration company (under its manager, not the boss).
constexpr const char* kDetailZhang = "13800000003";

class CustomerDetail : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures = fs::path(h.sandbox()) / "Pictures";
    fs::create_directories(pictures);
    setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);
    services::Telephone::shared().setOpener([this](const std::string& url) {
      dialled.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    services::Telephone::shared().reset();
    unsetenv("FIELDSTAFF_PICTURES_DIR");
  }

  void signInAs(const char* mobile = standin::users::kDemoMobile) {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn(mobile);
  }
  std::int64_t me() { return text::intValue(ESettingManager::manager()->UserInforid()); }
  std::int64_t myCompany() { return text::intValue(ESettingManager::manager()->UserInforCompanyId()); }
  // A customer of the signed-in boss with `contacts` contacts.
  std::int64_t addCustomer(const std::string& name, int stage, int contacts) {
    const auto id = standin::customers::addCustomer(server->db(), {myCompany(), me(), name, stage, "北京", 116.4, 39.9,
                                                                   1700000000});
    for (int i = 0; i < contacts; ++i)
      standin::customers::addContact(server->db(), id,
                                     {"联系人" + std::to_string(i), "1391111000" + std::to_string(i), "", "", ""});
    return id;
  }
  // Every answer handled, then the screens' short delays.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
  }
  std::shared_ptr<NavigationController> nav() { return client->app->navigationController(); }
  // The detail pushed with an id only, as the reports and sales records open it.
  std::shared_ptr<Detail> openById(std::int32_t id, bool answered = true) {
    auto detail = std::make_shared<Detail>();
    detail->setCustomerId(id);
    detail->setHidesBottomBarWhenPushed(true);
    nav()->pushViewController(detail, false);
    h.advance(0.1);
    if (answered) settle();
    return detail;
  }
  // The customer list from the home's menu; then the row of `name` tapped.
  std::shared_ptr<Detail> openFromList(const std::string& name, std::shared_ptr<ZOVCustomerViewController>* listOut) {
    std::shared_ptr<View> entry;
    for (const auto& b : client->home()->classView()->buttons())
      if (b->tag() == 3) entry = b;
    if (!entry || !h.tap(entry)) return nullptr;
    h.advance(0.5);
    auto list = std::dynamic_pointer_cast<ZOVCustomerViewController>(h.topScreen());
    if (!list) return nullptr;
    settle();
    if (listOut) *listOut = list;
    const auto& rows = list->messArray();
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& c) { return c->name == name; });
    if (at == rows.end()) return nullptr;
    const int row = static_cast<int>(at - rows.begin());
    list->tableView()->scrollToRowAtIndexPath(IndexPath::forRow(row, 0), TableViewScrollPosition::Top, false);
    h.window()->layoutIfNeeded();
    if (!h.tap(list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)))) return nullptr;
    h.advance(0.5);
    return std::dynamic_pointer_cast<Detail>(h.topScreen());
  }
  std::string shown(const std::shared_ptr<Label>& label) { return label ? label->text() : "<none>"; }
  // The counters as shown: sales records, attachments, followers.
  std::vector<std::string> counters(const Detail& d) {
    return {shown(d.counter(1)), shown(d.counter(2)), shown(d.counter(3))};
  }
  json row(std::int64_t id) { return *server->db().queryOne("SELECT * FROM customers WHERE id = ?", {id}); }
  // The stage sheet's picker turned to `stage` as a finger would, then "完成".
  void chooseStage(Detail& d, int stage) {
    ASSERT_TRUE(h.tap(d.stageButton()));
    h.advance(0.5);
    ASSERT_TRUE(d.stageSheet());
    auto picker = d.stagePicker();
    ASSERT_TRUE(picker);
    const int from = picker->selectedRowInComponent(0);
    if (from != stage) {
      const Rect f = picker->bounds();
      const Point centre{f.width() / 2, f.height() / 2};
      ASSERT_TRUE(h.pan(picker, centre, {centre.x, centre.y - PickerView::kRowHeight * (stage - from)}));
      h.advance(1);
    }
    ASSERT_EQ(picker->selectedRowInComponent(0), stage);
    const auto& bar = d.stageSheet()->toolBar();
    ASSERT_EQ(bar->items().back()->title(), Detail::kDone);
    ASSERT_TRUE(h.tap(bar->viewForItem(*bar->items().back())));
    h.advance(0.5);
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  fs::path pictures;
  std::vector<std::string> dialled;
};

}  // namespace

// From the list the header is there at once with the row's own record, nothing fetched;
// by id "加载数据中.." shows until the record is there; with neither only "参数出错，请重试"
// shows and nothing goes out; an unseen customer gets the server's refusal. Without a
// record the screen's buttons do nothing.
TEST_F(CustomerDetail, OpensFromTheListAtOnceOrByIdAndStaysInertWithoutARecord) {
  signInAs();
  const auto id = addCustomer("明远贸易", 2, 1);
  std::shared_ptr<ZOVCustomerViewController> list;
  server->clearRecord();
  auto d = openFromList("明远贸易", &list);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->customer()->customerID, id);
  EXPECT_EQ(server->requestCount(kDetailGet), 0u) << "the row's record, no fetch";
  EXPECT_EQ(shown(d->nameLabel()), "明远贸易");
  EXPECT_EQ(shown(d->stageLabel()), "正式报价");
  EXPECT_EQ(counters(*d), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(d->bottomButton()->currentTitle(), Detail::kAddTrace);
  nav()->popToRootViewControllerAnimated(false);
  h.advance(0.5);

  // By id: the overlay until the answer (held back until the overlay has been looked at),
  // then the header.
  server->addFault(Fault::stall(kDetailGet));
  d = openById(static_cast<std::int32_t>(id), false);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kDetailGet) == 1; }));
  EXPECT_TRUE(h.overlayShowing(Detail::kLoading));
  EXPECT_FALSE(d->nameLabel());
  server->releaseStalls();
  settle();
  EXPECT_FALSE(h.overlayShowing(Detail::kLoading));
  EXPECT_EQ(shown(d->nameLabel()), "明远贸易");
  EXPECT_TRUE(h.labelWithText("联系人0 13911110000"));
  EXPECT_EQ(server->requests(kDetailGet).back().data()["customerId"], std::to_string(id));
  nav()->popToRootViewControllerAnimated(false);
  h.advance(0.5);

  // Neither a record nor an id; then a customer of another company (the same refusal as an
  // unknown one): the text, the overlay gone, and every button inert.
  const auto foreign = standin::customers::addCustomer(server->db(), {myCompany() + 1, me() + 1000, "别家客户", 0, "", 0, 0, 1700000000});
  const struct {
    const char* name;
    std::int32_t id;
    const char* text;
    std::size_t fetches;
  } cases[] = {
      {"id 0", 0, Detail::kBadParameters, 0},
      {"unseen", static_cast<std::int32_t>(foreign), "无权操作", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->clearRecord();
    d = openById(c.id);
    EXPECT_EQ(h.promptText(), c.text);
    EXPECT_EQ(server->requestCount(kDetailGet), c.fetches);
    EXPECT_FALSE(h.overlayShowing(Detail::kLoading));
    EXPECT_FALSE(d->customer());
    h.advance(2.5);
    server->clearRecord();
    ASSERT_TRUE(h.tap(d->navigationItem()->rightBarButtonItem()->customView()));
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), d) << "no form without a record";
    if (d->bottomButton()) {
      d->showWriteView();
      h.advance(1.5);
    }
    d->showChoosePictureMenu();
    d->selectType();
    d->selectFollowerViewController();
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), d);
    EXPECT_FALSE(d->stageSheet());
    EXPECT_EQ(server->requestCount(), 0u) << "nothing sent for customer 0";
    nav()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// The stage sheet starts on the customer's stage: "完成" on it sends nothing; another stage
// is sent once, shows in the header and the list reloads on return.
TEST_F(CustomerDetail, StageSheetChangesTheStageOnlyWhenAnotherIsChosen) {
  signInAs();
  const auto id = addCustomer("明远贸易", 1, 0);
  std::shared_ptr<ZOVCustomerViewController> list;
  auto d = openFromList("明远贸易", &list);
  ASSERT_TRUE(d);
  server->clearRecord();
  chooseStage(*d, 1);
  settle();
  EXPECT_EQ(server->requestCount(kDetailStage), 0u) << "the current stage sends nothing";
  EXPECT_FALSE(list->isNeedDisplay());

  chooseStage(*d, 3);
  settle();
  ASSERT_EQ(server->requestCount(kDetailStage), 1u);
  EXPECT_EQ(server->requests(kDetailStage).back().data()["status"], "3");
  EXPECT_EQ(server->requests(kDetailStage).back().data()["id"], std::to_string(id));
  EXPECT_EQ(row(id)["status"], 3);
  EXPECT_EQ(d->customer()->status, 3);
  EXPECT_EQ(shown(d->stageLabel()), "签约成功");
  EXPECT_TRUE(list->isNeedDisplay());
  const auto lists = server->requestCount(ZOVCustomerManager::kListPath);
  nav()->popViewControllerAnimated(false);
  settle();
  EXPECT_EQ(server->requestCount(ZOVCustomerManager::kListPath), lists + 1) << "the list reloads on return";
}

TEST_F(CustomerDetail, AFollowerIsRefusedAStageChange) {
  signInAs(kDetailZhang);
  // A joint follower sees the customer but may not change its stage: the server's refusal
  // shows and the stage stays.
  const auto boss = (*server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {standin::users::kDemoMobile}))["id"];
  const auto theirs = standin::customers::addCustomer(server->db(), {myCompany(), boss.get<std::int64_t>(), "合作客户", 0,
                                                                     "", 0, 0, 1700000000});
  standin::customers::addFollower(server->db(), theirs, me());
  auto d = openById(static_cast<std::int32_t>(theirs));
  ASSERT_TRUE(d->customer());
  server->clearRecord();
  chooseStage(*d, 4);
  settle();
  EXPECT_EQ(server->requestCount(kDetailStage), 1u);
  EXPECT_EQ(h.promptText(), "无权操作");
  EXPECT_EQ(d->customer()->status, 0);
  EXPECT_EQ(shown(d->stageLabel()), "初步跟进");
  EXPECT_EQ(row(theirs)["status"], 0);
}

// Each contact row has its own call button; "确定" hands that row's number to the
// telephone service as a "tel:" address, "取消" nothing. The strip scrolls with three.
TEST_F(CustomerDetail, ACallButtonAsksAndDialsThatRowsNumber) {
  signInAs();
  const auto id = addCustomer("三位联系人", 0, 3);
  auto d = openById(static_cast<std::int32_t>(id));
  ASSERT_TRUE(d->contactsStrip());
  EXPECT_EQ(d->contactsStrip()->contentSize().height, 120);
  EXPECT_EQ(d->contactsStrip()->frame(), CustomerDetailLook::kContactsStrip);
  ASSERT_TRUE(d->callButton(2));
  EXPECT_FALSE(d->callButton(3));
  d->contactsStrip()->setContentOffset({0, 80});
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(d->callButton(2)));
  h.advance(0.5);
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "确定要拔打13911110002？");
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"取消", "确定"}));
  ASSERT_TRUE(h.tapAlertButton("取消"));
  h.advance(0.5);
  EXPECT_TRUE(dialled.empty());
  ASSERT_TRUE(h.tap(d->callButton(2)));
  h.advance(0.5);
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  EXPECT_EQ(dialled, (std::vector<std::string>{"tel:13911110002"}));
}

// The form edits the very record; after its save the detail fetches the customer and
// writes the server's version into the same record (the list's row), so a new contact
// carries its id and can be edited again; a failed fetch keeps what was saved. Back on the
// list, the row shows the saved name without a reload.
TEST_F(CustomerDetail, AfterTheFormsSaveTheRecordTakesTheServersVersion) {
  signInAs();
  const auto id = addCustomer("明远贸易", 0, 1);
  std::shared_ptr<ZOVCustomerViewController> list;
  auto d = openFromList("明远贸易", &list);
  ASSERT_TRUE(d);
  const auto record = d->customer();
  for (const bool fetchFails : {false, true}) {
    SCOPED_TRACE(fetchFails ? "the fetch fails" : "the fetch answers");
    ASSERT_TRUE(h.tap(d->titleTapArea()));
    h.advance(0.5);
    auto form = std::dynamic_pointer_cast<ZOVCustomer_addController>(h.topScreen());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->customer(), record) << "the same record, in edit mode";
    EXPECT_FALSE(form->isShow());
    const std::string name = fetchFails ? "明远贸易（二）" : "明远贸易集团";
    form->nameField()->setText(name);
    form->messArray().push_back({{"name", "新人"}, {"telephone", "13900000000"}, {"id", ""}, {"operate", "i"}});
    if (fetchFails) server->addFault(Fault::drop(kDetailGet));
    server->clearRecord();
    ASSERT_TRUE(h.tap(form->saveButton()));
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kDetailSave) == 1 && fstest::idle(); }, 30));
    h.advance(1.1);  // the form goes back 1 s after its prompt
    ASSERT_EQ(h.topScreen(), d);
    EXPECT_EQ(shown(d->nameLabel()), name) << "what the form wrote, at once";
    settle();
    EXPECT_EQ(server->requestCount(kDetailGet), 1u);
    EXPECT_EQ(d->customer(), record) << "still the list's record";
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(shown(d->nameLabel()), name);
    const auto& stored = record->customerContactEntityList;
    ASSERT_TRUE(stored.is_array());
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.back()["name"], "新人");
    if (fetchFails) {
      EXPECT_EQ(h.promptText(), "网络好像有点问题");
      EXPECT_EQ(Utility::legalString(stored.back()["id"]), "") << "the saved values stay";
    } else {
      EXPECT_EQ(stored.size(), 2u);
      EXPECT_NE(Utility::legalString(stored.back()["id"]), "") << "the new contact carries its id: " << stored.dump();
    }
    h.advance(2.5);
  }

  server->clearRecord();
  d->back();
  h.advance(0.5);
  ASSERT_EQ(h.topScreen(), list);
  const auto at = std::find(list->messArray().begin(), list->messArray().end(), record);
  ASSERT_NE(at, list->messArray().end());
  const auto cell = std::dynamic_pointer_cast<ZOVCustomerCell>(
      list->tableView()->cellForRowAtIndexPath(IndexPath::forRow(static_cast<int>(at - list->messArray().begin()), 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->nameLabel()->text(), "明远贸易（二）") << "the row as saved";
  EXPECT_TRUE(h.labelWithText("明远贸易（二）"));
  EXPECT_EQ(server->requestCount(ZOVCustomerManager::kListPath), 0u) << "no reload for it";
}

// The attachments tab: its own list of the customer's files under the header, the bottom
// button reading "添加附件"; a picture taken goes up as the customer's file, the counter
// grows by one and the list shows it; a downloaded file previews in the client's viewer
// under the name the download gave it.
TEST_F(CustomerDetail, AttachmentsTabUploadsAPictureAndPreviewsADownloadedFile) {
  signInAs();
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 800, 600));
  const auto id = addCustomer("附件客户", 0, 0);
  auto d = openById(static_cast<std::int32_t>(id));
  ASSERT_TRUE(h.tap(d->tabButton(Detail::kAttachmentTab)));
  settle();
  ASSERT_TRUE(d->attachmentView());
  EXPECT_EQ(d->attachmentView()->frame(), (Rect{0, 152, 320, 568 - 52 - 64}));
  EXPECT_EQ(d->bottomButton()->currentTitle(), Detail::kAddAttachment);
  EXPECT_EQ(server->requests(kDetailFiles).back().data()["customerId"], std::to_string(id));
  EXPECT_TRUE(d->attachmentView()->messArray().empty());

  ASSERT_TRUE(h.tap(d->bottomButton()));
  h.advance(0.5);
  auto sheet = d->upload()->pictureOperator()->sheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  for (int i = 0; i < sheet->numberOfButtons(); ++i)
    if (sheet->buttonTitleAtIndex(i) == "选图") ASSERT_TRUE(h.tap(sheet->buttonAtIndex(i)));
  h.advance(1);
  auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(d->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
  ASSERT_FALSE(picker->entries().empty());
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kDetailUpload) == 1 && fstest::idle(); }, 30));
  settle();
  EXPECT_EQ(server->requests(kDetailUpload).back().data()["customerId"], std::to_string(id));
  EXPECT_EQ(shown(d->counter(Detail::kAttachmentTab)), "1");
  EXPECT_EQ(d->customer()->attachmentNum, 1);
  ASSERT_EQ(d->attachmentView()->messArray().size(), 1u);
  EXPECT_FALSE(d->upload()->photo());

  // The file as the list's download stores it: the preview finds it by that name.
  const auto resource = d->attachmentView()->messArray()[0];
  const auto name = resource->cacheFileName();
  ASSERT_TRUE(name);
  const auto path = LocalFileManager::manager()->pathForShareresource(*name);
  ASSERT_TRUE(media::writeSamplePicture(path, 200, 100));
  d->lookContent(resource);
  h.advance(1);
  auto preview = std::dynamic_pointer_cast<services::FilePreviewController>(h.topScreen());
  ASSERT_TRUE(preview) << "the preview over the detail";
  EXPECT_EQ(preview->path(), path);
  EXPECT_EQ(d->curShareResource(), resource);
}

// The followers tab: its grid under the header; the add tile opens the staff picker with
// this customer; the colleague picked joins the grid before the add tile and the counter
// grows by one; picking the same colleague again is refused and changes nothing. An
// answer that names no follower still counts, and the grid asks for its list again.
TEST_F(CustomerDetail, AFollowerAddedThroughThePickerJoinsTheGridAndTheCounter) {
  signInAs();
  const auto id = addCustomer("跟进客户", 0, 0);
  auto d = openById(static_cast<std::int32_t>(id));
  ASSERT_TRUE(h.tap(d->tabButton(Detail::kFollowerTab)));
  settle();
  auto grid = d->pepoleView();
  ASSERT_TRUE(grid);
  EXPECT_EQ(grid->frame().origin, (Point{0, 152}));
  ASSERT_EQ(grid->tileCaptions().size(), 1u) << "only the add tile";
  EXPECT_EQ(d->bottomButton()->currentTitle(), Detail::kAddTrace);

  auto pick = [&](const std::string& name) {
    ASSERT_TRUE(h.tap(grid->tilePhotos().back()));
    h.advance(0.5);
    auto picker = std::dynamic_pointer_cast<ZOVCustomer_StaffViewController>(h.topScreen());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->curCustomer(), d->customer());
    settle();
    ASSERT_TRUE(h.runUntil([&] { return !picker->isGrouping() && !picker->keyArray().empty(); }, 30));
    h.window()->layoutIfNeeded();
    for (int section = 0; section < static_cast<int>(picker->keyArray().size()); ++section)
      for (int r = 0; r < picker->tableView()->numberOfRowsInSection(section); ++r) {
        const auto path = IndexPath::forRow(r, section);
        if (picker->memberAt(path)->realname() != name) continue;
        picker->tableView()->scrollToRowAtIndexPath(path, TableViewScrollPosition::Top, false);
        h.window()->layoutIfNeeded();
        ASSERT_TRUE(h.tap(picker->tableView()->cellForRowAtIndexPath(path)));
      }
    std::string offered;
    for (const auto& m : picker->messArray()) offered += m->realname() + " ";
    ASSERT_TRUE(picker->curIndexPath()) << name << " among " << offered;
    ASSERT_TRUE(h.tap(picker->navigationItem()->rightBarButtonItem()->customView()));
    h.advance(0.5);
    ASSERT_EQ(h.topScreen(), d);
    settle();
  };
  const auto colleague = (*server->db().queryOne("SELECT realname FROM users WHERE mobile = ?", {kDetailZhang}))["realname"]
                             .get<std::string>();
  server->clearRecord();
  pick(colleague);
  EXPECT_EQ(server->requestCount(ZOVCustomer_traceManager::kFollowerAddPath), 1u);
  EXPECT_FALSE(h.overlayShowing(Detail::kAddingFollower));
  EXPECT_EQ(shown(d->counter(Detail::kFollowerTab)), "1");
  std::vector<std::string> captions;
  for (const auto& c : grid->tileCaptions()) captions.push_back(c->text());
  EXPECT_EQ(captions, (std::vector<std::string>{colleague, "添加"}));
  h.advance(2.5);

  // The same colleague again: refused, nothing changes.
  pick(colleague);
  EXPECT_EQ(server->requestCount(ZOVCustomer_traceManager::kFollowerAddPath), 2u);
  EXPECT_TRUE(h.promptText().has_value());
  EXPECT_FALSE(h.overlayShowing(Detail::kAddingFollower));
  EXPECT_EQ(shown(d->counter(Detail::kFollowerTab)), "1");
  EXPECT_EQ(grid->tileCaptions().size(), 2u);
  h.advance(2.5);

  // Accepted without the follower: counted, no blank tile, the grid's list asked again.
  const auto manager = (*server->db().queryOne("SELECT realname, id FROM users WHERE mobile = ?", {"13800000002"}));
  standin::customers::addFollower(server->db(), id, manager["id"].get<std::int64_t>());
  server->addFault(Fault::answer(fstest::body(R"({"errorcode":0})"), ZOVCustomer_traceManager::kFollowerAddPath));
  const auto lists = server->requestCount(ZOVCustomer_traceManager::kFollowerListPath);
  pick(manager["realname"].get<std::string>());
  EXPECT_EQ(shown(d->counter(Detail::kFollowerTab)), "2");
  EXPECT_EQ(server->requestCount(ZOVCustomer_traceManager::kFollowerListPath), lists + 1);
  captions.clear();
  for (const auto& c : grid->tileCaptions()) captions.push_back(c->text());
  EXPECT_EQ(captions, (std::vector<std::string>{colleague, manager["realname"].get<std::string>(), "添加"}));
}

// Each request of the detail (the fetch, the stage, a follower, a reply, a sales record)
// failing every way the server and the network fail it: the text shows, no overlay stays,
// the screen still takes touches, and a refused session is renewed and the request sent
// once more, so a change is made once.
TEST_F(CustomerDetail, FailedRequestsLeaveTheScreenUsableAndReplaysActOnce) {
  signInAs();
  enum What { Fetch, Stage, Follower, Reply, Save };
  const char* const paths[] = {kDetailGet, kDetailStage, ZOVCustomer_traceManager::kFollowerAddPath,
                               "API/spot/message/add.do", ZOVCustomer_traceManager::kTraceAddPath};
  const struct {
    const char* name;
    What what;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"fetch refused", Fetch, Fault::refuse(3, "暂不可用", kDetailGet), "暂不可用"},
      {"fetch refused, no msg", Fetch, Fault::refuse(3, "", kDetailGet), "操作失败，请稍后再试"},
      {"fetch not JSON", Fetch, Fault::notJson(kDetailGet), "操作失败，请稍后再试"},
      {"fetch dropped", Fetch, Fault::drop(kDetailGet), "网络好像有点问题"},
      {"fetch after the session expired", Fetch, std::nullopt, std::nullopt},
      {"stage refused", Stage, Fault::refuse(3, "暂不可用", kDetailStage), "暂不可用"},
      {"stage refused, no msg", Stage, Fault::refuse(3, "", kDetailStage), "操作失败"},
      {"stage not JSON", Stage, Fault::notJson(kDetailStage), "操作失败，请稍后再试"},
      {"stage dropped", Stage, Fault::drop(kDetailStage), "网络好像有点问题"},
      {"stage after the session expired", Stage, std::nullopt, "修改成功"},
      {"follower refused", Follower, Fault::refuse(3, "暂不可用", paths[Follower]), "暂不可用"},
      {"follower refused, no msg", Follower, Fault::refuse(3, "", paths[Follower]), "操作失败，请稍后再试"},
      {"follower not JSON", Follower, Fault::notJson(paths[Follower]), "操作失败，请稍后再试"},
      {"follower dropped", Follower, Fault::drop(paths[Follower]), "网络好像有点问题"},
      {"follower after the session expired", Follower, std::nullopt, std::nullopt},
      {"reply refused", Reply, Fault::refuse(3, "暂不可用", paths[Reply]), "暂不可用"},
      {"reply refused, no msg", Reply, Fault::refuse(3, "", paths[Reply]), "操作失败"},
      {"reply not JSON", Reply, Fault::notJson(paths[Reply]), "操作失败，请稍后再试"},
      {"reply dropped", Reply, Fault::drop(paths[Reply]), "网络好像有点问题"},
      {"reply after the session expired", Reply, std::nullopt, std::nullopt},
      {"record refused", Save, Fault::refuse(3, "暂不可用", paths[Save]), "暂不可用"},
      {"record refused, no msg", Save, Fault::refuse(3, "", paths[Save]), "操作失败"},
      {"record not JSON", Save, Fault::notJson(paths[Save]), "操作失败，请稍后再试"},
      {"record dropped", Save, Fault::drop(paths[Save]), "网络好像有点问题"},
      {"record after the session expired", Save, std::nullopt, std::nullopt},
  };
  const auto staffId = (*server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {kDetailZhang}))["id"];
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto id = addCustomer("客户" + std::to_string(++n), 0, 0);
    const auto visit = standin::customers::addVisit(server->db(), {id, me(), "拜访", "北京", 1700000000});
    server->clearRecord();
    auto arm = [&] {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
    };
    if (c.what == Fetch) arm();
    auto d = openById(static_cast<std::int32_t>(id));
    const bool fetched = !(c.what == Fetch && c.fault);
    ASSERT_EQ(static_cast<bool>(d->customer()), fetched);
    if (c.what == Stage) {
      arm();
      chooseStage(*d, 2);
    } else if (c.what == Follower) {
      arm();
      d->selectStaffCallBack("张伟", static_cast<std::int32_t>(staffId.get<std::int64_t>()));
    } else if (c.what == Reply) {
      settle();
      ASSERT_FALSE(d->traceView()->messArray().empty());
      d->replyTrace(d->traceView()->messArray()[0]);
      d->commentBar()->commentFile()->setText("好的");
      arm();
      ASSERT_TRUE(h.tap(d->commentBar()->sendButton()));
    } else if (c.what == Save) {
      ASSERT_TRUE(h.tap(d->bottomButton()));
      h.advance(1.1);
      d->writeInfoView()->contentTextView()->setText("拜访记录");
      arm();
      ASSERT_TRUE(h.tap(d->writeInfoView()->saveButton()));
    }
    settle();
    h.pump();
    if (c.prompt) EXPECT_EQ(h.promptText(), c.prompt);
    else if (c.what != Reply && c.what != Save) EXPECT_FALSE(h.promptText());
    for (const auto& overlay : h.visibleOverlays())
      EXPECT_TRUE(overlay->labelText() != Detail::kLoading && overlay->labelText() != Detail::kAddingFollower &&
                overlay->labelText() != customer_writeInfoView::kSaving)
          << "the loading overlay stays: " << overlay->labelText();
    const bool replayed = !c.fault;
    EXPECT_EQ(server->requestCount(paths[c.what]), replayed ? 2u : 1u);
    if (c.what == Stage) {
      EXPECT_EQ(row(id)["status"], replayed ? 2 : 0);
      EXPECT_EQ(d->customer()->status, replayed ? 2 : 0);
      EXPECT_EQ(shown(d->stageLabel()), replayed ? "正式报价" : "初步跟进");
    }
    if (c.what == Reply) {
      EXPECT_EQ(standin::messages::countFor(server->db(), myCompany(), 2, visit), replayed ? 1 : 0);
      EXPECT_EQ(d->commentBar()->commentFile()->text(), replayed ? "" : "好的") << "a failed reply keeps its text";
    }
    if (c.what == Save) {
      EXPECT_EQ(d->customer()->traceNum, replayed ? 2 : 1);
      EXPECT_EQ(d->writeInfoView()->contentTextView()->text(), replayed ? "" : "拜访记录");
      h.advance(1.5);
      EXPECT_EQ(static_cast<bool>(d->writeInfoView()->superview()), !replayed) << "closed only after a save";
      if (!replayed) {
        d->writeInfoView()->dismiss();  // the user closes it to go on
        h.advance(0.5);
      }
    }
    if (c.what == Follower) {
      EXPECT_EQ(d->customer()->followerNum, replayed ? 1 : 0);
      EXPECT_EQ(shown(d->counter(Detail::kFollowerTab)), replayed ? "1" : "0");
    }
    h.advance(2.5);
    // The screen takes touches: the tabs switch (with a record), the back button works.
    if (fetched) {
      ASSERT_TRUE(h.tap(d->tabButton(Detail::kAttachmentTab)));
      settle();
      EXPECT_EQ(d->bottomButton()->currentTitle(), Detail::kAddAttachment);
    }
    ASSERT_TRUE(h.tap(d->navigationItem()->leftBarButtonItem()->customView()));
    h.advance(0.5);
    EXPECT_NE(h.topScreen(), d);
    nav()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// The visits through the detail: the list under the header; scrolling it up moves the root
// up by 100 points and back at its top gives the room back; a row's reply button fills
// the comment bar with "回复<name>:" over the keyboard, an empty reply is refused, a sent
// one is stored as a reply to that visit and the list starts again from page 1; the
// bottom button's popup saves a sales record, counted in the header, and closes a second
// later (docs/screens/customer-visits.png, visit-comment-bar.png and
// sales-record-popup.png are copies of the pictures taken here).
TEST_F(CustomerDetail, VisitsRepliesAndASalesRecordThroughTheDetail) {
  signInAs();
  const auto id = addCustomer("北京明远贸易有限公司", 1, 1);
  const auto start = static_cast<std::int64_t>(fstest::kDefaultStart);
  standin::customers::addVisit(server->db(), {id, me(), "电话沟通报价细节", "北京", start - 7200});
  const auto visit = standin::customers::addVisit(server->db(), {id, me(), "带样品再次拜访，约好下周签约", "北京", start - 3600},
                                                  {116.4, 39.9, {"pictures/avatar1.png", "pictures/avatar2.png"}, "files/visit.amr"});
  standin::messages::addMessage(server->db(), myCompany(), me(), 2, visit, "客户很满意", start - 1800);
  auto d = openById(static_cast<std::int32_t>(id));
  auto visits = d->traceView();
  ASSERT_TRUE(visits);
  EXPECT_EQ(visits->frame(), (Rect{0, 152, 320, 568 - 52 - 64}));
  ASSERT_EQ(visits->messArray().size(), 2u);
  EXPECT_EQ(visits->messArray()[0]->traceID, visit) << "newest first";

  // Room for the list, and back.
  visits->tableView()->setContentOffset({0, 30});
  h.advance(0.5);
  EXPECT_EQ(d->rootView()->contentOffset().y, 100);
  EXPECT_EQ(d->bottomBar()->frame().y(), 100 + 568 - 103) << "the bottom bar stays at the foot";
  visits->tableView()->setContentOffset({0, 0});
  h.advance(0.5);
  EXPECT_EQ(d->rootView()->contentOffset().y, 0);

  // The open row with its reply.
  auto row = std::dynamic_pointer_cast<ZOVCustomer_traceCell>(visits->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(row);
  ASSERT_TRUE(h.tap(row->repliesButton()));
  settle();
  h.advance(2);
  EXPECT_FALSE(h.screenshot("customer-visits").empty());

  // A reply through the comment bar.
  row = std::dynamic_pointer_cast<ZOVCustomer_traceCell>(visits->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
  ASSERT_TRUE(h.tap(row->replyButton()));
  h.advance(0.5);
  auto bar = d->commentBar();
  EXPECT_FALSE(bar->writeCommentView()->isHidden());
  EXPECT_EQ(bar->commentFile()->text(), "回复" + visits->messArray()[0]->userName + ":");
  EXPECT_EQ(bar->refId(), visit);
  EXPECT_EQ(bar->writeCommentView()->frame().y(), 568 - 108 - Keyboard::kHeight);
  EXPECT_FALSE(h.screenshot("visit-comment-bar").empty());
  bar->commentFile()->setText("");
  ASSERT_TRUE(h.tap(bar->sendButton()));
  EXPECT_EQ(h.promptText(), "评论内容不能为空");
  h.advance(2.5);
  bar->commentFile()->setText("下周一起去签约");
  server->clearRecord();
  ASSERT_TRUE(h.tap(bar->sendButton()));
  settle();
  ASSERT_EQ(server->requestCount("API/spot/message/add.do"), 1u);
  const auto sent = server->requests("API/spot/message/add.do").back().data();
  EXPECT_EQ(sent["refType"], "2");
  EXPECT_EQ(sent["refId"], std::to_string(visit));
  EXPECT_EQ(standin::messages::countFor(server->db(), myCompany(), 2, visit), 2);
  EXPECT_EQ(server->requestCount(ZOVCustomer_traceManager::kTraceListPath), 1u) << "the list from page 1";
  EXPECT_EQ(server->requests(ZOVCustomer_traceManager::kTraceListPath).back().data()["page"], "1");
  EXPECT_TRUE(bar->writeCommentView()->isHidden()) << "the bar goes with the keyboard";
  EXPECT_EQ(d->currentTab(), Detail::kTraceTab);
  h.advance(2.5);

  // A sales record through the bottom button's popup.
  ASSERT_TRUE(h.tap(d->bottomButton()));
  h.advance(1.1);
  auto popup = d->writeInfoView();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->superview(), d->rootView());
  // Typing into the popup is no reply: the comment bar stays down and only the popup dims.
  ASSERT_TRUE(h.tap(popup->contentTextView()) && h.type("第三次拜访，签订合同"));
  h.advance(0.5);
  EXPECT_TRUE(Keyboard::shared().isVisible());
  EXPECT_EQ(popup->contentTextView()->text(), "第三次拜访，签订合同");
  EXPECT_TRUE(bar->writeCommentView()->isHidden()) << "no comment field under the popup";
  EXPECT_TRUE(bar->useractionButton()->isHidden()) << "dimmed once, by the popup alone";
  EXPECT_EQ(popup->controlForDismiss()->superview(), d->rootView());
  EXPECT_FALSE(h.screenshot("sales-record-popup").empty());
  server->clearRecord();
  ASSERT_TRUE(h.tap(popup->saveButton()));
  settle();
  ASSERT_EQ(server->requestCount(ZOVCustomer_traceManager::kTraceAddPath), 1u);
  EXPECT_EQ(server->requests(ZOVCustomer_traceManager::kTraceAddPath).back().data()["customerId"], std::to_string(id));
  EXPECT_EQ(shown(d->counter(Detail::kTraceTab)), "3");
  EXPECT_EQ(d->customer()->traceNum, 3);
  h.advance(1.5);
  EXPECT_FALSE(popup->superview()) << "closed a second later";
  EXPECT_EQ(visits->messArray().size(), 3u);
}

// The popup dims what is seen however far the root has scrolled, before it opened or while
// it is open: the bottom bar at the foot of the visible area lies under the dimming, and a
// finger there closes the popup instead of reaching the bar's button.
TEST_F(CustomerDetail, ThePopupsDimmingFollowsTheRootsScroll) {
  signInAs();
  const auto id = addCustomer("明远贸易", 0, 0);
  for (int i = 0; i < 3; ++i)
    standin::customers::addVisit(server->db(), {id, me(), "拜访" + std::to_string(i), "北京", 1773100000 + i});
  auto d = openById(static_cast<std::int32_t>(id));
  ASSERT_TRUE(d->traceView());
  for (const bool scrolledFirst : {true, false}) {
    SCOPED_TRACE(scrolledFirst ? "scrolled, then opened" : "opened, then scrolled");
    if (scrolledFirst) {
      d->traceView()->tableView()->setContentOffset({0, 30});
      h.advance(0.5);
    }
    ASSERT_TRUE(h.tap(d->bottomButton()));
    h.advance(1.1);
    if (!scrolledFirst) {
      d->rootView()->setContentOffset({0, 100});
      h.advance(0.1);
    }
    ASSERT_EQ(d->rootView()->contentOffset().y, 100);
    auto popup = d->writeInfoView();
    ASSERT_TRUE(popup && popup->superview());
    const auto dimming = popup->controlForDismiss();
    EXPECT_TRUE(dimming->frame().containsRect(d->rootView()->bounds())) << ::testing::PrintToString(dimming->frame());
    EXPECT_TRUE(dimming->frame().containsRect(d->bottomBar()->frame()));
    const auto centre = [](const std::shared_ptr<View>& v) {
      return v->convertPoint({v->bounds().midX(), v->bounds().midY()}, nullptr);
    };
    const Point onBar = centre(d->bottomButton());
    EXPECT_EQ(h.window()->hitTest(onBar).get(), dimming.get()) << "the bar takes no touches under the popup";
    EXPECT_EQ(h.window()->hitTest(centre(popup->saveButton())).get(), popup->saveButton().get());
    h.touchDown(onBar);
    h.touchUp(onBar);
    h.advance(0.5);
    EXPECT_FALSE(popup->superview()) << "the dimming's tap closes the popup, nothing opens it again";
    d->rootView()->setContentOffset({0, 0});
    h.advance(0.5);
  }
}

// The detail's header with its stage sheet open (docs/screens/customer-stage-sheet.png is
// a copy of this picture), and the header alone.
TEST_F(CustomerDetail, Screenshot) {
  signInAs();
  const auto id = addCustomer("北京明远贸易有限公司", 2, 3);
  server->db().run("UPDATE customers SET user_id = ? WHERE id = ?", {me(), id});
  for (const char* mobile : {"13800000002", kDetailZhang, "13800000004"})
    standin::customers::addFollower(
        server->db(), id, (*server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {mobile}))["id"].get<std::int64_t>());
  auto d = openById(static_cast<std::int32_t>(id));
  ASSERT_TRUE(d->customer());
  h.advance(3);
  EXPECT_FALSE(h.screenshot("customer-detail-header").empty());
  ASSERT_TRUE(h.tap(d->stageButton()));
  h.advance(1);
  EXPECT_FALSE(h.screenshot("customer-stage-sheet").empty());
  d->stageSheet()->docancel();
  h.advance(1);

  // The followers tab with three colleagues (docs/screens/customer-followers.png).
  ASSERT_TRUE(h.tap(d->tabButton(Detail::kFollowerTab)));
  settle();
  h.advance(3);
  ASSERT_EQ(d->pepoleView()->tileCaptions().size(), 4u);
  EXPECT_FALSE(h.screenshot("customer-followers").empty());
}
