#pragma once
// The multi-photo picker: a modal navigation stack whose first screen lists the photo
// library's albums; an album opens a grid of its photos where taps mark and unmark them.
// Done hands the marked photos (in grid order) to the success callback; cancel, or a
// failure of the library, calls the failure callback (with nothing on cancel). The picker
// never dismisses itself: the presenter does, in either callback.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media/photo_library.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

class KZImagePickerController;

using KZAsset = std::shared_ptr<platform::media::Asset>;
using KZAssetList = std::vector<KZAsset>;
using KZLibraryError = std::optional<platform::media::LibraryError>;

// Two assets are equal when they are the same object, or when the other is an asset too and
// both have the same representations (media type to address).
bool isEqual(const KZAsset& asset, const std::shared_ptr<platform::Object>& other);

// Every method is optional: a question left unanswered (nullopt) takes the default.
class KZImagePickerControllerDelegate {
 public:
  virtual ~KZImagePickerControllerDelegate() = default;
  // Items per grid row; device type 0 tablet, 1 other.
  virtual std::optional<unsigned> kzImagePickerControllerNumberOfItemsPerRowForDeviceAndInterfaceOrientation(
      KZImagePickerController& picker, unsigned deviceType, int orientation) {
    return std::nullopt;
  }
  // 0: the limit of one applies; 1: a new mark replaces the old one.
  virtual std::optional<unsigned> selectionBehaviorInSingleSelectionModeForKZImagePickerController(
      KZImagePickerController& picker) {
    return std::nullopt;
  }
  virtual std::optional<bool> kzImagePickerControllerShouldDisplaySelectionInformationInSelectionMode(
      KZImagePickerController& picker, unsigned selectionMode) {
    return std::nullopt;
  }
  virtual std::optional<bool> kzImagePickerControllerShouldShowToolbarForManagingTheSelectionInSelectionMode(
      KZImagePickerController& picker, unsigned selectionMode) {
    return std::nullopt;
  }
  virtual void kzImagePickerControllerDidFinishPickingMediaWithInfo(KZImagePickerController& picker,
                                                                    const KZAssetList& assets) {}
  virtual void kzImagePickerControllerDidFail(KZImagePickerController& picker, const KZLibraryError& error) {}
};

// A custom button of the grid's toolbar; its callback says, for every photo of the grid
// (position, asset), whether it is to be marked when the button is pressed.
class KZIPCToolbarItem : public platform::Object {
 public:
  using SelectionBlock = std::function<bool(unsigned index, const KZAsset& asset)>;
  static std::shared_ptr<KZIPCToolbarItem> initWithBarButtonItem(std::shared_ptr<platform::ui::BarButtonItem> item,
                                                                 SelectionBlock block);
  static std::shared_ptr<KZIPCToolbarItem> initWithBarButtonItem(std::shared_ptr<platform::ui::BarButtonItem> item);

  const std::shared_ptr<platform::ui::BarButtonItem>& barButtonItem() const { return barButtonItem_; }
  const SelectionBlock& assetIsSelectedBlock() const { return assetIsSelectedBlock_; }

 private:
  std::shared_ptr<platform::ui::BarButtonItem> barButtonItem_;
  SelectionBlock assetIsSelectedBlock_;
};

class KZImagePickerController : public platform::ui::NavigationController {
 public:
  using DidFinishBlock = std::function<void(const KZAssetList& assets)>;
  using DidFailBlock = std::function<void(const KZLibraryError& error)>;

  static std::shared_ptr<KZImagePickerController> initWithDelegate(
      std::weak_ptr<KZImagePickerControllerDelegate> delegate, DidFailBlock failureBlock, DidFinishBlock successBlock,
      unsigned maximumNumberOfPhotosToBeSelected, bool shouldChangeStatusBarStyle,
      std::vector<std::shared_ptr<KZIPCToolbarItem>> toolbarItemsForManagingTheSelection,
      bool shouldShowSavedPhotosOnTop);
  static std::shared_ptr<KZImagePickerController> init();
  static std::shared_ptr<KZImagePickerController> initWithDelegate(std::weak_ptr<KZImagePickerControllerDelegate> delegate);
  // The form every presenter uses.
  static std::shared_ptr<KZImagePickerController> initWithFailureBlock(DidFailBlock failureBlock,
                                                                       DidFinishBlock successBlock);

  // The one photo library of the process, made on first use.
  static std::shared_ptr<platform::media::AssetsLibrary> defaultAssetsLibrary();

  std::shared_ptr<KZImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KZImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  const DidFinishBlock& didFinishBlock() const { return didFinishBlock_; }
  const DidFailBlock& didFailBlock() const { return didFailBlock_; }

  unsigned maximumNumberOfPhotosToBeSelected() const { return maximumNumberOfPhotosToBeSelected_; }
  void setMaximumNumberOfPhotosToBeSelected(unsigned n) { maximumNumberOfPhotosToBeSelected_ = n; }
  // 0 (single) with a limit of one, otherwise 1 (multiple).
  unsigned selectionMode() const { return maximumNumberOfPhotosToBeSelected_ == 1 ? 0 : 1; }
  bool shouldChangeStatusBarStyle() const { return shouldChangeStatusBarStyle_; }
  void setShouldChangeStatusBarStyle(bool change);
  bool shouldShowSavedPhotosOnTop() const { return shouldShowSavedPhotosOnTop_; }
  void setShouldShowSavedPhotosOnTop(bool onTop) { shouldShowSavedPhotosOnTop_ = onTop; }
  bool shouldShowPhotosWithLocationOnly() const { return shouldShowPhotosWithLocationOnly_; }
  void setShouldShowPhotosWithLocationOnly(bool only) { shouldShowPhotosWithLocationOnly_ = only; }
  const std::vector<std::shared_ptr<KZIPCToolbarItem>>& toolbarItemsForManagingTheSelection() const {
    return toolbarItemsForManagingTheSelection_;
  }
  // Photos marked as soon as the grid shows them (compared by asset equality).
  const KZAssetList& selection() const { return selection_; }
  void setSelection(KZAssetList selection) { selection_ = std::move(selection); }

  // Ending: back to the albums list, the mark count reset, the callback, then the delegate.
  void didFinishPickingAssets(const KZAssetList& assets);
  void didCancelPickingAssets();
  void didFail(const KZLibraryError& error);

  // Grid geometry and the delegate's questions.
  unsigned numberOfItemsPerRow();
  unsigned defaultNumberOfItemsPerRow() const;
  unsigned deviceType() const;
  unsigned selectionBehaviorInSingleSelectionMode();
  bool shouldDisplaySelectionInformation();
  bool shouldShowToolbarForManagingTheSelection();
  platform::Rect itemRect();
  platform::Point itemTopLeftPoint();
  // The gap between items (and before the first): (width - 75 n) / (n + 1).
  double itemGap();
  platform::Rect checkmarkFrameUsingItemFrame(const platform::Rect& frame) const;
  // Every orientation (a bit per orientation value, 1 to 4).
  unsigned supportedInterfaceOrientations() const { return 30; }

 private:
  KZImagePickerController() = default;
  void end(const std::function<void()>& callback);

  std::weak_ptr<KZImagePickerControllerDelegate> delegate_;
  DidFinishBlock didFinishBlock_;
  DidFailBlock didFailBlock_;
  unsigned maximumNumberOfPhotosToBeSelected_ = 0;
  bool shouldChangeStatusBarStyle_ = false;
  platform::ui::StatusBarStyle oldStatusBarStyle_ = platform::ui::StatusBarStyle::Default;
  bool shouldShowSavedPhotosOnTop_ = true;
  bool shouldShowPhotosWithLocationOnly_ = false;
  std::vector<std::shared_ptr<KZIPCToolbarItem>> toolbarItemsForManagingTheSelection_;
  KZAssetList selection_;
};
