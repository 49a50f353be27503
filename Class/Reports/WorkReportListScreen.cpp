/*
 * Base of the report lists. viewDidLoad builds the table and a paged list whose fetch asks the
 * report client, through pages_, for a page of requestedUserId's reports; the client's answers and
 * failures go back through pages_ to the waiting reply. Page 1 is asked for on load or on every
 * appearance, depending on firstPage_, and again on a return with isNeedDisplay. Disappearing
 * drops the client. The table shows section 0 only, and a tap pushes the detail with the list's
 * own record.
 */
#include "Reports/WorkReportListScreen.h"

#include "Core/Utility.h"
#include "Reports/ReportListLook.h"
#include "Reports/ZOVWorkReport_contentController.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

WorkReportListScreen::WorkReportListScreen(const std::string& title, FirstPage firstPage, ListPaging::Options options)
    : firstPage_(firstPage), options_(options) {
  setTitle(title);
}

ListPaging::Options WorkReportListScreen::onePageKeepingRows() {
  ListPaging::Options o;
  // The list has no load-more footer, and an empty answer leaves the rows already shown.
  o.loadsMore = false;
  o.keepsRowsWhenEmpty = true;
  return o;
}

void WorkReportListScreen::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  // The bar's back and the swipe go the same way (the history's leads home).
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object&) { goLeft(); }, self);
  if (!title().empty()) setNavigationTitle(title());
  // When a subclass refuses its input, reports_ stays null: accessors then see an empty list, and
  // the restarts and scroll handlers do nothing.
  if (!inputAccepted()) {
    requestFailed(kBadInput);
    return;
  }
  const Size screen = Device::current().screenSize();
  // The table's height is the screen less the bars above it; for example, 568 - 64 = 504.
  tableview_ = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height - ReportListLook::kAboveTable});
  tableview_->setDataSource(weakAs<TableViewDataSource>());
  tableview_->setDelegate(weakAs<TableViewDelegate>());
  const double shade = ReportListLook::kSeparatorShade;
  tableview_->setSeparatorColor(Utility::colorFromR(shade, shade, shade));
  view()->addSubview(tableview_);

  auto hooks = ListPaging::Screen::of(*this, tableview_, kLoading, [this] { reportsChanged(); });
  reports_ = Reports::make(
      tableview_,
      [this, self](int page, int pageSize, Reports::Reply reply) {
        // A fetch that comes after the screen is gone asks for nothing.
        if (self.expired()) return;
        // The reply is handed to pages_ before the request goes out, so finishGetList or
        // requestFailed can answer it.
        pages_.waitForPage(std::move(reply), weakAs<ManagerDelegate>())
            .getWorkReportList(requestedUserId(), page, pageSize);
      },
      hooks, options_);
  paging_ = reports_;
  if (firstPage_ == FirstPage::OnLoad) reports_->restart();
}

void WorkReportListScreen::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The view has loaded before the first appearance, so the list exists here, and an
  // OnEveryAppearance list asks for page 1 every time.
  if (reports_ && firstPage_ == FirstPage::OnEveryAppearance) reports_->restart();
}

void WorkReportListScreen::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  // Something saved from here: page 1 again, unless this appearance asked for it already.
  if (isNeedDisplay() && reports_ && firstPage_ == FirstPage::OnLoad) reports_->restart();
  // The flag is cleared on every appearance, so one save gives only one reload.
  setIsNeedDisplay(false);
}

void WorkReportListScreen::viewWillDisappear(bool animated) {
  // Out of sight nothing is awaited: the client goes with its requests, and the next
  // request makes a new one.
  pages_.drop();
  BaseViewController::viewWillDisappear(animated);
}

void WorkReportListScreen::refreshWaiter() {
  if (reports_) reports_->refreshWaiter();
}

const std::vector<std::shared_ptr<ZOVWorkReport>>& WorkReportListScreen::messArray() const {
  // The static empty list lets a reference be returned before the list is built.
  static const std::vector<std::shared_ptr<ZOVWorkReport>> none;
  return reports_ ? reports_->messArray() : none;
}

void WorkReportListScreen::finishGetList(const RecordList& list) {
  pages_.answerRecords(list);
}

void WorkReportListScreen::requestFailed(const std::string& text) {
  // The waiting reply is failed first, so the paging is not left waiting, and then the base
  // presents the text.
  pages_.fail();
  BaseViewController::requestFailed(text);
}

void WorkReportListScreen::requestFailed(const std::string& text, std::int32_t errorCode) {
  pages_.fail();
  BaseViewController::requestFailed(text, errorCode);
}

std::shared_ptr<ZOVWorkReport> WorkReportListScreen::reportAt(IndexPath path) const {
  const auto& all = messArray();
  // Other sections and out-of-range rows give null, so a tap on them pushes nothing.
  if (path.section != 0 || path.row < 0 || path.row >= static_cast<int>(all.size())) return nullptr;
  return all[static_cast<std::size_t>(path.row)];
}

int WorkReportListScreen::tableViewNumberOfRowsInSection(TableView&, int section) {
  return section == 0 ? static_cast<int>(messArray().size()) : 0;
}

std::optional<double> WorkReportListScreen::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return ReportListLook::kRowHeight;
}

void WorkReportListScreen::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) {
  auto report = reportAt(path);
  auto nav = navigationController();
  if (!report || !nav) return;
  auto detail = std::make_shared<ZOVWorkReport_contentController>();
  // The detail gets the list's own record, so what it marks shows when the row is drawn again.
  detail->setWorkReport(report);
  detail->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(detail, true);
}

void WorkReportListScreen::scrollViewDidScroll(ScrollView& scrollView) {
  // Scrolling is passed on to the paging, which drives the pull-down and the footer.
  if (reports_) reports_->scrollViewDidScroll(scrollView);
}

void WorkReportListScreen::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (reports_) reports_->scrollViewDidEndDragging(scrollView);
}
