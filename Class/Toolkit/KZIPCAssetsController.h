#pragma once
// The picker's grid: the album's photos, newest first, four to a row on an upright phone,
// with a toolbar to mark or unmark them all (or the presenter's own buttons), the count of
// marked photos as the bar's prompt and a done button that hands them over in grid order.
#include <memory>
#include <optional>
#include <vector>

#include "Toolkit/KZIPCGridCell.h"
#include "Toolkit/KZIPCGridItem.h"
#include "Toolkit/KZIPCTableScreen.h"

class KZIPCAssetsController : public KZIPCTableScreen, public KZIPCGridItemDelegate {
 public:
  static std::shared_ptr<KZIPCAssetsController> initWithImagePickerController(
      const std::shared_ptr<KZImagePickerController>& picker,
      const std::shared_ptr<platform::media::AssetsGroup>& group);

  const std::shared_ptr<platform::media::AssetsGroup>& assetsGroup() const { return assetsGroup_; }
  // A different album: its filter set to all photos, then the grid reloads.
  void setAssetsGroup(const std::shared_ptr<platform::media::AssetsGroup>& group);
  const std::vector<std::shared_ptr<KZIPCGridItem>>& assets() const { return assets_; }
  // The asset of every marked item, in grid order.
  KZAssetList selectedAssets() const;
  // Whether the album's photos are in (the grid is empty until they are).
  bool isLoaded() const { return loaded_; }

  void loadAssets();
  void reloadData();
  void setupToolbarItems();
  bool toolbarHidden();
  std::vector<std::shared_ptr<KZIPCGridItem>> itemsForRowAtIndexPath(platform::ui::IndexPath path);
  void changeSelectionInformation();
  void doneAction();
  void back();
  void selectAllAction();
  void deselectAllAction();
  void customBarButtonItemAction(platform::ui::BarButtonItem& pressed);
  void didChangeLibrary() override;
  void didChangeToolbarItemsForManagingTheSelection();

  // The done button of the bar.
  std::shared_ptr<platform::ui::Control> doneButton();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;

  void kzGridItemDidChangeNumberOfSelections(KZIPCGridItem& item, unsigned numberOfSelections) override;
  std::optional<bool> kzGridItemCanSelect(KZIPCGridItem& item) override;

 private:
  std::shared_ptr<platform::media::AssetsGroup> assetsGroup_;
  std::vector<std::shared_ptr<KZIPCGridItem>> assets_;
  bool loaded_ = false;
  int generation_ = 0;  // photos of an older enumeration are dropped
};
