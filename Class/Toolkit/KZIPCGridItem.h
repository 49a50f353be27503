#pragma once
// One photo of the picker's grid: a 75-point square with the photo's thumbnail; a tap marks
// or unmarks it (a white veil and a check mark). One count of marked items is shared by all
// items of the process.
#include <memory>
#include <optional>

#include "Toolkit/KZImagePickerController.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"

class KZIPCGridItem;

// Every method is optional.
class KZIPCGridItemDelegate {
 public:
  virtual ~KZIPCGridItemDelegate() = default;
  // Both sent on the main loop after an item's state changed.
  virtual void kzGridItemDidChangeSelectionState(KZIPCGridItem& item, bool selected) {}
  virtual void kzGridItemDidChangeNumberOfSelections(KZIPCGridItem& item, unsigned numberOfSelections) {}
  // Whether the item may become marked; no answer: it may.
  virtual std::optional<bool> kzGridItemCanSelect(KZIPCGridItem& item) { return std::nullopt; }
};

class KZIPCGridItem : public platform::ui::View {
 public:
  static std::shared_ptr<KZIPCGridItem> initWithImagePickerController(
      const std::shared_ptr<KZImagePickerController>& picker, KZAsset asset,
      std::weak_ptr<KZIPCGridItemDelegate> delegate);
  static std::shared_ptr<KZIPCGridItem> initWithImagePickerController(
      const std::shared_ptr<KZImagePickerController>& picker, KZAsset asset);

  const KZAsset& asset() const { return asset_; }
  void setAsset(KZAsset asset) {
    asset_ = std::move(asset);
    preselected_ = false;
  }
  std::shared_ptr<KZIPCGridItemDelegate> delegate() const { return delegate_.lock(); }
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  // What a tap does: toggles the mark.
  void tap();
  // Shows the asset's thumbnail and marks the item when the picker's selection holds it.
  void loadImageFromAsset();
  void layoutSubviews() override;

  static unsigned numberOfSelections();
  static void resetNumberOfSelections();

  const std::shared_ptr<platform::ui::ImageView>& thumbnailImageView() const { return thumbnailImageView_; }
  const std::shared_ptr<platform::ui::View>& selectionView() const { return selectionView_; }
  const std::shared_ptr<platform::ui::ImageView>& checkmarkImageView() const { return checkmarkImageView_; }

  KZIPCGridItem(platform::ConstructionKey<KZIPCGridItem>, const platform::Rect& frame) : View(frame) {}

 private:
  void build();
  void showSelection();

  std::weak_ptr<KZImagePickerController> imagePickerController_;
  KZAsset asset_;
  std::weak_ptr<KZIPCGridItemDelegate> delegate_;
  bool selected_ = false;
  bool preselected_ = false;
  std::shared_ptr<platform::ui::ImageView> thumbnailImageView_;
  std::shared_ptr<platform::ui::View> selectionView_;
  std::shared_ptr<platform::ui::ImageView> checkmarkImageView_;
};
