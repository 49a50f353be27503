/*
 * Voice bubbles that play the voice parts (AudioMessage) of a message list. A tapped bubble
 * announces that it has the focus, then stops its part if it plays, plays the cached AMR file
 * through AudioManager, or downloads the file first and plays it once it arrives, unless another
 * part took the focus meanwhile. AudioManager's start and finish notifications and the part's
 * isPlaying flag decide whether the icon animates or rests. The part's isPlaying and downloading
 * flags are shared by every bubble of that part. Subclasses build the icon and pick the frames:
 * AudioView is either a window-centred indicator or a bubble, and AudioPlayView is an icon with an
 * optional duration label.
 */
#include "Home/AudioView.h"

#include <any>
#include <cmath>

#include "Core/LocalFileManager.h"
#include "Home/AudioManager.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

// The voice views' sizes and images, in points.
namespace VoiceViewLook {
// The rest images are the last frame of each list, so a stopped animation ends on the image it
// would have reached.
const std::vector<std::string> kIndicatorFrames{"Audio_play1", "Audio_play2", "Audio_play3", "Audio_play4"};
const std::vector<std::string> kBubbleFrames{"audioPlay1", "audioPlay2", "audioPlay3"};
constexpr const char* kIndicatorRest = "Audio_play4";
constexpr const char* kBubbleRest = "audioPlay3";
// The indicator sits this far above the middle of the window.
constexpr double kAboveMiddle = 50;
// The older bubble with its duration: icon and label.
constexpr Rect kInfoIcon{-5, 1, 91, 27};
constexpr Rect kInfoLabel{-2, 3, 50, 27};
constexpr double kInfoFontSize = 12;
}  // namespace VoiceViewLook

using namespace VoiceViewLook;

namespace {
// The part that a notification carries; null when the object holds anything else or nothing, as
// when finishPlaying posts without a part.
std::shared_ptr<AudioMessage> partOf(const Notification& n) {
  const auto* part = std::any_cast<std::shared_ptr<AudioMessage>>(&n.object);
  return part ? *part : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// VoiceBubble

VoiceBubble::VoiceBubble(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

// The download is dropped before the observers go, so the part's downloading flag is cleared while
// the bubble still holds the part.
VoiceBubble::~VoiceBubble() {
  dropDownload();
  NotificationCenter::defaultCenter().removeObserver(this);
}

// A download that has already finished cleared the flag in downloadDone, so it is only cleared
// here while the task still works.
void VoiceBubble::dropDownload() {
  // A part whose download is cancelled here is not downloading any more: otherwise no
  // bubble of it would ever fetch it again.
  if (download_ && download_->isWorking() && audioMess_) audioMess_->setDownloading(false);
  if (download_) download_->cancel();
  download_.reset();
}

// Setting the same part changes nothing. A new part cancels the old part's download and forgets a
// pending play, and a built bubble shows the new part's look at once.
void VoiceBubble::setAudioMess(std::shared_ptr<AudioMessage> m) {
  if (audioMess_ == m) return;
  dropDownload();
  audioMess_ = std::move(m);
  waiting_ = false;
  if (iconView_) showTime();
}

// Each time the bubble is added, it listens for focus again; observe first removes the old
// registration, so one handler runs per notification.
void VoiceBubble::didMoveToSuperview() {
  if (!superview()) {
    // Off screen nothing animates (the next showing picks the look again).
    if (iconView_) iconView_->stopAnimating();
    return;
  }
  if (!iconView_) buildContent();
  showTime();
  observe(kFocusNotification, &VoiceBubble::audioMsgBecomeFocus);
}

void VoiceBubble::observe(const std::string& name, void (VoiceBubble::*handler)(const Notification&)) {
  auto& center = NotificationCenter::defaultCenter();
  center.removeObserver(this, name);  // once per name, however often this runs
  center.addObserver(weak_from_this(), name, [this, handler](const Notification& n) { (this->*handler)(n); });
}

bool VoiceBubble::showsPlaying() const { return audioMess_ && audioMess_->isPlaying(); }

void VoiceBubble::showTime() {
  if (showsPlaying())
    startAction();
  else
    finishAction();
}

void VoiceBubble::animate(const std::vector<std::string>& frames) {
  if (!iconView_) return;
  // The frames are loaded once per icon. AudioView::setIsPlay empties them so that the other
  // mode's frames are loaded.
  if (iconView_->animationImages().empty()) {
    std::vector<Image> images;
    for (const auto& name : frames) images.push_back(Image::named(name));
    iconView_->setAnimationImages(images);
    iconView_->setAnimationDuration(kCycleSeconds);
    iconView_->setAnimationRepeatCount(kCycles);
  }
  iconView_->startAnimating();
}

// There are three cases: a playing part is stopped, a cached file is played, and otherwise the
// file is downloaded unless a download is already under way.
void VoiceBubble::playAudio() {
  if (!audioMess_) return;
  // Every other bubble with a different aid drops its pending play when it hears this.
  NotificationCenter::defaultCenter().post(kFocusNotification, audioMess_);
  observe(AudioManager::kFinishPlayNotification, &VoiceBubble::finishPlayAudioFile);

  if (audioMess_->isPlaying()) {
    waiting_ = false;
    AudioManager::manager()->stopPlaying();  // its finish notification brings the resting look
    return;
  }
  if (LocalFileManager::fileExistAtPath(audioMess_->audioPath())) {
    waiting_ = false;
    observe(AudioManager::kStartPlayingNotification, &VoiceBubble::startPlayingAudioFile);
    AudioManager::manager()->playAudioMsg(audioMess_);
    return;
  }
  if (audioMess_->downloading()) return;  // a second tap while it downloads

  // waiting_ means that the part should play once its download arrives.
  waiting_ = true;
  dropDownload();
  audioMess_->setDownloading(true);
  download_ = std::make_shared<FileDownloadMinion>();
  download_->setMid(audioMess_->aid());
  download_->setFileURL(audioMess_->fileURL());
  // The transfer is written to the download folder under the part's AMR name (its
  // amrAudioPath) and renamed into the audio cache only once it is whole.
  download_->setFilePath(audioMess_->audioPath());
  download_->setTarget(weak_from_this());
  download_->setAction([this](const std::shared_ptr<FileDownloadMinion>& minion) { downloadDone(minion); });
  download_->startWork();
}

// The part's downloading flag is cleared even for a task that is no longer current, because its
// transfer has ended, but only the current task's result can start a play.
void VoiceBubble::downloadDone(const std::shared_ptr<FileDownloadMinion>& minion) {
  if (!audioMess_) return;
  audioMess_->setDownloading(false);
  if (minion != download_) return;
  const bool wanted = waiting_;
  // Play only what arrived: without the cached file another round would only download again.
  if (!minion->succeed() || !LocalFileManager::fileExistAtPath(audioMess_->audioPath())) {
    waiting_ = false;
    return;
  }
  // A part that lost the focus to another one while it downloaded stays quiet.
  if (wanted) playAudio();
}

void VoiceBubble::finishPlayAudioFile(const Notification& n) {
  // The bubble matches the finished part by object, so a finish posted without a part is ignored.
  if (!audioMess_ || partOf(n) != audioMess_) return;
  audioMess_->setIsPlaying(false);
  finishAction();
}

void VoiceBubble::startPlayingAudioFile(const Notification& n) {
  auto part = partOf(n);
  // The start is matched by aid, so a bubble that holds another AudioMessage object with the same
  // aid also animates.
  if (!audioMess_ || !part || part->aid() != audioMess_->aid()) return;
  audioMess_->setIsPlaying(true);
  startAction();
}

void VoiceBubble::audioMsgBecomeFocus(const Notification& n) {
  auto part = partOf(n);
  // The focus has moved to another part, so a download that is still under way will not play when
  // it arrives.
  if (!audioMess_ || !part || part->aid() != audioMess_->aid()) waiting_ = false;
}

// ---------------------------------------------------------------------------------------
// AudioView

std::shared_ptr<AudioView> AudioView::initWithFrame(const Rect& frame) {
  return std::make_shared<AudioView>(platform::ConstructionKey<AudioView>{}, frame);
}

AudioView::AudioView(platform::ConstructionKey<AudioView>, const Rect& frame) : VoiceBubble(frame) {}

// assignIfChanged gives false when the mode is already v, which leaves the frames loaded.
void AudioView::setIsPlay(bool v) {
  if (!assignIfChanged(isPlay_, v)) return;
  if (iconView()) {
    // The other mode has other frames.
    iconView()->setAnimationImages({});
    showTime();
  }
}

void AudioView::buildContent() {
  auto icon = std::make_shared<ImageView>(bounds());
  icon->setContentMode(ContentMode::ScaleAspectFit);
  icon->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  addSubview(icon);
  setIconView(icon);
}

// In indicator mode the view always shows the playing look, whatever the part's state.
bool AudioView::showsPlaying() const { return isPlay_ || VoiceBubble::showsPlaying(); }

void AudioView::startAction() { animate(isPlay_ ? kIndicatorFrames : kBubbleFrames); }

void AudioView::finishAction() {
  if (!iconView()) return;
  iconView()->stopAnimating();
  iconView()->setImage(Image::named(isPlay_ ? kIndicatorRest : kBubbleRest));
}

// The part is marked as playing before the window check, so it is marked even when there is no key
// window. With a 320×568 window the centre is (160, 234).
void AudioView::show() {
  if (audioMess()) audioMess()->setIsPlaying(true);
  auto window = Application::sharedApplication().keyWindow();
  if (!window) return;
  window->addOverlayView(self());
  const Rect wb = window->bounds();
  setCenter({wb.width() / 2, wb.height() / 2 - kAboveMiddle});
  showTime();
}

void AudioView::dismiss() { removeFromSuperview(); }

// ---------------------------------------------------------------------------------------
// AudioPlayView

std::shared_ptr<AudioPlayView> AudioPlayView::initWithFrame(const Rect& frame) {
  return std::make_shared<AudioPlayView>(platform::ConstructionKey<AudioPlayView>{}, frame);
}

AudioPlayView::AudioPlayView(platform::ConstructionKey<AudioPlayView>, const Rect& frame) : VoiceBubble(frame) {}

void AudioPlayView::buildContent() {
  // In info mode the icon takes the fixed kInfoIcon frame and a duration label is added; otherwise
  // the icon fills the bounds.
  auto icon = std::make_shared<ImageView>(isInfo_ ? kInfoIcon : bounds());
  icon->setContentMode(ContentMode::ScaleAspectFit);
  icon->setImage(Image::named(kIndicatorRest));
  addSubview(icon);
  setIconView(icon);
  if (!isInfo_) return;
  durationLabel_ = std::make_shared<Label>(kInfoLabel);
  durationLabel_->setTextAlignment(TextAlignment::Center);
  durationLabel_->setBackgroundColor(Color::clear());
  durationLabel_->setFont(Font::systemFont(kInfoFontSize));
  const double seconds = audioMess() ? audioMess()->duration() : 0;
  // The seconds are cut toward zero, so a duration of 12.7 shows as 12".
  durationLabel_->setText(text::formatInt(static_cast<std::int64_t>(seconds)) + "\"");
  addSubview(durationLabel_);
}

void AudioPlayView::startAction() { animate(kIndicatorFrames); }

// Unlike AudioView, this sets no resting image. The image given in buildContent is never changed.
void AudioPlayView::finishAction() {
  if (iconView()) iconView()->stopAnimating();
}
