/*
 * Implements the picker: building it and its first albums screen, the shared photo library, the
 * status bar style, ending with the callback and then the delegate, and the grid geometry. It also
 * provides the shared bar-button and look helpers and the asset equality test. Each delegate
 * question follows one rule: a given answer is used, otherwise a fixed default.
 */
#include "Toolkit/KZImagePickerController.h"

#include <cmath>

#include "Core/SharedInstance.h"
#include "Toolkit/KZIPCAlbumsController.h"
#include "Toolkit/KZIPCGridItem.h"
#include "Toolkit/KZIPCLook.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/toolbar.h"

using namespace platform;
using namespace platform::ui;

namespace {
SharedInstance<media::AssetsLibrary>& sharedLibrary() {
  // A function-local static, so the holder is built on the first call.
  static SharedInstance<media::AssetsLibrary> holder;
  return holder;
}
}  // namespace

bool isEqual(const KZAsset& asset, const std::shared_ptr<Object>& other) {
  // A null asset equals nothing, not even another null.
  if (!asset) return false;
  if (other.get() == asset.get()) return true;
  auto otherAsset = std::dynamic_pointer_cast<media::Asset>(other);
  // Different objects of the same photo count as equal when their urls() match; an other that is
  // not an asset never matches.
  return otherAsset && otherAsset->urls() == asset->urls();
}

// --- shared look ---

std::shared_ptr<BarButtonItem> kzipcImageBarItem(const std::string& image, const std::string& highlighted,
                                                 std::weak_ptr<const void> target, std::function<void()> action) {
  const Image normal = Image::named(image);
  // The button is half the image's size: an 88 by 88 image gives a 44 by 44 button.
  auto button = std::make_shared<Button>(Rect{0, 0, normal.size().width / 2, normal.size().height / 2});
  button->setImage(normal, ControlState::Normal);
  button->setImage(Image::named(highlighted), ControlState::Highlighted);
  button->addTarget(std::move(target), [action = std::move(action)](Control&) {
    // An empty action is skipped instead of being called.
    if (action) action();
  }, ControlEvent::TouchUpInside);
  return std::make_shared<BarButtonItem>(button);
}

void kzipcApplyLook(ViewController& screen) {
  screen.view()->setBackgroundColor(KZIPCLook::kBackground);
  if (auto nav = screen.navigationController()) {
    const char* background =
        Device::current().systemVersionNumber() >= 7.0 ? KZIPCLook::kNavigationBar : KZIPCLook::kNavigationBarBefore7;
    nav->navigationBar()->setBackgroundImage(Image::named(background), BarMetrics::Default);
  }
}

// --- toolbar items ---

std::shared_ptr<KZIPCToolbarItem> KZIPCToolbarItem::initWithBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                          SelectionBlock block) {
  auto t = std::make_shared<KZIPCToolbarItem>();
  t->barButtonItem_ = std::move(item);
  t->assetIsSelectedBlock_ = std::move(block);
  return t;
}

std::shared_ptr<KZIPCToolbarItem> KZIPCToolbarItem::initWithBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  return initWithBarButtonItem(std::move(item), {});
}

// --- creation ---

std::shared_ptr<KZImagePickerController> KZImagePickerController::initWithDelegate(
    std::weak_ptr<KZImagePickerControllerDelegate> delegate, DidFailBlock failureBlock, DidFinishBlock successBlock,
    unsigned maximumNumberOfPhotosToBeSelected, bool shouldChangeStatusBarStyle,
    std::vector<std::shared_ptr<KZIPCToolbarItem>> toolbarItemsForManagingTheSelection,
    bool shouldShowSavedPhotosOnTop) {
  // Built with new because the constructor is private to the class.
  std::shared_ptr<KZImagePickerController> p(new KZImagePickerController());
  // Saved before the setter runs, because turning the setting off later restores this style.
  p->oldStatusBarStyle_ = Application::sharedApplication().statusBarStyle();
  // The field starts false, so passing false changes nothing here, while true applies the picker's
  // style at once.
  p->setShouldChangeStatusBarStyle(shouldChangeStatusBarStyle);
  p->shouldShowSavedPhotosOnTop_ = shouldShowSavedPhotosOnTop;
  // Systems before 7 had black bars.
  p->toolbar()->setBarStyle(Device::current().systemVersionNumber() < 7.0 ? BarStyle::Black : BarStyle::Default);
  p->toolbarItemsForManagingTheSelection_ = std::move(toolbarItemsForManagingTheSelection);
  p->selection_.clear();
  p->maximumNumberOfPhotosToBeSelected_ = maximumNumberOfPhotosToBeSelected;
  p->delegate_ = std::move(delegate);
  p->didFailBlock_ = std::move(failureBlock);
  p->didFinishBlock_ = std::move(successBlock);
  // The albums screen becomes the only screen, without animation, once every field is set.
  p->setViewControllers({KZIPCAlbumsController::initWithImagePickerController(p)}, false);
  return p;
}

std::shared_ptr<KZImagePickerController> KZImagePickerController::init() { return initWithDelegate({}); }

std::shared_ptr<KZImagePickerController> KZImagePickerController::initWithDelegate(
    std::weak_ptr<KZImagePickerControllerDelegate> delegate) {
  // Defaults: no callbacks and a limit of 0, which gives multiple mode since only 1 gives single
  // mode. The status bar is changed, there are no extra toolbar items, and saved photos go on top.
  return initWithDelegate(std::move(delegate), {}, {}, 0, true, {}, true);
}

std::shared_ptr<KZImagePickerController> KZImagePickerController::initWithFailureBlock(DidFailBlock failureBlock,
                                                                                       DidFinishBlock successBlock) {
  return initWithDelegate({}, std::move(failureBlock), std::move(successBlock), 0, true, {}, true);
}

std::shared_ptr<media::AssetsLibrary> KZImagePickerController::defaultAssetsLibrary() {
  return sharedLibrary().get([] {
    auto library = std::make_shared<media::AssetsLibrary>();
    // Writing nothing to the saved photos first asks for access to the library at once;
    // the answer does not matter here.
    library->writeImageToSavedPhotosAlbum(Image(), [](const std::string&, std::optional<media::LibraryError>) {});
    return library;
  });
}

void KZImagePickerController::setShouldChangeStatusBarStyle(bool change) {
  // Returning when nothing changes keeps repeated calls from applying a style again.
  if (shouldChangeStatusBarStyle_ == change) return;
  shouldChangeStatusBarStyle_ = change;
  auto& app = Application::sharedApplication();
  if (change) {
    // Tablets (device type 0) get BlackOpaque, other devices LightContent.
    app.setStatusBarStyle(deviceType() == 0 ? StatusBarStyle::BlackOpaque : StatusBarStyle::LightContent, true);
  } else {
    app.setStatusBarStyle(oldStatusBarStyle_, true);
  }
}

// --- ending ---

void KZImagePickerController::end(const std::function<void()>& callback) {
  // The strong reference keeps the picker alive through the callback, in which the presenter may
  // let go of it.
  auto keep = std::static_pointer_cast<KZImagePickerController>(shared_from_this());
  // The stack returns to the albums list and the shared mark count is zeroed before the callback
  // runs, so the callback sees a reset picker.
  popToRootViewControllerAnimated(false);
  KZIPCGridItem::resetNumberOfSelections();
  callback();
}

void KZImagePickerController::didFinishPickingAssets(const KZAssetList& assets) {
  // end calls the closure before it returns, so the by-reference capture of assets is still valid.
  end([&] {
    if (didFinishBlock_) didFinishBlock_(assets);
    if (auto d = delegate()) d->kzImagePickerControllerDidFinishPickingMediaWithInfo(*this, assets);
  });
}

// An empty error is how both callbacks tell a cancel from a library failure.
void KZImagePickerController::didCancelPickingAssets() { didFail(std::nullopt); }

void KZImagePickerController::didFail(const KZLibraryError& error) {
  end([&] {
    if (didFailBlock_) didFailBlock_(error);
    if (auto d = delegate()) d->kzImagePickerControllerDidFail(*this, error);
  });
}

// --- geometry and the delegate's questions ---

unsigned KZImagePickerController::deviceType() const {
  return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad ? 0 : 1;
}

unsigned KZImagePickerController::defaultNumberOfItemsPerRow() const {
  const bool upright = !isLandscape(Device::current().interfaceOrientation());
  // Tablets show 8 per row upright and 12 in landscape; other devices show 4 and 6.
  if (deviceType() == 0) return upright ? 8 : 12;
  return upright ? 4 : 6;
}

unsigned KZImagePickerController::numberOfItemsPerRow() {
  if (auto d = delegate())
    if (auto n = d->kzImagePickerControllerNumberOfItemsPerRowForDeviceAndInterfaceOrientation(
            *this, deviceType(), Device::current().interfaceOrientation());
        n && *n > 0)
      return *n;
  return defaultNumberOfItemsPerRow();
}

unsigned KZImagePickerController::selectionBehaviorInSingleSelectionMode() {
  if (auto d = delegate())
    if (auto b = d->selectionBehaviorInSingleSelectionModeForKZImagePickerController(*this)) return *b;
  // The default of 0 means that in single mode the limit of one applies.
  return 0;
}

bool KZImagePickerController::shouldDisplaySelectionInformation() {
  if (auto d = delegate())
    if (auto b = d->kzImagePickerControllerShouldDisplaySelectionInformationInSelectionMode(*this, selectionMode()))
      return *b;
  return true;
}

bool KZImagePickerController::shouldShowToolbarForManagingTheSelection() {
  if (auto d = delegate())
    if (auto b = d->kzImagePickerControllerShouldShowToolbarForManagingTheSelectionInSelectionMode(*this, selectionMode()))
      return *b;
  return true;
}

double KZImagePickerController::itemGap() {
  const unsigned n = numberOfItemsPerRow();
  const Size screen = Device::current().screenSize();
  // In landscape the screen size's height is taken as the width.
  const double width = isLandscape(Device::current().interfaceOrientation()) ? screen.height : screen.width;
  // Example: a screen 320 points wide with 4 per row gives (320 - 300) / 5 = 4 points between and
  // around the items.
  return (width - KZIPCLook::kItemSide * n) / (n + 1);
}

Point KZImagePickerController::itemTopLeftPoint() {
  const double gap = itemGap();
  // The first item sits one gap in from both the left edge and the top.
  return {gap, gap};
}

Rect KZImagePickerController::itemRect() {
  const Point p = itemTopLeftPoint();
  return {p.x, p.y, KZIPCLook::kItemSide, KZIPCLook::kItemSide};
}

Rect KZImagePickerController::checkmarkFrameUsingItemFrame(const Rect& frame) const {
  using namespace KZIPCLook;
  const double offset = kCheckmarkSide + kCheckmarkInset;
  // The result is in the item's own coordinates, so the frame's origin is not used. For a 75 by 75
  // item the offset is 32, and the checkmark sits at 43, 43, 28 by 28.
  return {frame.width() - offset, frame.height() - offset, kCheckmarkSide, kCheckmarkSide};
}
