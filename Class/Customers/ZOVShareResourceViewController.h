#pragma once
// The shared files ("shareResource"): the company's files in the resource list, a
// downloaded file previewed in the client's own viewers, a file's detail, and a picture
// taken or picked uploaded as a new company file. The list reloads page 1 after an
// upload and when a screen opened from here saved something.
#include <memory>
#include <optional>
#include <string>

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
// Pictures go up fitted into 300 x 300.
constexpr int kPictureQuality = 1;
}  // namespace ShareResourceScreenLook

class ZOVShareResourceViewController : public BaseViewController,
                                       public customer_ResourceViewDelegate,
                                       public PhotoManagerDelegate {
 public:
  static constexpr const char* kTitle = "共享资料";
  static constexpr const char* kUploading = "上传中..";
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
  // The right button: take or pick a picture.
  void addAction();
  void imageReady() override;
  void finishAddPhotoMessage(const std::optional<std::string>& id) override;

  const std::shared_ptr<customer_ResourceView>& resourceView() const { return resourceView_; }
  const std::shared_ptr<ZOVShareResource>& curShareResource() const { return curShareResource_; }
  void setCurShareResource(std::shared_ptr<ZOVShareResource> r) { curShareResource_ = std::move(r); }
  const std::shared_ptr<QalPhoto>& photo() const { return photo_; }
  void setPhoto(std::shared_ptr<QalPhoto> p) { photo_ = std::move(p); }
  const std::shared_ptr<PictureOperator>& pictureOperator() const { return picOp_; }
  const std::shared_ptr<ZOVphotoManager>& photoManager() const { return photoManager_; }

 private:
  std::shared_ptr<ZOVphotoManager> uploadClient();
  void dropUploadClient();

  std::shared_ptr<customer_ResourceView> resourceView_;
  std::shared_ptr<PictureOperator> picOp_;
  std::shared_ptr<ZOVphotoManager> photoManager_;
  std::shared_ptr<QalPhoto> photo_;
  std::shared_ptr<ZOVShareResource> curShareResource_;
  bool uploading_ = false;
};
