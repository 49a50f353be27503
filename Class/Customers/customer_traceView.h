#pragma once
// A customer's visits (sales records), a view the customer detail embeds as its first tab:
// pages of 20, newest first, with pull-down and load-more; a row's replies button opens the
// row and loads its replies, one row open at a time; a row's reply button hands the visit
// to the detail, whose comment bar replies to it. Scrolling up tells the detail to make
// room for the list, scrolling back to the top to give it back.
//
// The list shows no failure: a page or a replies list that fails changes nothing on screen.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Customers/ZOVCustomer_traceCell.h"
#include "Customers/ZOVCustomer_traceManager.h"
#include "Home/ZOVCommentManager.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/table_view.h"

// What the list tells the detail screen around it; every method is optional.
class customer_traceViewDelegate {
 public:
  virtual ~customer_traceViewDelegate() = default;
  // The list was scrolled up: room for it, please.
  virtual void scrollViewTitle() {}
  // The list is back at its top.
  virtual void scrollViewTop() {}
  // The user wants to reply to this visit.
  virtual void replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) {}
};

class customer_traceView : public platform::ui::View,
                           public ZOVCustomer_traceManagerDelegate,
                           public ZOVCustomer_traceCellDelegate,
                           public platform::ui::TableViewDataSource,
                           public platform::ui::TableViewDelegate {
 public:
  // Visits' replies are comments of this kind.
  static constexpr std::int32_t kVisitRefType = 2;

  explicit customer_traceView(const platform::Rect& frame);
  ~customer_traceView() override;

  std::int32_t customerId() const { return customerId_; }
  void setCustomerId(std::int32_t id) { customerId_ = id; }
  std::shared_ptr<customer_traceViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<customer_traceViewDelegate> d) { delegate_ = std::move(d); }

  // Nothing without a customer; otherwise builds the list on the first call, closes the
  // open row and loads page 1.
  void show();
  // Asks for the current page.
  void refreshWaiter();

  // ---- State
  const std::vector<std::shared_ptr<ZOVCustomer_trace>>& messArray() const;
  int currentPage() const { return paging_ ? paging_->currentPage() : 1; }
  int pageSize() const { return ListPaging::kPageSize; }
  bool isHasnext() const { return paging_ && paging_->isHasnext(); }
  int openIndex() const { return openIndex_; }
  bool cellOpen() const { return cellOpen_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  const std::shared_ptr<ZOVCustomer_traceManager>& traceManager() const { return pages_.current(); }
  const std::shared_ptr<ZOVCommentManager>& commentManager() const { return commentManager_; }

  // ---- The clients' answers
  void finishGetList(const RecordList& list) override;
  void finishGetCommentList(const std::vector<std::shared_ptr<ZOVComment>>& list);
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void loginFailed() override;

  // ---- Rows
  void openCell(bool open, int cellIndex) override;
  void replyTrace(const std::shared_ptr<ZOVCustomer_trace>& trace) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

 private:
  using Visits = PagedList<std::shared_ptr<ZOVCustomer_trace>>;
  class RepliesListener;

  void build();
  void closeOpenRow();
  // Shows visit `row` in `cell`, open when it is the open row.
  void fill(ZOVCustomer_traceCell& cell, int row);

  std::int32_t customerId_ = 0;
  std::weak_ptr<customer_traceViewDelegate> delegate_;
  int openIndex_ = -1;
  bool cellOpen_ = false;
  // The visit whose replies were asked for last: its answer goes to it, wherever it is now.
  std::int32_t askedTraceID_ = 0;
  int lastScrollY_ = 0;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<Visits> visits_;
  std::shared_ptr<ListPaging> paging_;
  PageClient<ZOVCustomer_traceManager, ZOVCustomer_trace> pages_;
  std::shared_ptr<ZOVCommentManager> commentManager_;
  std::shared_ptr<RepliesListener> repliesListener_;
  // Measures the rows' heights without taking a cell off the table.
  std::shared_ptr<ZOVCustomer_traceCell> sizingCell_;
};
