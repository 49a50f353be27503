// The daily report editor end to end on virtual time, opened from the home's menu against
// the stand-in server: the day's summary and counts, the hint, a change of day, photos from
// the camera, the library and several at once, the voice note through its sheet, saving,
// the failures of each request, the customers list and the managers while a picker is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Model/PhotoObj.h"
#include "Home/EcouseListView.h"
#include "Home/ZOVViewController.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Reports/ZOVWorkReport_createViewController.h"
#include "Reports/ZOVWorkReport_historyViewController.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Toolkit/KZIPCAlbumsController.h"
#include "Toolkit/KZIPCAssetsController.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/UserAvatarView.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"
#include "platform/media/audio_devices.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/reports.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"
#include "support/voice_samples.h"
#include "support/voice_sheet.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Editor = ZOVWorkReport_createViewController;

namespace {

constexpr const char* kEditorStatistics = ZOVWorkReportManager::kStatisticsPath;
constexpr const char* kEditorAdd = ZOVWorkReportManager::kAddPath;
constexpr const char* kEditorImage = "API/spot/resource/image/add.do";
constexpr const char* kEditorVoice = "API/spot/resource/voice/add.do";

// A statistics answer of the server's form.
standin::Reply editorStatistics(int traceNum, int instructionNum, const json& customers, int hint = 0,
                                const std::string& msg = "") {
  json reply = {{"errorcode", 0},
                {"ret",
                 {{"traceNum", traceNum},
                  {"instructionNum", instructionNum},
                  {"customerTracesList", customers},
                  {"hint", hint}}}};
  if (!msg.empty()) reply["msg"] = msg;
  return fstest::body(reply.dump());
}

json editorCustomers(int n) {
  json list = json::array();
  for (int i = 1; i <= n; ++i)
    list.push_back({{"customerId", 100 + i}, {"customerName", "客户" + std::to_string(i)}, {"status", i % 6},
                    {"traceNum", i}});
  return list;
}

// The strip's cell of the picture at `column`.
std::shared_ptr<UserAvatarView> editorStripColumn(Editor& e, int column) {
  return std::dynamic_pointer_cast<UserAvatarView>(
      e.photoList()->tableView()->contentTV()->cellForRowAtIndexPath(IndexPath::forRow(column, 0)));
}

std::string summary(int traces, int instructions) {
  return "日报总结:个人销售记录" + std::to_string(traces) + "条,个人轨迹" + std::to_string(instructions) + "条\r\n";
}

class ReportEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures = fs::path(h.sandbox()) / "Pictures";
    camera = fs::path(h.sandbox()) / "camera";
    fs::create_directories(pictures);
    fs::create_directories(camera);
    setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);
    setenv("FIELDSTAFF_CAMERA_DIR", camera.c_str(), 1);
    media::AudioDevices::setInputFile(fstest::writeVoiceWav("editor.wav", 70));
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn();
  }
  void TearDown() override {
    unsetenv("FIELDSTAFF_PICTURES_DIR");
    unsetenv("FIELDSTAFF_CAMERA_DIR");
    media::AudioDevices::setInputFile("");
  }

  // The editor opened from the home's menu entry, its statistics answered.
  std::shared_ptr<Editor> open() {
    if (!tapMenuEntry()) return nullptr;
    auto editor = std::dynamic_pointer_cast<Editor>(h.topScreen());
    EXPECT_TRUE(editor);
    if (editor) settle();
    return editor;
  }
  // The home's "一键日报" entry, tapped.
  bool tapMenuEntry() {
    std::shared_ptr<CustomActionSheetButton> entry;
    for (const auto& b : client->home()->classView()->buttons())
      if (b->tag() == 2) entry = b;
    EXPECT_TRUE(entry) << "the menu offers the daily report";
    if (!entry || !h.tap(entry)) return false;
    h.advance(0.5);
    return true;
  }
  // Every answer handled, then the screen's short delays.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.1);
  }
  // The alert on screen has this title; taps the button.
  void answerAlert(const std::string& title, const std::string& button) {
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert) << "an alert " << title;
    EXPECT_EQ(alert->title(), title);
    ASSERT_TRUE(h.tapAlertButton(button));
    h.advance(0.5);
  }
  json lastData(const char* path) {
    const auto requests = server->requests(path);
    return requests.empty() ? json() : requests.back().data();
  }
  // The report rows the server holds.
  int storedReports() {
    const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM reports WHERE user_id = ? AND day = ?",
                                           {me(), standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart))});
    return row ? (*row)["n"].get<int>() : -1;
  }

  // The signed-in person's id and company.
  std::int64_t me() { return text::intValue(ESettingManager::manager()->UserInforid()); }
  std::int64_t myCompany() { return text::intValue(ESettingManager::manager()->UserInforCompanyId()); }
  // Two customers visited three times and two trace entries on the virtual day; returns
  // what the server counts for that day (with whatever else the person did on it).
  standin::customers::DayOfVisits seedDay(std::int64_t* instructions) {
    auto& db = server->db();
    const auto moment = static_cast<std::int64_t>(fstest::kDefaultStart);
    const auto shop = standin::customers::addCustomer(db, {myCompany(), me(), "百货商店", 2, "", 0, 0, moment - 86400});
    const auto bank = standin::customers::addCustomer(db, {myCompany(), me(), "银行", 4, "", 0, 0, moment - 86400});
    standin::customers::addVisit(db, {shop, me(), "拜访", "", moment - 3600});
    standin::customers::addVisit(db, {bank, me(), "拜访", "", moment - 1800});
    standin::customers::addVisit(db, {shop, me(), "回访", "", moment - 600});
    standin::instructions::addInstruction(db, {me(), "signin", "", "签到", 3, 0, 0, "", "", moment - 900});
    standin::instructions::addInstruction(db, {me(), "text", "到店", "", 3, 0, 0, "", "", moment - 300});
    const auto day = standin::instructions::dayStart(moment);
    *instructions = standin::instructions::countOfDay(db, me(), day);
    return standin::customers::visitsOfDay(db, me(), day);
  }
  std::int64_t storedUploads(const char* kind) {
    const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM resources WHERE user_id = ? AND kind = ?",
                                           {me(), std::string(kind)});
    return row ? (*row)["n"].get<std::int64_t>() : -1;
  }
  // One photo through the platform picker of the button `tag` (camera or library), the
  // picture at `entry`: uploaded, its id in the list.
  void pickOnePhoto(Editor& e, int tag, std::size_t entry) {
    const auto before = e.ImgStrList().size();
    ASSERT_TRUE(h.tap(e.taggedButton(tag)));
    h.advance(1);
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(e.presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    EXPECT_EQ(picker->sourceType(),
              tag == Editor::kCameraTag ? media::PickerSourceType::Camera : media::PickerSourceType::PhotoLibrary);
    EXPECT_TRUE(e.photoManager()) << "kept while the picker is up";
    ASSERT_GT(picker->entries().size(), entry);
    ASSERT_TRUE(h.tap(picker->entries()[entry].cell));
    h.advance(1);
    ASSERT_TRUE(h.runUntil([&] { return e.ImgStrList().size() == before + 1; }, 30));
    settle();
  }
  // Several photos at once through the albums' picker, the library's pictures at
  // `entries` in that order; its done button tapped.
  void pickAtOnce(Editor& e, const std::vector<std::size_t>& entries) {
    e.choosePhoto();
    h.advance(0.5);
    auto picker = e.multiPicker();
    ASSERT_TRUE(picker);
    auto albums = std::dynamic_pointer_cast<KZIPCAlbumsController>(picker->viewControllers().front());
    ASSERT_TRUE(albums);
    ASSERT_TRUE(h.runUntil([&] { return !albums->assetsGroups().empty(); }, 30));
    h.window()->layoutIfNeeded();
    ASSERT_TRUE(h.tap(albums->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
    auto grid = std::dynamic_pointer_cast<KZIPCAssetsController>(picker->topViewController());
    ASSERT_TRUE(grid);
    ASSERT_TRUE(h.runUntil([&] { return grid->isLoaded(); }, 30));
    h.window()->layoutIfNeeded();
    for (std::size_t i : entries) {
      ASSERT_LT(i, grid->assets().size());
      ASSERT_TRUE(h.tap(grid->assets()[i]));
      h.pump();
    }
    ASSERT_TRUE(h.tap(grid->doneButton()));
    EXPECT_FALSE(e.presentedViewController()) << "the picker closes at once";
  }
  // The voice sheet opened from the editor's voice button (tag 1003); holds the record
  // button `seconds` and sends the offered recording.
  void recordVoiceNote(Editor& e, double seconds) {
    ASSERT_TRUE(h.tap(e.taggedButton(Editor::kVoiceTag)));
    h.advance(0.5);
    auto sheet = e.voiceSheet();
    ASSERT_TRUE(sheet && sheet->window()) << "the voice sheet is up";
    recordInSheet(*sheet, seconds);
  }
  void recordInSheet(workReport_audioView& sheet, double seconds) { fstest::recordInSheet(h, sheet, seconds); }
  double storedSeconds(const std::string& address) { return fstest::storedSeconds(server, address); }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  fs::path pictures, camera;
};

}  // namespace

TEST_F(ReportEditor, OpensOnTodayWithTheDaysSummaryCountsAndHint) {
  const struct {
    int hint;
    bool alert;
  } cases[] = {{38, true}, {35, false}, {40, false}, {36, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    server->clearFaults();
    server->addFault(Fault::answer(editorStatistics(3, 5, editorCustomers(2), c.hint, "今天已经提交过日报"),
                                   kEditorStatistics));
    auto e = open();
    ASSERT_TRUE(e);
    // The moment the screen opened, in whole seconds.
    EXPECT_NEAR(e->MDate(), fstest::kDefaultStart, 30);
    EXPECT_EQ(lastData(kEditorStatistics)["date"], std::to_string(static_cast<long long>(std::floor(e->MDate()))));
    EXPECT_EQ(e->dayLabel()->text(), "日报日期       2026-03-10");
    EXPECT_EQ(e->contentTextView()->text(), summary(3, 5));
    EXPECT_EQ(e->traceNumLabe()->text(), "/3");
    EXPECT_EQ(e->instructionNumLabe()->text(), "/5");
    EXPECT_EQ(e->customerTraces(), editorCustomers(2));
    EXPECT_EQ(e->customersView()->frame(), (Rect{0, 359, 320, 108}));
    EXPECT_TRUE(e->customersView()->isHidden());
    EXPECT_FALSE(h.overlayShowing(Editor::kLoadingStatistics));
    if (!c.alert) {
      EXPECT_FALSE(h.visibleAlert());
      client->app->navigationController()->popViewControllerAnimated(true);
      h.advance(0.5);
      continue;
    }
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "今天已经提交过日报");
    EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"更新日报", "查看"}));
    answerAlert(Editor::kHintTitle, "查看");
    auto history = std::dynamic_pointer_cast<ZOVWorkReport_historyViewController>(h.topScreen());
    ASSERT_TRUE(history) << "查看 opens the history";
    client->app->navigationController()->popToRootViewControllerAnimated(true);
    h.advance(0.5);
  }
}

TEST_F(ReportEditor, TheReturnKeyIsRefusedAndAnEmptyTextIsNotSent) {
  server->addFault(Fault::answer(editorStatistics(0, 0, json::array()), kEditorStatistics));
  auto e = open();
  ASSERT_TRUE(e);
  // No customers, no counts: the summary with 0 and 0 and a customers view of no height.
  EXPECT_EQ(e->contentTextView()->text(), summary(0, 0));
  EXPECT_EQ(e->customersView()->frame().height(), 0);
  ASSERT_TRUE(h.tap(e->contentTextView()));
  ASSERT_TRUE(h.type("拜访"));
  EXPECT_TRUE(h.pressReturn());
  EXPECT_EQ(e->contentTextView()->text(), summary(0, 0) + "拜访") << "return inserts nothing";
  EXPECT_FALSE(e->contentTextView()->isFirstResponder()) << "return closes the keyboard";

  e->contentTextView()->setText("");
  ASSERT_TRUE(h.tap(e->saveControl()));
  answerAlert(Editor::kEmptyText, "确定");
  EXPECT_EQ(server->requestCount(kEditorAdd), 0u);
}

// Typed past the room of the text view, the text scrolls to the caret by whole lines: the
// line at the top is never cut, however many lines the text wraps into.
TEST_F(ReportEditor, TypedTextThatWrapsShowsItsTopLineWhole) {
  server->addFault(Fault::answer(editorStatistics(0, 0, json::array()), kEditorStatistics));
  auto e = open();
  ASSERT_TRUE(e);
  const auto& text = e->contentTextView();
  ASSERT_TRUE(h.tap(text));
  const double line = text->font().lineHeight();
  ASSERT_GT(line, 0);
  for (const char* typed : {"上午拜访两家客户", "，下午拜访三家客户，签订合同一份", "，明天继续跟进报价和样品的事情，",
                            "争取本周内完成签约并安排交货时间"}) {
    ASSERT_TRUE(h.type(typed));
    SCOPED_TRACE(text->text());
    // Where each line's top lies in the view: none begins above the view and ends in it.
    const double first = text->textContainerInset().top - text->contentOffsetY();
    for (double top = first; top < text->bounds().height(); top += line)
      EXPECT_FALSE(top < -0.01 && top + line > 0.01) << "a line cut at the top: " << top;
    const double caretBottom = text->caretRectInWindow().maxY() - text->convertRect(text->bounds(), nullptr).y();
    EXPECT_LE(caretBottom, text->bounds().height() + 0.01) << "the caret's line shows";
  }
  EXPECT_GT(text->contentOffsetY(), 0) << "the text did scroll";
}

TEST_F(ReportEditor, AChangeOfDayAsksFirstAndReloadsOnlyWhenConfirmed) {
  server->addFault(Fault::answer(editorStatistics(1, 2, editorCustomers(1)), kEditorStatistics, -1));
  auto e = open();
  ASSERT_TRUE(e);
  e->contentTextView()->setText("今天的工作");
  const auto asked = server->requestCount(kEditorStatistics);

  // Cancelling the question keeps text and day.
  ASSERT_TRUE(h.tap(e->dayControl()));
  EXPECT_EQ(h.visibleAlert()->tag(), Editor::kDayAlertTag);
  answerAlert(Editor::kResetQuestion, "取消");
  EXPECT_EQ(e->datePanel()->tag(), 0);
  EXPECT_FALSE(e->datePanel()->superview());

  // Confirming shows the panel on the screen's superview, once; cancelling it keeps all.
  ASSERT_TRUE(h.tap(e->dayControl()));
  answerAlert(Editor::kResetQuestion, "确定");
  EXPECT_EQ(e->datePanel()->tag(), 1);
  EXPECT_EQ(e->datePanel()->superview(), e->view()->superview());
  // Under the day row, which stays in sight, down to the screen's bottom: nothing of the
  // content peeks out half covered.
  const auto host = e->view()->superview();
  const Rect dayRow = e->dayControl()->convertRect(e->dayControl()->bounds(), host.get());
  EXPECT_EQ(e->datePanel()->frame(), (Rect{0, dayRow.maxY(), 320, host->bounds().height() - dayRow.maxY()}));
  EXPECT_EQ(dayRow.maxY(), 64 + ReportEditorLook::kDayRow.maxY());
  EXPECT_EQ(e->datePicker()->maximumDate(), e->MDate()) << "no day after the opening";
  ASSERT_TRUE(h.tap(e->dateToolbar()->viewForItem(*e->dateToolbar()->items()[0])));
  EXPECT_EQ(e->datePanel()->tag(), 0);
  EXPECT_FALSE(e->datePanel()->superview());
  EXPECT_EQ(e->contentTextView()->text(), "今天的工作");
  EXPECT_EQ(server->requestCount(kEditorStatistics), asked);

  // Picking the day before and "完成": the day's statistics replace the text.
  ASSERT_TRUE(h.tap(e->dayControl()));
  answerAlert(Editor::kResetQuestion, "确定");
  const double dayBefore = e->MDate() - 86400;
  e->datePicker()->setDate(dayBefore);
  ASSERT_TRUE(h.tap(e->dateToolbar()->viewForItem(*e->dateToolbar()->items()[2])));
  settle();
  EXPECT_EQ(e->datePanel()->tag(), 0);
  EXPECT_EQ(e->dayLabel()->text(), "日报日期       2026-03-09");
  EXPECT_EQ(lastData(kEditorStatistics)["date"], std::to_string(static_cast<long long>(std::floor(dayBefore))));
  EXPECT_EQ(e->contentTextView()->text(), summary(1, 2));

  // The picker keeps its day between showings; the same day again still reloads.
  ASSERT_TRUE(h.tap(e->dayControl()));
  answerAlert(Editor::kResetQuestion, "确定");
  EXPECT_EQ(e->datePicker()->date(), dayBefore);
  ASSERT_TRUE(h.tap(e->dateToolbar()->viewForItem(*e->dateToolbar()->items()[2])));
  settle();
  EXPECT_EQ(server->requestCount(kEditorStatistics), asked + 2);
}

TEST_F(ReportEditor, SaveOutcomesShowTheirTextAndOnlySuccessOpensTheHistory) {
  const struct {
    const char* name;
    Fault fault;
    std::string prompt;
    bool history;
  } cases[] = {
      {"success without msg", Fault::answer(fstest::body(R"({"errorcode":0})"), kEditorAdd), "操作成功", true},
      {"success with msg", Fault::answer(fstest::body(R"({"errorcode":0,"msg":"提交成功"})"), kEditorAdd), "提交成功",
       true},
      {"refused with msg", Fault::refuse(3, "没有权限", kEditorAdd), "没有权限", false},
      {"refused with an empty msg", Fault::refuse(3, "", kEditorAdd), "操作失败", false},
      {"not JSON", Fault::notJson(kEditorAdd), "数据出错", false},
      {"dropped", Fault::drop(kEditorAdd), "网络好像有点问题", false},
  };
  server->addFault(Fault::answer(editorStatistics(2, 4, editorCustomers(2)), kEditorStatistics, -1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = open();
    ASSERT_TRUE(e);
    server->addFault(c.fault);
    const auto before = server->requestCount(kEditorAdd);
    ASSERT_TRUE(h.tap(e->saveControl()));
    settle();
    EXPECT_EQ(server->requestCount(kEditorAdd), before + 1);
    EXPECT_EQ(h.promptText(), c.prompt);
    h.advance(1.0);
    EXPECT_EQ(std::dynamic_pointer_cast<ZOVWorkReport_historyViewController>(h.topScreen()) != nullptr, c.history);
    if (!c.history) {
      // Still usable: the save control sends again.
      EXPECT_EQ(h.topScreen(), e);
      EXPECT_TRUE(h.visibleOverlays().empty() || !h.overlayShowing(Editor::kLoadingStatistics));
    }
    h.advance(2);
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

TEST_F(ReportEditor, NewStatisticsCloseAnOpenCustomersListAndTheContentGrowsWithIt) {
  server->addFault(Fault::answer(editorStatistics(3, 1, editorCustomers(3)), kEditorStatistics));
  auto e = open();
  ASSERT_TRUE(e);
  const Rect location = e->locationView()->frame(), below = e->emailView()->frame();
  EXPECT_EQ(e->contentView()->contentSize().height, 700);

  ASSERT_TRUE(h.tap(e->customersToggle()));
  EXPECT_FALSE(e->isHide());
  h.advance(ReportEditorLook::kToggleDuration);
  EXPECT_FALSE(e->customersView()->isHidden());
  EXPECT_EQ(e->locationView()->frame(), location.offsetBy(0, 3 * 54));
  EXPECT_EQ(e->emailView()->frame(), below.offsetBy(0, 3 * 54));
  EXPECT_EQ(e->contentView()->contentSize().height, 700 + 3 * 54) << "the open list is reachable";
  EXPECT_GE(e->contentView()->contentSize().height, e->emailView()->frame().maxY());

  // A new day's statistics (one customer) while the list is open: closed first, so the
  // areas below come back to their places and the next opening moves them by one row.
  server->addFault(Fault::answer(editorStatistics(1, 1, editorCustomers(1)), kEditorStatistics));
  ASSERT_TRUE(h.tap(e->dayControl()));
  answerAlert(Editor::kResetQuestion, "确定");
  ASSERT_TRUE(h.tap(e->dateToolbar()->viewForItem(*e->dateToolbar()->items()[2])));
  settle();
  EXPECT_TRUE(e->isHide());
  EXPECT_TRUE(e->customersView()->isHidden());
  EXPECT_EQ(e->locationView()->frame(), location);
  EXPECT_EQ(e->emailView()->frame(), below);
  EXPECT_EQ(e->contentView()->contentSize().height, 700);
  ASSERT_TRUE(h.tap(e->customersToggle()));
  h.advance(ReportEditorLook::kToggleDuration);
  EXPECT_EQ(e->locationView()->frame(), location.offsetBy(0, 54));

  // Closing again: back in place, the list hidden.
  ASSERT_TRUE(h.tap(e->customersToggle()));
  h.advance(ReportEditorLook::kToggleDuration);
  EXPECT_TRUE(e->customersView()->isHidden());
  EXPECT_EQ(e->locationView()->frame(), location);
  EXPECT_EQ(e->contentView()->contentSize().height, 700);
}

TEST_F(ReportEditor, ManagersOutliveAPickerOverTheScreenButNotTheScreensLeaving) {
  // The statistics stall; a picker covers the screen meanwhile; the answer still arrives.
  server->addFault(Fault::stall(kEditorStatistics));
  ASSERT_TRUE(tapMenuEntry());
  auto e = std::dynamic_pointer_cast<Editor>(h.topScreen());
  ASSERT_TRUE(e);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorStatistics) == 1; }));
  e->choosePhoto();
  h.advance(0.5);
  ASSERT_EQ(e->presentedViewController(), e->multiPicker());
  EXPECT_TRUE(e->reportManager());
  server->releaseStalls();
  settle();

  // Cancelling the picker closes it at once; the screen keeps what it had.
  auto back = e->multiPicker()->navigationBar()->topItem()->leftBarButtonItem();
  ASSERT_TRUE(back && back->customView());
  ASSERT_TRUE(h.tap(back->customView()));
  h.advance(0.5);
  EXPECT_FALSE(e->presentedViewController());
  EXPECT_EQ(h.topScreen(), e);
  // The answer reached the screen while the picker was up (its summary, or its refusal's
  // prompt): the request was not cancelled.
  EXPECT_TRUE(e->contentTextView()->text().starts_with("日报总结:") || h.promptText().has_value());

  // Coming back from the history reloads nothing.
  e->contentTextView()->setText("写好的日报");
  const auto asked = server->requestCount(kEditorStatistics);
  e->gohistory();
  h.advance(0.5);
  EXPECT_FALSE(e->reportManager()) << "left for the history: the managers are let go of";
  client->app->navigationController()->popViewControllerAnimated(true);
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), e);
  EXPECT_EQ(e->contentTextView()->text(), "写好的日报");
  EXPECT_EQ(server->requestCount(kEditorStatistics), asked);
}

TEST_F(ReportEditor, PhotosFromTheCameraTheLibraryAndSeveralAtOnceKeepTheirIdsInOrder) {
  server->addFault(Fault::answer(editorStatistics(0, 1, json::array()), kEditorStatistics));
  ASSERT_TRUE(media::writeSamplePicture((camera / "IMG_0001.jpg").string(), 1600, 1200));
  for (int i = 1; i <= 4; ++i)
    ASSERT_TRUE(media::writeSamplePicture((pictures / ("IMG_000" + std::to_string(i) + ".jpg")).string(),
                                          800 + 100 * i, 600));
  auto e = open();
  ASSERT_TRUE(e);

  // One from the camera (1002) and one from the library (1001): the platform picker, the
  // picture fitted into 300 x 300, one upload each.
  for (int tag : {Editor::kCameraTag, Editor::kLibraryTag}) {
    SCOPED_TRACE(tag);
    pickOnePhoto(*e, tag, 0);
  }
  ASSERT_EQ(server->requestCount(kEditorImage), 2u);
  ASSERT_EQ(e->ImgStrList().size(), 2u);
  EXPECT_EQ(e->photoList()->commentArray()->size(), 2u);
  EXPECT_EQ(e->photoList()->commentArray()->at(1)->imgURL(), e->ImgStrList()[1]);
  EXPECT_FALSE(e->photo()) << "nothing pending once answered";

  // Three at once from the albums: uploaded in the picked order, ids in answer order.
  pickAtOnce(*e, {2, 0, 1});
  EXPECT_TRUE(h.overlayShowing(Editor::kUploading));
  ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 5; }, 60));
  settle();
  EXPECT_EQ(server->requestCount(kEditorImage), 5u);
  EXPECT_TRUE(h.visibleOverlays().empty() || !h.overlayShowing(Editor::kUploading));
  // Each stored at the screen's pixels at most, from the photo picked.
  const auto uploads = server->requests(kEditorImage);
  for (std::size_t i = 2; i < 5; ++i) {
    ASSERT_EQ(uploads[i].files.size(), 1u);
    EXPECT_EQ(uploads[i].files[0].fileName, "image.jpg");
  }
  EXPECT_EQ(e->photoList()->commentArray()->size(), 5u);

  // A tap on the second photo in the strip removes it and its id, asks nothing and sends
  // nothing.
  const auto ids = e->ImgStrList();
  // Counted apart from picture downloads: the strip may still be fetching the pictures it
  // shows, which is not the removal's doing.
  const auto posted = [&] {
    const auto all = server->requests();
    return std::count_if(all.begin(), all.end(), [](const auto& r) { return r.method == "POST"; });
  };
  const auto requestsBeforeRemoval = posted();
  h.window()->layoutIfNeeded();
  auto second = editorStripColumn(*e, 1);
  ASSERT_TRUE(second);
  ASSERT_TRUE(h.tap(second->pictureView()->actionButton()));
  h.pump();
  EXPECT_FALSE(h.visibleAlert());
  EXPECT_EQ(e->ImgStrList(), (std::vector<std::string>{ids[0], ids[2], ids[3], ids[4]}));
  ASSERT_EQ(e->photoList()->commentArray()->size(), 4u);
  EXPECT_EQ(e->photoList()->commentArray()->at(1)->imgURL(), ids[2]);
  EXPECT_EQ(posted(), requestsBeforeRemoval);

  // The save sends exactly those ids.
  server->addFault(Fault::answer(fstest::body(R"({"errorcode":0})"), kEditorAdd));
  ASSERT_TRUE(h.tap(e->saveControl()));
  settle();
  EXPECT_EQ(lastData(kEditorAdd)["imageIndexList"], json(e->ImgStrList()));
}

// Three photos picked at once, the second and third uploads held by the server and let go
// one at a time: the overlay stays until the last of them is answered and takes the taps
// on the camera, library and voice buttons meanwhile, and all three ids reach the saved
// report.
TEST_F(ReportEditor, PhotosPickedAtOnceKeepTheOverlayUntilTheirLastUploadIsAnswered) {
  server->addFault(Fault::answer(editorStatistics(0, 1, json::array()), kEditorStatistics));
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(media::writeSamplePicture((pictures / ("IMG_000" + std::to_string(i) + ".jpg")).string(), 640, 480));
  auto e = open();
  ASSERT_TRUE(e);
  server->addFault(Fault::stall(kEditorImage, 2).passing(1));
  pickAtOnce(*e, {0, 1, 2});
  ASSERT_TRUE(
      h.runUntil([&] { return e->ImgStrList().size() == 1 && server->requestCount(kEditorImage) == 3; }, 30));
  h.pump();
  EXPECT_TRUE(h.overlayShowing(Editor::kUploading)) << "two uploads are still under way";
  // A finger on each button: the overlay lies over them and takes the touches.
  for (int tag : {Editor::kCameraTag, Editor::kLibraryTag, Editor::kVoiceTag}) {
    SCOPED_TRACE(tag);
    const auto& button = e->taggedButton(tag);
    const Point at = button->convertPoint({button->bounds().midX(), button->bounds().midY()}, nullptr);
    h.touchDown(at);
    h.touchUp(at);
    h.advance(1);
    EXPECT_FALSE(e->presentedViewController());
    EXPECT_FALSE(e->voiceSheet());
  }

  server->releaseOldestStall();
  ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 2; }, 30));
  h.advance(0.5);
  EXPECT_TRUE(h.overlayShowing(Editor::kUploading)) << "the third upload is still under way";
  server->releaseOldestStall();
  ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 3; }, 30));
  settle();
  EXPECT_FALSE(h.overlayShowing(Editor::kUploading));
  EXPECT_EQ(e->photoList()->commentArray()->size(), 3u);
  ASSERT_TRUE(h.tap(e->saveControl()));
  settle();
  EXPECT_EQ(lastData(kEditorAdd)["imageIndexList"], json(e->ImgStrList()));
  const auto row = server->db().queryOne("SELECT images FROM reports WHERE user_id = ?", {me()});
  ASSERT_TRUE(row);
  EXPECT_EQ(json::parse((*row)["images"].get<std::string>()).size(), 3u);
}

// A refused upload's prompt takes the overlay's place while the two photos picked with it
// are still held by the server. A photo taken or picked, or a voice note sent, meanwhile
// leaves those uploads alone, also when they are answered while the picker is up, and
// every id reaches the saved report.
TEST_F(ReportEditor, WhatIsAddedWhileUploadsAreHeldLosesNoneOfThem) {
  server->addFault(Fault::answer(editorStatistics(0, 1, json::array()), kEditorStatistics, -1));
  ASSERT_TRUE(media::writeSamplePicture((camera / "IMG_0001.jpg").string(), 640, 480));
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(media::writeSamplePicture((pictures / ("IMG_000" + std::to_string(i) + ".jpg")).string(), 640, 480));
  for (int tag : {Editor::kCameraTag, Editor::kLibraryTag, Editor::kVoiceTag}) {
    SCOPED_TRACE(tag);
    auto e = open();
    ASSERT_TRUE(e);
    server->clearRecord();
    server->addFault(Fault::refuse(3, "文件太大", kEditorImage));
    server->addFault(Fault::stall(kEditorImage, 2));
    pickAtOnce(*e, {0, 1, 2});
    ASSERT_TRUE(
        h.runUntil([&] { return h.promptText() == "文件太大" && server->requestCount(kEditorImage) == 3; }, 30));
    h.advance(2.5);  // the prompt goes
    ASSERT_TRUE(h.visibleOverlays().empty());

    if (tag == Editor::kVoiceTag) {
      recordVoiceNote(*e, 2);
      ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorVoice) == 1; }, 30));
      server->releaseStalls();
      ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 2 && e->voiceIndex() && fstest::idle(); }, 30));
      h.advance(0.5);  // the sheet slides away
      EXPECT_FALSE(e->voiceSheet());
    } else {
      ASSERT_TRUE(h.tap(e->taggedButton(tag)));
      h.advance(1);
      auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(e->presentedViewController());
      ASSERT_TRUE(picker);
      ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
      server->releaseStalls();
      ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 2 && fstest::idle(); }, 30))
          << "answered while the picker is up";
      ASSERT_FALSE(picker->entries().empty());
      ASSERT_TRUE(h.tap(picker->entries()[0].cell));
      h.advance(1);
      ASSERT_TRUE(h.runUntil([&] { return e->ImgStrList().size() == 3; }, 30)) << "the photo taken meanwhile";
    }
    settle();
    EXPECT_FALSE(h.overlayShowing(Editor::kUploading));
    EXPECT_FALSE(h.overlayShowing(Editor::kSubmitting));
    EXPECT_FALSE(e->photo());

    ASSERT_TRUE(h.tap(e->saveControl()));
    settle();
    const json sent = lastData(kEditorAdd);
    EXPECT_EQ(sent["imageIndexList"], json(e->ImgStrList()));
    EXPECT_EQ(sent.value("voiceIndex", ""), e->voiceIndex().value_or(""));
    const auto row = server->db().queryOne("SELECT images, voice FROM reports WHERE user_id = ?", {me()});
    ASSERT_TRUE(row);
    EXPECT_EQ(json::parse((*row)["images"].get<std::string>()).size(), tag == Editor::kVoiceTag ? 2u : 3u);
    EXPECT_EQ((*row)["voice"].get<std::string>().empty(), tag != Editor::kVoiceTag);
    h.advance(1.5);
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

// A photo whose connection dropped was reported as failed: a later sign-in, started by the
// next photo's expired session, sends that next photo again but never the failed one.
TEST_F(ReportEditor, AnUploadThatFailedIsNotSentAgainByALaterSignIn) {
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 640, 480));
  auto e = open();
  ASSERT_TRUE(e);
  const auto before = storedUploads("image");
  server->addFault(Fault::drop(kEditorImage));
  ASSERT_TRUE(h.tap(e->taggedButton(Editor::kLibraryTag)));
  h.advance(1);
  auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(e->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == "网络好像有点问题" && fstest::idle(); }, 30));
  h.advance(2.5);

  server->expireSessions();
  pickOnePhoto(*e, Editor::kLibraryTag, 0);
  EXPECT_EQ(server->requestCount(kEditorImage), 3u) << "the failed one, then the next one twice";
  EXPECT_EQ(storedUploads("image") - before, 1);
  EXPECT_EQ(e->ImgStrList().size(), 1u);
}

// The editor as a user sees it, with the day's real statistics, two photos uploaded and
// fetched back by the strip from their addresses, and a voice note; then its date panel
// (docs/screens/report-editor.png and report-date-panel.png are copies of these pictures).
TEST_F(ReportEditor, Screenshots) {
  std::int64_t instructions = 0;
  seedDay(&instructions);
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 1600, 1200));
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0002.jpg").string(), 1200, 1600));
  auto e = open();
  ASSERT_TRUE(e);
  pickOnePhoto(*e, Editor::kLibraryTag, 0);
  pickOnePhoto(*e, Editor::kLibraryTag, 1);
  recordVoiceNote(*e, 3);
  ASSERT_TRUE(h.runUntil([&] { return e->voiceIndex().has_value() && fstest::idle(); }, 30));
  h.advance(2.5);  // the prompt and the sheet go
  // Each picture arrives from its download address and shows at its own size.
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.runUntil(
      [&] {
        for (int i : {0, 1}) {
          auto cell = editorStripColumn(*e, i);
          if (!cell || cell->pictureView()->shownSize().width <= 0) return false;
        }
        return fstest::idle();
      },
      30))
      << "the strip shows the uploaded pictures";
  h.advance(0.5);
  EXPECT_FALSE(e->voiceChip()->isHidden());
  EXPECT_TRUE(h.visibleOverlays().empty());
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("report-editor").empty());

  ASSERT_TRUE(h.tap(e->dayControl()));
  answerAlert(Editor::kResetQuestion, "确定");
  h.window()->layoutIfNeeded();
  EXPECT_FALSE(h.screenshot("report-date-panel").empty());
}

TEST_F(ReportEditor, AVoiceNoteIsUploadedReplacedAndDeletedBeforeTheSave) {
  auto e = open();
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->voiceChip()->isHidden());
  // The demonstration data may hold voice notes of the person already.
  const auto voicesBefore = storedUploads("voice");

  // A 3 s note from the fed recording: uploaded, the sheet gone, the chip shown.
  recordVoiceNote(*e, 3);
  EXPECT_TRUE(h.overlayShowing(Editor::kSubmitting));
  ASSERT_TRUE(h.runUntil([&] { return e->voiceIndex().has_value() && fstest::idle(); }, 30));
  h.advance(0.5);
  const std::string first = *e->voiceIndex();
  EXPECT_TRUE(first.starts_with(server.baseURL() + "files/")) << first;
  EXPECT_FALSE(h.overlayShowing(Editor::kSubmitting));
  EXPECT_FALSE(e->voiceSheet());
  EXPECT_FALSE(e->voiceChip()->isHidden());
  EXPECT_FALSE(e->photo()) << "nothing pending once answered";
  const auto sent = server->requests(kEditorVoice);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].files.size(), 1u);
  EXPECT_EQ(sent[0].files[0].content.rfind("#!AMR\n", 0), 0u);
  // About 3 s of AMR-NB: 50 frames of 32 bytes a second after the 6-byte header.
  EXPECT_NEAR(static_cast<double>(sent[0].files[0].content.size() - 6) / 32 / 50, 3.0, 0.2);

  // A second note replaces the first id: a report holds one.
  recordVoiceNote(*e, 2);
  ASSERT_TRUE(h.runUntil([&] { return e->voiceIndex() != first && fstest::idle(); }, 30));
  h.advance(0.5);
  EXPECT_EQ(storedUploads("voice") - voicesBefore, 2);
  ASSERT_TRUE(e->voiceIndex());
  EXPECT_NE(*e->voiceIndex(), first);

  // Saving now sends the second note's id.
  ASSERT_TRUE(h.tap(e->saveControl()));
  settle();
  EXPECT_EQ(lastData(kEditorAdd)["voiceIndex"], *e->voiceIndex());
  h.advance(1.5);
  client->app->navigationController()->popViewControllerAnimated(false);
  h.advance(0.5);
  ASSERT_EQ(h.topScreen(), e) << "the history goes back to the editor as it was";

  // The chip's delete button asks first; "取消" keeps the note, "删除" drops it.
  ASSERT_TRUE(h.tap(e->voiceChipDelete()));
  answerAlert(Editor::kDeleteVoiceQuestion, "取消");
  EXPECT_FALSE(e->voiceChip()->isHidden());
  ASSERT_TRUE(h.tap(e->voiceChipDelete()));
  EXPECT_EQ(h.visibleAlert()->tag(), Editor::kVoiceAlertTag);
  answerAlert(Editor::kDeleteVoiceQuestion, "删除");
  EXPECT_TRUE(e->voiceChip()->isHidden());
  EXPECT_EQ(e->voiceIndex(), "");
  ASSERT_TRUE(h.tap(e->saveControl()));
  settle();
  EXPECT_FALSE(lastData(kEditorAdd).contains("voiceIndex"));
  const auto row = server->db().queryOne("SELECT voice FROM reports WHERE user_id = ?", {me()});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["voice"], "") << "the day's report updated without its note";
}

// A 3 s note whose upload the server holds, the record button's hint in the overlay's
// place, then a 2 s note: recorded in the same sheet and answered at once, or in a new
// sheet and held too. Either way the later recording is the note: the earlier one's
// answer, early or late, is not taken for it and closes no sheet, and the saved report
// carries the 2 s note.
TEST_F(ReportEditor, AnEarlierNotesAnswerNeitherReplacesTheLaterNoteNorClosesASheet) {
  // No hint about the day's report already saved: the second editor opens as the first.
  server->addFault(Fault::answer(editorStatistics(0, 1, json::array()), kEditorStatistics, -1));
  for (const bool secondHeld : {false, true}) {
    SCOPED_TRACE(secondHeld ? "both held, the first answered first" : "the second answered first");
    auto e = open();
    ASSERT_TRUE(e);
    server->clearRecord();
    server->addFault(Fault::stall(kEditorVoice, secondHeld ? 2 : 1));
    recordVoiceNote(*e, 3);
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorVoice) == 1; }, 30));
    h.advance(0.5);  // the listen-or-send pop-up goes
    EXPECT_TRUE(h.overlayShowing(Editor::kSubmitting));
    auto sheet = e->voiceSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(h.tap(sheet->audioSheetBtu()));
    EXPECT_EQ(h.promptText(), workReport_audioView::kHoldToRecordText);
    h.advance(2.5);  // the hint goes

    if (!secondHeld) {
      recordInSheet(*sheet, 2);
      ASSERT_TRUE(h.runUntil([&] { return e->voiceIndex().has_value(); }, 30))
          << "uploads " << server->requestCount(kEditorVoice) << ", prompt " << h.promptText().value_or("none");
      h.advance(0.5);  // the sheet slides away
      EXPECT_FALSE(sheet->window());
      EXPECT_TRUE(h.overlayShowing(Editor::kSubmitting)) << "the first upload is still under way";
      server->releaseStalls();
    } else {
      ASSERT_TRUE(h.tap(sheet->cancelButton()));
      h.advance(0.5);
      ASSERT_FALSE(sheet->window());
      recordVoiceNote(*e, 2);
      sheet = e->voiceSheet();
      ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorVoice) == 2; }, 30));
      h.advance(0.5);
      server->releaseOldestStall();
      ASSERT_TRUE(h.runUntil([&] { return e->photoManager()->minionsArray().size() == 1; }, 30))
          << "the first upload answered";
      h.advance(0.5);
      EXPECT_FALSE(e->voiceIndex()) << "the first recording is not the note";
      EXPECT_TRUE(e->voiceChip()->isHidden());
      EXPECT_EQ(e->voiceSheet(), sheet);
      EXPECT_TRUE(sheet->window()) << "the sheet the second note was sent from stays";
      EXPECT_TRUE(h.overlayShowing(Editor::kSubmitting)) << "the second upload is still under way";
      server->releaseOldestStall();
    }
    settle();
    h.advance(0.5);
    ASSERT_TRUE(e->voiceIndex());
    const std::string note = *e->voiceIndex();
    EXPECT_NEAR(storedSeconds(note), 2.0, 0.2) << "the second recording is the note";
    EXPECT_FALSE(sheet->window());
    EXPECT_FALSE(e->voiceSheet());
    EXPECT_FALSE(e->voiceChip()->isHidden());
    EXPECT_FALSE(h.overlayShowing(Editor::kSubmitting));
    EXPECT_FALSE(e->photo());
    EXPECT_EQ(server->requestCount(kEditorVoice), 2u);

    ASSERT_TRUE(h.tap(e->saveControl()));
    settle();
    EXPECT_EQ(lastData(kEditorAdd)["voiceIndex"], note);
    const auto row = server->db().queryOne("SELECT voice FROM reports WHERE user_id = ? ORDER BY id DESC", {me()});
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["voice"], note.substr(server.baseURL().size()));
    h.advance(1.5);
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}

TEST_F(ReportEditor, TheDaysRealStatisticsAndSavesAgainstTheServer) {
  std::int64_t instructions = 0;
  const auto day = seedDay(&instructions);
  ASSERT_GE(day.visits, 3);
  ASSERT_GE(day.customers.size(), 2u);
  auto e = open();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->contentTextView()->text(),
            summary(static_cast<int>(day.visits), static_cast<int>(instructions)));
  EXPECT_EQ(e->traceNumLabe()->text(), "/" + std::to_string(day.visits));
  EXPECT_EQ(e->instructionNumLabe()->text(), "/" + std::to_string(instructions));
  EXPECT_EQ(e->customerTraces(), day.customers);
  EXPECT_EQ(e->customersView()->frame().height(), static_cast<double>(day.customers.size()) * 54);
  EXPECT_FALSE(h.visibleAlert()) << "nothing reported yet that day";

  // The save posts exactly these keys; the prompt, and 1 s after it the history.
  ASSERT_TRUE(h.tap(e->contentTextView()));
  h.type("，下午拜访两家客户");
  ASSERT_TRUE(h.tap(e->saveControl()));
  settle();
  const json sent = lastData(kEditorAdd);
  std::vector<std::string> keys;
  for (const auto& [k, v] : sent.items()) keys.push_back(k);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"address", "companyId", "content", "customerTraces", "date",
                                            "imageIndexList", "instructionNum", "latitude", "longitude",
                                            "userId"}));
  EXPECT_EQ(sent["customerTraces"], day.customers) << "the statistics' entries sent back unchanged";
  EXPECT_EQ(sent["instructionNum"], std::to_string(instructions));
  EXPECT_EQ(sent["date"], std::to_string(static_cast<long long>(std::floor(e->MDate()))));
  EXPECT_EQ(sent["imageIndexList"], json::array());
  EXPECT_EQ(h.promptText(), "提交成功");
  h.advance(0.8);
  EXPECT_EQ(h.topScreen(), e) << "not before 1 s";
  h.advance(0.3);
  auto history = std::dynamic_pointer_cast<ZOVWorkReport_historyViewController>(h.topScreen());
  ASSERT_TRUE(history);
  EXPECT_EQ(history->searchUserId(), me());
  // The server holds it under its author, with the day's customers.
  const auto row = server->db().queryOne("SELECT user_id, content, customer_traces FROM reports WHERE day = ?",
                                         {standin::instructions::dayStart(static_cast<std::int64_t>(fstest::kDefaultStart))});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["user_id"], me());
  EXPECT_EQ((*row)["content"], e->contentTextView()->text());
  EXPECT_EQ(json::parse((*row)["customer_traces"].get<std::string>()), day.customers);

  // The next opening that day hears that it is reported: hint 36 with the server's text;
  // "更新日报" closes the alert and a second save updates the one report of the day.
  client->app->navigationController()->popToRootViewControllerAnimated(false);
  h.advance(0.5);
  auto again = open();
  ASSERT_TRUE(again);
  auto alert = h.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->tag(), Editor::kHintAlertTag);
  EXPECT_EQ(alert->message(), "当天的日报已提交，再次提交将更新原日报");
  answerAlert(Editor::kHintTitle, "更新日报");
  EXPECT_EQ(h.topScreen(), again);
  ASSERT_TRUE(h.tap(again->saveControl()));
  settle();
  EXPECT_EQ(h.promptText(), "日报已更新");
  EXPECT_EQ(storedReports(), 1);
}

// Each request of the editor failing every way the server and the network can fail it:
// the overlay goes, the text says why, the screen takes touches, and a refused session
// is renewed and the request sent once more, so that every upload and report is stored
// once.
TEST_F(ReportEditor, FailedRequestsLeaveTheScreenUsableAndReplaysStoreOnce) {
  enum What { Statistics, Upload, Voice, Save };
  const struct {
    const char* name;
    What what;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"statistics refused", Statistics, Fault::refuse(3, "统计暂不可用", kEditorStatistics), "统计暂不可用"},
      {"statistics refused, no msg", Statistics, Fault::refuse(3, "", kEditorStatistics), "操作失败，请稍后再试"},
      {"statistics not JSON", Statistics, Fault::notJson(kEditorStatistics), "操作失败，请稍后再试"},
      {"statistics dropped", Statistics, Fault::drop(kEditorStatistics), "网络好像有点问题"},
      {"statistics after the session expired", Statistics, std::nullopt, std::nullopt},
      {"upload refused", Upload, Fault::refuse(3, "文件太大", kEditorImage), "文件太大"},
      {"upload refused, no msg", Upload, Fault::refuse(3, "", kEditorImage), "操作失败，请稍后再试"},
      {"upload not JSON", Upload, Fault::notJson(kEditorImage), "数据解析失败"},
      {"upload dropped", Upload, Fault::drop(kEditorImage), "网络好像有点问题"},
      {"upload after the session expired", Upload, std::nullopt, std::nullopt},
      {"voice refused", Voice, Fault::refuse(3, "无权上传", kEditorVoice), "无权上传"},
      {"voice refused, no msg", Voice, Fault::refuse(3, "", kEditorVoice), "操作失败，请稍后再试"},
      {"voice not JSON", Voice, Fault::notJson(kEditorVoice), "数据解析失败"},
      {"voice dropped", Voice, Fault::drop(kEditorVoice), "网络好像有点问题"},
      {"voice after the session expired", Voice, std::nullopt, std::nullopt},
      {"save refused", Save, Fault::refuse(3, "没有权限", kEditorAdd), "没有权限"},
      {"save refused, no msg", Save, Fault::refuse(3, "", kEditorAdd), "操作失败"},
      {"save not JSON", Save, Fault::notJson(kEditorAdd), "数据出错"},
      {"save dropped", Save, Fault::drop(kEditorAdd), "网络好像有点问题"},
      {"save after the session expired", Save, std::nullopt, "提交成功"},
  };
  ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 1200, 900));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->db().run("DELETE FROM reports WHERE user_id = ?", {me()});
    server->clearRecord();
    const auto uploadsBefore = storedUploads("image");
    const auto voicesBefore = storedUploads("voice");
    const char* path = c.what == Statistics ? kEditorStatistics
                       : c.what == Upload   ? kEditorImage
                       : c.what == Voice    ? kEditorVoice
                                            : kEditorAdd;
    if (c.what == Statistics) {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
    }
    auto e = open();
    ASSERT_TRUE(e);
    const bool statisticsFailed = c.what == Statistics && c.fault;
    if (c.what == Statistics) EXPECT_EQ(h.promptText(), c.prompt);
    h.advance(2.5);  // the prompt goes
    if (c.what == Upload) {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
      ASSERT_TRUE(h.tap(e->taggedButton(Editor::kLibraryTag)));
      h.advance(1);
      auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(e->presentedViewController());
      ASSERT_TRUE(picker);
      ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
      ASSERT_FALSE(picker->entries().empty());
      ASSERT_TRUE(h.tap(picker->entries()[0].cell));
      h.advance(1);
      ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorImage) >= 1 && fstest::idle(); }, 30));
      h.pump();
    } else if (c.what == Voice) {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
      recordVoiceNote(*e, 2);
      ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEditorVoice) >= 1 && fstest::idle(); }, 30));
      h.pump();
    } else if (c.what == Save) {
      if (c.fault) server->addFault(*c.fault);
      else server->expireSessions();
      ASSERT_TRUE(h.tap(e->saveControl()));
    }
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.pump();

    // What the user is told, and nothing left blocking.
    if (c.what != Statistics) EXPECT_EQ(h.promptText(), c.prompt);
    for (const auto& overlay : h.visibleOverlays())
      EXPECT_FALSE(overlay->labelText() == Editor::kLoadingStatistics || overlay->labelText() == Editor::kUploading ||
                   overlay->labelText() == Editor::kSubmitting)
          << overlay->labelText();
    if (statisticsFailed) {
      EXPECT_EQ(e->contentTextView()->text(), "") << "the text keeps what it had";
      EXPECT_FALSE(e->customerTraces());
    } else {
      EXPECT_TRUE(e->contentTextView()->text().starts_with("日报总结:"));
    }
    // Stored once, or not at all when it failed.
    const bool replayed = !c.fault;
    if (c.what == Upload) {
      EXPECT_EQ(storedUploads("image") - uploadsBefore, replayed ? 1 : 0);
      EXPECT_EQ(e->ImgStrList().size(), replayed ? 1u : 0u);
      EXPECT_FALSE(e->photo() && replayed);
    }
    if (c.what == Voice) {
      EXPECT_EQ(storedUploads("voice") - voicesBefore, replayed ? 1 : 0);
      EXPECT_EQ(e->voiceIndex().has_value(), replayed);
      EXPECT_EQ(e->voiceChip()->isHidden(), !replayed);
    }
    if (c.what == Save) EXPECT_EQ(storedReports(), replayed ? 1 : 0);
    EXPECT_EQ(server->requestCount(path), replayed ? 2u : 1u) << "sent again only after the sign-in";
    h.advance(2.5);
    if (c.what == Voice && c.fault) {
      // The sheet stays for another try, and the note then goes once.
      ASSERT_TRUE(e->voiceSheet() && e->voiceSheet()->window());
      auto sheet = e->voiceSheet();
      ASSERT_TRUE(h.press(sheet->audioSheetBtu(), 2));
      h.pump();
      ASSERT_TRUE(sheet->audioAnimationView() && sheet->audioAnimationView()->window());
      ASSERT_TRUE(h.tap(sheet->audioAnimationView()->sendButton()));
      ASSERT_TRUE(h.runUntil([&] { return e->voiceIndex().has_value() && fstest::idle(); }, 30));
      h.advance(0.5);
      EXPECT_FALSE(e->voiceSheet());
      EXPECT_EQ(storedUploads("voice") - voicesBefore, 1);
      EXPECT_EQ(server->requestCount(kEditorVoice), 2u);
    }

    // The screen takes touches: the customers toggle opens and closes, and a save goes.
    if (h.topScreen() != e) {
      client->app->navigationController()->popViewControllerAnimated(false);
      h.advance(0.5);
    }
    ASSERT_EQ(h.topScreen(), e);
    EXPECT_TRUE(h.tap(e->customersToggle()));
    h.advance(ReportEditorLook::kToggleDuration);
    EXPECT_FALSE(e->isHide());
    EXPECT_TRUE(h.tap(e->customersToggle()));
    h.advance(ReportEditorLook::kToggleDuration);
    EXPECT_TRUE(e->isHide());
    if (statisticsFailed) e->contentTextView()->setText("手写的日报");
    const auto saves = server->requestCount(kEditorAdd);
    EXPECT_TRUE(h.tap(e->saveControl()));
    settle();
    EXPECT_EQ(server->requestCount(kEditorAdd), saves + 1);
    EXPECT_EQ(storedReports(), 1);
    h.advance(2);
    client->app->navigationController()->popToRootViewControllerAnimated(false);
    h.advance(0.5);
  }
}
