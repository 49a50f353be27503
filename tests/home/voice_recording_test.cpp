// The recording flow the home and the tasks screen share, on a plain screen of its own and
// on virtual time: what the recorder ending by itself, listening again, a recording with
// nothing to send and the other pop-ups' closing do to the press, the indicator and the
// sheet. (The screens' own tests hold the main paths.)
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Home/VoiceRecording.h"
#include "Toolkit/BaseViewController.h"
#include "platform/media/audio_devices.h"
#include "platform/media/audio_session.h"
#include "platform/ui/navigation_controller.h"
#include "support/harness.h"
#include "support/voice_samples.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace platform::media;

namespace {

// A screen that records through the flow and notes what the flow asked of it.
class RecordingScreen : public BaseViewController, public VoiceRecordingOwner {
 public:
  RecordingScreen() : voice(*this, *this, {{0, 0, 110, 110}, {0, 0, 220, 80}, "提交中.."}) {}

  std::shared_ptr<CLMessage> voiceRecord() override {
    auto record = std::make_shared<CLMessage>();
    record->setMid("voice-1");
    return record;
  }
  void sendVoice(const std::shared_ptr<CLMessage>& record) override { sent.push_back(record); }
  void voiceDropped() override { ++dropped; }

  VoiceRecording voice;
  std::vector<std::shared_ptr<CLMessage>> sent;
  int dropped = 0;
};

class VoiceRecordingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevices::setInputFile(fstest::writeVoiceWav("fed.wav", 30));
    screen = std::make_shared<RecordingScreen>();
    h.showRoot(std::make_shared<ui::NavigationController>(screen));
    screen->voice.takeRecorder();
  }
  void TearDown() override { AudioDevices::setInputFile(""); }

  void record(double seconds) {
    screen->voice.recordStart();
    h.advance(seconds);
    screen->voice.recordEnd();
    h.pump();
  }
  bool shown(const std::shared_ptr<ui::View>& v) const { return v && v->window(); }

  fstest::Harness h;
  std::shared_ptr<RecordingScreen> screen;
};

TEST_F(VoiceRecordingTest, ARecordingTheRecorderEndsIsOfferedAndThePressEndingLaterLeavesItAlone) {
  auto& voice = screen->voice;
  voice.recordStart();
  h.advance(3);
  ASSERT_TRUE(shown(voice.indicator()));
  AudioSession::sharedInstance().beginInterruption();
  h.pump();
  EXPECT_FALSE(voice.recording());
  EXPECT_FALSE(shown(voice.indicator()));
  ASSERT_TRUE(shown(voice.sheet())) << "the recording so far is offered";
  EXPECT_NEAR(voice.duration(), 3.0, 0.01);

  // The press is taken away afterwards: the offered recording and its task stay.
  voice.CancelAudio();
  EXPECT_EQ(screen->dropped, 0);
  EXPECT_TRUE(fs::exists(LocalFileManager::manager()->recordingPath()));
  EXPECT_TRUE(shown(voice.sheet()));
  // Nor does its automatic stop come later.
  h.advance(61);
  EXPECT_EQ(h.visibleAlert(), nullptr);
  EXPECT_TRUE(shown(voice.sheet()));
}

TEST_F(VoiceRecordingTest, ListeningShowsTheIndicatorUntilTheLastListenEnds) {
  record(2);
  auto sheet = screen->voice.sheet();
  ASSERT_TRUE(shown(sheet));
  ASSERT_TRUE(h.tap(sheet->listenButton()));
  EXPECT_TRUE(shown(screen->voice.indicator()));
  h.advance(1);
  // Listened to again while it plays: the first listen ends as the second begins.
  ASSERT_TRUE(h.tap(sheet->listenButton()));
  h.advance(1.5);
  EXPECT_TRUE(shown(screen->voice.indicator())) << "the second listen still plays";
  h.advance(1);
  h.pump();
  EXPECT_FALSE(shown(screen->voice.indicator()));

  // A recording that is no longer there plays nothing, so no indicator waits for its end.
  fs::remove(LocalFileManager::manager()->recordingPath());
  ASSERT_TRUE(h.tap(sheet->listenButton()));
  EXPECT_FALSE(shown(screen->voice.indicator()));
}

TEST_F(VoiceRecordingTest, ARecordingWithNothingToSendClosesTheVoicePopUpsAndSaysSo) {
  record(2);
  ASSERT_TRUE(shown(screen->voice.sheet()));
  fs::remove(LocalFileManager::manager()->recordingPath());
  ASSERT_TRUE(h.tap(screen->voice.sheet()->sendButton()));
  const std::optional<std::string> nothing(AudioManager::kNothingRecordedText);
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == nothing; }, 30));
  EXPECT_FALSE(h.overlayShowing("提交中.."));
  h.advance(E_AudioRecordView::kAnimationDuration);
  EXPECT_FALSE(shown(screen->voice.sheet()));
  EXPECT_TRUE(screen->sent.empty());
}

TEST_F(VoiceRecordingTest, ThePopUpsClosingLeaveARecordingItsIndicator) {
  auto& voice = screen->voice;
  voice.recordStart();
  h.advance(2);
  // A send's answer, or a play elsewhere ending, while the press records.
  voice.hidePopUps();
  voice.didFinishPlay();
  EXPECT_TRUE(shown(voice.indicator()));
  EXPECT_TRUE(voice.recorder()->recorder()->isRecording());

  // Out of sight while recording: thrown away, and the recorder let go of.
  voice.letGoOfRecorder();
  EXPECT_FALSE(shown(voice.indicator()));
  EXPECT_EQ(screen->dropped, 1);
  EXPECT_FALSE(fs::exists(LocalFileManager::manager()->recordingPath()));
  EXPECT_FALSE(AudioManager::manager()->delegate());
  EXPECT_FALSE(AudioManager::manager()->recorder()->isRecording());
  h.advance(1);
  EXPECT_FALSE(shown(voice.sheet()));
}

TEST_F(VoiceRecordingTest, AnOfferedRecordingStillGoesOutAfterTheScreenWasCovered) {
  record(2);
  auto sheet = screen->voice.sheet();
  ASSERT_TRUE(shown(sheet));
  // Covered for a moment (a sign-in sheet) with the offer up: the recorder was let go of.
  screen->voice.letGoOfRecorder();
  ASSERT_TRUE(shown(sheet));
  ASSERT_TRUE(h.tap(sheet->listenButton()));
  EXPECT_TRUE(shown(screen->voice.indicator())) << "the recording still plays";
  ASSERT_TRUE(h.tap(sheet->sendButton()));
  ASSERT_TRUE(h.runUntil([&] { return !screen->sent.empty(); }, 30));
  EXPECT_EQ(screen->sent[0]->mid(), "voice-1");
}

}  // namespace
