#include "Home/VoiceRecording.h"

#include "Core/Utility.h"
#include "Toolkit/BaseViewController.h"
#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "platform/ui/alert_view.h"

using namespace platform;
using namespace platform::ui;

void VoiceFlowOwner::didStartRecord() { flow_->didStartRecord(); }
void VoiceFlowOwner::didFinishRecord() { flow_->didFinishRecord(); }
void VoiceFlowOwner::didFinishPlay() { flow_->didFinishPlay(); }
void VoiceFlowOwner::seePlayAudioMsg() { flow_->seePlayAudioMsg(); }
void VoiceFlowOwner::submitAudioMsg() { flow_->submitAudioMsg(); }
void VoiceFlowOwner::enterAudioRecordMode() { flow_->enterAudioRecordMode(); }
const std::shared_ptr<AudioView>& VoiceFlowOwner::audioView() const { return flow_->indicator(); }
const std::shared_ptr<E_AudioRecordView>& VoiceFlowOwner::audioAnimationView() const { return flow_->sheet(); }
float VoiceFlowOwner::duration() const { return flow_->duration(); }

void VoiceRecordingOwner::recordingChosen(VoiceRecording& flow) { flow.encodeAndSend(*this); }
void VoiceHandOverOwner::recordingChosen(VoiceRecording& flow) { flow.handOver(*this); }

VoiceRecording::VoiceRecording(BaseViewController& screen, VoiceRecordingOwner& owner, const Look& look)
    : host_(screen), owner_(owner), screen_(&screen), look_(look) {
  owner.flow_ = this;
}

VoiceRecording::VoiceRecording(platform::Object& host, VoiceHandOverOwner& owner, const Look& look)
    : host_(host), owner_(owner), look_(look) {
  owner.flow_ = this;
}

VoiceRecording::~VoiceRecording() {
  // The owner is going: nothing of it may be called now, and nobody would hear the end.
  autoStop_.cancel();
  if (recording_) throwAway();
  dropIndicator();
}

// ---- the recorder ----

void VoiceRecording::takeRecorder() {
  // Always the current instance, never a closed one kept from earlier. The session is not
  // closed here: the one instance also plays the voice bubbles, and a delegate that has
  // gone only says that another screen held it last.
  audioMan_ = AudioManager::manager();
  audioMan_->setDelegate(host_.weakAs<AudioManagerDelegate>());
}

bool VoiceRecording::recorderIsOurs() const {
  return audioMan_ && audioMan_->delegate().get() == static_cast<AudioManagerDelegate*>(&owner_);
}

void VoiceRecording::letGoOfRecorder() {
  // Out of sight (a screen covered, a sheet closed) nobody would stop the microphone: the
  // recording ends here, unsent, and its file goes with it.
  if (recording_) CancelAudio();
  if (!audioMan_) return;
  // The screen (or sheet) that comes next may have taken the recorder already.
  if (recorderIsOurs()) audioMan_->setDelegate({});
  audioMan_.reset();
}

void VoiceRecording::enterAudioRecordMode() {
  takeRecorder();
  audioMan_->prepareForRecord();
}

// ---- a press ----

void VoiceRecording::recordStart() {
  // One press records at a time.
  if (recording_) return;
  recording_ = true;
  discardRecording_ = false;
  enterAudioRecordMode();
  audioMan_->startRecord();
}

void VoiceRecording::didStartRecord() {
  showIndicator();
  audioStartTI_ = Utility::curTimeinterval();
  Log::debug("audioStartTI:" + text::formatDouble(audioStartTI_));
  // Each recording has its own stop: an earlier recording's never cuts this one short.
  autoStop_.cancel();
  autoStop_ = MainLoop::main().after(kRecordLimit, host_.weak_from_this(), [this] { recordEnd(); });
}

void VoiceRecording::recordEnd() {
  // A release after the 60 s stop, a cancel or the recorder's own end has nothing to end.
  if (!recording_) return;
  pressOver();
  if (audioMan_) audioMan_->stopRecord();
}

void VoiceRecording::CancelAudio() {
  dropIndicator();
  if (!recording_) return;
  // The press was taken away (by a scroll, the system): the recording ends unheard and
  // unsent, and its automatic stop goes with it.
  pressOver();
  throwAway();
  owner_.voiceDropped();
}

void VoiceRecording::pressOver() {
  recording_ = false;
  autoStop_.cancel();
  dropIndicator();
}

void VoiceRecording::throwAway() {
  if (!audioMan_) return;
  discardRecording_ = true;
  audioMan_->stopRecord();
  if (const auto& recorder = audioMan_->recorder()) recorder->deleteRecording();
}

void VoiceRecording::didFinishRecord() {
  if (discardRecording_) {
    discardRecording_ = false;
    return;
  }
  // The recorder ended by itself (an interruption): the press is over all the same, and a
  // later release or cancel leaves this recording alone.
  if (recording_) pressOver();
  duration_ = static_cast<float>(Utility::curTimeinterval() - audioStartTI_);
  if (duration_ < kShortestRecording) {
    owner_.voiceDropped();
    auto alert = std::make_shared<AlertView>(localized(kTooShortText), "", std::weak_ptr<AlertViewDelegate>{}, "确定");
    alert->show();
    return;
  }
  if (!audioAnimationView_) {
    audioAnimationView_ = E_AudioRecordView::initWithFrame(look_.sheet);
    audioAnimationView_->setDelegate(host_.weakAs<E_AudioRecordViewDelegate>());
  }
  audioAnimationView_->show();
}

// ---- listening ----

void VoiceRecording::seePlayAudioMsg() {
  // The screen was covered with the offer up and let the recorder go: the recording is
  // still there to hear and send.
  if (!audioMan_) takeRecorder();
  audioMan_->seePlayAudioMsg();
  // Shown once it plays: a listen still playing ends (didFinishPlay) as this one starts,
  // and a recording that does not play would never end to take the indicator away.
  if (const auto& player = audioMan_->player(); player && player->isPlaying()) showIndicator();
}

void VoiceRecording::didFinishPlay() {
  // A press's indicator stays while it records.
  if (!recording_) dropIndicator();
}

// ---- sending ----

void VoiceRecording::submitAudioMsg() {
  if (!audioMan_) takeRecorder();
  owner_.recordingChosen(*this);
}

void VoiceRecording::encodeAndSend(VoiceRecordingOwner& sender) {
  screen_->showLoadingViewWithText(look_.submittingText);
  auto record = sender.voiceRecord();
  audioMan_->setPid(record->mid());
  // The voice file is encoded off the main thread; the send follows once it is written.
  audioMan_->convertCurAudioFile([this, &sender, alive = host_.weak_from_this(), record](int frames) {
    const auto host = alive.lock();
    if (!host) return;
    if (frames <= 0) {
      hidePopUps();
      screen_->requestFailed(AudioManager::kNothingRecordedText);
      return;
    }
    sender.sendVoice(record);
  });
  // The encoding works on a copy: the next recording may start over at once.
  audioMan_->prepareForRecord();
}

void VoiceRecording::handOver(VoiceHandOverOwner& receiver) {
  // The offer has been answered; the owner stays up until whoever sends tells it to go.
  if (audioAnimationView_) audioAnimationView_->dismiss();
  receiver.handOverRecording(audioMan_);
}

void VoiceRecording::hidePopUps() {
  if (audioAnimationView_) audioAnimationView_->dismiss();
  if (!recording_) dropIndicator();
}

void VoiceRecording::showIndicator() {
  if (!audioView_) {
    audioView_ = AudioView::initWithFrame(look_.indicator);
    audioView_->setIsPlay(true);
  }
  audioView_->show();
}

void VoiceRecording::dropIndicator() {
  if (!audioView_) return;
  audioView_->dismiss();
  audioView_.reset();
}
