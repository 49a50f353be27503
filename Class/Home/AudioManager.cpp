#include "Home/AudioManager.h"

#include <atomic>
#include <cstdio>

#include "Core/LocalFileManager.h"
#include "Core/SharedInstance.h"
#include "Home/VoiceFileConversion.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/owner_only_file.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/shutdown.h"
#include "platform/foundation/text.h"
#include "platform/media/audio_session.h"

using namespace platform;
using namespace platform::media;

namespace {

// Held for the process and let go by the end of its work (Shutdown::run), not by a static
// destructor after main: the instance holds Qt's audio input and output, which must end
// while the application object is still there.
SharedInstance<AudioManager>& instance() {
  static auto* holder = new SharedInstance<AudioManager>();
  return *holder;
}

// Voice is recorded as the AMR encoder takes it: 8000 Hz, one channel, 16-bit samples.
const RecordSettings kVoiceSettings{8000.0, 1, 16};

// Conversions queued or running; the queue itself is shared by every instance, so a
// conversion of a closed session still finishes its files.
std::atomic<int> g_converting{0};

SerialQueue& conversionQueue() { return SerialQueue::named("audioConversion"); }

bool beginsWithAmrMagic(const std::string& path) {
  char head[6] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return got == sizeof head && std::string(head, sizeof head) == "#!AMR\n";
}

// Each encoding reads a copy of its own, so the next recording (which empties temp.wav
// at once) cannot change what is being encoded.
std::string privateCopyPath() {
  static std::atomic<unsigned> next{0};
  return LocalFileManager::manager()->recordingCopyPath(++next);
}

void logStamp(const char* what) { Log::debug(" " + std::string(what) + ": " + text::formatDouble(Clock::now())); }

}  // namespace

std::shared_ptr<AudioManager> AudioManager::manager() {
  return instance().get([] {
    static const bool endsWithTheProcess = [] {
      Shutdown::add([] { closeSession(); });
      return true;
    }();
    (void)endsWithTheProcess;
    auto m = std::make_shared<AudioManager>();
    m->setUpRecorder();
    return m;
  });
}

void AudioManager::closeSession() {
  if (auto m = instance().current()) {
    m->stopWorking();
    m->delegate_.reset();
  }
  instance().reset();
}

bool AudioManager::isConverting() { return g_converting.load() > 0; }

AudioManager::AudioManager() : tempRecordPath_(LocalFileManager::manager()->recordingPath()) {}

void AudioManager::setUpRecorder() {
  std::string error;
  recorder_ = AudioRecorder::make(tempRecordPath_, kVoiceSettings, &error);
  if (!recorder_) {
    Log::error("no voice recorder: " + error);
    return;
  }
  recorder_->setDelegate(weakAs<AudioRecorderDelegate>());
}

AudioManager::~AudioManager() {
  stopWorking();
  audioMsg_.reset();
  tempRecordPath_.clear();
  if (player_) player_->setDelegate({});
  if (recorder_) recorder_->setDelegate({});
}

std::string AudioManager::amrPathForPid() const { return LocalFileManager::manager()->voiceFile(pid_); }

void AudioManager::prepareForRecord() {
  if (recorder_) recorder_->prepareToRecord();
}

void AudioManager::startRecord() {
  logStamp("begin");
  auto& session = AudioSession::sharedInstance();
  session.setCategory(AudioSession::Category::PlayAndRecord);
  session.setActive(true);
  session.overrideOutputAudioPort(AudioSession::PortOverride::Speaker);
  stopPlaying();
  logStamp("record");
  // Without an input nothing records: the delegate is not told of a start that no end
  // would ever follow.
  if (!recorder_ || !recorder_->record()) {
    Log::error("recording did not start: " + (recorder_ ? recorder_->lastError() : std::string("no recorder")));
    return;
  }
  if (auto d = delegate()) d->didStartRecord();
  logStamp("end");
}

void AudioManager::stopRecord() {
  AudioSession::sharedInstance().setActive(false);
  if (recorder_ && recorder_->isRecording()) recorder_->stop();
}

void AudioManager::stopWorking() {
  stopRecord();
  stopPlaying();
}

void AudioManager::stopPlaying() {
  ++playRequest_;  // a part still being decoded does not start after this
  if (player_ && player_->isPlaying()) {
    player_->stop();
    finishPlaying();
  }
}

void AudioManager::playAudioMsg(const std::shared_ptr<AudioMessage>& message) {
  stopPlaying();
  audioMsg_ = message;
  if (!message) return;
  auto& session = AudioSession::sharedInstance();
  session.setCategory(AudioSession::Category::Playback);
  session.setActive(true);

  const std::uint64_t request = playRequest_;
  const std::string amr = message->audioPath(), wav = message->mp3AudioPath();
  ++g_converting;
  conversionQueue().async<bool>(
      [amr, wav] {
        const bool decoded = convertFromAmr(amr, wav);
        // Not an AMR file at all (an error page, a cut transfer): forget it, so the part is
        // fetched again on the next tap instead of failing for ever.
        if (!decoded && !beginsWithAmrMagic(amr)) LocalFileManager::removeFileAtPath(amr);
        --g_converting;
        return decoded;
      },
      weak_from_this(),
      [this, request, wav, message](bool decoded) {
        // Another play or a stop came first; and a file that did not decode must not leave
        // an older WAV of that name to be played.
        if (request != playRequest_ || message != audioMsg_ || !decoded) return;
        if (playFile(wav)) NotificationCenter::defaultCenter().post(kStartPlayingNotification, message);
      });
}

void AudioManager::seePlayAudioMsg() {
  stopPlaying();
  auto& session = AudioSession::sharedInstance();
  session.setCategory(AudioSession::Category::Playback);
  session.setActive(true);
  playFile(tempRecordPath_);
}

bool AudioManager::playFile(const std::string& wavPath) {
  if (player_) player_->setDelegate({});
  std::string error;
  player_ = AudioPlayer::make(wavPath, &error);
  if (!player_) {
    Log::error("cannot play " + wavPath + ": " + error);
    return false;
  }
  player_->setDelegate(weakAs<AudioPlayerDelegate>());
  player_->setVolume(1.0f);
  return player_->prepareToPlay() && player_->play();
}

void AudioManager::convertCurAudioFile(std::function<void(int frames)> done) {
  const std::string copy = privateCopyPath(), amr = amrPathForPid();
  const bool copied = OwnerOnlyFile::copy(tempRecordPath_, copy, OwnerOnlyFile::Durability::Cached);
  ++g_converting;
  conversionQueue().async<int>(
      [copy, amr, copied] {
        const int frames = copied ? convertWavFileToAmr(copy.c_str(), amr.c_str(), 1, 16) : 0;
        LocalFileManager::removeFileAtPath(copy);
        --g_converting;
        return frames;
      },
      weak_from_this(),
      [done = std::move(done), amr](int frames) {
        if (frames == 0) Log::error("the recording gave no voice to send: " + amr);
        if (done) done(frames);
      });
}

bool AudioManager::convertFromAmr(const std::string& amrPath, const std::string& wavPath) {
  return convertAmrFileToWav(amrPath.c_str(), wavPath.c_str()) != 0;
}

void AudioManager::finishPlaying() {
  // Told after the notification's subject is kept, since the delegate may start another
  // sound at once.
  auto played = audioMsg_;
  if (auto d = delegate()) d->didFinishPlay();
  if (played)
    NotificationCenter::defaultCenter().post(kFinishPlayNotification, played);
  else
    NotificationCenter::defaultCenter().post(kFinishPlayNotification);
}

void AudioManager::audioRecorderDidFinishRecording(AudioRecorder&, bool) {
  if (auto d = delegate()) d->didFinishRecord();
}

void AudioManager::audioRecorderBeginInterruption(AudioRecorder&) {
  // The recorder has paused: end the recording for good, so the screen hears its end.
  AudioSession::sharedInstance().setActive(false);
  if (recorder_) recorder_->stop();
}

void AudioManager::audioPlayerDidFinishPlaying(AudioPlayer&, bool) { finishPlaying(); }

void AudioManager::audioPlayerBeginInterruption(AudioPlayer&) {
  // The player has paused already, so stopPlaying would see nothing playing: end the sound
  // here, so the bubble that plays it comes to rest.
  ++playRequest_;
  if (player_) player_->stop();
  finishPlaying();
}
