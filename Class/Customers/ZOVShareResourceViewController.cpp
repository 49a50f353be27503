#include "Customers/ZOVShareResourceViewController.h"

#include "Core/LocalFileManager.h"
#include "Customers/ZOVShareResource_detailViewController.h"
#include "platform/services/file_preview.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
namespace Look = ShareResourceScreenLook;

ZOVShareResourceViewController::ZOVShareResourceViewController() { setTitle(kTitle); }

void ZOVShareResourceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  isFristPage = true;
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setrightBtn(Look::kAddImage, Look::kAddImageOver, [this](Object&) { addAction(); }, self);
  setNavigationTitle(kTitle);
  const Size screen = Device::current().screenSize();
  resourceView_ = std::make_shared<customer_ResourceView>(
      Rect{0, 0, screen.width, screen.height - Look::kStatusBar - Look::kNavigationBar});
  resourceView_->setDelegate(weakAs<customer_ResourceViewDelegate>());
  view()->addSubview(resourceView_);
  resourceView_->show();
}

void ZOVShareResourceViewController::viewDidAppear(bool animated) {
  if (isNeedDisplay() && resourceView_) resourceView_->show();
  BaseViewController::viewDidAppear(animated);
}

void ZOVShareResourceViewController::viewWillDisappear(bool animated) {
  // Leaving (a picker or the preview over the screen too) lets the upload client go with
  // what it was sending; the picked item stays for the next try.
  dropUploadClient();
  BaseViewController::viewWillDisappear(animated);
}

// ---- the list's questions ----

void ZOVShareResourceViewController::goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) {
  curShareResource_ = resource;
  auto nav = navigationController();
  if (!nav || !resource) return;
  auto detail = std::make_shared<ZOVShareResource_detailViewController>();
  detail->setShareResource(resource);
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, true);
}

void ZOVShareResourceViewController::lookContent(const std::shared_ptr<ZOVShareResource>& resource) {
  curShareResource_ = resource;
  if (!resource || !resource->isDownloaded()) {
    requestFailed(kDownloadFirst);
    return;
  }
  const auto path = LocalFileManager::manager()->pathForShareresource(*resource->cacheFileName());
  services::FilePreviewController::presentFrom(std::static_pointer_cast<ViewController>(shared_from_this()), path,
                                               resource->title);
}

// ---- upload ----

std::shared_ptr<ZOVphotoManager> ZOVShareResourceViewController::uploadClient() {
  if (!photoManager_) {
    photoManager_ = std::make_shared<ZOVphotoManager>();
    photoManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return photoManager_;
}

void ZOVShareResourceViewController::dropUploadClient() {
  if (photoManager_) photoManager_->setDelegate({});
  photoManager_.reset();
  if (uploading_) {
    uploading_ = false;
    hideLoadingView();
  }
}

void ZOVShareResourceViewController::addAction() {
  if (!picOp_) {
    picOp_ = PictureOperator::init();
    picOp_->setDelegate(weakAs<PictureOperatorDelegate>());
    picOp_->setQulity(Look::kPictureQuality);
  }
  if (!photo_) photo_ = uploadClient()->newPictureMessage();
  picOp_->setPid(photo_->mid);
  picOp_->beginToWork();
}

void ZOVShareResourceViewController::imageReady() {
  if (!photo_) return;
  showLoadingViewWithText(kUploading);
  if (picOp_) {
    picOp_->setDelegate({});
    picOp_.reset();
  }
  uploading_ = true;
  uploadClient()->submitShareResource(photo_, 0);
}

void ZOVShareResourceViewController::finishAddPhotoMessage(const std::optional<std::string>&) {
  uploading_ = false;
  hideLoadingView();
  photo_.reset();
  if (resourceView_) resourceView_->show();
}
