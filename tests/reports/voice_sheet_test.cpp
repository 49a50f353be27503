// The voice note sheet of the reports, opened from the daily report editor's voice button,
// against the stand-in server on virtual time, the fed WAV as the microphone: the presses
// (a tap, too short, past the 60 s stop, cancelled), the sheet closed while recording and a
// new sheet after it, and a note listened to, handed over and uploaded by the editor. The
// upload's failures are the editor's (report_editor_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Home/ZOVphotoManager.h"
#include "Reports/ZOVWorkReport_createViewController.h"
#include "Reports/workReport_audioView.h"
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
using Editor = ZOVWorkReport_createViewController;

namespace {

constexpr const char* kVoiceSheetUpload = ZOVphotoManager::kVoicePath;

class VoiceSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevices::setInputFile(fstest::writeVoiceWav("fed.wav", 120));
    fstest::signIn(h, s);
    editor = std::make_shared<Editor>();
    h.showRoot(std::make_shared<NavigationController>(editor));
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30)) << "the day's statistics";
    h.advance(0.5);
    openSheet();
  }
  void TearDown() override { AudioDevices::setInputFile(""); }

  static bool shown(const std::shared_ptr<View>& v) { return v && v->window(); }
  std::shared_ptr<workReport_audioView> sheet() const { return editor->voiceSheet(); }
  // The editor's voice button, tapped with `finger`: a new sheet.
  void openSheet(int finger = 1) {
    const auto& b = editor->taggedButton(Editor::kVoiceTag);
    ASSERT_TRUE(b);
    const Point at = b->convertPoint({b->bounds().midX(), b->bounds().midY()}, nullptr);
    h.touchDown(at, finger);
    h.touchUp(at, finger);
    h.advance(1);
  }
  // The sheet is up: in the window, its bottom on the screen's.
  bool sheetUp() const {
    auto v = sheet();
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

  fstest::Harness h;
  fstest::ServerFixture s;
  std::shared_ptr<Editor> editor;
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

  // Listening, then sending: the editor encodes and uploads the recording that played,
  // under its new upload item's id.
  ASSERT_TRUE(h.tap(sheet()->audioAnimationView()->listenButton()));
  EXPECT_TRUE(shown(sheet()->audioView()));
  h.advance(3.5);
  h.pump();
  EXPECT_FALSE(shown(sheet()->audioView()));
  const auto played = sheet()->audioMan();
  EXPECT_EQ(played, AudioManager::manager());
  ASSERT_TRUE(h.tap(sheet()->audioAnimationView()->sendButton()));
  ASSERT_TRUE(editor->photo());
  EXPECT_EQ(played->pid(), editor->photo()->mid);
  EXPECT_TRUE(sheetUp()) << "up until the editor's upload is answered";

  ASSERT_TRUE(h.runUntil([&] { return editor->voiceIndex().has_value() && fstest::idle(); }, 30));
  EXPECT_FALSE(h.overlayShowing(Editor::kSubmitting));
  const auto sent = s->requests(kVoiceSheetUpload);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].files.size(), 1u);
  EXPECT_EQ(sent[0].files[0].fileName, "temp.amr");
  EXPECT_EQ(sent[0].files[0].content.rfind("#!AMR\n", 0), 0u);
  h.advance(1);
  EXPECT_FALSE(sheet()) << "closed by the editor once uploaded";
  EXPECT_FALSE(editor->voiceChip()->isHidden());
}

TEST_F(VoiceSheet, ATapHintsAShortPressIsRefusedALongOneStopsAtAMinuteACancelIsThrownAway) {
  // A tap: the editor's prompt explains the button; nothing records.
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
  EXPECT_FALSE(editor->photo()) << "nothing handed over";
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
  h.advance(23);
  openSheet(2);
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
  EXPECT_FALSE(editor->photo()) << "nothing handed over";
}

}  // namespace
