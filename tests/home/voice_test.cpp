// The voice recorder and player, the voice bubbles and the listen-or-send sheet, on virtual
// time: a fed WAV file stands in for the microphone, the stand-in server hosts voice files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <any>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Home/AudioManager.h"
#include "Home/AudioView.h"
#include "Home/E_AudioRecordView.h"
#include "Home/VoiceFileConversion.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/media/audio_devices.h"
#include "platform/media/audio_session.h"
#include "platform/media/wav.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/picture_host.h"
#include "support/voice_samples.h"

using namespace platform;
using namespace platform::media;

namespace {

// A file that cannot be opened reads as an empty string.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Truncates any existing file before writing.
void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

using fstest::writeVoiceWav;

// An AMR file of `seconds` of voice, as the server would hand it out.
std::string amrBytes(double seconds) {
  // The conversion yields 50 frames per second of voice, so 2 s gives 100 frames and 1 s gives 50.
  const std::string wav = writeVoiceWav("for-amr.wav", seconds);
  const std::string amr = Sandbox::join(Sandbox::tmp(), "for-amr.amr");
  EXPECT_EQ(convertWavFileToAmr(wav.c_str(), amr.c_str(), 1, 16), static_cast<int>(seconds * 50));
  return readAll(amr);
}

// Logs each manager callback in the order it arrives.
struct Delegate : AudioManagerDelegate {
  std::vector<std::string> seen;
  void didStartRecord() override { seen.push_back("start record"); }
  void didFinishRecord() override { seen.push_back("finish record"); }
  void didFinishPlay() override { seen.push_back("finish play"); }
};

// Every "startPlayingAudioFile" and "finishPlayAudioFile" with the part's aid ("-": none).
struct Announcements {
  // A shared token passed to addObserver as the identity of both observers.
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<std::string> seen;
  Announcements() {
    for (const char* name : {AudioManager::kStartPlayingNotification, AudioManager::kFinishPlayNotification})
      NotificationCenter::defaultCenter().addObserver(owner, name, [this, name](const Notification& n) {
        // The pointer form of any_cast yields null when the notification carries no AudioMessage
        // part, and such notifications are logged with "-".
        const auto* part = std::any_cast<std::shared_ptr<AudioMessage>>(&n.object);
        seen.push_back(std::string(name == std::string(AudioManager::kStartPlayingNotification) ? "start " : "finish ") +
                       (part ? (*part)->aid() : "-"));
      });
  }
};

// An empty URL is used for parts whose files the test writes straight into the cache.
std::shared_ptr<AudioMessage> voicePart(const std::string& aid, const std::string& url) {
  auto part = std::make_shared<AudioMessage>();
  part->setAid(aid);
  part->setFileURL(url);
  return part;
}

// Each test feeds an 8-second WAV as the microphone, so every recording here must stay at or under
// 8 s. TearDown clears the fed file.
class VoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioDevices::setInputFile(writeVoiceWav("fed.wav", 8));
    manager = AudioManager::manager();
    manager->setDelegate(delegate);
  }
  void TearDown() override { AudioDevices::setInputFile(""); }

  // Records `seconds` from the fed file.
  void record(double seconds) {
    // Prepare must come before start. Virtual time sets the recorded length, and stop closes the
    // file.
    manager->prepareForRecord();
    manager->startRecord();
    h.advance(seconds);
    manager->stopRecord();
  }
  int convert() {
    // Starts at -1 because 0 is a valid answer, an empty recording, so the wait can tell "not done
    // yet" from "no frames".
    int frames = -1;
    manager->convertCurAudioFile([&](int n) { frames = n; });
    EXPECT_TRUE(h.runUntil([&] { return frames >= 0; }));
    return frames;
  }

  fstest::Harness h;
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<AudioManager> manager;
  Announcements announced;
};

// The manager stays a single shared instance until closeSession. After that, a new instance starts
// with no delegate and records to temp.wav in the temp folder.
TEST_F(VoiceTest, OneInstanceUntilTheSessionCloses) {
  EXPECT_EQ(AudioManager::manager(), manager);
  EXPECT_EQ(AudioManager::init(), manager);
  AudioManager::closeSession();
  auto fresh = AudioManager::manager();
  EXPECT_NE(fresh, manager);
  EXPECT_FALSE(fresh->delegate());
  EXPECT_EQ(fresh->tempRecordPath(), Sandbox::join(Sandbox::tmp(), "temp.wav"));
}

TEST_F(VoiceTest, RecordsFiveSecondsAndPlaysThemBackWithoutAnnouncingAPart) {
  record(5);
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"start record", "finish record"}));
  auto& session = AudioSession::sharedInstance();
  // After stopping, output is routed to the speaker and the session is left inactive.
  EXPECT_EQ(session.portOverride(), AudioSession::PortOverride::Speaker);
  EXPECT_FALSE(session.isActive());
  auto wav = readWavFile(manager->tempRecordPath());
  ASSERT_TRUE(wav);
  EXPECT_DOUBLE_EQ(wav->duration(), 5.0);
  EXPECT_TRUE(h.logContains("begin: ") && h.logContains("record: ") && h.logContains("end: "));

  delegate->seen.clear();
  manager->seePlayAudioMsg();
  EXPECT_EQ(session.category(), AudioSession::Category::Playback);
  ASSERT_TRUE(manager->player() && manager->player()->isPlaying());
  // Playback of the 5 s recording ends at exactly 5.0 s: nothing is reported at 4.99 s.
  h.advance(4.99);
  EXPECT_TRUE(delegate->seen.empty());
  h.advance(0.01);
  EXPECT_EQ(delegate->seen, std::vector<std::string>{"finish play"});
  // Listening plays no part: nothing started, and the end names none.
  EXPECT_EQ(announced.seen, std::vector<std::string>{"finish -"});

  // Stopping when nothing plays says nothing; a stop with nothing recording neither.
  manager->stopPlaying();
  // These idle stops add nothing, so both logs stay at one entry.
  manager->stopRecord();
  EXPECT_EQ(announced.seen.size(), 1u);
  EXPECT_EQ(delegate->seen.size(), 1u);
}

TEST_F(VoiceTest, EncodingHandsBackTheFrameCountOfAPrivateCopy) {
  record(5);
  manager->setPid("1773106200.000000");
  int frames = -1;
  manager->convertCurAudioFile([&](int n) { frames = n; });
  // The next recording starts at once, before the queue has encoded anything.
  manager->prepareForRecord();
  ASSERT_TRUE(h.runUntil([&] { return frames >= 0; }));
  // 5 s at 50 frames per second gives 250 frames.
  EXPECT_EQ(frames, 250);
  const std::string amr = readAll(manager->amrPathForPid());
  // The 6-byte "#!AMR\n" header plus 250 frames of 32 bytes each gives 8006 bytes.
  ASSERT_EQ(amr.size(), 6u + 250 * 32);
  EXPECT_EQ(amr.substr(0, 6), "#!AMR\n");
  EXPECT_EQ(static_cast<unsigned char>(amr[6]), 0x3C);
  // The recording stays, and no copy is left behind.
  EXPECT_TRUE(LocalFileManager::fileExistAtPath(manager->tempRecordPath()));
  // rfind with position 0 only checks for a prefix, so npos means no leftover file starting with
  // "encoding-".
  for (const auto& entry : std::filesystem::directory_iterator(Sandbox::tmp()))
    EXPECT_EQ(entry.path().filename().string().rfind("encoding-", 0), std::string::npos) << entry.path();
}

// The usual umask, which leaves new files readable by everyone, from before the sandbox
// is made to the end of the test.
struct UsualUmask {
  // Sets 022 on construction and restores the previous mask on destruction.
  mode_t old = ::umask(022);
  ~UsualUmask() { ::umask(old); }
};
// UsualUmask is listed first, so it is constructed before VoiceTest and its harness, and destroyed
// after them.
class VoiceFilesTest : protected UsualUmask, public VoiceTest {};

// A person's voice is the owner's alone: each file 0600, and every folder from it up to the
// sandbox 0700.
TEST_F(VoiceFilesTest, TheRecordingAndTheVoiceFilesAreOwnerOnlyInOwnerOnlyFolders) {
  // 2 s of voice gives 100 frames. Playing a part whose aid equals the pid decodes its file, and
  // the wait lets mp3AudioPath be written before its mode is checked.
  record(2);
  manager->setPid("1773106200.000000");
  ASSERT_EQ(convert(), 100);
  auto part = voicePart("1773106200.000000", "");
  manager->playAudioMsg(part);
  ASSERT_TRUE(h.runUntil([&] { return !AudioManager::isConverting(); }));
  const auto files = LocalFileManager::manager();
  for (const std::string& file : {manager->tempRecordPath(), files->voiceFile("1773106200.000000"), part->mp3AudioPath()}) {
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    // Walks up the parents while the path is at least as long as the sandbox path. The sandbox
    // folder itself is checked, and nothing above it.
    for (auto folder = std::filesystem::path(file).parent_path(); folder.string().size() >= h.sandbox().size();
         folder = folder.parent_path()) {
      ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
  }
}

// Covers both having no temp file and having a prepared recording that never recorded. Each case's
// label doubles as the pid, so each gets its own output name.
TEST_F(VoiceTest, ARecordingWithoutVoiceEncodesToNoFrames) {
  struct Case {
    const char* what;
    bool prepared;
  };
  for (const Case& c : {Case{"no recording at all", false}, Case{"an empty recording", true}}) {
    LocalFileManager::removeFileAtPath(manager->tempRecordPath());
    if (c.prepared) manager->prepareForRecord();
    manager->setPid(c.what);
    EXPECT_EQ(convert(), 0) << c.what;
  }
  EXPECT_TRUE(h.logContains("the recording gave no voice to send"));
}

// The first interruption ends the recording. The second ends the playback that started after it,
// and only the unnamed finish is announced.
TEST_F(VoiceTest, AnInterruptionEndsRecordingAndPlaying) {
  manager->prepareForRecord();
  manager->startRecord();
  h.advance(1);
  AudioSession::sharedInstance().beginInterruption();
  EXPECT_EQ(delegate->seen, (std::vector<std::string>{"start record", "finish record"}));
  manager->seePlayAudioMsg();
  h.advance(0.5);
  AudioSession::sharedInstance().beginInterruption();
  EXPECT_EQ(delegate->seen.back(), "finish play");
  EXPECT_EQ(announced.seen, std::vector<std::string>{"finish -"});
}

// The first move takes the temp recording into the cache. A second move has nothing to take. A
// move after a new recording is refused because the cached file is never replaced, and an error is
// logged.
TEST_F(VoiceTest, TheRecordingMovesIntoTheAudioCacheOnce) {
  record(1);
  auto part = voicePart("m1", "");
  EXPECT_TRUE(part->moveAudioFile());
  EXPECT_TRUE(LocalFileManager::fileExistAtPath(part->audioPath()));
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(manager->tempRecordPath()));
  EXPECT_FALSE(part->moveAudioFile());  // no recording: nothing to move
  record(1);
  EXPECT_FALSE(part->moveAudioFile());  // the cached file is never replaced
  EXPECT_TRUE(h.logContains("error when copy audio from temp folder"));
}

// ---------------------------------------------------------------------------------------
// Bubbles

class BubbleTest : public VoiceTest {
 protected:
  std::shared_ptr<AudioView> bubble(const std::shared_ptr<AudioMessage>& part) {
    auto view = AudioView::initWithFrame({20, 100, 59, 26});
    view->setAudioMess(part);
    h.window()->addSubview(view);
    return view;
  }
  // Requires both the part's playing flag and the icon's animation, so the model and the view have
  // to agree.
  bool playing(const std::shared_ptr<AudioView>& view) {
    return view->audioMess()->isPlaying() && view->iconView()->isAnimating();
  }
  bool conversionsDone() {
    return h.runUntil([] { return !AudioManager::isConverting(); });
  }

  fstest::PictureHost host;
};

// Two taps during the download still make one request. Part b, already cached, plays at once and
// finishes a. Its 1 s then runs out, and a tap on a playing bubble stops it.
TEST_F(BubbleTest, DownloadsOnceThenPlaysAndASecondBubbleStopsTheFirst) {
  host.put("voice-a.amr", amrBytes(2));
  auto a = voicePart("a", host.url("voice-a.amr"));
  auto viewA = bubble(a);
  EXPECT_FALSE(viewA->iconView()->isAnimating());

  viewA->playAudio();
  viewA->playAudio();  // a second quick tap while it downloads
  EXPECT_TRUE(a->downloading());
  EXPECT_TRUE(viewA->isWaiting());
  ASSERT_TRUE(h.runUntil([&] { return playing(viewA); }));
  EXPECT_EQ(host.server().requestCount(), 1u);
  EXPECT_EQ(readAll(a->audioPath()).substr(0, 6), "#!AMR\n");
  EXPECT_FALSE(a->downloading());
  EXPECT_EQ(announced.seen, std::vector<std::string>{"start a"});

  // Another part, cached already, plays at once and sends the first one to rest.
  auto b = voicePart("b", "");
  writeAll(b->audioPath(), amrBytes(1));
  auto viewB = bubble(b);
  viewB->playAudio();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(viewA->iconView()->isAnimating());
  ASSERT_TRUE(h.runUntil([&] { return playing(viewB); }));
  EXPECT_EQ(announced.seen, (std::vector<std::string>{"start a", "finish a", "start b"}));

  // It ends by itself after its second, and a tap on a playing bubble stops it.
  h.advance(1);
  EXPECT_FALSE(playing(viewB));
  viewA->playAudio();
  ASSERT_TRUE(h.runUntil([&] { return playing(viewA); }));
  viewA->playAudio();
  EXPECT_FALSE(playing(viewA));
  EXPECT_EQ(announced.seen.back(), "finish a");
}

// A failed download clears the waiting state and is not retried by itself. After 5 s the request
// count is still 1, and only the next tap fetches again.
TEST_F(BubbleTest, AFailedDownloadRestsUntilTheNextTap) {
  auto part = voicePart("gone", host.url("missing.amr"));
  auto view = bubble(part);
  view->playAudio();
  ASSERT_TRUE(h.runUntil([&] { return !part->downloading(); }));
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(part->audioPath()));
  EXPECT_FALSE(view->isWaiting());
  h.advance(5);
  EXPECT_EQ(host.server().requestCount(), 1u);  // nothing tried again by itself

  host.put("missing.amr", amrBytes(1));
  view->playAudio();
  ASSERT_TRUE(h.runUntil([&] { return playing(view); }));
}

TEST_F(BubbleTest, ADownloadThatLeftNoFileDoesNotStartAnother) {
  // The stalled request never completes on its own, so the test can fake the download's end
  // itself.
  host.stall("slow.amr");
  auto part = voicePart("slow", host.url("slow.amr"));
  auto view = bubble(part);
  view->playAudio();
  auto download = view->download();
  ASSERT_TRUE(download);
  // Told of success while the cached file is not there (a move that failed).
  download->setSucceed(true);
  view->downloadDone(download);
  EXPECT_EQ(view->download(), download);
  EXPECT_FALSE(part->downloading());
  EXPECT_FALSE(view->isWaiting());
  EXPECT_TRUE(announced.seen.empty());

  // A bubble that goes away while its part downloads leaves the part to the next bubble.
  auto other = voicePart("other", host.url("slow.amr"));
  auto gone = bubble(other);
  gone->playAudio();
  EXPECT_TRUE(other->downloading());
  // Dropping the last reference to the bubble clears the part's downloading flag. host.release
  // then lets the stalled requests finish.
  gone->removeFromSuperview();
  gone.reset();
  EXPECT_FALSE(other->downloading());
  host.release();
}

// A cached file that is not voice is deleted and does not play, even with a stale decoding under
// the same name. The next tap downloads again.
TEST_F(BubbleTest, ACachedFileThatIsNotVoiceIsForgottenSoTheNextTapDownloads) {
  host.put("voice.amr", amrBytes(1));
  auto part = voicePart("bad", host.url("voice.amr"));
  writeAll(part->audioPath(), "<html>not voice</html>");
  // An older decoding of the same name must not be what plays.
  writeAll(part->mp3AudioPath(), readAll(writeVoiceWav("old.wav", 1)));
  auto view = bubble(part);
  view->playAudio();
  ASSERT_TRUE(conversionsDone());
  h.pump();
  EXPECT_FALSE(LocalFileManager::fileExistAtPath(part->audioPath()));
  EXPECT_TRUE(announced.seen.empty());
  EXPECT_FALSE(part->isPlaying());

  view->playAudio();
  EXPECT_TRUE(part->downloading());
  ASSERT_TRUE(h.runUntil([&] { return playing(view); }));
}

TEST_F(BubbleTest, ADownloadOvertakenByAnotherPartDoesNotPlay) {
  host.stall("late.amr");
  auto late = voicePart("late", host.url("late.amr"));
  auto lateView = bubble(late);
  lateView->playAudio();
  auto other = voicePart("other", "");
  writeAll(other->audioPath(), amrBytes(3));
  auto otherView = bubble(other);
  otherView->playAudio();
  // Playing another part clears the waiting state of the stalled bubble.
  EXPECT_FALSE(lateView->isWaiting());
  ASSERT_TRUE(h.runUntil([&] { return playing(otherView); }));
  host.put("late.amr", amrBytes(1));
  host.release();
  ASSERT_TRUE(h.runUntil([&] { return !late->downloading(); }));
  ASSERT_TRUE(conversionsDone());
  h.pump();
  // The late download still lands and converts, but the part that took over keeps playing.
  EXPECT_TRUE(playing(otherView));
  EXPECT_FALSE(late->isPlaying());
}

// ---------------------------------------------------------------------------------------
// The listen-or-send sheet and the indicator

struct SheetOwner : E_AudioRecordViewDelegate {
  // Logs which sheet button reached the delegate.
  std::vector<std::string> seen;
  void seePlayAudioMsg() override { seen.push_back("listen"); }
  void submitAudioMsg() override { seen.push_back("send"); }
};

TEST_F(VoiceTest, TheSheetListensSendsOnceAndClosesOnATapOutside) {
  auto window = h.window();
  auto owner = std::make_shared<SheetOwner>();
  auto sheet = E_AudioRecordView::initWithFrame({0, 0, 220, 80});
  sheet->setDelegate(owner);
  sheet->show();
  ASSERT_EQ(sheet->superview(), window);
  // The sheet is centred horizontally and placed 50 points above the window's vertical middle.
  EXPECT_EQ(sheet->center().x, window->bounds().width() / 2);
  EXPECT_EQ(sheet->center().y, window->bounds().height() / 2 - 50);
  EXPECT_EQ(sheet->titleName()->text(), "录音完毕 是否发送？");

  h.tap(sheet->listenButton());
  h.tap(sheet->sendButton());
  EXPECT_FALSE(sheet->sendButton()->isEnabled());
  // The button's centre is in sheet coordinates, so the sheet's origin is added to get a window
  // point for the raw touch.
  const Point sendAt{sheet->frame().x() + sheet->sendButton()->center().x,
                     sheet->frame().y() + sheet->sendButton()->center().y};
  h.touchDown(sendAt);
  h.touchUp(sendAt);
  EXPECT_EQ(owner->seen, (std::vector<std::string>{"listen", "send"}));
  EXPECT_EQ(sheet->superview(), window);  // the owner closes it after sending

  sheet->show();
  EXPECT_TRUE(sheet->sendButton()->isEnabled());
  // (10, 10) lies on the dimming outside the sheet. After the animation, both the sheet and the
  // dimming are detached.
  h.touchDown({10, 10});
  h.touchUp({10, 10});
  h.advance(E_AudioRecordView::kAnimationDuration);
  EXPECT_FALSE(sheet->superview());
  EXPECT_FALSE(sheet->controlForDismiss()->superview());
}

TEST_F(VoiceTest, TheIndicatorAnimatesWhileShownAndTheViewsAreDrawn) {
  auto window = h.window();
  auto page = std::make_shared<platform::ui::View>(window->bounds());
  page->setBackgroundColor(Color::hex(0xf2f2f2));
  window->addSubview(page);
  auto indicator = AudioView::initWithFrame({0, 0, 110, 110});
  indicator->setIsPlay(true);
  indicator->show();
  ASSERT_EQ(indicator->superview(), window);
  EXPECT_EQ(indicator->center().y, window->bounds().height() / 2 - 50);
  auto icon = indicator->iconView();
  ASSERT_TRUE(icon->isAnimating());
  ASSERT_EQ(icon->animationImages().size(), 4u);
  EXPECT_FALSE(icon->animationImages()[0].isNull());
  // Half of a 1.5 s cycle is 0.75 s. With 4 frames of 0.375 s each, that lands on index 2.
  h.advance(1.5 * 2 / 4);  // half a cycle: the third frame
  EXPECT_EQ(icon->displayedImage(), icon->animationImages()[2]);

  // The resting bubble, a playing one, the older bubble with its duration, and the sheet.
  auto resting = AudioView::initWithFrame({40, 60, 59, 26});
  resting->setAudioMess(voicePart("r", ""));
  window->addSubview(resting);
  EXPECT_FALSE(resting->iconView()->displayedImage().isNull());
  auto playingPart = voicePart("p", "");
  playingPart->setIsPlaying(true);
  auto playingBubble = AudioView::initWithFrame({120, 60, 59, 26});
  playingBubble->setAudioMess(playingPart);
  window->addSubview(playingBubble);
  EXPECT_TRUE(playingBubble->iconView()->isAnimating());
  auto older = AudioPlayView::initWithFrame({210, 60, 86, 29});
  auto timed = voicePart("t", "");
  timed->setDuration(12.7);
  older->setAudioMess(timed);
  older->setIsInfo(true);
  window->addSubview(older);
  // 12.7 s is shown as 12", so the duration is cut down rather than rounded.
  EXPECT_EQ(older->durationLabel()->text(), "12\"");
  auto sheet = E_AudioRecordView::initWithFrame({0, 0, 220, 80});
  sheet->show();
  sheet->setCenter({160, 420});
  h.advance(E_AudioRecordView::kAnimationDuration);
  h.screenshot("voice-views");

  // Dismissing the indicator also stops its icon animation.
  indicator->dismiss();
  EXPECT_FALSE(icon->isAnimating());
}

}  // namespace
