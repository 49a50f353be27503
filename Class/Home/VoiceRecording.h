#pragma once
// The voice-recording flow of the views that record while a button is held (the home's
// record button, a voice task's tab, the voice note sheet of the reports): the shared
// recorder taken with the owner as its delegate, the 110 x 110 indicator while it records
// or plays, a stop of its own 60 s after each start, the too-short alert, the
// listen-or-send sheet and listening. What a send does is the owner's kind:
// - a screen that sends the voice itself (VoiceRecordingOwner): the voice file is encoded
//   off the main thread, then handed to the screen's own send;
// - a view that hands the recorder on (VoiceHandOverOwner): the recorder holding the
//   recording goes to whoever encodes and sends it.
//
// Each owner makes one flow with itself as owner and forwards its recorder and sheet
// operations to it; the owner stays the recorder's and the sheet's delegate.
#include <memory>
#include <string>

#include "Home/AudioManager.h"
#include "Home/AudioView.h"
#include "Home/E_AudioRecordView.h"
#include "Model/CLMessage.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"

class BaseViewController;
class VoiceRecording;

// What every owner shares. The owner is the recorder's and the sheet's delegate through
// this one; their events, and entering record mode, go on to the owner's flow (the
// VoiceRecording member it made with itself as owner).
class VoiceFlowOwner : public AudioManagerDelegate, public E_AudioRecordViewDelegate {
 public:
  void didStartRecord() override;
  void didFinishRecord() override;
  void didFinishPlay() override;
  void seePlayAudioMsg() override;
  void submitAudioMsg() override;
  // Takes the current recorder, becomes its delegate and prepares it.
  void enterAudioRecordMode();

  // The indicator, the listen-or-send sheet (none until first needed) and the length of
  // the last finished recording.
  const std::shared_ptr<AudioView>& audioView() const;
  const std::shared_ptr<E_AudioRecordView>& audioAnimationView() const;
  float duration() const;

  // The press's recording was thrown away (cancelled, or too short to send).
  virtual void voiceDropped() {}

 private:
  friend class VoiceRecording;
  // The user chose to send the finished recording.
  virtual void recordingChosen(VoiceRecording& flow) = 0;
  // The owner's flow: a member of the same object, so it lives as long as this.
  VoiceRecording* flow_ = nullptr;
};

// A screen that sends the recording as a record of its own.
class VoiceRecordingOwner : public VoiceFlowOwner {
 public:
  // The record a recording goes out as; the screen keeps it pending until the answer.
  virtual std::shared_ptr<CLMessage> voiceRecord() = 0;
  // The record's voice file is written: hand it to the screen's send client.
  virtual void sendVoice(const std::shared_ptr<CLMessage>& record) = 0;

 private:
  void recordingChosen(VoiceRecording& flow) final;
};

// A view that hands the recorder holding the recording to whoever sends it, and stays
// until told to go (the send may be refused, and the user tries again).
class VoiceHandOverOwner : public VoiceFlowOwner {
 public:
  virtual void handOverRecording(const std::shared_ptr<AudioManager>& recorder) = 0;

 private:
  void recordingChosen(VoiceRecording& flow) final;
};

class VoiceRecording {
 public:
  // A recording stops by itself this long after it started.
  static constexpr double kRecordLimit = 60.0;
  // Shorter recordings are not offered for sending.
  static constexpr double kShortestRecording = 1.0;
  static constexpr const char* kTooShortText = "音频太短，不能发送";

  // The owner's frames for the indicator and the sheet (each places itself in the
  // window) and the loading text of a send.
  struct Look {
    platform::Rect indicator;
    platform::Rect sheet;
    const char* submittingText;
  };

  // `screen` and `owner` are the screen that owns this flow (it outlives it).
  VoiceRecording(BaseViewController& screen, VoiceRecordingOwner& owner, const Look& look);
  // `host` and `owner` are the view that owns this flow (it outlives it); the look's
  // submitting text is not used.
  VoiceRecording(platform::Object& host, VoiceHandOverOwner& owner, const Look& look);
  // A recording still under way as the owner goes ends unheard: the microphone does not
  // run on for nobody.
  ~VoiceRecording();
  VoiceRecording(const VoiceRecording&) = delete;
  VoiceRecording& operator=(const VoiceRecording&) = delete;

  // The current recorder instance, with the owner as its delegate.
  void takeRecorder();
  // The owner goes out of sight: a recording under way is thrown away, the recorder's
  // delegate is cleared while it is still the owner, and the recorder is let go of.
  void letGoOfRecorder();

  // The owner's recorder operations.
  void enterAudioRecordMode();
  void recordStart();
  void didStartRecord();
  void recordEnd();
  void CancelAudio();
  void didFinishRecord();
  void seePlayAudioMsg();
  void didFinishPlay();
  void submitAudioMsg();
  // Closes the sheet and drops the indicator.
  void hidePopUps();

  // A press is recording: from its start until its release, the 60 s stop, a cancel or the
  // recorder's own end.
  bool recording() const { return recording_; }
  const std::shared_ptr<AudioManager>& recorder() const { return audioMan_; }
  const std::shared_ptr<AudioView>& indicator() const { return audioView_; }
  const std::shared_ptr<E_AudioRecordView>& sheet() const { return audioAnimationView_; }
  double audioStartTI() const { return audioStartTI_; }
  float duration() const { return duration_; }

 private:
  friend class VoiceRecordingOwner;
  friend class VoiceHandOverOwner;
  // The two kinds of send.
  void encodeAndSend(VoiceRecordingOwner& sender);
  void handOver(VoiceHandOverOwner& receiver);
  bool recorderIsOurs() const;
  // The press is over: its automatic stop and its indicator go.
  void pressOver();
  // Ends the recording under way without offering it, and removes its file.
  void throwAway();
  void showIndicator();
  void dropIndicator();

  // The object whose life bounds the flow's timers and hand-backs; the recorder and the
  // sheet hold it weakly as their delegate.
  platform::Object& host_;
  VoiceFlowOwner& owner_;
  // The screen that shows the send's loading text and failure; none for a hand-over.
  BaseViewController* screen_ = nullptr;
  Look look_;
  std::shared_ptr<AudioManager> audioMan_;
  std::shared_ptr<AudioView> audioView_;
  std::shared_ptr<E_AudioRecordView> audioAnimationView_;
  double audioStartTI_ = 0;
  float duration_ = 0;
  bool recording_ = false;
  // The recording that ends next is thrown away, not offered.
  bool discardRecording_ = false;
  // This recording's automatic stop.
  platform::Timer autoStop_;
};
