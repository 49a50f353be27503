#pragma once
// Chooses one colleague of the company from the first page of the directory, grouped by
// the first letter of each name's pinyin ("#" for names that begin with a digit 1 to 9,
// last). The customer list opens it to filter by a subordinate, the customer detail with
// its customer to add a joint follower; the choice goes back through SelectStaffDelegate.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer.h"
#include "Model/ZOVStaff.h"
#include "Staff/ZOVStaffManager.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PinyinSections.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// The picker's sizes and colours, in the screen view's points (its view begins under the
// navigation bar, so the table's top is 0).
namespace StaffPickerLook {
// Status bar and navigation bar together: the table fills the rest of the screen.
constexpr double kBarsHeight = 64;
// Short rows: a name and a check box, as many people on a screen as can be read.
constexpr double kRowHeight = 34;
constexpr double kNameFontSize = 14;
constexpr platform::Color kNameColor = Palette::kText;
// The check box: larger than its drawn ring so that a thumb finds it.
constexpr platform::Size kCheckBoxSize{28, 28};
// "暂无记录" where the first rows would be read.
constexpr platform::Rect kEmptyLabel{0, 123, 320, 20};
constexpr double kEmptyFontSize = 14;
constexpr platform::Color kEmptyColor = Palette::kTertiaryText;
}  // namespace StaffPickerLook

// The opener of the staff picker: told the chosen person's name and staff id.
class SelectStaffDelegate {
 public:
  virtual ~SelectStaffDelegate() = default;
  virtual void selectStaffCallBack(const std::string& realname, std::int32_t staffId) = 0;
};

// Members in sections: `keyArray` in display order, each key's members in the order the
// server sent them.
using StaffSections = NameSections<ZOVStaff>;

class ZOVCustomer_StaffViewController : public BaseViewController,
                                        public StaffManagerDelegate,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "选择联合跟进人";
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kEmpty = "暂无记录";
  static constexpr const char* kNoChoice = "请选择下属";
  static constexpr const char* kUncheckedImage = "rediouncheckBox.png";
  static constexpr const char* kCheckedImage = "rediocheckBox.png";
  // The section of names whose pinyin begins with a digit 1 to 9.
  static constexpr const char* kDigitKey = "#";
  static constexpr std::int32_t kPageSize = 20;
  // The queue that converts a reply's names while the pinyin tables are still being set up.
  static constexpr const char* kNamesQueue = "staffPickerNames";

  ZOVCustomer_StaffViewController();
  ~ZOVCustomer_StaffViewController() override;

  void setDelegate(std::weak_ptr<SelectStaffDelegate> delegate) { delegate_ = std::move(delegate); }
  // The customer whose follower is chosen; none to choose a subordinate.
  void setCurCustomer(std::shared_ptr<ZOVCustomer> customer) { curCustomer_ = std::move(customer); }
  const std::shared_ptr<ZOVCustomer>& curCustomer() const { return curCustomer_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // The save button: the chosen member to the delegate, then back; "请选择下属" without one.
  void saveAction(platform::Object* sender = nullptr);
  // A tap on a row or on its check box: that row becomes the chosen one.
  void chooseRow(platform::ui::IndexPath path);

  // The directory's first page.
  void finishGetList(const RecordList& list) override;

  // The section key of a name's pinyin: its first character, "#" for a digit 1 to 9;
  // nothing for an empty pinyin (the member is left out).
  static std::optional<std::string> sectionKey(const std::string& pinyin);
  // Members grouped by the keys of their pinyin (`pinyins[i]` is `members[i]`'s): keys in
  // plain text order, "#" last.
  static StaffSections group(const std::vector<std::shared_ptr<ZOVStaff>>& members,
                             const std::vector<std::string>& pinyins);
  // The same, each name converted as a person's name (the pinyin tables must be ready, or
  // this waits for them).
  static StaffSections group(const std::vector<std::shared_ptr<ZOVStaff>>& members);

  // ---- What tests and the opener read
  const std::vector<std::shared_ptr<ZOVStaff>>& messArray() const { return messArray_; }
  const std::vector<std::string>& keyArray() const { return sections_.keyArray; }
  const StaffSections& sections() const { return sections_; }
  std::optional<platform::ui::IndexPath> curIndexPath() const { return curIndexPath_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::Label>& emptyLabel() const { return emptyLabel_; }
  const std::shared_ptr<ZOVStaffManager>& staffManager() const { return staffManager_; }
  // The check box of a row on screen (null when the row does not show).
  std::shared_ptr<platform::ui::Control> checkBoxAt(platform::ui::IndexPath path) const;
  // The member shown at a row; null for a path that is no row.
  std::shared_ptr<ZOVStaff> memberAt(platform::ui::IndexPath path) const;
  // True while a reply's names are being converted off the main thread.
  bool isGrouping() const { return names_.isReading(); }

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 private:
  std::shared_ptr<ZOVStaffManager> staffClient();
  void dropStaffClient();
  // Groups messArray and shows it: at once when the pinyin tables are ready, else once the
  // names have been converted on kNamesQueue (the main thread never waits for the tables).
  void regroup();
  void showSections(StaffSections sections);

  std::weak_ptr<SelectStaffDelegate> delegate_;
  std::shared_ptr<ZOVCustomer> curCustomer_;
  std::shared_ptr<ZOVStaffManager> staffManager_;
  std::vector<std::shared_ptr<ZOVStaff>> messArray_;
  std::int32_t currentPage_ = 1;
  std::int32_t pageSize_ = kPageSize;
  StaffSections sections_;
  std::optional<platform::ui::IndexPath> curIndexPath_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::Label> emptyLabel_;
  // Reads the names; a later reply's reading supersedes an earlier one still under way.
  PinyinReader names_{kNamesQueue};
};
