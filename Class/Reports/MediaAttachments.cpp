/*
 * Gathers a report's photo and voice attachments for a host screen and sends them through one
 * lazily made upload client. A photo goes from the picker to imageReady and submitPhotoMessage; a
 * recording is encoded and then submitted; answers return through finishAddPhotoMessage or
 * finishVoiceMessage, which update the host's strip or voice chip. The loading view stays up while
 * any upload is unanswered, counting encodings in progress (preparing_) and the client's requests
 * that did not fail in transport. The host is held weakly, so each call back to it is skipped once
 * it is gone.
 */
#include "Reports/MediaAttachments.h"

#include "Model/PhotoObj.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ZOVPhotoList.h"
#include "platform/net/form_request.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Answered by no server: its connection failed or timed out.
bool failedInTransport(const platform::net::FormRequest& request) {
  // A request still running, or answered by a server, is not counted as failed.
  return request.isFinished() && request.failure() != platform::net::Failure::None;
}

}  // namespace

MediaAttachments::MediaAttachments(std::weak_ptr<MediaAttachmentsHost> host, std::string picturePrefix)
    : host_(std::move(host)), picturePrefix_(std::move(picturePrefix)) {}

MediaAttachments::~MediaAttachments() {
  // Nothing that outlives the attachments calls back into them.
  dropUploads();
  dropVoiceSheet();
}

std::shared_ptr<BaseViewController> MediaAttachments::screen() const {
  auto host = host_.lock();
  // Without a live host there is no screen, and each forwarder below does nothing.
  return host ? host->mediaScreen() : nullptr;
}

void MediaAttachments::sendPic(int tag, View& editing) {
  switch (tag) {
    case kLibraryTag:
      pickPhoto(false);
      break;
    case kCameraTag:
      pickPhoto(true);
      break;
    case kVoiceTag:
      // Editing ends first so the keyboard is gone before the voice sheet shows.
      editing.endEditing(true);
      openVoiceSheet();
      break;
    default:
      break;
  }
}

// ---- photos ----

void MediaAttachments::pickPhoto(bool camera) {
  // imageReady drops the picker after a pick, so the next pick makes a new one.
  if (!picOp_) {
    picOp_ = PictureOperator::init();
    picOp_->setQulity(1);
    picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
    if (auto s = screen()) picOp_->setViewControlldelegate(s->weakAs<PictureOperatorDelegate>());
  }
  // Each pick gets a fresh picture message whose mid ties the picked image to it; photoSent_ false
  // lets imageReady send it once.
  photo_ = uploadClient()->newPictureMessage();
  photoSent_ = false;
  picOp_->setPid(photo_->mid);
  picOp_->showImagePicker(camera);
}

void MediaAttachments::imageReady() {
  // With no photo pending, or one already sent, a repeat call does nothing.
  if (!photo_ || photoSent_) return;
  showLoadingViewWithText(kUploading);
  dropPictureOperator();
  photoSent_ = true;
  uploadClient()->submitPhotoMessage(photo_);
}

std::shared_ptr<QalPhoto> MediaAttachments::prepareUpload() {
  auto item = uploadClient()->newPictureMessage();
  // While an item's mid is in preparing_, it counts as unanswered, so the loading view stays up
  // until uploadPrepared sends it.
  preparing_.insert(item->mid);
  return item;
}

void MediaAttachments::uploadPrepared(const std::shared_ptr<QalPhoto>& item) {
  if (!item) return;
  preparing_.erase(item->mid);
  uploadClient()->submitPhotoMessage(item);
}

void MediaAttachments::finishAddPhotoMessage(const std::optional<std::string>& id) {
  // Runs first so the loading view is hidden when this is the last answer.
  uploadAnswered();
  auto host = host_.lock();
  // A missing or empty id, or a host that is gone, adds nothing to the strip or the id list.
  if (id && !id->empty() && host) {
    auto picture = std::make_shared<PhotoObj>();
    picture->setPoid(picturePrefix_ + *id);
    picture->setOriginalUrl(*id);
    picture->setImgURL(*id);
    if (auto strip = host->mediaStrip()) strip->reloadTableview(picture);
    // deleteImage removes from this list by the index it is given.
    ImgStrList_.push_back(*id);
  }
}

void MediaAttachments::deleteImage(int index) {
  // An index out of range removes nothing but still reloads the strip.
  if (index >= 0 && static_cast<std::size_t>(index) < ImgStrList_.size()) ImgStrList_.erase(ImgStrList_.begin() + index);
  if (auto host = host_.lock())
    if (auto strip = host->mediaStrip()) strip->reloadTableview(nullptr);
}

// ---- voice ----

void MediaAttachments::openVoiceSheet() {
  // Any older sheet is unhooked first so it cannot call back.
  dropVoiceSheet();
  voiceSheet_ = workReport_audioView::init();
  voiceSheet_->setDelegate(weakAs<shopShareViewDelegate>());
  voiceSheet_->show();
  if (auto window = Application::sharedApplication().keyWindow()) voiceSheet_->showInView(window);
}

void MediaAttachments::submitAudioMsg(const std::shared_ptr<AudioManager>& recorder) {
  if (!recorder) return;
  showLoadingViewWithText(kSubmitting);
  // photo_ now stands for the recording, replacing any picked photo not yet sent.
  photo_ = uploadClient()->newPictureMessage();
  photoSent_ = true;  // sent as soon as it is encoded
  const std::string pid = photo_->mid;
  voiceMid_ = pid;
  // Held weakly, so only the sheet this recording came from is closed by its answer.
  voiceSheetOfNote_ = voiceSheet_;
  preparing_.insert(pid);
  recorder->setPid(pid);
  const auto self = weak_from_this();
  // The callback checks self first, as the attachments may be gone when encoding ends. Zero or
  // fewer frames means nothing was recorded; photo_ is cleared only if it is still this recording.
  recorder->convertCurAudioFile([this, self, pid](int frames) {
    if (self.expired()) return;
    preparing_.erase(pid);
    if (frames <= 0) {
      if (photo_ && photo_->mid == pid) photo_.reset();
      requestFailed(AudioManager::kNothingRecordedText);
      return;
    }
    uploadClient()->submitVoiceMessage(pid);
  });
  // The encoding works on a copy: the next recording may start at once.
  recorder->prepareForRecord();
}

void MediaAttachments::finishVoiceMessage(const std::string& mid, const std::optional<std::string>& id) {
  // The loading state is settled for this mid even when the answer is stale.
  uploadAnswered(mid);
  // A recording made since replaced this one: its id must not come back as the note, nor
  // its answer close the sheet the user records in now.
  if (mid != voiceMid_) return;
  voiceIndex_ = id.value_or("");
  if (voiceSheet_ && voiceSheet_ == voiceSheetOfNote_.lock()) {
    voiceSheet_->dissmiss();
    dropVoiceSheet();
  }
  if (auto host = host_.lock())
    if (auto chip = host->mediaVoiceChip()) chip->setHidden(false);
}

void MediaAttachments::askDeleteVoice() {
  auto alert = std::make_shared<AlertView>(kDeleteVoiceQuestion, "", weakAs<AlertViewDelegate>(), "取消",
                                           std::vector<std::string>{"删除"});
  // The tag tells this alert's dismissal apart from others this delegate gets.
  alert->setTag(kVoiceAlertTag);
  alert->show();
}

void MediaAttachments::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  // Only the delete button acts; cancel, or another alert's dismissal, does nothing.
  if (alert.tag() != kVoiceAlertTag || buttonIndex == alert.cancelButtonIndex()) return;
  if (auto host = host_.lock())
    if (auto chip = host->mediaVoiceChip()) chip->setHidden(true);
  voiceIndex_ = "";
}

void MediaAttachments::clear() {
  // Ids and voice are cleared even without a host; the strip and chip are reset only while the
  // host lives.
  ImgStrList_.clear();
  voiceIndex_ = "";
  auto host = host_.lock();
  if (!host) return;
  if (auto strip = host->mediaStrip()) {
    if (auto& pictures = strip->commentArray()) pictures->clear();
    strip->reloadTableview(nullptr);
  }
  if (auto chip = host->mediaVoiceChip()) chip->setHidden(true);
}

// ---- the screen presents ----

void MediaAttachments::requestFailed(const std::string& text) {
  if (auto s = screen()) s->requestFailed(text);
}

void MediaAttachments::requestFailed(const std::string& text, std::int32_t errorCode) {
  // Requests that failed in transport are dropped so they stop counting as unanswered.
  forgetFailedUploads();
  if (auto s = screen()) s->requestFailed(text, errorCode);
}

void MediaAttachments::finishGetNSString(const std::string& text) {
  if (auto s = screen()) s->finishGetNSString(text);
}

void MediaAttachments::loginFailed() {
  if (auto s = screen()) s->loginFailed();
}

void MediaAttachments::showLoadingViewWithText(const std::string& text) {
  if (auto s = screen()) s->showLoadingViewWithText(text);
}

void MediaAttachments::hideLoadingView() {
  if (auto s = screen()) s->hideLoadingView();
}

// ---- tools ----

std::shared_ptr<ZOVphotoManager> MediaAttachments::uploadClient() {
  // Made on first use and kept until dropUploads unhooks and releases it.
  if (!photoManager_) {
    photoManager_ = std::make_shared<ZOVphotoManager>();
    photoManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return photoManager_;
}

std::size_t MediaAttachments::uploadsUnanswered() const {
  // One encoding in progress plus two live requests gives 3.
  std::size_t n = preparing_.size();
  if (photoManager_)
    for (const auto& request : photoManager_->minionsArray())
      if (!failedInTransport(*request)) ++n;
  return n;
}

void MediaAttachments::forgetFailedUploads() {
  if (!photoManager_) return;
  // A copy is iterated because smashRequest changes the client's list.
  const auto listed = photoManager_->minionsArray();
  for (const auto& request : listed)
    if (failedInTransport(*request)) photoManager_->smashRequest(request);
}

void MediaAttachments::uploadAnswered(const std::string& mid) {
  // The answer being handled leaves the client's list only after this.
  if (uploadsUnanswered() <= 1) hideLoadingView();
  // A call without a mid, as for photos, clears any sent item; with a mid, only the matching
  // recording is cleared.
  if (photoSent_ && (mid.empty() || (photo_ && photo_->mid == mid))) {
    photo_.reset();
    photoSent_ = false;
  }
}

void MediaAttachments::dropUploads() {
  dropPictureOperator();
  // Unhooked before release so a request still finishing cannot call into these attachments.
  if (photoManager_) photoManager_->setDelegate({});
  photoManager_.reset();
}

void MediaAttachments::dropPictureOperator() {
  if (!picOp_) return;
  picOp_->setDelegate({});
  picOp_.reset();
}

void MediaAttachments::dropVoiceSheet() {
  if (!voiceSheet_) return;
  voiceSheet_->setDelegate({});
  voiceSheet_.reset();
}
