#pragma once
// One row of the picker's grid: its items side by side, `itemGap` apart.
#include <memory>
#include <string>
#include <vector>

#include "Toolkit/KZIPCGridItem.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/table_view.h"

class KZIPCGridCell : public platform::ui::TableViewCell {
 public:
  static std::shared_ptr<KZIPCGridCell> initWithImagePickerController(
      const std::shared_ptr<KZImagePickerController>& picker, std::vector<std::shared_ptr<KZIPCGridItem>> items,
      const std::string& reuseIdentifier);

  const std::vector<std::shared_ptr<KZIPCGridItem>>& items() const { return items_; }
  // Only a different list changes the row: the previous items leave it, the new ones join.
  void setItems(std::vector<std::shared_ptr<KZIPCGridItem>> items);
  void layoutSubviews() override;

  KZIPCGridCell(platform::ConstructionKey<KZIPCGridCell>, const std::string& reuseIdentifier)
      : TableViewCell(platform::ui::TableViewCellStyle::Default, reuseIdentifier) {}

 private:
  std::weak_ptr<KZImagePickerController> imagePickerController_;
  std::vector<std::shared_ptr<KZIPCGridItem>> items_;
};
