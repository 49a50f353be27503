#pragma once
// The picker's first screen: the library's albums, one row each (name, number of photos,
// poster); a row opens the album's grid. Reloads when the library changes.
#include <memory>
#include <optional>
#include <vector>

#include "Toolkit/KZIPCTableScreen.h"

class KZIPCAlbumsController : public KZIPCTableScreen {
 public:
  static std::shared_ptr<KZIPCAlbumsController> initWithImagePickerController(
      const std::shared_ptr<KZImagePickerController>& picker);

  // Loaded on first read.
  const std::vector<std::shared_ptr<platform::media::AssetsGroup>>& assetsGroups();
  // Empties the list and enumerates the library again.
  void loadAssetsGroups();
  // Places one album as it arrives: saved photos first, photo streams second, the rest in
  // arrival order (or everything in arrival order when saved photos are not put on top).
  void addAssetsGroup(const std::shared_ptr<platform::media::AssetsGroup>& group);
  void reloadData();
  void cancelAction();
  void didChangeLibrary() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 private:
  std::vector<std::shared_ptr<platform::media::AssetsGroup>> assetsGroups_;
  bool loaded_ = false;
  int generation_ = 0;  // albums of an older enumeration are dropped
};
