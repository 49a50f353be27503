// The sales record popup over a plain detail-like host, against the stand-in server on
// virtual time with the fed WAV as the microphone and folders as camera and library: the
// parts that come a second after `show`, a text with two pictures (the first taken away
// again) and a voice note saved, the empty text, a refused save that keeps everything,
// and every upload and save failing every way (docs/screens/sales-record-popup.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/ESettingManager.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Customers/customer_traceView.h"
#include "Customers/customer_writeInfoView.h"
#include "Home/E_AudioRecordView.h"
#include "Home/ZOVphotoManager.h"
#include "Reports/workReport_audioView.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/UserAvatarView.h"
#include "platform/foundation/text.h"
#include "platform/media/audio_devices.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"
#include "support/voice_samples.h"
#include "support/voice_sheet.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;
using Popup = customer_writeInfoView;

namespace {

constexpr const char* kEntrySave = ZOVCustomer_traceManager::kTraceAddPath;
constexpr const char* kEntryImage = ZOVphotoManager::kPicturePath;
constexpr const char* kEntryVoice = ZOVphotoManager::kVoicePath;
constexpr const char* kEntryAddress = "北京市东城区王府井大街1号";
constexpr double kEntryLatitude = 39.915;
constexpr double kEntryLongitude = 116.404;

// What the customer detail is to the popup: the customer, the visit list, the header and
// the tabs; it opens the popup as the detail's bottom button does.
class EntryHost : public BaseViewController, public customer_writeInfoViewDelegate {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle("客户详情");
    view()->setBackgroundColor(Color::hex(0xf2f2f2));
    visits = std::make_shared<customer_traceView>(Rect{0, 152, 320, 300});
    view()->addSubview(visits);
  }
  const std::shared_ptr<ZOVCustomer>& customer() const override { return customerRecord; }
  const std::shared_ptr<customer_traceView>& traceView() const override { return visits; }
  void initTitleUI() override { ++headers; }
  void showTag(int tab) override { tabs.push_back(tab); }

  void openPopup() {
    if (!popup) {
      popup = Popup::init();
      popup->setCustomerId(customerRecord->customerID);
      popup->setFrame({5, 15, 310, 257});
      popup->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
    }
    popup->show();
  }

  std::shared_ptr<ZOVCustomer> customerRecord = std::make_shared<ZOVCustomer>();
  std::shared_ptr<customer_traceView> visits;
  std::shared_ptr<Popup> popup;
  int headers = 0;
  std::vector<int> tabs;
};

class SalesRecordEntry : public ::testing::Test {
 protected:
  void SetUp() override {
    pictures = fs::path(h.sandbox()) / "Pictures";
    camera = fs::path(h.sandbox()) / "camera";
    fs::create_directories(pictures);
    fs::create_directories(camera);
    ASSERT_TRUE(media::writeSamplePicture((pictures / "IMG_0001.jpg").string(), 800, 600));
    ASSERT_TRUE(media::writeSamplePicture((camera / "CAM_0001.jpg").string(), 640, 480));
    setenv("FIELDSTAFF_PICTURES_DIR", pictures.c_str(), 1);
    setenv("FIELDSTAFF_CAMERA_DIR", camera.c_str(), 1);
    media::AudioDevices::setInputFile(fstest::writeVoiceWav("entry.wav", 30));
    who = fstest::signIn(h, server);
    ESettingManager::manager()->updateLocation({{"latitudeValue", text::formatDouble(kEntryLatitude)},
                                                {"longitudeValue", text::formatDouble(kEntryLongitude)},
                                                {"addressValue", kEntryAddress}});
    company = text::intValue(ESettingManager::manager()->UserInforCompanyId());
    customer = standin::customers::addCustomer(server->db(), {company, who.userId, "明远贸易", 1, "", 0, 0, 1700000000});
    host = std::make_shared<EntryHost>();
    host->customerRecord->customerID = static_cast<std::int32_t>(customer);
    host->customerRecord->traceNum = 4;
    h.showRoot(std::make_shared<NavigationController>(host));
    h.advance(0.5);
    host->visits->setCustomerId(static_cast<std::int32_t>(customer));
  }
  void TearDown() override {
    unsetenv("FIELDSTAFF_PICTURES_DIR");
    unsetenv("FIELDSTAFF_CAMERA_DIR");
    media::AudioDevices::setInputFile("");
  }

  // The popup shown, its parts made.
  Popup& open() {
    host->openPopup();
    h.advance(1.1);
    return *host->popup;
  }
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.1);
  }
  json lastData(const char* path) {
    const auto requests = server->requests(path);
    return requests.empty() ? json() : requests.back().data();
  }
  // One picture through the platform picker of the library or camera button.
  void pickPicture(Popup& p, int tag) {
    const auto before = p.ImgStrList().size();
    ASSERT_TRUE(h.tap(p.taggedButton(tag)));
    h.advance(1);
    auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(host->presentedViewController());
    ASSERT_TRUE(picker) << "the detail presents the picker";
    ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
    ASSERT_FALSE(picker->entries().empty());
    ASSERT_TRUE(h.tap(picker->entries()[0].cell));
    h.advance(1);
    ASSERT_TRUE(h.runUntil([&] { return p.ImgStrList().size() == before + 1 || !fstest::idle(); }, 30));
    settle();
  }
  // The voice button's sheet: holds the record button 3 s and sends the recording, which
  // is encoded off the main thread; returns once its upload has been answered.
  void recordVoiceNote(Popup& p) {
    const auto uploads = server->requestCount(kEntryVoice);
    ASSERT_TRUE(h.tap(p.taggedButton(Popup::kVoiceTag)));
    h.advance(0.5);
    auto sheet = p.voiceSheet();
    ASSERT_TRUE(sheet && sheet->window()) << "the voice sheet is up";
    recordInSheet(*sheet, 3);
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEntryVoice) > uploads; }, 30));
    settle();
    h.advance(0.5);  // a sheet that goes has slid away
  }
  void recordInSheet(workReport_audioView& sheet, double seconds) { fstest::recordInSheet(h, sheet, seconds); }
  double storedSeconds(const std::string& address) { return fstest::storedSeconds(server, address); }
  void typeText(Popup& p, const std::string& text) {
    ASSERT_TRUE(h.tap(p.contentTextView()));
    ASSERT_TRUE(h.type(text));
  }
  // The strip's cell of the picture at `column`.
  std::shared_ptr<UserAvatarView> stripColumn(Popup& p, int column) {
    return std::dynamic_pointer_cast<UserAvatarView>(
        p.photoView()->tableView()->contentTV()->cellForRowAtIndexPath(IndexPath::forRow(column, 0)));
  }
  bool overlayLeft() {
    for (const auto& o : h.visibleOverlays())
      if (o->labelText() == Popup::kSaving || o->labelText() == Popup::kUploading || o->labelText() == Popup::kSubmitting)
        return true;
    return false;
  }

  fstest::Harness h;
  fstest::ServerFixture server;
  fstest::SignedIn who;
  std::int64_t company = 0;
  std::int64_t customer = 0;
  std::shared_ptr<EntryHost> host;
  fs::path pictures, camera;
};

}  // namespace

TEST_F(SalesRecordEntry, TheStripAndVoiceChipComeASecondAfterShow) {
  host->openPopup();
  auto& p = *host->popup;
  EXPECT_EQ(p.superview(), host->view());
  EXPECT_EQ(p.controlForDismiss()->superview(), host->view());
  EXPECT_EQ(p.frame(), (Rect{5, 15, 310, 257}));
  EXPECT_EQ(p.titleName()->text(), "添加销售记录");
  EXPECT_EQ(p.addressLab()->text(), kEntryAddress);
  EXPECT_FALSE(p.photoView());
  EXPECT_FALSE(p.demoAUDIOView());
  h.advance(0.9);
  EXPECT_FALSE(p.photoView());
  h.advance(0.2);
  ASSERT_TRUE(p.photoView());
  EXPECT_EQ(p.photoView()->frame(), (Rect{10, 77, 290, 71}));
  EXPECT_TRUE(p.photoView()->isEditing());
  ASSERT_TRUE(p.demoAUDIOView());
  EXPECT_EQ(p.demoAUDIOView()->frame(), (Rect{10, 150, 122, 31}));
  EXPECT_TRUE(p.demoAUDIOView()->isHidden());
  EXPECT_EQ(p.alpha(), 1);

  // The close button fades it out and takes it and the dimming away.
  ASSERT_TRUE(h.tap(p.closeButton()));
  h.advance(0.4);
  EXPECT_FALSE(p.superview());
  EXPECT_FALSE(p.controlForDismiss()->superview());
  // Shown again it keeps its parts; a tap on the dimming closes it too.
  host->openPopup();
  h.advance(1.1);
  ASSERT_TRUE(h.tap(p.controlForDismiss()));
  h.advance(0.4);
  EXPECT_FALSE(p.superview());
}

TEST_F(SalesRecordEntry, TextTwoPicturesTheFirstRemovedAndAVoiceNoteAreSaved) {
  auto& p = open();
  typeText(p, "拜访了采购部，对方要报价");
  EXPECT_TRUE(h.pressReturn());
  EXPECT_EQ(p.contentTextView()->text(), "拜访了采购部，对方要报价") << "return adds no line";
  EXPECT_FALSE(p.contentTextView()->isFirstResponder());

  pickPicture(p, Popup::kLibraryTag);
  pickPicture(p, Popup::kCameraTag);
  ASSERT_EQ(p.ImgStrList().size(), 2u);
  const auto second = p.ImgStrList()[1];
  auto first = stripColumn(p, 0);
  ASSERT_TRUE(first && first->pictureView());
  ASSERT_TRUE(h.tap(first->pictureView()));
  h.advance(0.5);
  EXPECT_EQ(p.ImgStrList(), (std::vector<std::string>{second}));
  EXPECT_EQ(p.photoView()->commentArray()->size(), 1u);

  recordVoiceNote(p);
  settle();
  EXPECT_FALSE(p.voiceSheet()) << "the sheet goes once the note is uploaded";
  EXPECT_FALSE(p.voiceIndex().empty());
  EXPECT_FALSE(p.demoAUDIOView()->isHidden());
  const auto voice = p.voiceIndex();

  ASSERT_TRUE(h.tap(p.saveButton()));
  settle();
  const auto sent = lastData(kEntrySave);
  EXPECT_EQ(sent["customerId"], std::to_string(customer));
  EXPECT_EQ(sent["content"], "拜访了采购部，对方要报价");
  EXPECT_EQ(sent["imageIndexList"], json::array({second}));
  EXPECT_EQ(sent["voiceIndex"], voice);
  EXPECT_EQ(sent["address"], kEntryAddress);
  EXPECT_EQ(text::doubleValue(sent["latitude"].get<std::string>()), kEntryLatitude);
  EXPECT_EQ(text::doubleValue(sent["longitude"].get<std::string>()), kEntryLongitude);
  EXPECT_FALSE(sent.contains("videoIndex"));
  // The server holds the visit as sent.
  const auto stored = server->db().queryOne("SELECT * FROM visits WHERE customer_id = ? ORDER BY id DESC", {customer});
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["content"], "拜访了采购部，对方要报价");
  EXPECT_EQ((*stored)["address"], kEntryAddress);
  // The server keeps its files' addresses from its own root.
  const auto local = [&](const std::string& address) {
    EXPECT_TRUE(address.starts_with(server.baseURL())) << address;
    return address.substr(server.baseURL().size());
  };
  EXPECT_EQ(json::parse((*stored)["images"].get<std::string>()), json::array({local(second)}));
  EXPECT_EQ((*stored)["voice"], local(voice));
  EXPECT_NEAR((*stored)["latitude"].get<double>(), kEntryLatitude, 1e-6);
  EXPECT_NEAR((*stored)["longitude"].get<double>(), kEntryLongitude, 1e-6);

  // Success: the prompt, the counter, the header, the list from page 1 on tab 1.
  EXPECT_EQ(h.promptText(), "添加成功") << "the server's text";
  EXPECT_EQ(host->customerRecord->traceNum, 5);
  EXPECT_EQ(host->headers, 1);
  EXPECT_EQ(host->tabs, (std::vector<int>{1}));
  EXPECT_EQ(lastData(ZOVCustomer_traceManager::kTraceListPath)["page"], "1");
  ASSERT_EQ(host->visits->messArray().size(), 1u);
  EXPECT_EQ(host->visits->messArray()[0]->voiceIndex, voice);
  EXPECT_TRUE(p.superview()) << "the popup stays a second";
  h.advance(1.0);
  h.advance(0.4);
  EXPECT_FALSE(p.superview());

  // Opened again, it is empty.
  open();
  EXPECT_EQ(p.contentTextView()->text(), "");
  EXPECT_TRUE(p.ImgStrList().empty());
  EXPECT_TRUE(p.photoView()->commentArray()->empty());
  EXPECT_TRUE(p.voiceIndex().empty());
  EXPECT_TRUE(p.demoAUDIOView()->isHidden());
}

// A voice note whose upload the server holds: a tap on the record button puts the sheet's
// hint in the overlay's place, the sheet is closed and a photo taken meanwhile; the note is
// answered while the camera is up, and the saved visit carries both.
TEST_F(SalesRecordEntry, ANoteHeldWhileAPhotoIsTakenReachesTheVisitWithIt) {
  auto& p = open();
  typeText(p, "送了样品");
  server->addFault(Fault::stall(kEntryVoice));
  ASSERT_TRUE(h.tap(p.taggedButton(Popup::kVoiceTag)));
  h.advance(0.5);
  auto sheet = p.voiceSheet();
  ASSERT_TRUE(sheet && sheet->window());
  ASSERT_TRUE(h.press(sheet->audioSheetBtu(), 3));
  h.pump();
  ASSERT_TRUE(sheet->audioAnimationView() && sheet->audioAnimationView()->window());
  ASSERT_TRUE(h.tap(sheet->audioAnimationView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEntryVoice) == 1; }, 30));
  h.advance(0.5);  // the listen-or-send pop-up goes
  EXPECT_TRUE(h.overlayShowing(Popup::kSubmitting));
  ASSERT_TRUE(h.tap(sheet->audioSheetBtu()));
  EXPECT_EQ(h.promptText(), workReport_audioView::kHoldToRecordText);
  h.advance(2.5);  // the hint goes
  ASSERT_TRUE(h.tap(sheet->cancelButton()));
  h.advance(0.5);
  ASSERT_FALSE(sheet->window());

  ASSERT_TRUE(h.tap(p.taggedButton(Popup::kCameraTag)));
  h.advance(1);
  auto picker = std::dynamic_pointer_cast<media::ImagePickerController>(host->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_TRUE(h.runUntil([&] { return picker->isLoaded(); }, 30));
  server->releaseStalls();
  ASSERT_TRUE(h.runUntil([&] { return !p.voiceIndex().empty() && fstest::idle(); }, 30))
      << "answered while the camera is up";
  ASSERT_FALSE(picker->entries().empty());
  ASSERT_TRUE(h.tap(picker->entries()[0].cell));
  h.advance(1);
  ASSERT_TRUE(h.runUntil([&] { return p.ImgStrList().size() == 1; }, 30)) << "the photo taken meanwhile";
  settle();
  EXPECT_FALSE(overlayLeft());
  EXPECT_FALSE(p.demoAUDIOView()->isHidden());
  const auto photo = p.ImgStrList()[0];
  const auto voice = p.voiceIndex();

  ASSERT_TRUE(h.tap(p.saveButton()));
  settle();
  const auto sent = lastData(kEntrySave);
  EXPECT_EQ(sent["imageIndexList"], json::array({photo}));
  EXPECT_EQ(sent["voiceIndex"], voice);
  const auto stored = server->db().queryOne("SELECT * FROM visits WHERE customer_id = ? ORDER BY id DESC", {customer});
  ASSERT_TRUE(stored);
  EXPECT_EQ(json::parse((*stored)["images"].get<std::string>()).size(), 1u);
  EXPECT_FALSE((*stored)["voice"].get<std::string>().empty());
  EXPECT_EQ(server->requestCount(kEntryVoice), 1u);
  EXPECT_EQ(server->requestCount(kEntryImage), 1u);
}

// A 3 s note whose upload the server holds, the record button's hint in the overlay's
// place, then a 2 s note: recorded in the same sheet and answered at once, or in a new
// sheet and held too. Either way the later recording is the note: the earlier one's
// answer is not taken for it and closes no sheet, and the saved visit carries the 2 s note.
TEST_F(SalesRecordEntry, AnEarlierNotesAnswerNeitherReplacesTheLaterNoteNorClosesASheet) {
  auto& p = open();
  for (const bool secondHeld : {false, true}) {
    SCOPED_TRACE(secondHeld ? "both held, the first answered first" : "the second answered first");
    p.contentTextView()->setText("送了样品");
    server->clearRecord();
    server->addFault(Fault::stall(kEntryVoice, secondHeld ? 2 : 1));
    ASSERT_TRUE(h.tap(p.taggedButton(Popup::kVoiceTag)));
    h.advance(0.5);
    auto sheet = p.voiceSheet();
    ASSERT_TRUE(sheet && sheet->window());
    recordInSheet(*sheet, 3);
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEntryVoice) == 1; }, 30));
    h.advance(0.5);  // the listen-or-send pop-up goes
    EXPECT_TRUE(h.overlayShowing(Popup::kSubmitting));
    ASSERT_TRUE(h.tap(sheet->audioSheetBtu()));
    EXPECT_EQ(h.promptText(), workReport_audioView::kHoldToRecordText);
    h.advance(2.5);  // the hint goes

    if (!secondHeld) {
      recordInSheet(*sheet, 2);
      ASSERT_TRUE(h.runUntil([&] { return !p.voiceIndex().empty(); }, 30));
      h.advance(0.5);  // the sheet slides away
      EXPECT_FALSE(sheet->window());
      EXPECT_TRUE(h.overlayShowing(Popup::kSubmitting)) << "the first upload is still under way";
      server->releaseStalls();
    } else {
      ASSERT_TRUE(h.tap(sheet->cancelButton()));
      h.advance(0.5);
      ASSERT_FALSE(sheet->window());
      ASSERT_TRUE(h.tap(p.taggedButton(Popup::kVoiceTag)));
      h.advance(0.5);
      sheet = p.voiceSheet();
      ASSERT_TRUE(sheet && sheet->window());
      recordInSheet(*sheet, 2);
      ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kEntryVoice) == 2; }, 30));
      h.advance(0.5);
      server->releaseOldestStall();
      ASSERT_TRUE(h.runUntil([&] { return p.photoManager()->minionsArray().size() == 1; }, 30))
          << "the first upload answered";
      h.advance(0.5);
      EXPECT_EQ(p.voiceIndex(), "") << "the first recording is not the note";
      EXPECT_TRUE(p.demoAUDIOView()->isHidden());
      EXPECT_EQ(p.voiceSheet(), sheet);
      EXPECT_TRUE(sheet->window()) << "the sheet the second note was sent from stays";
      EXPECT_TRUE(h.overlayShowing(Popup::kSubmitting)) << "the second upload is still under way";
      server->releaseOldestStall();
    }
    settle();
    h.advance(0.5);
    const std::string note = p.voiceIndex();
    ASSERT_FALSE(note.empty());
    EXPECT_NEAR(storedSeconds(note), 2.0, 0.2) << "the second recording is the note";
    EXPECT_FALSE(sheet->window());
    EXPECT_FALSE(p.voiceSheet());
    EXPECT_FALSE(p.demoAUDIOView()->isHidden());
    EXPECT_FALSE(overlayLeft());
    EXPECT_EQ(server->requestCount(kEntryVoice), 2u);

    ASSERT_TRUE(h.tap(p.saveButton()));
    settle();
    EXPECT_EQ(lastData(kEntrySave)["voiceIndex"], note);
    const auto stored = server->db().queryOne("SELECT voice FROM visits WHERE customer_id = ? ORDER BY id DESC", {customer});
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["voice"], note.substr(server.baseURL().size()));
    h.advance(1.5);  // the popup closes
    open();
  }
}

TEST_F(SalesRecordEntry, AnEmptyTextIsNotSentAndADeletedVoiceNoteIsNotSent) {
  auto& p = open();
  for (const std::string text : {"", "两行\n内容"}) {
    SCOPED_TRACE(text);
    p.contentTextView()->setText(text);
    ASSERT_TRUE(h.tap(p.saveButton()));
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "内容不能为空");
    ASSERT_TRUE(h.tapAlertButton("确定"));
    h.advance(0.5);
  }
  EXPECT_EQ(server->requestCount(kEntrySave), 0u);

  recordVoiceNote(p);
  settle();
  ASSERT_FALSE(p.voiceIndex().empty());
  ASSERT_TRUE(h.tap(p.voiceChipDelete()));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "确定要删除录音吗?");
  ASSERT_TRUE(h.tapAlertButton("删除"));
  h.advance(0.5);
  EXPECT_TRUE(p.demoAUDIOView()->isHidden());
  p.contentTextView()->setText("只有文字");
  ASSERT_TRUE(h.tap(p.saveButton()));
  settle();
  EXPECT_EQ(lastData(kEntrySave)["imageIndexList"], json::array());
  EXPECT_FALSE(lastData(kEntrySave).contains("voiceIndex"));
}

// Uploads and the save failing every way: the detail shows the text, the overlay goes,
// the popup keeps its content and takes touches; only an expired session sends twice.
TEST_F(SalesRecordEntry, FailuresKeepThePopupAndItsContent) {
  enum What { Picture, Voice, Save };
  const struct {
    const char* name;
    What what;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> prompt;
  } cases[] = {
      {"picture refused", Picture, Fault::refuse(3, "图片太大", kEntryImage), "图片太大"},
      {"picture refused, no msg", Picture, Fault::refuse(3, "", kEntryImage), "操作失败，请稍后再试"},
      {"picture not JSON", Picture, Fault::notJson(kEntryImage), "数据解析失败"},
      {"picture dropped", Picture, Fault::drop(kEntryImage), "网络好像有点问题"},
      {"picture after expiry", Picture, std::nullopt, std::nullopt},
      {"voice refused", Voice, Fault::refuse(3, "录音太大", kEntryVoice), "录音太大"},
      {"voice not JSON", Voice, Fault::notJson(kEntryVoice), "数据解析失败"},
      {"voice dropped", Voice, Fault::drop(kEntryVoice), "网络好像有点问题"},
      {"voice after expiry", Voice, std::nullopt, std::nullopt},
      {"save refused", Save, Fault::refuse(3, "客户已删除", kEntrySave), "客户已删除"},
      {"save refused, no msg", Save, Fault::refuse(3, "", kEntrySave), "操作失败"},
      {"save not JSON", Save, Fault::notJson(kEntrySave), "操作失败，请稍后再试"},
      {"save dropped", Save, Fault::drop(kEntrySave), "网络好像有点问题"},
      {"save after expiry", Save, std::nullopt, "添加成功"},
  };
  auto& p = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.contentTextView()->setText("报价已发");
    const auto pictures = p.ImgStrList().size();
    const auto voice = p.voiceIndex();
    const auto traceNum = host->customerRecord->traceNum;
    server->clearRecord();
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    const char* path = c.what == Picture ? kEntryImage : c.what == Voice ? kEntryVoice : kEntrySave;
    if (c.what == Picture) pickPicture(p, Popup::kLibraryTag);
    if (c.what == Voice) recordVoiceNote(p);
    if (c.what == Save) ASSERT_TRUE(h.tap(p.saveButton()));
    settle();
    EXPECT_EQ(h.promptText(), c.prompt);
    EXPECT_FALSE(overlayLeft());
    EXPECT_EQ(server->requestCount(path), c.fault ? 1u : 2u) << "sent again only after the sign-in";
    const bool saved = c.what == Save && !c.fault;
    EXPECT_EQ(host->customerRecord->traceNum, traceNum + (saved ? 1 : 0));
    if (!saved) {
      EXPECT_EQ(p.contentTextView()->text(), "报价已发");
      EXPECT_EQ(p.ImgStrList().size(), pictures + (c.what == Picture && !c.fault ? 1 : 0));
      if (c.what != Voice || c.fault) EXPECT_EQ(p.voiceIndex(), voice);
      EXPECT_TRUE(p.superview());
    }
    if (c.what == Voice && c.fault) {
      EXPECT_TRUE(p.voiceSheet() && p.voiceSheet()->window()) << "the sheet stays for another try";
      p.voiceSheet()->dissmiss();
      h.advance(0.5);
    }
    server->clearFaults();
    h.advance(2.5);  // the prompt goes
    if (saved) {
      h.advance(0.5);
      open();
    }
  }
  // Still usable: a save goes through.
  p.contentTextView()->setText("最后一条");
  ASSERT_TRUE(h.tap(p.saveButton()));
  settle();
  EXPECT_EQ(h.promptText(), "添加成功");
}

TEST_F(SalesRecordEntry, Screenshot) {
  auto& p = open();
  p.contentTextView()->setText("拜访了采购部，对方要报价，下周再去一次");
  pickPicture(p, Popup::kLibraryTag);
  pickPicture(p, Popup::kCameraTag);
  recordVoiceNote(p);
  h.advance(2.5);  // the prompt goes
  // The application keeps the thumbnails' download centre; this host stands in for it.
  const auto centre = PhotoDownloadCenter::userAvatarCenter();
  centre->setUp();
  for (int i = 0; i < 2; ++i) {
    auto cell = stripColumn(p, i);
    ASSERT_TRUE(cell && cell->pictureView());
    const auto photo = cell->pictureView()->photoObj();
    cell->pictureView()->setPhoto11(nullptr);
    cell->pictureView()->setPhoto11(photo);
  }
  // The thumbnails come from the server.
  EXPECT_TRUE(h.runUntil([&] {
    for (int i = 0; i < 2; ++i) {
      auto cell = stripColumn(p, i);
      if (!cell || !cell->pictureView() || cell->pictureView()->shownSize().width == 0) return false;
    }
    return true;
  }));
  h.advance(3);
  const auto path = h.screenshot("sales-record-popup");
  EXPECT_TRUE(fs::exists(path));
}
