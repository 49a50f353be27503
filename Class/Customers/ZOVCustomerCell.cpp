/*
 * Draws one customer row. The constructor only sets the cell's styles; the subviews are built by
 * build on the first setAddress, so a reused cell builds them once. setAddress then fills the
 * labels from the record, narrows the name label so it ends kNameGap before the right-aligned
 * person in charge, and takes the stage text and badge colour from CustomPicker by status.
 */
#include "Customers/ZOVCustomerCell.h"

#include <algorithm>

#include "Core/Utility.h"
#include "Toolkit/CustomPicker.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"

using namespace platform;
using namespace platform::ui;

ZOVCustomerCell::ZOVCustomerCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setAccessoryType(TableViewCellAccessory::None);
}

void ZOVCustomerCell::build() {
  auto content = contentView();
  // Follows the content view as the table sizes the row.
  background_ = std::make_shared<ImageView>(content->bounds());
  background_->setImage(Image::named(CustomerListLook::kRowBackground));
  background_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  content->addSubview(background_);

  auto label = [&](const Rect& frame) {
    auto l = std::make_shared<Label>(frame);
    l->setBackgroundColor(Color::clear());
    content->addSubview(l);
    return l;
  };
  nameLabel_ = label(CustomerListLook::kName);
  Utility::set47_16ForUiLabel(*nameLabel_);
  chargeLabel_ = label(CustomerListLook::kChargeName);
  Utility::set47_16ForUiLabel(*chargeLabel_);
  chargeLabel_->setTextAlignment(TextAlignment::Right);
  stageLabel_ = label(CustomerListLook::kStageBadge);
  Utility::seta1_13ForUiLabel(*stageLabel_);
  stageLabel_->setTextColor(CustomerListLook::kStageText);
  stageLabel_->setTextAlignment(TextAlignment::Center);
  contactLabel_ = label(CustomerListLook::kContactLine);
  Utility::setc4_12ForUiLabel(*contactLabel_);
  contactLabel_->setTextAlignment(TextAlignment::Right);
}

void ZOVCustomerCell::setAddress(const std::shared_ptr<ZOVCustomer>& customer, int, int) {
  // A null nameLabel_ marks a cell never filled, since build creates all four labels together.
  if (!nameLabel_) build();
  customer_ = customer;
  // A null customer returns before any label is set, so the labels keep what the previous customer
  // put there.
  if (!customer) return;
  const ZOVCustomer& c = *customer;
  chargeLabel_->setText(c.chargeName);
  // The person in charge is right-aligned over the end of the name's room: a long name
  // ends before it.
  const double chargeWidth =
      std::min(CustomerListLook::kChargeName.width(), chargeLabel_->font().measure(c.chargeName).width);
  // The frame restarts from kName on every call, so a reused cell never keeps a narrower width.
  // Example: kChargeName ends at 310; a charge text 40 wide gives 310 − 40 − 8 − 10 = 252, more
  // than 230, so the name keeps 230; a text 100 wide gives 192. An empty charge name measures 0
  // and leaves 230.
  Rect name = CustomerListLook::kName;
  if (chargeWidth > 0)
    name.size.width = std::min(name.width(), CustomerListLook::kChargeName.maxX() - chargeWidth -
                                                 CustomerListLook::kNameGap - name.x());
  nameLabel_->setFrame(name);
  nameLabel_->setText(c.name);
  // A stage outside the table shows an empty badge without colour.
  stageLabel_->setText(CustomPicker::stageName(c.status));
  stageLabel_->setBackgroundColor(CustomPicker::stageColor(c.status));
  // The second line's right part: the day of the last contact from its seconds, then " 跟进人:" and
  // the follower count.
  contactLabel_->setText(Utility::DateStringTI(static_cast<double>(c.lastConnectTime)) + kFollowers +
                         text::formatInt(c.followerNum));
}
