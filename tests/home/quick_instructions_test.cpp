// The home's quick instructions end to end on virtual time: voice from a fed WAV file, a
// picture and a clip from the camera stand-in folder, a text from the text sheet, each
// sent to the stand-in server through the home; the recording's limits, the pending
// instruction, the text sheet during its send, transport failures and the tasks entry.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Home/PWNumberBadgeView.h"
#include "Home/ZOVTaskCell.h"
#include "Home/ZOVTaskViewController.h"
#include "Home/E_TextView.h"
#include "Home/ZOVViewController.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/sandbox.h"
#include "platform/media/audio_devices.h"
#include "platform/media/image_picker.h"
#include "platform/media/picture_file.h"
#include "platform/media/video.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"
#include "support/voice_samples.h"
#include "server/instructions.h"
#include "server/users.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::media;
using standin::Fault;

namespace {

constexpr const char* kTextPath = "API/spot/instruction/add.do";
constexpr const char* kImagePath = "API/spot/instruction/image/add.do";
constexpr const char* kVoicePath = "API/spot/instruction/voice/add.do";
constexpr const char* kVideoPath = "API/spot/instruction/video/add.do";
const std::string kTransportText = "网络好像有点问题,有网络的情况下会自动上传";

// A PNG whose header is sound (the picker lists it with its size) but whose picture data
// is damaged, so it cannot be decoded.
void writeBrokenPicture(const fs::path& path) {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(img.save(&buffer, "PNG"));
  const auto idat = bytes.indexOf("IDAT");
  ASSERT_GT(idat, 0);
  for (auto i = idat + 4; i < idat + 14 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
  EXPECT_FALSE(pictureFileSize(path.string()).isEmpty());
}

class QuickInstructions : public ::testing::Test {
 protected:
  void SetUp() override {
    camera = fs::path(h.sandbox()) / "camera";
    fs::create_directories(camera);
    setenv("FIELDSTAFF_CAMERA_DIR", camera.c_str(), 1);
    AudioDevices::setInputFile(fstest::writeVoiceWav("fed.wav", 70));
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn();
    home = client->home();
    ASSERT_TRUE(home);
  }
  void TearDown() override {
    unsetenv("FIELDSTAFF_CAMERA_DIR");
    AudioDevices::setInputFile("");
  }

  // The camera picker the home presented, its folder read.
  std::shared_ptr<ImagePickerController> cameraPicker() {
    h.advance(1);
    auto p = std::dynamic_pointer_cast<ImagePickerController>(home->presentedViewController());
    EXPECT_TRUE(p) << "the home presents the camera";
    if (!p) return nullptr;
    EXPECT_TRUE(h.runUntil([&] { return p->isLoaded(); }, 30));
    EXPECT_EQ(p->sourceType(), PickerSourceType::Camera);
    return p;
  }
  // Takes the camera folder's first picture or clip through the picker.
  void takeFromCamera(bool clip) {
    if (clip) home->showChooseAv();
    else home->showChoosePictureCamera();
    auto p = cameraPicker();
    ASSERT_TRUE(p);
    ASSERT_FALSE(p->entries().empty());
    ASSERT_TRUE(h.tap(p->entries()[0].cell));
    h.advance(1);
  }
  // Opens the camera and cancels it: the pick's instruction stays pending, and is returned.
  std::shared_ptr<CLMessage> cancelledPick() {
    home->showChoosePictureCamera();
    auto p = cameraPicker();
    if (!p) return nullptr;
    EXPECT_TRUE(h.tap(p->cancelButton()));
    h.advance(1);
    EXPECT_TRUE(home->curMessage()) << "the cancelled pick's instruction is pending";
    return home->curMessage();
  }
  // Records `seconds` as a held record button does.
  void record(double seconds) {
    home->recordStart();
    h.advance(seconds);
    home->recordEnd();
    h.pump();
  }
  bool repliesIn(int count) {
    return h.runUntil([&] { return home->instructionNumber() >= count; }, 60);
  }
  bool shown(const std::shared_ptr<ui::View>& v) const { return v && v->window(); }
  // The one request sent to `path`, of `type`, with its one file named `fileName`.
  standin::RecordedRequest sentOnce(const char* path, const char* type, const char* fileName) {
    const auto requests = server->requests(path);
    EXPECT_EQ(requests.size(), 1u) << path;
    if (requests.empty()) return {};
    const auto& r = requests[0];
    EXPECT_EQ(r.data()["type"], type);
    EXPECT_EQ(r.files.size(), 1u);
    if (!r.files.empty()) EXPECT_EQ(r.files[0].fileName, fileName);
    return r;
  }
  // The size of the picture a request uploaded.
  Size uploadedPictureSize(const standin::RecordedRequest& r) {
    if (r.files.empty()) return {};
    const std::string got = Sandbox::join(Sandbox::tmp(), "uploaded.jpg");
    std::ofstream(got, std::ios::binary) << r.files[0].content;
    return pictureFileSize(got);
  }
  nlohmann::json lastData(const char* path) {
    auto requests = server->requests(path);
    return requests.empty() ? nlohmann::json() : requests.back().data();
  }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
  std::shared_ptr<ZOVViewController> home;
  fs::path camera;
};

TEST_F(QuickInstructions, EveryCarouselActionSendsItsKind) {
  const auto stored = [&] {
    const auto row = server->db().queryOne(
        "SELECT COUNT(*) AS n FROM instructions WHERE type IN ('image', 'video', 'voice', 'text')");
    return row ? (*row)["n"].get<int>() : -1;
  };
  const int storedBefore = stored();
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 1600, 1200));

  // A picture from the camera, stored at quality 1 (300 points) under the instruction's id.
  takeFromCamera(false);
  EXPECT_TRUE(h.runUntil(
      [&] { return h.overlayShowing(ZOVViewController::kSubmittingText) || server->requestCount(kImagePath) == 1; },
      30));
  ASSERT_TRUE(repliesIn(1));
  EXPECT_EQ(uploadedPictureSize(sentOnce(kImagePath, "image", "image.jpg")), (Size{300, 225}));
  EXPECT_EQ(home->curMessage(), nullptr);

  // A clip from the camera, exported and sent as video.
  fs::remove(camera / "IMG_0001.jpg");
  ASSERT_TRUE(writeSampleClip((camera / "MOV_0001.mov").string(), 2, 320, 240, 15, true));
  takeFromCamera(true);
  ASSERT_TRUE(repliesIn(2));
  const auto clip = sentOnce(kVideoPath, "video", "av.mp4");
  ASSERT_FALSE(clip.files.empty());
  EXPECT_GT(clip.files[0].size, 1000u);

  // Voice: held 3 s, then sent from the listen-or-send sheet as AMR.
  record(3);
  ASSERT_TRUE(shown(home->audioAnimationView()));
  EXPECT_NEAR(home->duration(), 3.0, 0.01);
  ASSERT_TRUE(h.tap(home->audioAnimationView()->sendButton()));
  EXPECT_TRUE(h.overlayShowing(ZOVViewController::kSubmittingText));
  ASSERT_TRUE(repliesIn(3));
  h.advance(E_AudioRecordView::kAnimationDuration);
  const auto voice = sentOnce(kVoicePath, "voice", "temp.amr");
  ASSERT_FALSE(voice.files.empty());
  EXPECT_EQ(voice.files[0].content.substr(0, 6), "#!AMR\n");
  // About 3 s of 20 ms frames of 32 bytes (12.2 kbit/s).
  EXPECT_NEAR(static_cast<double>(voice.files[0].size), 6 + 150 * 32, 5 * 32);
  EXPECT_FALSE(shown(home->audioAnimationView())) << "the reply closes the sheet";

  // Text from the text sheet (once the voice's "操作成功" has gone).
  h.advance(3);
  home->showTextView();
  h.advance(1);
  ASSERT_TRUE(h.type("到达客户现场"));
  h.screenshot("home-text-sheet");
  ASSERT_TRUE(h.tap(home->textView()->sendButton()));
  ASSERT_TRUE(repliesIn(4));
  EXPECT_EQ(lastData(kTextPath)["type"], "text");
  EXPECT_EQ(lastData(kTextPath)["textString"], "到达客户现场");
  EXPECT_EQ(home->textView(), nullptr) << "the reply drops the sheet";

  EXPECT_EQ(home->instructionNumber(), 4);
  EXPECT_EQ(client->caption(), EScrollView::kCheckInCaption) << "quick instructions are no check-in";
  auto badge = std::dynamic_pointer_cast<PWNumberBadgeView>(
      home->classView()->viewWithTag(EcouseListView::kTraceBadgeTag));
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->value(), 4u);
  EXPECT_EQ(stored(), storedBefore + 4);
}

TEST_F(QuickInstructions, ABrokenPictureSaysSoAndSendsNothing) {
  writeBrokenPicture(camera / "IMG_0002.png");
  takeFromCamera(false);
  ASSERT_TRUE(h.runUntil([&] { return h.promptText().has_value(); }, 30));
  EXPECT_EQ(h.promptText(), PictureOperator::kStoreFailedText);
  h.advance(3);
  EXPECT_EQ(server->requestCount(kImagePath), 0u);
  EXPECT_EQ(home->instructionNumber(), 0);
  EXPECT_NE(home->curMessage(), nullptr) << "the instruction waits for the next picture";
}

TEST_F(QuickInstructions, RecordingLimits) {
  // A plain tap on the record button only explains itself.
  home->showAudioAlert();
  EXPECT_EQ(h.promptText(), ZOVViewController::kHoldToRecordText);
  h.advance(3);

  // Released after 0.5 s: too short, nothing offered, nothing sent.
  record(0.5);
  auto alert = h.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), ZOVViewController::kTooShortText);
  EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
  EXPECT_FALSE(shown(home->audioAnimationView()));
  ASSERT_TRUE(h.tapAlertButton("确定"));

  // Held 5 s, and again 30 s later for longer than a minute: the first recording's stop
  // does not cut the second short; the second stops 60 s after its own start.
  record(5);
  ASSERT_TRUE(shown(home->audioAnimationView()));
  home->audioAnimationView()->dismiss();
  // This time a finger holds the carousel's record button.
  auto& carousel = *home->scrollView();
  carousel.pageControl()->setCurrentPage(1);
  carousel.changePage();
  h.advance(29);
  const auto recordButton = carousel.buttons()[1];
  const Rect rb = recordButton->bounds();
  const Point at = recordButton->convertPoint({rb.midX(), rb.midY()}, nullptr);
  h.touchDown(at);
  h.advance(0.1);
  EXPECT_TRUE(home->audioMan()->recorder()->isRecording());
  EXPECT_TRUE(shown(home->audioView())) << "the indicator while recording";
  h.screenshot("home-recording");
  h.advance(26);  // 61 s after the first recording began
  EXPECT_TRUE(home->audioMan()->recorder()->isRecording());
  EXPECT_FALSE(shown(home->audioAnimationView()));
  h.advance(34);  // 60 s after the second began
  h.pump();
  EXPECT_FALSE(home->audioMan()->recorder()->isRecording());
  EXPECT_FALSE(shown(home->audioView()));
  ASSERT_TRUE(shown(home->audioAnimationView()));
  EXPECT_NEAR(home->duration(), 60.0, 0.11);
  h.advance(1);
  h.screenshot("home-listen-or-send");
  h.touchUp(at);  // the finger lifts later: nothing more happens
  h.pump();
  EXPECT_TRUE(shown(home->audioAnimationView()));
  home->audioAnimationView()->dismiss();
  h.advance(1);

  // A cancelled press ends the recording unheard: no sheet, no alert, and no stop later.
  h.touchDown(at);
  h.advance(3);
  ASSERT_TRUE(home->audioMan()->recorder()->isRecording());
  h.touchCancel();
  h.pump();
  EXPECT_FALSE(home->audioMan()->recorder()->isRecording());
  EXPECT_FALSE(fs::exists(LocalFileManager::manager()->recordingPath())) << "the recording is thrown away";
  EXPECT_FALSE(shown(home->audioView()));
  h.advance(60);
  EXPECT_FALSE(shown(home->audioAnimationView()));
  EXPECT_EQ(h.visibleAlert(), nullptr);

  // The next recording is offered as usual, and listening shows the indicator until the end.
  record(2);
  ASSERT_TRUE(shown(home->audioAnimationView()));
  ASSERT_TRUE(h.tap(home->audioAnimationView()->listenButton()));
  EXPECT_TRUE(shown(home->audioView()));
  h.advance(3);
  h.pump();
  EXPECT_FALSE(shown(home->audioView()));
  home->audioAnimationView()->dismiss();
  h.advance(1);

  // Covered while recording: the microphone stops, nothing is offered.
  home->recordStart();
  h.advance(2);
  auto recorder = home->audioMan()->recorder();
  home->goList();
  h.advance(1);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_FALSE(shown(home->audioView()));
  EXPECT_FALSE(shown(home->audioAnimationView()));
  EXPECT_EQ(server->requestCount(kVoicePath), 0u);
}

TEST_F(QuickInstructions, APendingInstructionGoesOutUnderItsOwnIdWithTheNewCapture) {
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 1600, 1200));
  // A cancelled camera pick leaves its instruction pending; the next pick reuses it.
  const auto pending = cancelledPick();
  ASSERT_TRUE(pending);
  EXPECT_EQ(home->picOp()->pid(), pending->mid());
  takeFromCamera(false);
  ASSERT_TRUE(repliesIn(1));
  EXPECT_EQ(server->requestCount(kImagePath), 1u);

  // A voice send lost to the network leaves nothing pending: its record was its own. The
  // next picture goes out under an id of its own, with the picture just taken (not the
  // file of the operator's earlier id).
  server->addFault(Fault::drop(kVoicePath));
  record(2);
  ASSERT_TRUE(h.tap(home->audioAnimationView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }, 30));
  ASSERT_TRUE(h.tapAlertButton("确定"));
  EXPECT_EQ(home->curMessage(), nullptr);

  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 1000, 2000));
  takeFromCamera(false);
  EXPECT_NE(home->picOp()->pid(), pending->mid());
  ASSERT_TRUE(repliesIn(2));
  ASSERT_EQ(server->requestCount(kImagePath), 2u);
  EXPECT_EQ(uploadedPictureSize(server->requests(kImagePath)[1]), (Size{150, 300})) << "the picture just taken";
  EXPECT_EQ(home->curMessage(), nullptr);
}

// A picture taken while a voice send is still out goes out under its own record, and the
// server stores each once: whether the picture is sent before the voice's reply, or the
// reply comes while the camera is open.
TEST_F(QuickInstructions, APictureTakenWhileAVoiceIsSendingIsStoredBesideIt) {
  ASSERT_TRUE(writeSamplePicture((camera / "IMG_0001.jpg").string(), 1600, 1200));
  const auto stored = [&](const char* type) {
    const auto row = server->db().queryOne("SELECT COUNT(*) AS n FROM instructions WHERE type = ?", {std::string(type)});
    return row ? (*row)["n"].get<int>() : -1;
  };
  for (const bool replyWhileCameraOpen : {false, true}) {
    SCOPED_TRACE(replyWhileCameraOpen ? "the voice's reply comes while the camera is open"
                                      : "the picture is sent before the voice's reply");
    const int voices = stored("voice"), pictures = stored("image"), replies = home->instructionNumber();
    const auto voiceSends = server->requestCount(kVoicePath), pictureSends = server->requestCount(kImagePath);
    server->addFault(Fault::stall(kVoicePath));
    record(2);
    ASSERT_TRUE(shown(home->audioAnimationView()));
    // Sent, and the camera opened at once: the voice is still being encoded off the main
    // thread, and goes out (and is held by the server) while the camera is up.
    home->submitAudioMsg();
    home->showChoosePictureCamera();
    home->audioAnimationView()->dismiss();
    auto p = cameraPicker();
    ASSERT_TRUE(p);
    ASSERT_FALSE(p->entries().empty());
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kVoicePath) == voiceSends + 1; }, 30));
    const auto pick = home->curMessage();
    ASSERT_TRUE(pick);
    if (replyWhileCameraOpen) {
      server->releaseStalls();
      ASSERT_TRUE(repliesIn(replies + 1));
      EXPECT_EQ(home->curMessage(), pick) << "the voice's reply leaves the pick its record";
    }
    ASSERT_TRUE(h.tap(p->entries()[0].cell));
    ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kImagePath) == pictureSends + 1; }, 30));
    server->releaseStalls();
    ASSERT_TRUE(repliesIn(replies + 2));
    EXPECT_EQ(home->curMessage(), nullptr) << "nothing pending once both are answered";
    EXPECT_EQ(stored("voice"), voices + 1);
    EXPECT_EQ(stored("image"), pictures + 1);
    EXPECT_EQ(server->requestCount(kVoicePath), voiceSends + 1);
    EXPECT_EQ(server->requestCount(kImagePath), pictureSends + 1);
    h.advance(3);  // the replies' prompts go
  }
}

TEST_F(QuickInstructions, TheTextSheetSendsOnceAndMaySendAgainAfterARefusal) {
  home->showTextView();
  h.advance(1);
  ASSERT_TRUE(h.type("第一条"));
  auto sheet = home->textView();
  ASSERT_TRUE(h.tap(sheet->sendButton()));
  // Closed and opened again before the answer: the send button stays off.
  ASSERT_TRUE(h.tap(sheet->controlForDismiss()));
  h.advance(E_TextView::kAnimationDuration);
  home->showTextView();
  h.advance(1);
  EXPECT_FALSE(sheet->sendButton()->isEnabled());
  const Rect b = sheet->sendButton()->bounds();
  const Point send = sheet->sendButton()->convertPoint({b.midX(), b.midY()}, nullptr);
  h.touchDown(send);
  h.touchUp(send);
  ASSERT_TRUE(repliesIn(1));
  h.advance(1);
  EXPECT_EQ(server->requestCount(kTextPath), 1u);
  EXPECT_FALSE(shown(sheet));

  // Refused by the server: the sheet stays up and may send again.
  server->addFault(Fault::refuse(3, "内容不合规", kTextPath));
  home->showTextView();
  h.advance(1);
  ASSERT_TRUE(h.type("第二条"));
  ASSERT_TRUE(h.tap(home->textView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("内容不合规"); }, 30));
  ASSERT_TRUE(shown(home->textView()));
  EXPECT_TRUE(home->textView()->sendButton()->isEnabled());
  h.advance(3);
  ASSERT_TRUE(h.tap(home->textView()->sendButton()));
  ASSERT_TRUE(repliesIn(2));
  EXPECT_EQ(server->requestCount(kTextPath), 3u);
  EXPECT_EQ(lastData(kTextPath)["textString"], "第二条");
}

TEST_F(QuickInstructions, ATransportFailureClosesEveryPopUpAndKeepsAPendingPick) {
  const auto pending = cancelledPick();
  ASSERT_TRUE(pending);

  home->showTextView();
  h.advance(1);
  record(2);
  ASSERT_TRUE(shown(home->textView()));
  ASSERT_TRUE(shown(home->audioAnimationView()));
  server->addFault(Fault::drop(kVoicePath));
  ASSERT_TRUE(h.tap(home->audioAnimationView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }, 30));
  EXPECT_EQ(h.visibleAlert()->title(), kTransportText);
  h.advance(E_TextView::kAnimationDuration);
  EXPECT_EQ(home->textView(), nullptr);
  EXPECT_FALSE(shown(home->audioAnimationView()));
  EXPECT_FALSE(shown(home->audioView()));
  EXPECT_FALSE(h.overlayShowing(ZOVViewController::kSubmittingText));
  EXPECT_EQ(home->curMessage(), pending);
  EXPECT_EQ(home->instructionNumber(), 0);
}

TEST_F(QuickInstructions, ATaskCompletedFromTheTaskEntryCountsOnTheHome) {
  home->goWorkList();
  h.advance(1);
  auto tasks = std::dynamic_pointer_cast<ZOVTaskViewController>(h.topScreen());
  ASSERT_TRUE(tasks);
  EXPECT_TRUE(tasks->hidesBottomBarWhenPushed());
  auto delegate = tasks->delegate();
  ASSERT_TRUE(delegate);
  EXPECT_EQ(dynamic_cast<ZOVViewController*>(delegate.get()), home.get());
  // What the tasks screen does once a task's completion was accepted.
  delegate->finishSendMessage(std::string("操作成功"), std::string("text"), false);
  EXPECT_EQ(home->instructionNumber(), 1);
  EXPECT_FALSE(h.promptText().has_value()) << "the tasks screen shows its own answer";
  auto badge = std::dynamic_pointer_cast<PWNumberBadgeView>(
      home->classView()->viewWithTag(EcouseListView::kTraceBadgeTag));
  ASSERT_TRUE(badge);
  EXPECT_EQ(badge->value(), 1u);
}


// The whole path a person takes: the menu's task entry, a text task completed on the tasks
// screen, and back on the home one more instruction counted.
TEST_F(QuickInstructions, ATextTaskCompletedOnTheTasksScreenCountsOnTheHome) {
  const auto me = server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {standin::users::kDemoMobile});
  const auto other = server->db().queryOne("SELECT id FROM users WHERE mobile <> ? AND company_id = "
                                           "(SELECT company_id FROM users WHERE mobile = ?) LIMIT 1",
                                           {standin::users::kDemoMobile, standin::users::kDemoMobile});
  ASSERT_TRUE(me && other);
  const auto meId = (*me)["id"].get<std::int64_t>(), giverId = (*other)["id"].get<std::int64_t>();
  server->db().run("UPDATE users SET sup_user = ? WHERE id = ?", {giverId, meId});
  const auto taskId = standin::instructions::addTask(
      server->db(), {meId, giverId, "text", "写一句今天的拜访", static_cast<std::int64_t>(platform::Clock::now()) - 60});
  ASSERT_TRUE(taskId);

  home->goWorkList();
  auto tasks = std::dynamic_pointer_cast<ZOVTaskViewController>(h.topScreen());
  ASSERT_TRUE(tasks);
  ASSERT_TRUE(h.runUntil([&] { return !tasks->messArray().empty(); }, 30));
  h.advance(0.5);
  h.window()->layoutIfNeeded();
  std::shared_ptr<ZOVTaskCell> cell;
  for (int r = 0; r < tasks->tableview()->numberOfRowsInSection(0) && !cell; ++r) {
    auto c = std::dynamic_pointer_cast<ZOVTaskCell>(tasks->tableview()->cellForRowAtIndexPath({0, r}));
    if (c && c->clmessage() && c->clmessage()->instructionId() == *taskId) cell = c;
  }
  ASSERT_TRUE(cell);
  ASSERT_TRUE(h.tap(cell->stateView()));
  h.advance(1);
  ASSERT_TRUE(tasks->textView());
  ASSERT_TRUE(h.type("拜访了三家"));
  ASSERT_TRUE(h.tap(tasks->textView()->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return home->instructionNumber() == 1; }, 30));
  EXPECT_EQ(server->requests(kTextPath).back().data()["id"], std::to_string(*taskId));
  EXPECT_EQ(standin::instructions::instructionRow(server->db(), *taskId).value()["status"], 3);
}

}  // namespace
