/*
 * Runs a customer's paged visit list in a table and opens one row at a time to show its replies.
 * show builds the table and a PagedList on first use, then restarts paging. Each page request goes
 * through pages_, and answers and failures come back via the trace manager delegate methods.
 * Opening a row asks a separate comment manager, through RepliesListener, for that visit's
 * replies, which are stored on the visit by trace id. Scroll events become title and top signals
 * for the delegate and are also passed on to the paging for pull-down and load-more.
 */
#include "Customers/customer_traceView.h"

#include <cmath>

#include "Customers/CustomerVisitsLook.h"
#include "platform/ui/scroll_view.h"

using namespace platform;
using namespace platform::ui;
namespace Look = VisitListLook;

// The replies client reports here rather than to the list itself: a failed replies list
// must not pass for a failed page.
class customer_traceView::RepliesListener : public Object, public CommentManagerDelegate {
 public:
  explicit RepliesListener(std::weak_ptr<customer_traceView> list) : list_(std::move(list)) {}
  // The list is held weakly; an answer after the list is freed is dropped.
  void finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) override {
    if (auto view = list_.lock()) view->finishGetCommentList(list);
  }

 private:
  std::weak_ptr<customer_traceView> list_;
};

customer_traceView::customer_traceView(const Rect& frame) : View(frame) {}

customer_traceView::~customer_traceView() {
  // Clearing the comment client's delegate leaves a late replies answer nowhere to go.
  if (commentManager_) commentManager_->setDelegate({});
}

void customer_traceView::show() {
  // A customer id below 1 means none is set, so nothing is built or loaded.
  if (customerId_ < 1) return;
  if (!tableView_) build();
  closeOpenRow();
  paging_->restart();
}

void customer_traceView::refreshWaiter() {
  if (paging_) paging_->refreshWaiter();
}

void customer_traceView::closeOpenRow() {
  cellOpen_ = false;
  openIndex_ = -1;
}

void customer_traceView::build() {
  // The hooks and page callback capture this together with a weak reference and check it first, so
  // a callback after the view is freed touches nothing.
  auto self = weak_from_this();
  tableView_ = std::make_shared<TableView>(bounds());
  tableView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  tableView_->setBackgroundColor(Color::clear());
  tableView_->setSeparatorStyle(TableViewSeparatorStyle::SingleLine);
  tableView_->setAllowsSelection(false);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  addSubview(tableView_);

  ListPaging::Screen hooks;
  hooks.reloadTable = [this, self] {
    if (!self.expired()) tableView_->reloadData();
  };
  hooks.flashScrollIndicators = [this, self] {
    if (!self.expired()) tableView_->flashScrollIndicators();
  };
  visits_ = Visits::make(
      tableView_,
      [this, self](int page, int pageSize, Visits::Reply reply) {
        if (self.expired()) return;
        // Page 1 (opening, `show`, a pull-down) brings new rows: no row stays open over them.
        if (page == 1) closeOpenRow();
        // waitForPage gives the trace manager to ask, with this view as its delegate; its answer
        // or failure then settles the page through finishGetList or requestFailed.
        pages_.waitForPage(std::move(reply), weakAs<ManagerDelegate>())
            .getCustomertraceList(customerId_, 0, page, pageSize);
      },
      hooks);
  // The same object serves as the ListPaging used for restart, refresh and scroll forwarding.
  paging_ = visits_;
}

const std::vector<std::shared_ptr<ZOVCustomer_trace>>& customer_traceView::messArray() const {
  // Before build there is no list, so an empty list is returned.
  static const std::vector<std::shared_ptr<ZOVCustomer_trace>> none;
  return visits_ ? visits_->messArray() : none;
}

// ---- the clients' answers ----

void customer_traceView::finishGetList(const RecordList& list) { pages_.answerRecords(list); }

// Every failure, with or without a code, and a failed login settle the pending page in the same
// way.
void customer_traceView::requestFailed(const std::string&) { pages_.fail(); }

void customer_traceView::requestFailed(const std::string&, std::int32_t) { pages_.fail(); }

void customer_traceView::loginFailed() { pages_.fail(); }

void customer_traceView::finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list) {
  // An empty replies list leaves the visit's replies as they were. The table reloads either way,
  // so the row redraws in its open state.
  if (!list.empty()) {
    for (const auto& visit : messArray())
      if (visit && visit->traceID == askedTraceID_) {
        visit->commentList = list;
        break;
      }
  }
  if (tableView_) tableView_->reloadData();
}

// ---- rows ----

void customer_traceView::openCell(bool open, int cellIndex) {
  // Tapping the open row takes the cell's open flag; tapping any other row opens it. Example: with
  // row 2 open, a close from row 2 closes it, but a close reported by row 5 still opens row 5.
  cellOpen_ = cellIndex == openIndex_ ? open : true;
  openIndex_ = cellIndex;
  const auto& rows = messArray();
  // Only an open, in-range row with a visit loads replies, and the table then reloads when the
  // answer comes. A close or an out-of-range index just reloads.
  if (cellOpen_ && cellIndex >= 0 && static_cast<std::size_t>(cellIndex) < rows.size() && rows[cellIndex]) {
    askedTraceID_ = rows[cellIndex]->traceID;
    // A replies list still listed (failed, or kept for a replay) is not wanted any more: a
    // re-login would send it again beside this one.
    if (commentManager_ && !commentManager_->minionsArray().empty()) {
      commentManager_->setDelegate({});
      commentManager_.reset();
    }
    if (!commentManager_) {
      // The listener holds this view weakly and the manager reports to the listener, so a failed
      // replies list never reaches pages_.
      repliesListener_ = std::make_shared<RepliesListener>(sharedAs<customer_traceView>());
      commentManager_ = std::make_shared<ZOVCommentManager>();
      commentManager_->setDelegate(repliesListener_->weakAs<ManagerDelegate>());
    }
    commentManager_->getcommentList(askedTraceID_, kVisitRefType);
  } else if (tableView_) {
    tableView_->reloadData();
  }
}

void customer_traceView::replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) {
  if (auto d = delegate()) d->replyTrace(trace);
}

int customer_traceView::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(messArray().size());
}

void customer_traceView::fill(ZOVCustomer_traceCell& cell, int row) {
  const auto& rows = messArray();
  // Rows outside the list are filled with a null visit.
  const auto visit = row >= 0 && static_cast<std::size_t>(row) < rows.size() ? rows[row] : nullptr;
  cell.setInfo(visit, row == openIndex_ && cellOpen_, row);
}

std::shared_ptr<TableViewCell> customer_traceView::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  // Reused cells already have the delegate and clear background; only newly made cells get them.
  auto cell = std::dynamic_pointer_cast<ZOVCustomer_traceCell>(
      table.dequeueReusableCellWithIdentifier(ZOVCustomer_traceCell::kReuseIdentifier));
  if (!cell) {
    cell = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
    cell->setDelegate(weakAs<ZOVCustomer_traceCellDelegate>());
    cell->contentView()->setBackgroundColor(Color::clear());
  }
  fill(*cell, path.row);
  return cell;
}

std::optional<double> customer_traceView::tableViewHeightForRowAtIndexPath(TableView&, IndexPath path) {
  if (!sizingCell_)
    sizingCell_ = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
  fill(*sizingCell_, path.row);
  // The height is the frame the sizing cell takes after setInfo for that row, so the open state
  // counts in the measured height.
  return sizingCell_->frame().height();
}

void customer_traceView::scrollViewDidScroll(ScrollView& scrollView) {
  const int y = static_cast<int>(scrollView.contentOffset().y);
  // Signals the delegate once per kScrollSignalStep of offset increase. lastScrollY_ only rises in
  // such steps or resets at the top. Example: starting from 0, passing kScrollSignalStep fires
  // scrollViewTitle once and raises the mark to that offset.
  if (y - lastScrollY_ > Look::kScrollSignalStep) {
    lastScrollY_ = y;
    if (auto d = delegate()) d->scrollViewTitle();
  } else if (y <= 0) {
    lastScrollY_ = y;
    if (auto d = delegate()) d->scrollViewTop();
  }
  // Passed on after the signals so the paging can act on pull-down and load-more positions.
  if (paging_) paging_->scrollViewDidScroll(scrollView);
}

void customer_traceView::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (paging_) paging_->scrollViewDidEndDragging(scrollView);
}
