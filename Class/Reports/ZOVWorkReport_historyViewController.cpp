/*
 * Builds the rows of one person's report history. The list screen reloads its first page each time
 * it appears, and each row is a reused or new ZOVHistoryWorkReportCell given the report at that
 * index.
 */
#include "Reports/ZOVWorkReport_historyViewController.h"

#include "Reports/ZOVHistoryWorkReportCell.h"

using namespace platform;
using namespace platform::ui;

ZOVWorkReport_historyViewController::ZOVWorkReport_historyViewController()
    : WorkReportListScreen(kTitle, FirstPage::OnEveryAppearance, ListPaging::Options{}) {}

std::shared_ptr<TableViewCell> historyRow(TableView& table, const std::shared_ptr<ZOVWorkReport>& report) {
  // A dequeued cell of another type casts to null and is replaced by a fresh cell below.
  auto cell = std::dynamic_pointer_cast<ZOVHistoryWorkReportCell>(
      table.dequeueReusableCellWithIdentifier(ZOVHistoryWorkReportCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ZOVHistoryWorkReportCell>();
  cell->setObj(report);
  return cell;
}

std::shared_ptr<TableViewCell> ZOVWorkReport_historyViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                                   IndexPath path) {
  return historyRow(table, reportAt(path));
}
