/*
 * Hosts the shared files list and an upload helper. viewDidLoad sets the navigation buttons, sizes
 * the list to the screen below the bars, and makes a ShareResourceUpload whose completion reloads
 * the list. The list's delegate calls push the detail screen or open a preview, recording the
 * chosen resource first.
 */
#include "Customers/ZOVShareResourceViewController.h"

#include "Customers/ZOVShareResource_detailViewController.h"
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
  // On a 320 by 480 screen the list is 480 - 20 - 44 = 416 points tall.
  resourceView_ = std::make_shared<customer_ResourceView>(
      Rect{0, 0, screen.width, screen.height - Look::kStatusBar - Look::kNavigationBar});
  resourceView_->setDelegate(weakAs<customer_ResourceViewDelegate>());
  view()->addSubview(resourceView_);
  resourceView_->show();
  // The completion holds only a weak pointer, so the upload helper, which the controller owns,
  // does not keep the controller alive; the reload is skipped once it is gone.
  std::weak_ptr<ZOVShareResourceViewController> weak =
      std::static_pointer_cast<ZOVShareResourceViewController>(shared_from_this());
  upload_ = ShareResourceUpload::make(std::static_pointer_cast<BaseViewController>(shared_from_this()), [weak] {
    if (auto self = weak.lock(); self && self->resourceView_) self->resourceView_->show();
  });
}

void ZOVShareResourceViewController::viewDidAppear(bool animated) {
  // The list reloads on return only when isNeedDisplay says a screen opened from here saved
  // something.
  if (isNeedDisplay() && resourceView_) resourceView_->show();
  BaseViewController::viewDidAppear(animated);
}

void ZOVShareResourceViewController::viewWillDisappear(bool animated) {
  // Leaving (a picker or the preview over the screen too) lets the upload client go with
  // what it was sending; the picked item stays for the next try.
  if (upload_) upload_->dropClient();
  BaseViewController::viewWillDisappear(animated);
}

// ---- the list's questions ----

void ZOVShareResourceViewController::goResourecContent(const std::shared_ptr<ZOVShareResource>& resource) {
  // The resource is recorded even when nothing can be pushed.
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
  // Both a null resource and a preview that presentPreview refuses end in the same kDownloadFirst
  // message.
  if (!resource || !customer_ResourceView::presentPreview(shared_from_this(), *resource)) requestFailed(kDownloadFirst);
}

// ---- upload ----

void ZOVShareResourceViewController::addAction() {
  // Without an upload helper, the add button does nothing.
  if (upload_) upload_->begin(0);
}
