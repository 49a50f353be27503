/*
 * Makes an address book row that shows only the person's name over a background image. The name
 * label is made lazily inside the content view. The background is inserted below the content view
 * the first time setAddress runs.
 */
#include "Customers/ZOVAddressCell.h"

#include "Core/Utility.h"
#include "platform/graphics/color.h"
#include "platform/graphics/image.h"

using namespace platform::ui;
using namespace AddressCellLook;

ZOVAddressCell::ZOVAddressCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {
  setAccessoryType(TableViewCellAccessory::None);
  setSelectionStyle(TableViewCellSelectionStyle::None);
  // The background is made here but not added yet; setAddress inserts it.
  background_ = std::make_shared<ImageView>(platform::Image::named(kBackgroundImage));
}

void ZOVAddressCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // On every layout the background is stretched to the cell's full bounds.
  background_->setFrame(bounds());
}

std::shared_ptr<Label> ZOVAddressCell::nameLabel() {
  if (!nameLabel_) {
    nameLabel_ = std::make_shared<Label>(kNameLabel);
    nameLabel_->setBackgroundColor(platform::Color::clear());
    Utility::set6a_16ForUiLabel(*nameLabel_);
    contentView()->addSubview(nameLabel_);
  }
  return nameLabel_;
}

void ZOVAddressCell::setAddress(std::shared_ptr<ZOVAddress> address, int cellIndex) {
  // Added once the cell is owned (a view takes subviews only then), behind the content.
  if (!background_->superview()) insertSubviewBelow(background_, contentView());
  address_ = std::move(address);
  cellIndex_ = cellIndex;
  // A null entry clears the name instead of leaving the text of the cell's previous use.
  nameLabel()->setText(address_ ? address_->name : "");
}
