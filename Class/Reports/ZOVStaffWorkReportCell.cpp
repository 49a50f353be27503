/*
 * Shows a staff member's report without the shared row base. setAddress stores the record and its
 * row index, and on the first call builds four labels and the phone button; nameLabel_ tells
 * whether that has run. It then writes the name, text, comment count and trace count. A null
 * report shows an empty default record, so the counts read 0.
 */
#include "Reports/ZOVStaffWorkReportCell.h"

#include "Core/Utility.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"

using platform::Color;
using platform::Rect;
using namespace platform::ui;

namespace StaffReportCellLook {
constexpr Rect kName{13, 12, 180, 15};
constexpr Rect kPhone{76, 33, 19, 19};
constexpr const char* kPhoneImage = "iphone.png";
constexpr Rect kContent{5, 40, 130, 19};
constexpr Rect kComments{215, 12, 180, 15};
constexpr Rect kTraces{250, 12, 180, 15};
}  // namespace StaffReportCellLook
using namespace StaffReportCellLook;

ZOVStaffWorkReportCell::ZOVStaffWorkReportCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void ZOVStaffWorkReportCell::build() {
  auto content = contentView();
  // Pairs each label member with its frame so that one loop creates, styles and adds all four.
  const std::pair<std::shared_ptr<Label>*, Rect> labels[] = {
      {&nameLabel_, kName}, {&iphone_lab_, kContent}, {&msgLabel_, kComments}, {&instructionLabel_, kTraces}};
  for (const auto& [label, frame] : labels) {
    *label = std::make_shared<Label>(frame);
    (*label)->setBackgroundColor(Color::clear());
    Utility::setBlack12ForUiLabel(**label);
    content->addSubview(*label);
  }
  // The button only shows the phone image; no action is attached to it here.
  iphone_btn_ = std::make_shared<Button>(kPhone);
  iphone_btn_->setImage(platform::Image::named(kPhoneImage), ControlState::Normal);
  content->addSubview(iphone_btn_);
}

void ZOVStaffWorkReportCell::setAddress(const std::shared_ptr<ZOVWorkReport>& report, int cellIndex) {
  address_ = report;
  addIndex_ = cellIndex;
  // Must run before the texts are set, since the labels are null until then.
  if (!nameLabel_) build();
  const ZOVWorkReport empty;
  const ZOVWorkReport& r = report ? *report : empty;
  nameLabel_->setText(r.realname);
  iphone_lab_->setText(r.content);
  msgLabel_->setText(platform::text::formatInt(r.msgNum));
  instructionLabel_->setText(platform::text::formatInt(r.instructionNum));
}
