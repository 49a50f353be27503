/*
 * Lays one grid row's items out left to right inside a table cell. The factory keeps the picker
 * weakly, clears the background and highlight, and hands over the items. setItems moves the item
 * views into the content view and asks for layout. layoutSubviews then places the items and loads
 * their thumbnails.
 */
#include "Toolkit/KZIPCGridCell.h"

#include "Toolkit/KZIPCLook.h"

using namespace platform;
using namespace platform::ui;

std::shared_ptr<KZIPCGridCell> KZIPCGridCell::initWithImagePickerController(
    const std::shared_ptr<KZImagePickerController>& picker, std::vector<std::shared_ptr<KZIPCGridItem>> items,
    const std::string& reuseIdentifier) {
  auto cell = std::make_shared<KZIPCGridCell>(platform::ConstructionKey<KZIPCGridCell>{}, reuseIdentifier);
  cell->imagePickerController_ = picker;
  // A plain row: no background of its own and no highlight.
  cell->setBackgroundColor(Color::clear());
  cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  cell->setItems(std::move(items));
  return cell;
}

void KZIPCGridCell::setItems(std::vector<std::shared_ptr<KZIPCGridItem>> items) {
  // The vectors are compared by pointers, in order, so the same items do nothing.
  if (items == items_) return;
  for (const auto& item : items_)
    if (item->superview() == contentView()) item->removeFromSuperview();
  items_ = std::move(items);
  for (const auto& item : items_) contentView()->addSubview(item);
  setNeedsLayout();
}

void KZIPCGridCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  auto picker = imagePickerController_.lock();
  // Without a picker the items are not placed.
  if (!picker) return;
  const double gap = picker->itemGap();
  double x = gap;
  for (const auto& item : items_) {
    item->loadImageFromAsset();
    item->setFrame({x, gap, KZIPCLook::kItemSide, KZIPCLook::kItemSide});
    // With a gap of 4 and a side of 75, items land at x 4, 83 and 162.
    x += KZIPCLook::kItemSide + gap;
  }
}
