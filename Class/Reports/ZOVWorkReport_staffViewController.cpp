/*
 * Shows a staff member's reports, titled with the person's name when one is set. The first page
 * reloads on every appearance, with the paging from onePageKeepingRows(), and rows are drawn by
 * historyRow as on the history screen.
 */
#include "Reports/ZOVWorkReport_staffViewController.h"

#include "Reports/ZOVWorkReport_historyViewController.h"

using namespace platform::ui;

ZOVWorkReport_staffViewController::ZOVWorkReport_staffViewController()
    : WorkReportListScreen("", FirstPage::OnEveryAppearance, onePageKeepingRows()) {}

void ZOVWorkReport_staffViewController::viewDidLoad() {
  // The title names the person, when a name was given.
  if (!searchUserName_.empty()) setTitle(searchUserName_ + "日报");
  WorkReportListScreen::viewDidLoad();
}

std::shared_ptr<TableViewCell> ZOVWorkReport_staffViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                                 IndexPath path) {
  return historyRow(table, reportAt(path));
}
