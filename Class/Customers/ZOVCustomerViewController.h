#pragma once
// The customer list ("myCustomer"): customers page by page, in the range the person's role
// offers (own, of the people below, followed; a boss's own range is the company), by sales
// stage, by one subordinate's name, sorted by sales records on request. A row opens the
// customer; the add button an empty customer form. Each filter starts again at page 1;
// back from a screen that saved, the list does too.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer.h"
#include "Customers/ZOVCustomerCell.h"
#include "Customers/ZOVCustomerManager.h"
#include "Customers/ZOVCustomer_StaffViewController.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/DropDownListView.h"
#include "Toolkit/ListPaging.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/table_view.h"

class ZOVCustomerViewController : public BaseViewController,
                                  public customerManagerDelegate,
                                  public SelectStaffDelegate,
                                  public DropDownChooseDataSource,
                                  public DropDownChooseDelegate,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "我的客户";
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kSubordinateTitle = "下属姓名";
  static constexpr const char* kSortTitle = "销售记录";
  // The types the two drop-downs report.
  static constexpr int kRangeType = DropDownListView::kNavigationTitleType;
  static constexpr int kStageType = 2;
  // "flag": one's own (a boss: the company's), the people below's, the followed.
  static constexpr int kOwnFlag = 0;
  static constexpr int kBelowFlag = 1;
  static constexpr int kFollowedFlag = 2;

  struct RangeRow {
    std::string title;
    int flag;
  };
  // The ranges a role ("1" boss, "2" management, any other staff) offers, in order.
  static std::vector<RangeRow> rangeRows(int role);
  // The six stages, row n for stage n.
  static std::vector<std::string> stageRows();

  ZOVCustomerViewController();

  // ---- Life
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Loading
  // Asks for the current page with the filters as they stand.
  void refreshWaiter();
  // Page 1 again (a filter changed, or back from a save).
  void reloadFromFirstPage();

  // ---- The customer client's answers
  void finishGetList(const RecordList& list) override;
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void loginFailed() override;

  // ---- The staff picker's answer: only the name filters.
  void selectStaffCallBack(const std::string& realname, std::int32_t staffId) override;

  // ---- Both drop-downs
  std::optional<int> numberOfSections() override { return 1; }
  std::optional<std::string> titleInSection(int section, int index) override;
  int defaultShowSection(int section) override { return 0; }
  bool chooseAtSection(int section, int index, int type) override;

  // ---- Actions
  void subordinateAction();
  void sortAction();
  void addAction();

  // ---- Table
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- State
  const std::vector<std::shared_ptr<ZOVCustomer>>& messArray() const;
  int currentPage() const;
  int pageSize() const;
  bool isHasnext() const;
  int customerStatus() const { return customerStatus_; }
  int customerFlag() const { return customerFlag_; }
  const std::string& subName() const { return subName_; }
  const std::string& orderByStr() const { return orderByStr_; }
  bool isDesc() const { return isDesc_; }
  const std::vector<RangeRow>& ranges() const { return ranges_; }

  // ---- Views
  const std::shared_ptr<DropDownListView>& titleDropDown() const { return titleDropDown_; }
  const std::shared_ptr<DropDownListView>& stageDropDown() const { return stageDropDown_; }
  const std::shared_ptr<platform::ui::View>& subordinateBox() const { return subordinateBox_; }
  const std::shared_ptr<platform::ui::Button>& subordinateButton() const { return subordinateButton_; }
  const std::shared_ptr<platform::ui::Button>& sortButton() const { return sortButton_; }
  const std::shared_ptr<platform::ui::ImageView>& sortArrow() const { return sortArrow_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  const std::shared_ptr<ZOVCustomerManager>& customerManager() const { return pages_.current(); }

 private:
  using Customers = PagedList<std::shared_ptr<ZOVCustomer>>;

  void buildBar();
  void buildFilterBar();
  void buildTable();
  std::shared_ptr<platform::ui::Button> filterButton(const platform::Rect& frame, const std::string& title);
  void closeDropDowns();
  void push(const std::shared_ptr<platform::ui::ViewController>& screen);

  std::vector<RangeRow> ranges_;
  int customerStatus_ = -1;
  int customerFlag_ = kOwnFlag;
  std::string subName_;
  std::string orderByStr_;
  bool isDesc_ = false;

  std::shared_ptr<Customers> customers_;
  std::shared_ptr<ListPaging> paging_;
  PageClient<ZOVCustomerManager, ZOVCustomer> pages_;
  std::shared_ptr<DropDownListView> titleDropDown_, stageDropDown_;
  std::shared_ptr<platform::ui::View> filterBar_, subordinateBox_;
  std::shared_ptr<platform::ui::Button> subordinateButton_, sortButton_;
  std::shared_ptr<platform::ui::ImageView> sortArrow_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};
