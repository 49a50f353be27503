#pragma once
// What the three report lists share: a table of reports under the bar, paged through the
// report client 20 at a time with the pull-down and the "暂无记录" notice, a tapped row
// opening the report's detail with the very record of the list (so what the detail marks,
// read or commented, shows here when the row is drawn again), the client dropped whenever
// the screen goes out of sight, and portrait only. The lists differ by small overrides:
// whose reports they ask for, when page 1 is asked for, their rows and their sections.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Home/ZOVNavigationController.h"
#include "Reports/ZOVWorkReport.h"
#include "Reports/ZOVWorkReportManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/table_view.h"

class WorkReportListScreen : public BaseViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public WorkReportManagerDelegate {
 public:
  using Reports = PagedList<std::shared_ptr<ZOVWorkReport>>;
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kBadInput = "参数出错，请重试";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  bool shouldAutorotate() const { return false; }
  unsigned supportedInterfaceOrientations() const { return InterfaceOrientationMask::Portrait; }
  bool shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == InterfaceOrientation::Portrait;
  }

  // Asks for the current page (the loading overlay first).
  void refreshWaiter();
  // The client's answers.
  void finishGetList(const RecordList& list) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;

  // ---- Table
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- Accessors (null, or empty, before the list is built)
  const std::vector<std::shared_ptr<ZOVWorkReport>>& messArray() const;
  const std::shared_ptr<platform::ui::TableView>& tableview() const { return tableview_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  const std::shared_ptr<ZOVWorkReportManager>& commentManager() const { return pages_.current(); }
  // The report shown at a row; null for a path that is none.
  virtual std::shared_ptr<ZOVWorkReport> reportAt(platform::ui::IndexPath path) const;

 protected:
  // When page 1 is asked for besides the pull-down: once when the view has loaded (and on
  // return with `isNeedDisplay`), or every time the screen is about to appear.
  enum class FirstPage { OnLoad, OnEveryAppearance };
  WorkReportListScreen(const std::string& title, FirstPage firstPage, ListPaging::Options options);
  // The paging of a list of one page (no footer) whose rows stay when an answer is empty.
  static ListPaging::Options onePageKeepingRows();

  // Whose reports: the "searchUserId" asked with (0: none sent).
  virtual std::int32_t requestedUserId() const = 0;
  // Whether the screen has what it needs to ask; otherwise it says so and builds no list.
  virtual bool inputAccepted() const { return true; }
  // After the records changed, before the table reloads.
  virtual void reportsChanged() {}

 private:
  FirstPage firstPage_;
  ListPaging::Options options_;
  std::shared_ptr<platform::ui::TableView> tableview_;
  std::shared_ptr<Reports> reports_;
  std::shared_ptr<ListPaging> paging_;
  // The paging's reply to the request in flight.
  PageClient<ZOVWorkReportManager, ZOVWorkReport> pages_;
};
