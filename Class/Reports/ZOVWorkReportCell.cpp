/*
 * Fills the staff report row through WorkReportRowCell: setAddress records the list index, then
 * showReport builds the name, count and text labels once and calls fill.
 */
#include "Reports/ZOVWorkReportCell.h"

#include "Core/Utility.h"
#include "Reports/ReportListLook.h"
#include "platform/foundation/text.h"

using namespace WorkReportCellLook;
namespace txt = platform::text;

void ZOVWorkReportCell::setAddress(const std::shared_ptr<ZOVWorkReport>& report, int cellIndex) {
  // Set before showReport, so cellIndex() already matches the report while fill runs.
  cellIndex_ = cellIndex;
  showReport(report, kReadMark);
}

void ZOVWorkReportCell::build() {
  nameLabel_ = addLabel(kName);
  countLabel_ = addLabel(kCounts);
  contentLabel_ = addLabel(kText);
}

void ZOVWorkReportCell::fill(const ZOVWorkReport& r, bool read) {
  nameLabel_->setText(r.realname);
  // Two blanks: the sales count stands apart from the trace count.
  countLabel_->setText("销售" + txt::formatInt(r.customerTraceNum) + "  轨迹" + txt::formatInt(r.instructionNum));
  contentLabel_->setText(r.content);
  // The name takes size 16 and the other two labels size 13, in the seta1 styles once read and the
  // set47 styles while unread.
  const LabelStyle name = read ? &Utility::seta1_16ForUiLabel : &Utility::set47_16ForUiLabel;
  const LabelStyle small = read ? &Utility::seta1_13ForUiLabel : &Utility::set47_13ForUiLabel;
  name(*nameLabel_);
  small(*countLabel_);
  small(*contentLabel_);
}
