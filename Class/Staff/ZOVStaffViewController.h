#pragma once
// The staff list ("我的员工"): the company's people as tiles, two to a row, in sections by
// role ("老板", "管理层", "员工"), page by page. A tile opens the manager's actions for that
// person (call, text, their reports, trace and sales records, edit, and for someone who
// manages others, those below them); a person who has never signed in on a phone is only
// reminded, by text or by a call. The add button opens the add chooser; back from a save
// the list starts again at page 1.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Staff/ZOVStaffCell.h"
#include "Staff/ZOVStaffManager.h"
#include "Staff/staffShareView.h"
#include "Staff/StaffPagedScreen.h"
#include "Toolkit/ListPaging.h"
#include "platform/services/message_compose.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/table_view.h"

class ZOVStaffViewController : public StaffPagedScreen<ZOVStaff>,
                               public staffTVCellDataSource,
                               public staffTVCellDelegate,
                               public staffShareViewDelegate,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::ActionSheetDelegate,
                               public platform::services::MessageComposeViewControllerDelegate {
 public:
  static constexpr const char* kTitle = "我的员工";
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kCallQuestion = "确定要拔打%@？";
  static constexpr int kCallAlertTag = 102;
  static constexpr const char* kSmsTitle = "发送短信";
  static constexpr const char* kSmsBody = "您还没有安装公司管理APP,请尽快安装";
  static constexpr const char* kNoSms = "设备没有短信功能";
  static constexpr const char* kSmsSent = "发送成功";
  static constexpr const char* kSmsFailed = "发送失败";
  static constexpr const char* kRemindBySms = "短信提醒他";
  static constexpr const char* kRemindByCall = "电话提醒他";

  // The section a person stands in: their first role, or "3" (staff) without one.
  static std::string roleKey(const ZOVStaff& staff);

  ZOVStaffViewController();

  // ---- Life
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The tiles
  std::shared_ptr<ZOVStaff> appForSection(int section, int row, int index) override;
  void showDatailView(const std::shared_ptr<ZOVStaff>& staff) override;

  // ---- The actions on `curStaff` (the sheet's buttons); none does anything without one.
  void tel() override;
  void sms() override;
  void goWorkReport() override;
  void goLocusView() override;
  void gotrace() override;
  void editStaff() override;
  void getSubordinateStaffList() override;
  void addAction();

  // ---- Sheets, alerts, the composer
  void actionSheetDidDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int buttonIndex) override;
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override;
  void messageComposeViewControllerDidFinishWithResult(platform::services::MessageComposeViewController& controller,
                                                       platform::services::MessageComposeResult result) override;

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table, int section) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- State
  const std::vector<std::shared_ptr<ZOVStaff>>& messArray() const;
  // The role keys in section order, and each key's people in arrival order.
  const std::vector<std::string>& sectionKeys() const { return sectionKeys_; }
  const std::map<std::string, std::vector<std::shared_ptr<ZOVStaff>>>& groups() const { return groups_; }
  const std::shared_ptr<ZOVStaff>& curStaff() const { return curStaff_; }
  void setCurStaff(std::shared_ptr<ZOVStaff> staff) { curStaff_ = std::move(staff); }
  // True while the grid shows the people below `curStaff` instead of the pages.
  bool showsSubordinates() const;

  // ---- Views
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  // The sheet or the reminder last opened (they stay alive while shown by their views).
  std::shared_ptr<staffShareView> shareView() const { return shareView_.lock(); }
  std::shared_ptr<platform::ui::ActionSheet> remindSheet() const { return remindSheet_.lock(); }

 private:
  using People = PagedList<std::shared_ptr<ZOVStaff>>;

  void buildTable();
  void regroup();
  void push(const std::shared_ptr<platform::ui::ViewController>& screen, bool hidesBottomBar = true);

  std::shared_ptr<People> people_;
  std::shared_ptr<ListPaging> paging_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::vector<std::string> sectionKeys_;
  std::map<std::string, std::vector<std::shared_ptr<ZOVStaff>>> groups_;
  std::shared_ptr<ZOVStaff> curStaff_;
  // Whose people below are shown (asked again on a failed or replayed page 1).
  std::int32_t subordinatesOf_ = 0;
  std::weak_ptr<staffShareView> shareView_;
  std::weak_ptr<platform::ui::ActionSheet> remindSheet_;
};
