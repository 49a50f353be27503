#pragma once
// The shared files ("shareResource"): the company's files in the resource list, a
// downloaded file previewed in the client's own viewers, a file's detail, and a picture
// taken or picked uploaded as a new company file. The list reloads page 1 after an
// upload and when a screen opened from here saved something.
#include <memory>
#include <optional>
#include <string>

#include "Customers/ShareResourceUpload.h"
#include "Customers/ZOVShareResource.h"
#include "Customers/customer_ResourceView.h"
#include "Home/QalPhoto.h"
#include "Home/ZOVphotoManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/PictureOperator.h"
#include "platform/graphics/geometry.h"

// The sizes and pictures of the shared files screen, in points.
namespace ShareResourceScreenLook {
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
constexpr const char* kAddImage = "addProuct";
constexpr const char* kAddImageOver = "addprouct_over";
// The list fills the screen under the status bar and the navigation bar.
constexpr double kStatusBar = 20;
constexpr double kNavigationBar = 44;
}  // namespace ShareResourceScreenLook

class ZOVShareResourceViewController : public BaseViewController, public customer_ResourceViewDelegate {
 public:
  static constexpr const char* kTitle = "共享资料";
  static constexpr const char* kUploading = ShareResourceUpload::kUploading;
  static constexpr const char* kDownloadFirst = "请先下载该文件";

  ZOVShareResourceViewController();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- The list's questions
  void showLoadingViewWithText(const std::string& text) override { BaseViewController::showLoadingViewWithText(text); }
  void hideLoadingView() override { BaseViewController::hideLoadingView(); }
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override { BaseViewController::requestFailed(text); }
  void goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) override;
  // Shows the cached file of the resource in the client's own viewer, never another program.
  void lookContent(const std::shared_ptr<ZOVShareResource>& resource) override;

  // ---- Upload
  // The right button: take or pick a picture; once stored the list loads page 1 again.
  void addAction();

  const std::shared_ptr<customer_ResourceView>& resourceView() const { return resourceView_; }
  const std::shared_ptr<ZOVShareResource>& curShareResource() const { return curShareResource_; }
  void setCurShareResource(std::shared_ptr<ZOVShareResource> r) { curShareResource_ = std::move(r); }
  const std::shared_ptr<ShareResourceUpload>& upload() const { return upload_; }
  std::shared_ptr<QalPhoto> photo() const { return upload_ ? upload_->photo() : nullptr; }
  void setPhoto(std::shared_ptr<QalPhoto> p) {
    if (upload_) upload_->setPhoto(std::move(p));
  }
  std::shared_ptr<PictureOperator> pictureOperator() const { return upload_ ? upload_->pictureOperator() : nullptr; }
  std::shared_ptr<ZOVphotoManager> photoManager() const { return upload_ ? upload_->photoManager() : nullptr; }

 private:
  std::shared_ptr<customer_ResourceView> resourceView_;
  std::shared_ptr<ShareResourceUpload> upload_;
  std::shared_ptr<ZOVShareResource> curShareResource_;
};
