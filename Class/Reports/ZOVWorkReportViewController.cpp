/*
 * Groups the loaded work reports by calendar day and serves them to a table, with one section per
 * day and the newest day on top. Whenever the reports change, initList rebuilds three parallel
 * structures from messArray(): keys_, keyArray_ and cities_. Every table callback goes from a
 * section index into keyArray_, and from that day key into cities_. Each cell gets its report
 * together with that report's position in the full, ungrouped list.
 */
#include "Reports/ZOVWorkReportViewController.h"

#include <algorithm>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Core/Utility.h"
#include "Reports/ReportListLook.h"
#include "Reports/ZOVWorkReportCell.h"
#include "platform/foundation/text.h"

using namespace platform;
using namespace platform::ui;

ZOVWorkReportViewController::ZOVWorkReportViewController()
    : WorkReportListScreen(kTitle, FirstPage::OnLoad, onePageKeepingRows()) {}

std::int32_t ZOVWorkReportViewController::requestedUserId() const {
  // Staff see their own (nothing sent); those above them ask with their own id.
  if (text::intValue(ESettingManager::manager()->UserInforRolse()) == 3) return 0;
  return static_cast<std::int32_t>(text::intValue(CLAccount::curAccount()->uid()));
}

void ZOVWorkReportViewController::initList() {
  // All three are emptied first, so a rebuild never adds the new reports on top of the previous
  // grouping.
  keys_.clear();
  keyArray_.clear();
  cities_.clear();
  for (const auto& report : messArray()) {
    // The day key is a zero-padded "yyyy-MM-dd" string, so reports from different times of the
    // same day share one key and one section.
    const std::string day = Utility::timeStringFromFormatWithTI("yyyy-MM-dd", static_cast<double>(report->date));
    auto& rows = cities_[day];
    // operator[] creates an empty vector for a new day, so an empty vector here means this day has
    // not been seen before. That gives keys_ its first-appearance order.
    if (rows.empty()) keys_.push_back(day);
    rows.push_back(report);
  }
  keyArray_ = keys_;
  // The key fields are fixed-width and zero-padded, so comparing them as strings orders them as
  // dates. Sorting and then reversing puts the latest day in section 0.
  std::sort(keyArray_.begin(), keyArray_.end());
  std::reverse(keyArray_.begin(), keyArray_.end());
}

std::shared_ptr<ZOVWorkReport> ZOVWorkReportViewController::reportAt(IndexPath path) const {
  // A section outside keyArray_ yields null instead of throwing.
  if (path.section < 0 || path.section >= static_cast<int>(keyArray_.size())) return nullptr;
  // at() cannot miss here, because every key in keyArray_ was inserted into cities_ by initList.
  const auto& rows = cities_.at(keyArray_[static_cast<std::size_t>(path.section)]);
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return nullptr;
  return rows[static_cast<std::size_t>(path.row)];
}

int ZOVWorkReportViewController::numberOfSectionsInTableView(TableView&) {
  return static_cast<int>(keyArray_.size());
}

int ZOVWorkReportViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(keyArray_.size())) return 0;
  return static_cast<int>(cities_.at(keyArray_[static_cast<std::size_t>(section)]).size());
}

std::shared_ptr<TableViewCell> ZOVWorkReportViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                           IndexPath path) {
  auto cell =
      std::dynamic_pointer_cast<ZOVWorkReportCell>(table.dequeueReusableCellWithIdentifier(ZOVWorkReportCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ZOVWorkReportCell>();
  // An out-of-range path gives a null report. std::find then returns end(), so the index passed to
  // the cell equals messArray().size().
  auto report = reportAt(path);
  const auto& all = messArray();
  const auto at = std::find(all.begin(), all.end(), report);
  cell->setAddress(report, static_cast<int>(at - all.begin()));
  return cell;
}

// Every day section gets the same fixed header height.
std::optional<double> ZOVWorkReportViewController::tableViewHeightForHeaderInSection(TableView&, int) {
  return DailyReportListLook::kHeaderHeight;
}

std::shared_ptr<View> ZOVWorkReportViewController::tableViewViewForHeaderInSection(TableView&, int section) {
  // No header view for a section that has no day key.
  if (section < 0 || section >= static_cast<int>(keyArray_.size())) return nullptr;
  auto header = std::make_shared<View>(DailyReportListLook::kHeader);
  header->setBackgroundColor(DailyReportListLook::kHeaderColor);
  auto label = std::make_shared<Label>(DailyReportListLook::kHeaderLabel);
  Utility::setTitle16ForUiLabel(*label);
  label->setBackgroundColor(Color::clear());
  // The header's text is the day key itself, in "yyyy-MM-dd" form.
  label->setText(keyArray_[static_cast<std::size_t>(section)]);
  header->addSubview(label);
  return header;
}
