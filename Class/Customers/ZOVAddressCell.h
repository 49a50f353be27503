#pragma once
// One person of the address book: the name on the list's row picture, nothing else.
#include <memory>

#include "Customers/ZOVAddress.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace AddressCellLook {
// Rows are this high; the name sits in the upper part of the row, left of the side index.
constexpr double kRowHeight = 44;
constexpr platform::Rect kNameLabel{15, 15, 180, 15};
// The row's picture behind everything (a light strip with its hairline at the bottom).
constexpr const char* kBackgroundImage = "background.png";
}  // namespace AddressCellLook

class ZOVAddressCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "ZOVAddressCell";

  ZOVAddressCell();

  // The entry shown and its position in the page's list as the server sent it.
  void setAddress(std::shared_ptr<ZOVAddress> address, int cellIndex);
  const std::shared_ptr<ZOVAddress>& address() const { return address_; }
  int cellIndex() const { return cellIndex_; }
  // Made on first use.
  std::shared_ptr<platform::ui::Label> nameLabel();
  const std::shared_ptr<platform::ui::ImageView>& backgroundImageView() const { return background_; }

  void layoutSubviews() override;

  // The page the row belongs to (weak).
  void setDelegate(std::weak_ptr<const void> delegate) { delegate_ = std::move(delegate); }

 private:
  std::shared_ptr<ZOVAddress> address_;
  int cellIndex_ = -1;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::ImageView> background_;
  std::weak_ptr<const void> delegate_;
};
