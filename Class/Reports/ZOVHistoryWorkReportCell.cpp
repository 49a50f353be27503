/*
 * Fills the history row through WorkReportRowCell: setObj passes ReportHistoryLook's mark frame to
 * showReport, build adds the four labels once, and fill writes their texts and styles them by read
 * state.
 */
#include "Reports/ZOVHistoryWorkReportCell.h"

#include "Core/Utility.h"
#include "Reports/ReportListLook.h"
#include "platform/foundation/text.h"

using namespace ReportHistoryLook;
namespace txt = platform::text;

void ZOVHistoryWorkReportCell::setObj(const std::shared_ptr<ZOVWorkReport>& report) { showReport(report, kReadMark); }

void ZOVHistoryWorkReportCell::build() {
  dayLabel_ = addLabel(kDay);
  countLabel_ = addLabel(kCounts);
  reviewLabel_ = addLabel(kReviews);
  contentLabel_ = addLabel(kText);
}

void ZOVHistoryWorkReportCell::fill(const ZOVWorkReport& r, bool read) {
  // The record's seconds since 1970 go to Utility as a double, which turns them into the shown
  // day.
  dayLabel_->setText(Utility::literalStringTI(static_cast<double>(r.date)));
  countLabel_->setText("销售" + txt::formatInt(r.customerTraceNum) + " 轨迹" + txt::formatInt(r.instructionNum));
  reviewLabel_->setText("审阅" + txt::formatInt(r.auditNum) + " 评论" + txt::formatInt(r.msgNum));
  contentLabel_->setText(r.content);
  // Read rows use the seta1 styles and unread rows the set47 styles; the three upper labels take
  // size 16 and the text takes 15.
  const LabelStyle heading = read ? &Utility::seta1_16ForUiLabel : &Utility::set47_16ForUiLabel;
  for (const auto* label : {&dayLabel_, &countLabel_, &reviewLabel_}) heading(**label);
  (read ? &Utility::seta1_15ForUiLabel : &Utility::set47_15ForUiLabel)(*contentLabel_);
}
