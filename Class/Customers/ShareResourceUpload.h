#pragma once
// A picture taken or picked and uploaded as a shared file: the company's (customer 0) or
// a customer's attachment. The take-or-choose sheet, the picture stored under the pending
// item, "上传中.." while it goes up; the pending item stays after a failure, so the next
// pick is stored and sent under it. The screen that composes it presents what went wrong
// and hears of every stored file. Leaving the screen lets the client go with what it was
// sending (dropClient).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Home/QalPhoto.h"
#include "Home/ZOVphotoManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PictureOperator.h"
#include "platform/foundation/object.h"

class ShareResourceUpload : public platform::Object, public PhotoManagerDelegate, public PictureOperatorDelegate {
 public:
  static constexpr const char* kUploading = "上传中..";
  // Pictures go up fitted into 300 x 300.
  static constexpr int kPictureQuality = 1;

  // `uploaded` runs after every file the server stored (the overlay is gone by then).
  static std::shared_ptr<ShareResourceUpload> make(const std::shared_ptr<BaseViewController>& screen,
                                                   std::function<void()> uploaded);

  // The sheet; the picture goes up as a file of `customerId` (0: the company's).
  void begin(std::int32_t customerId);
  void dropClient();

  void imageReady() override;
  void finishAddPhotoMessage(const std::optional<std::string>& id) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void finishGetNSString(const std::string& text) override;
  void loginFailed() override;
  void showLoadingViewWithText(const std::string& text) override;
  void hideLoadingView() override;

  const std::shared_ptr<QalPhoto>& photo() const { return photo_; }
  void setPhoto(std::shared_ptr<QalPhoto> p) { photo_ = std::move(p); }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return picOp_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return photoManager_; }

 private:
  std::shared_ptr<ZOVphotoManager> uploadClient();
  void uploadEnded();

  std::weak_ptr<BaseViewController> screen_;
  std::function<void()> uploaded_;
  std::int32_t customerId_ = 0;
  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<ZOVphotoManager> photoManager_;
  std::shared_ptr<QalPhoto> photo_;
  bool uploading_ = false;
};
