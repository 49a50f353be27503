/*
 * Builds the detail screen of one address-book entry. viewDidLoad lays out three caption/value
 * rows through addRow, stacked by row index, then adds a call control whose tap goes to tel. tel
 * shows a confirmation alert tagged kCallAlertTag with the number in its title, and
 * alertViewDidDismissWithButtonIndex hands the number to the telephone service only for that alert
 * and button index 1. With no entry set, the screen reports kNoEntry through requestFailed and
 * builds nothing, so the label and control accessors stay null.
 */
#include "Customers/ZOVAddress_ContentController.h"

#include "Core/Utility.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/services/telephone.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"

using platform::Color;
using platform::Font;
using platform::Image;
using platform::Object;
using platform::Rect;
using namespace platform::ui;
using namespace AddressContentLook;

void ZOVAddress_ContentController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, weak_from_this());
  setNavigationTitle(kTitle);
  // Returning here before any row is made is what keeps every label accessor and the call control
  // null.
  if (!address_) {
    requestFailed(kNoEntry);
    return;
  }
  view()->setBackgroundColor(kBackground);
  // Only the value labels are kept: they are what tests read back.
  telephoneLabel_ = addRow(0, kTelephoneCaption, address_->telephone);
  // The list carries no e-mail: the row stays for the layout people know.
  emailLabel_ = addRow(1, kEmailCaption, "");
  departmentLabel_ = addRow(2, kDepartmentCaption, address_->department);

  callControl_ = std::make_shared<Button>(kCallControl);
  callControl_->setBackgroundColor(kCallColor);
  callControl_->setCornerRadius(kCallCornerRadius);
  callControl_->setImage(Image::named(kCallIcon), ControlState::Normal);
  callControl_->addTarget(weak_from_this(), [this](Control& sender) { tel(&sender); }, ControlEvent::TouchUpInside);
  view()->addSubview(callControl_);

  // The name replaces kTitle only when there is one; an empty name leaves "员工详情" in the bar.
  if (!address_->name.empty()) setNavigationTitle(address_->name);
}

std::shared_ptr<Label> ZOVAddress_ContentController::addRow(int row, const std::string& caption,
                                                           const std::string& value) {
  // Each row starts below the previous rows and their separators: row 2 starts at 2 × (50 + 1) =
  // 102.
  const double top = row * (kRowHeight + kSeparatorHeight);
  // The caption and value frames are given for row 0 and shifted down by top.
  auto captionLabel = std::make_shared<Label>(kCaption.offsetBy(0, top));
  captionLabel->setText(caption);
  captionLabel->setFont(Font::systemFont(kCaptionFontSize));
  captionLabel->setTextColor(kCaptionColor);
  captionLabel->setBackgroundColor(Color::clear());
  view()->addSubview(captionLabel);

  auto valueLabel = std::make_shared<Label>(kValue.offsetBy(0, top));
  Utility::set6a_16ForUiLabel(*valueLabel);
  valueLabel->setBackgroundColor(Color::clear());
  valueLabel->setText(value);
  view()->addSubview(valueLabel);

  auto separator = std::make_shared<ImageView>(Image::named(kSeparatorImage));
  // The separator fills the row's last point: for row 0 it lies at y 50, height 1, so row 1 begins
  // at 51 right under it.
  separator->setFrame({0, top + kRowHeight, Device::current().screenSize().width, kSeparatorHeight});
  view()->addSubview(separator);
  return valueLabel;
}

void ZOVAddress_ContentController::tel(Object*) {
  if (!address_ || address_->telephone.empty()) return;
  // Every "%@" in kCallTitle becomes the number; the alert answers to this controller as its
  // AlertViewDelegate.
  auto alert = std::make_shared<AlertView>(platform::text::replaceAll(kCallTitle, "%@", address_->telephone), "",
                                           weakAs<AlertViewDelegate>(), "取消", std::vector<std::string>{"确定"});
  alert->setTag(kCallAlertTag);
  alert->show();
}

void ZOVAddress_ContentController::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  // The base class sees every dismissal first; only the call alert's index 1 goes on to dial.
  BaseViewController::alertViewDidDismissWithButtonIndex(alert, buttonIndex);
  if (alert.tag() != kCallAlertTag || buttonIndex != 1) return;
  // Checked again: the entry may have changed while the question was up.
  if (!address_ || address_->telephone.empty()) return;
  platform::services::Telephone::shared().call(address_->telephone);
}
