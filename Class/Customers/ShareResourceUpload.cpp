/*
 * Drives a picture upload for one screen. begin sets up the picture operator and a pending picture
 * message, and imageReady hands that message to the photo manager. The manager's callbacks then
 * end the upload. The screen is held weakly and receives the overlay, the errors and the uploaded
 * callback. uploading_ records that the overlay was raised for a submission, so uploadEnded hides
 * it at most once.
 */
#include "Customers/ShareResourceUpload.h"

std::shared_ptr<ShareResourceUpload> ShareResourceUpload::make(const std::shared_ptr<BaseViewController>& screen,
                                                               std::function<void()> uploaded) {
  auto upload = std::make_shared<ShareResourceUpload>();
  upload->screen_ = screen;
  upload->uploaded_ = std::move(uploaded);
  return upload;
}

std::shared_ptr<ZOVphotoManager> ShareResourceUpload::uploadClient() {
  // The manager is made lazily and then reused, so its delegate is set only once.
  if (!photoManager_) {
    photoManager_ = std::make_shared<ZOVphotoManager>();
    photoManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return photoManager_;
}

void ShareResourceUpload::dropClient() {
  // Clearing the delegate first stops a late reply from the dropped manager from reaching this
  // object.
  if (photoManager_) photoManager_->setDelegate({});
  photoManager_.reset();
  uploadEnded();
}

void ShareResourceUpload::uploadEnded() {
  if (!uploading_) return;
  uploading_ = false;
  if (auto screen = screen_.lock()) screen->hideLoadingView();
}

void ShareResourceUpload::begin(std::int32_t customerId) {
  customerId_ = customerId;
  if (!picOp_) {
    picOp_ = PictureOperator::init();
    picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
    picOp_->setViewControlldelegate(screen_);
    picOp_->setQulity(kPictureQuality);
  }
  // A photo_ kept after a failure is reused, so a new pick is stored under the same pending item.
  if (!photo_) photo_ = uploadClient()->newPictureMessage();
  picOp_->setPid(photo_->mid);
  picOp_->beginToWork();
}

void ShareResourceUpload::imageReady() {
  if (!photo_) return;
  if (auto screen = screen_.lock()) screen->showLoadingViewWithText(kUploading);
  if (picOp_) {
    // The operator is released once the image is ready; the next begin makes a fresh one.
    picOp_->setDelegate({});
    picOp_.reset();
  }
  uploading_ = true;
  uploadClient()->submitShareResource(photo_, customerId_);
}

void ShareResourceUpload::finishAddPhotoMessage(const std::optional<std::string>&) {
  uploadEnded();
  // Clearing photo_ only after success makes the next begin ask for a new message.
  photo_.reset();
  if (uploaded_) uploaded_();
}

// What went wrong is the screen's to present (its overlay goes with it); the item stays.
void ShareResourceUpload::requestFailed(const std::string& text) {
  // Only the flag is cleared here; photo_ stays for the next try.
  uploading_ = false;
  if (auto screen = screen_.lock()) screen->requestFailed(text);
}
void ShareResourceUpload::requestFailed(const std::string& text, std::int32_t errorCode) {
  uploading_ = false;
  if (auto screen = screen_.lock()) screen->requestFailed(text, errorCode);
}
void ShareResourceUpload::finishGetNSString(const std::string& text) {
  uploading_ = false;
  if (auto screen = screen_.lock()) screen->finishGetNSString(text);
}
void ShareResourceUpload::loginFailed() {
  uploading_ = false;
  if (auto screen = screen_.lock()) screen->loginFailed();
}
void ShareResourceUpload::showLoadingViewWithText(const std::string& text) {
  if (auto screen = screen_.lock()) screen->showLoadingViewWithText(text);
}
void ShareResourceUpload::hideLoadingView() {
  if (auto screen = screen_.lock()) screen->hideLoadingView();
}
