#pragma once
// A staff member's sales records ("%@销售记录" with their name): the customers the person
// has sales records on, each with the customer's stage and the number of records, page by
// page, newest first. A row opens the customer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ManagerDelegate.h"
#include "Model/ZOVStaff.h"
#include "Staff/ZOVStaffManager.h"
#include "Staff/StaffPagedScreen.h"
#include "Toolkit/ListPaging.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/ui/table_view.h"

namespace StaffTraceLook {
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
// The list: the screen less the status bar (20) and the navigation bar (44).
constexpr double kAboveTable = 64;
constexpr double kRowHeight = 54;
constexpr platform::Color kSeparator = Palette::kListSeparator;
}  // namespace StaffTraceLook

class ZOVStaff_TraceViewController : public StaffPagedScreen<ReplyEntry>,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitleFormat = "%@销售记录";
  static constexpr const char* kLoading = "加载信息";

  ZOVStaff_TraceViewController() = default;

  // Whose records (set before the view loads).
  const std::shared_ptr<ZOVStaff>& curStaff() const { return curStaff_; }
  void setCurStaff(std::shared_ptr<ZOVStaff> staff) { curStaff_ = std::move(staff); }

  void viewDidLoad() override;

  // Asks for the current page.
  void refreshWaiter();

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
  // The rows shown, each as the server sent it.
  std::vector<nlohmann::json> messArray() const;
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  // The screen's staff client, while it has one.
  const std::shared_ptr<ZOVStaffManager>& commentManager() const { return staffManager(); }

 private:
  using Rows = PagedList<std::shared_ptr<ReplyEntry>>;

  std::shared_ptr<ZOVStaff> curStaff_;
  std::shared_ptr<Rows> rows_;
  std::shared_ptr<ListPaging> paging_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};
