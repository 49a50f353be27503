/*
 * Shows one staff member's records as a paged table. viewDidLoad builds the table and a paged row
 * list, `rows_`, whose fetch callback asks the staff client for a page of that person's trace
 * list. `rows_` holds the fetched entries: row count, cells and selection all read its messArray,
 * and scroll events are passed on to it for its paging. Tapping a row opens the customer named by
 * that row's customerId.
 */
#include "Staff/ZOVStaff_TraceViewController.h"

#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Reports/ZQWorkReport_CustomerTracesCell.h"
#include "Core/Utility.h"
#include "platform/foundation/text.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
namespace Look = StaffTraceLook;

void ZOVStaff_TraceViewController::viewDidLoad() {
  StaffPagedScreen::viewDidLoad();
  // The title is kTitleFormat with "%@" replaced by the staff member's name; with no staff set,
  // the name part is empty.
  setTitle(text::replaceAll(kTitleFormat, "%@", curStaff_ ? curStaff_->realname() : std::string()));
  setNavigationTitle(title());
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);

  const Size screen = Device::current().screenSize();
  // The table fills the screen less 64 points, so on a 568-point-high screen it is 504 high.
  tableView_ = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height - Look::kAboveTable});
  tableView_->setSeparatorColor(Look::kSeparator);
  tableView_->setRowHeight(Look::kRowHeight);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableView_);

  rows_ = Rows::make(
      tableView_,
      [this, self](int page, int pageSize, Rows::Reply reply) {
        // The callback can outlive the screen; once it is gone, no page is asked for. With no
        // staff set, the request uses staff ID 0.
        if (self.expired()) return;
        waitForPage(std::move(reply)).getStafftraceList(curStaff_ ? curStaff_->staffID() : 0, page, pageSize);
      },
      pagingHooks(tableView_, kLoading));
  // The same list, held again so that paging() can hand it out.
  paging_ = rows_;
  // Asks for the first page as soon as the table exists.
  refreshWaiter();
}

void ZOVStaff_TraceViewController::refreshWaiter() {
  if (rows_) rows_->refreshWaiter();
}

std::vector<nlohmann::json> ZOVStaff_TraceViewController::messArray() const {
  std::vector<nlohmann::json> out;
  if (rows_)
    for (const auto& r : rows_->messArray()) out.push_back(r->value);
  return out;
}

int ZOVStaff_TraceViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  // Before viewDidLoad there is no list, so the table is empty.
  return rows_ ? static_cast<int>(rows_->messArray().size()) : 0;
}

std::optional<double> ZOVStaff_TraceViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return Look::kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVStaff_TraceViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                            IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZQWorkReport_CustomerTracesCell>(
      table.dequeueReusableCellWithIdentifier(ZQWorkReport_CustomerTracesCell::kReuseIdentifier));
  if (!cell) {
    cell = std::make_shared<ZQWorkReport_CustomerTracesCell>();
    cell->setBackgroundColor(Color::clear());
    cell->contentView()->setBackgroundColor(Color::clear());
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
  }
  const auto& rows = rows_->messArray();
  // Only a row index inside the list gives the cell new content.
  if (path.row >= 0 && path.row < static_cast<int>(rows.size())) cell->setObj(rows[static_cast<std::size_t>(path.row)]->value);
  return cell;
}

void ZOVStaff_TraceViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  // Deselected at once, so the tapped row does not stay highlighted.
  table.deselectRowAtIndexPath(path, false);
  if (!rows_) return;
  const auto& rows = rows_->messArray();
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return;
  const auto& row = rows[static_cast<std::size_t>(path.row)]->value;
  auto detail = std::make_shared<ZOVCustomer_ContentViewController>();
  // A number or its decimal text: the same customer.
  detail->setCustomerId(static_cast<std::int32_t>(Utility::legalInt(Utility::valueForKey(row, "customerId"))));
  detail->setHidesBottomBarWhenPushed(true);
  // Without a navigation controller, the detail screen is built but never shown.
  if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void ZOVStaff_TraceViewController::scrollViewDidScroll(ScrollView& scrollView) {
  if (rows_) rows_->scrollViewDidScroll(scrollView);
}

void ZOVStaff_TraceViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (rows_) rows_->scrollViewDidEndDragging(scrollView);
}
