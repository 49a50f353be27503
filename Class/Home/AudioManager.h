#pragma once
// The one voice recorder and player of the process. It records into the recording file
// (LocalFileManager::recordingPath, "temp.wav" in the sandbox's tmp folder; 8000 Hz mono
// linear PCM), plays that recording back for listening, encodes it into the voice file of
// `pid` (the audio cache's `pid`.amr) for upload, and plays voice parts by decoding their
// AMR file first. Conversions run on a serial queue of their own, never on the main
// thread; their results come back on the main thread.
//
// One delegate hears the recording's start and end and the end of playing; the start and
// the end of playing a voice part go to everyone as the notifications "startPlayingAudioFile"
// and "finishPlayAudioFile" (object: the part's std::shared_ptr<AudioMessage>).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Model/SubMessage.h"
#include "platform/foundation/object.h"
#include "platform/media/audio_player.h"
#include "platform/media/audio_recorder.h"

class AudioManagerDelegate {
 public:
  virtual ~AudioManagerDelegate() = default;
  virtual void didStartRecord() {}
  virtual void didFinishRecord() {}
  virtual void didFinishPlay() {}
};

class AudioManager : public platform::Object,
                     public platform::media::AudioRecorderDelegate,
                     public platform::media::AudioPlayerDelegate {
 public:
  static constexpr const char* kStartPlayingNotification = "startPlayingAudioFile";
  static constexpr const char* kFinishPlayNotification = "finishPlayAudioFile";
  // What a recording screen shows when the recording gave no voice to send (an encoding
  // of 0 frames); it then sends nothing.
  static constexpr const char* kNothingRecordedText = "录音失败，没有可发送的声音";

  // The single instance, made on first use; closed (closeSession) by the end of the
  // process's work, before main returns.
  static std::shared_ptr<AudioManager> manager();
  // Stops everything, forgets the delegate and drops the instance; the next manager() is a
  // fresh one with a new recorder.
  static void closeSession();
  // The instance when one exists, else a new one that becomes it (the same as manager()).
  static std::shared_ptr<AudioManager> init() { return manager(); }

  ~AudioManager() override;

  std::shared_ptr<AudioManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<AudioManagerDelegate> d) { delegate_ = std::move(d); }
  const std::shared_ptr<platform::media::AudioPlayer>& player() const { return player_; }
  const std::shared_ptr<platform::media::AudioRecorder>& recorder() const { return recorder_; }
  const std::string& tempRecordPath() const { return tempRecordPath_; }
  const std::shared_ptr<AudioMessage>& audioMsg() const { return audioMsg_; }
  // Base name of the AMR file made from the recording (the id of the item being sent).
  const std::string& pid() const { return pid_; }
  void setPid(const std::string& v) { pid_ = v; }
  // The AMR file convertCurAudioFile writes: the voice file of `pid`.
  std::string amrPathForPid() const;

  // Creates the recording file, ready for a quick start.
  void prepareForRecord();
  // Takes the audio session for recording on the loudspeaker, stops any playing and starts
  // recording; the delegate hears didStartRecord once the recorder runs.
  void startRecord();
  // Ends a recording under way (the delegate then hears didFinishRecord); the session is
  // let go either way.
  void stopRecord();
  void stopWorking();
  // Stops the sound playing (finishPlaying follows) and drops a play still being decoded.
  void stopPlaying();
  // Stops what plays, decodes the part's AMR file (audioPath) into its WAV file
  // (mp3AudioPath) on the conversion queue and plays that; "startPlayingAudioFile" once it
  // plays. A file that does not decode plays nothing; one without the AMR magic is removed,
  // so the part is downloaded again next time.
  void playAudioMsg(const std::shared_ptr<AudioMessage>& message);
  // Plays the recording itself for listening (no conversion, no start notification).
  void seePlayAudioMsg();
  // Encodes a private copy of the recording into amrPathForPid() on the conversion queue
  // and hands the frame count to `done` on the main thread (skipped once the instance was
  // closed). 0 frames: there is nothing to send. The recording itself stays.
  void convertCurAudioFile(std::function<void(int frames)> done);
  // True when decoding gave at least one frame.
  static bool convertFromAmr(const std::string& amrPath, const std::string& wavPath);
  // Tells the delegate didFinishPlay, then posts "finishPlayAudioFile" with the last played
  // part (none when nothing was played).
  void finishPlaying();

  // Whether a conversion is queued or running (tests, benchmarks).
  static bool isConverting();

  // Recorder and player events.
  void audioRecorderDidFinishRecording(platform::media::AudioRecorder& recorder, bool successfully) override;
  void audioRecorderBeginInterruption(platform::media::AudioRecorder& recorder) override;
  void audioPlayerDidFinishPlaying(platform::media::AudioPlayer& player, bool successfully) override;
  void audioPlayerBeginInterruption(platform::media::AudioPlayer& player) override;

  AudioManager();

 private:
  void setUpRecorder();
  // Makes a player on `wavPath`, prepares and plays it. False when nothing plays.
  bool playFile(const std::string& wavPath);

  std::weak_ptr<AudioManagerDelegate> delegate_;
  std::shared_ptr<platform::media::AudioPlayer> player_;
  std::shared_ptr<platform::media::AudioRecorder> recorder_;
  std::string tempRecordPath_;
  std::shared_ptr<AudioMessage> audioMsg_;
  std::string pid_;
  // Moves on with every play asked for and every stop: a decoding that comes back to an
  // older number is not played.
  std::uint64_t playRequest_ = 0;
};
