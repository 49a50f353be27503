// The voice note sheet of the reports over a plain host screen, against the stand-in
// server on virtual time, the fed WAV as the microphone: the presses (a tap, too short, past
// the 60 s stop, cancelled), the sheet closed while recording and a new sheet after it, a
// note listened to, handed over and uploaded by the host as the report editor does, and
// the upload's failures, after which the sheet stays up and can send again.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Home/ZOVphotoManager.h"
#include "Reports/workReport_audioView.h"
#include "Toolkit/BaseViewController.h"
#include "platform/media/audio_devices.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"
#include "support/voice_samples.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::ui;
using platform::media::AudioDevices;
using standin::Fault;

namespace {

constexpr const char* kVoiceSheetUpload = ZOVphotoManager::kVoicePath;

// A plain screen that opens the sheet and sends what it hands over as the report editor
// does: the recorder encodes under a new upload's id, the upload follows, and its answer
// closes the sheet.
class VoiceSheetHost : public BaseViewController, public shopShareViewDelegate, public PhotoManagerDelegate {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle("一键日报");
    view()->setBackgroundColor(Color::white());
    auto note = std::make_shared<Label>(Rect{20, 30, 280, 40});
    note->setText("填写你当天主要工作内容");
    view()->addSubview(note);
  }

  void openSheet() {
    sheet = workReport_audioView::init();
    sheet->setDelegate(weakAs<shopShareViewDelegate>());
    sheet->show();
    sheet->showInView(Application::sharedApplication().keyWindow());
  }

  void submitAudioMsg(const std::shared_ptr<AudioManager>& recorder) override {
    handed.push_back(recorder);
    showLoadingViewWithText("提交中..");
    if (!uploads) {
      uploads = std::make_shared<ZOVphotoManager>();
      uploads->setDelegate(weakAs<PhotoManagerDelegate>());
    }
    const auto item = uploads->newPictureMessage();
    recorder->setPid(item->mid);
    recorder->convertCurAudioFile([alive = weak_from_this(), this, recorder](int frames) {
      if (!alive.lock() || frames <= 0) return;
      uploads->submitVoiceMessage(recorder);
    });
    recorder->prepareForRecord();
  }

  void finishVoiceMessage(const std::optional<std::string>& id) override {
    hideLoadingView();
    voiceIndex = id.value_or("");
    if (sheet) sheet->dissmiss();
  }

  std::shared_ptr<workReport_audioView> sheet;
  std::shared_ptr<ZOVphotoManager> uploads;
  std::vector<std::shared_ptr<AudioManager>> handed;
  std::string voiceIndex;
};

class VoiceSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevices::setInputFile(fstest::writeVoiceWav("fed.wav", 120));
    who = fstest::signIn(h, s);
    host = std::make_shared<VoiceSheetHost>();
    h.showRoot(std::make_shared<NavigationController>(host));
    host->openSheet();
    h.advance(1);
  }
  void TearDown() override { AudioDevices::setInputFile(""); }

  static bool shown(const std::shared_ptr<View>& v) { return v && v->window(); }
  std::shared_ptr<workReport_audioView> sheet() const { return host->sheet; }
  // The sheet is up: in the window, its bottom on the screen's.
  bool sheetUp() const {
    auto v = host->sheet;
    return shown(v) && v->frame().maxY() == v->window()->bounds().height();
  }
  bool microphoneOn() const {
    const auto& recorder = AudioManager::manager()->recorder();
    return recorder && recorder->isRecording();
  }
  bool recordingFileLeft() const { return fs::exists(LocalFileManager::manager()->recordingPath()); }
  Point recordButtonPoint() const {
    const auto& b = sheet()->audioSheetBtu();
    return b->convertPoint({b->bounds().midX(), b->bounds().midY()}, nullptr);
  }
  // A second finger taps outside the sheet, where only its close button lies.
  void tapOutside() {
    h.touchDown({160, 150}, 2);
    h.touchUp({160, 150}, 2);
  }
  // Holds the record button `seconds`, then sends the offered recording.
  void recordAndSend(double seconds) {
    ASSERT_TRUE(h.press(sheet()->audioSheetBtu(), seconds));
    h.pump();
    ASSERT_TRUE(shown(sheet()->audioAnimationView())) << "the listen-or-send pop-up";
    ASSERT_TRUE(h.tap(sheet()->audioAnimationView()->sendButton()));
  }
  std::int64_t storedVoices() {
    auto row = s->db().queryOne("SELECT COUNT(*) AS n FROM resources WHERE user_id = ? AND kind = 'voice'",
                                {who.userId});
    return row ? (*row)["n"].get<std::int64_t>() : -1;
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
  std::shared_ptr<VoiceSheetHost> host;
};

TEST_F(VoiceSheet, ANoteListenedToIsHandedOverUploadedAndTheSheetCloses) {
  ASSERT_TRUE(sheetUp());
  EXPECT_EQ(sheet()->frame().height(), workReport_audioView::kHeight);
  EXPECT_TRUE(shown(sheet()->colseButton()));
  h.screenshot("report-voice-sheet");

  const auto& button = sheet()->audioSheetBtu();
  h.touchDown(recordButtonPoint());
  h.advance(3);
  EXPECT_TRUE(button->isSelected());
  EXPECT_TRUE(microphoneOn());
  EXPECT_TRUE(shown(sheet()->audioView())) << "the indicator while recording";
  h.screenshot("report-voice-sheet-recording");
  h.touchUp(recordButtonPoint());
  h.pump();
  EXPECT_FALSE(button->isSelected());
  EXPECT_FALSE(microphoneOn());
  // The press starts recording once held 0.01 s.
  EXPECT_NEAR(sheet()->duration(), 3.0, 0.02);
  ASSERT_TRUE(shown(sheet()->audioAnimationView()));

  // Listening, then sending: the host gets the recorder that played it.
  ASSERT_TRUE(h.tap(sheet()->audioAnimationView()->listenButton()));
  EXPECT_TRUE(shown(sheet()->audioView()));
  h.advance(3.5);
  h.pump();
  EXPECT_FALSE(shown(sheet()->audioView()));
  const auto played = sheet()->audioMan();
  ASSERT_TRUE(h.tap(sheet()->audioAnimationView()->sendButton()));
  ASSERT_EQ(host->handed.size(), 1u);
  EXPECT_EQ(host->handed[0], played);
  EXPECT_EQ(host->handed[0], AudioManager::manager());
  EXPECT_TRUE(sheetUp()) << "up until the host's upload is answered";

  ASSERT_TRUE(h.runUntil([&] { return !host->voiceIndex.empty() && fstest::idle(); }, 30));
  EXPECT_FALSE(h.overlayShowing("提交中.."));
  EXPECT_EQ(storedVoices(), 1);
  const auto sent = s->requests(kVoiceSheetUpload);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].files.size(), 1u);
  EXPECT_EQ(sent[0].files[0].fileName, "temp.amr");
  EXPECT_EQ(sent[0].files[0].content.rfind("#!AMR\n", 0), 0u);
  h.advance(1);
  EXPECT_FALSE(shown(sheet())) << "closed by the host once uploaded";
  EXPECT_FALSE(shown(sheet()->colseButton()));
  EXPECT_FALSE(shown(sheet()->audioAnimationView()));
}

TEST_F(VoiceSheet, ATapHintsAShortPressIsRefusedALongOneStopsAtAMinuteACancelIsThrownAway) {
  // A tap: the host's prompt explains the button; nothing records.
  ASSERT_TRUE(h.tap(sheet()->audioSheetBtu()));
  EXPECT_EQ(h.promptText(), workReport_audioView::kHoldToRecordText);
  EXPECT_FALSE(microphoneOn());
  h.advance(3);

  // 0.5 s: too short, nothing offered.
  ASSERT_TRUE(h.press(sheet()->audioSheetBtu(), 0.5));
  h.pump();
  auto alert = h.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), VoiceRecording::kTooShortText);
  EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
  EXPECT_FALSE(shown(sheet()->audioAnimationView()));
  ASSERT_TRUE(h.tapAlertButton("确定"));

  // Held 70 s: the recording stops by itself at 60 s and is offered while the finger is
  // still down; the finger lifting later stops nothing more.
  const Point at = recordButtonPoint();
  h.touchDown(at);
  h.advance(59.9);
  EXPECT_TRUE(microphoneOn());
  h.advance(0.2);
  h.pump();
  EXPECT_FALSE(microphoneOn());
  ASSERT_TRUE(shown(sheet()->audioAnimationView()));
  EXPECT_NEAR(sheet()->duration(), 60.0, 0.11);
  h.advance(9.9);
  h.touchUp(at);
  h.pump();
  EXPECT_FALSE(sheet()->audioSheetBtu()->isSelected());
  EXPECT_TRUE(shown(sheet()->audioAnimationView()));
  EXPECT_EQ(h.visibleAlert(), nullptr);
  sheet()->audioAnimationView()->dismiss();
  h.advance(1);

  // A press the system takes away: the recording ends unheard, and no stop comes later.
  h.touchDown(at);
  h.advance(3);
  ASSERT_TRUE(microphoneOn());
  h.touchCancel();
  h.pump();
  EXPECT_FALSE(microphoneOn());
  EXPECT_FALSE(recordingFileLeft());
  EXPECT_FALSE(sheet()->audioSheetBtu()->isSelected());
  EXPECT_FALSE(shown(sheet()->audioView()));
  h.advance(60);
  EXPECT_FALSE(shown(sheet()->audioAnimationView()));
  EXPECT_EQ(h.visibleAlert(), nullptr);
  EXPECT_TRUE(sheetUp());
  EXPECT_TRUE(host->handed.empty());
  EXPECT_EQ(s->requestCount(kVoiceSheetUpload), 0u);
}

TEST_F(VoiceSheet, ClosedWhileRecordingTheMicrophoneStopsAndANewSheetRecordsUncut) {
  const auto old = sheet();
  const Point oldButton = recordButtonPoint();
  h.touchDown(oldButton);
  h.advance(5);
  ASSERT_TRUE(microphoneOn());
  tapOutside();
  EXPECT_FALSE(microphoneOn()) << "closing stops the microphone at once";
  EXPECT_FALSE(recordingFileLeft()) << "and throws the recording away";
  EXPECT_FALSE(shown(old->audioView()));
  EXPECT_FALSE(AudioManager::manager()->delegate());
  h.advance(1);
  EXPECT_FALSE(shown(old));
  EXPECT_FALSE(shown(old->colseButton()));

  // The first finger still rests where the old sheet was. A new sheet, 30 s after the old
  // recording began, records with another finger across the old recording's minute.
  h.advance(24);
  host->openSheet();
  h.advance(1);
  ASSERT_NE(sheet(), old);
  const Point at = recordButtonPoint();
  h.touchDown(at, 3);
  h.advance(40);  // 70 s after the old recording began
  EXPECT_TRUE(microphoneOn()) << "the old sheet's stop does not cut this one short";
  h.touchUp(at, 3);
  h.pump();
  ASSERT_TRUE(shown(sheet()->audioAnimationView()));
  EXPECT_NEAR(sheet()->duration(), 40.0, 0.11);
  // The first finger lifting ends nothing more.
  h.touchUp(oldButton);
  h.pump();
  EXPECT_TRUE(shown(sheet()->audioAnimationView()));
  EXPECT_FALSE(shown(old->audioAnimationView()));
  EXPECT_EQ(h.visibleAlert(), nullptr);
  EXPECT_TRUE(host->handed.empty());
}

TEST_F(VoiceSheet, ARefusedUploadLeavesTheSheetUpToSendAgain) {
  struct Case {
    const char* name;
    Fault fault;
    std::string prompt;
  };
  const std::vector<Case> cases = {
      {"refused with a text", Fault::refuse(3, "无权上传", kVoiceSheetUpload), "无权上传"},
      {"refused without a text", Fault::refuse(3, "", kVoiceSheetUpload), "操作失败，请稍后再试"},
      {"not JSON", Fault::notJson(kVoiceSheetUpload), "数据解析失败"},
      {"dropped", Fault::drop(kVoiceSheetUpload), "网络好像有点问题"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s->addFault(c.fault);
    recordAndSend(2);
    ASSERT_TRUE(h.runUntil([&] { return h.promptText() == c.prompt && fstest::idle(); }, 30));
    EXPECT_FALSE(h.overlayShowing("提交中.."));
    EXPECT_TRUE(host->voiceIndex.empty());
    h.advance(3);
    EXPECT_TRUE(sheetUp()) << "the sheet stays for another try";
    EXPECT_FALSE(shown(sheet()->audioAnimationView()));
  }
  // The sheet still records and sends.
  recordAndSend(2);
  ASSERT_TRUE(h.runUntil([&] { return !host->voiceIndex.empty() && fstest::idle(); }, 30));
  EXPECT_FALSE(h.overlayShowing("提交中.."));
  EXPECT_EQ(host->handed.size(), cases.size() + 1);
  h.advance(1);
  EXPECT_FALSE(shown(sheet()));
}

TEST_F(VoiceSheet, AnExpiredSessionSignsInAgainAndTheNoteIsStoredOnce) {
  s->expireSessions();
  recordAndSend(3);
  ASSERT_TRUE(h.runUntil([&] { return !host->voiceIndex.empty() && fstest::idle(); }, 30));
  EXPECT_FALSE(h.overlayShowing("提交中.."));
  EXPECT_EQ(s->requestCount(kVoiceSheetUpload), 2u) << "refused once, sent again after the sign-in";
  EXPECT_EQ(storedVoices(), 1);
  h.advance(1);
  EXPECT_FALSE(shown(sheet()));
  EXPECT_EQ(h.visibleAlert(), nullptr);
}

}  // namespace
