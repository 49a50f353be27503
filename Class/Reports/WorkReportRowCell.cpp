/*
 * Shared machinery of the report rows: showReport keeps the record, builds the background, the
 * read mark and the subclass's labels once on the first call, then picks the mark image and hands
 * the record and its read flag to the subclass's fill. layoutSubviews keeps the background as tall
 * as the cell minus the separator. Subclasses create their labels in build through addLabel, so
 * the labels land in the content view.
 */
#include "Reports/WorkReportRowCell.h"

#include <algorithm>

#include "Reports/ReportListLook.h"
#include "platform/graphics/image.h"

using platform::Color;
using platform::Image;
using platform::Rect;
using namespace platform::ui;

WorkReportRowCell::WorkReportRowCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // No selection highlight and no accessory: the row's look comes only from its own background and
  // mark.
  setSelectionStyle(TableViewCellSelectionStyle::None);
  setAccessoryType(TableViewCellAccessory::None);
}

void WorkReportRowCell::showReport(const std::shared_ptr<ZOVWorkReport>& report, const Rect& readMarkFrame) {
  address_ = report;
  // readMark_ doubles as the built-once flag: on reuse the views already exist, and only the mark
  // image and label texts change.
  if (!readMark_) {
    background_ = std::make_shared<ImageView>(bounds());
    background_->setImage(Image::named(ReportListLook::kRowBackground));
    // Behind the content view (made first: it puts itself at the bottom), as a
    // background view stands.
    contentView();
    insertSubview(background_, 0);
    readMark_ = std::make_shared<ImageView>(readMarkFrame);
    contentView()->addSubview(readMark_);
    build();
  }
  // A null report is shown through a default record, so isReadStatus 0 gives the unread mark and
  // the labels get that record's texts and zero counts.
  const ZOVWorkReport empty;
  const ZOVWorkReport& r = report ? *report : empty;
  // Any nonzero status counts as read, so 1 and 2 both pick kReadMark.
  showsRead_ = r.isReadStatus != 0;
  readMark_->setImage(Image::named(showsRead_ ? ReportListLook::kReadMark : ReportListLook::kUnreadMark));
  fill(r, showsRead_);
}

std::shared_ptr<Label> WorkReportRowCell::addLabel(const Rect& frame) {
  auto label = std::make_shared<Label>(frame);
  label->setBackgroundColor(Color::clear());
  label->setNumberOfLines(1);
  contentView()->addSubview(label);
  return label;
}

void WorkReportRowCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  // Before the first report there is no background to size.
  if (!background_) return;
  Rect frame = bounds();
  // Leaves the separator's strip uncovered; the clamp at 0 gives a cell shorter than the separator
  // an empty frame instead of a negative height.
  frame.size.height = std::max(0.0, frame.height() - ReportListLook::kRowSeparatorWidth);
  background_->setFrame(frame);
}
