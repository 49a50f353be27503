#pragma once
// One page of the address book: the whole company in sections with a side index. Type 0
// (staff) groups people by the first letter of their name's pinyin, and leaves out anyone
// whose name reads as nothing; type 1 (departments) groups them by department, "#" for
// none, and indexes each department by the first letter of its pinyin. Keys sort by
// character code: "#" and digits first, upper case before lower case. The page loads once,
// through a client of its own, and tells its screen about the overlay, failures and the
// person tapped.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Customers/ZOVAddress.h"
#include "Customers/ZOVAddressManager.h"
#include "Core/ManagerDelegate.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PinyinSections.h"
#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

namespace AddressViewLook {
// "暂无记录" where the first rows would be read.
constexpr platform::Rect kEmptyLabel{0, 123, 320, 20};
constexpr double kEmptyFontSize = 14;
constexpr platform::Color kEmptyColor = Palette::kTertiaryText;
}  // namespace AddressViewLook

// The page's screen: the loading overlay, failures (ManagerDelegate's, which every screen
// presents) and the person tapped.
class ZOVAddressViewDelegate : public virtual ManagerDelegate {
 public:
  virtual void showLoadingViewWithText(const std::string& text) {}
  virtual void hideLoadingView() {}
  // True when the delegate opened the person.
  virtual bool goAddressController(const std::shared_ptr<ZOVAddress>& address) { return false; }
};

using AddressSections = NameSections<ZOVAddress>;

class ZOVAddressView : public platform::ui::View,
                       public virtual ManagerDelegate,
                       public platform::ui::TableViewDataSource,
                       public platform::ui::TableViewDelegate {
 public:
  static constexpr int kStaff = 0;
  static constexpr int kDepartments = 1;
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kEmpty = "暂无记录";
  static constexpr const char* kOrder = "D";
  // People without a department.
  static constexpr const char* kNoDepartmentKey = "#";
  static constexpr const char* kNamesQueue = "addressBookNames";

  // The way to make a page (the constructor leaves it without its table).
  static std::shared_ptr<ZOVAddressView> initWithFrame(const platform::Rect& frame, int type);
  ZOVAddressView(platform::ConstructionKey<ZOVAddressView>, const platform::Rect& frame, int type);
  ~ZOVAddressView() override;

  int type() const { return type_; }
  void setDelegate(std::weak_ptr<ZOVAddressViewDelegate> d) { delegate_ = std::move(d); }

  // Loads the list.
  void show();
  void finishGetList(const RecordList& list) override;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;

  // Grouping: the section keys of `entries` by type (`pinyins[i]`: entry i's name read as a
  // name, used by type 0 only), and the side index of a departments page's keys
  // (`keyPinyins[i]`: key i read as text).
  static AddressSections group(int type, const std::vector<std::shared_ptr<ZOVAddress>>& entries,
                               const std::vector<std::string>& pinyins);
  static std::vector<std::string> departmentIndex(const std::vector<std::string>& keyPinyins);
  // Both at once, the tables set up (or waited for): what a page shows for `entries`.
  static std::pair<AddressSections, std::vector<std::string>> arrange(int type,
                                                                      const std::vector<std::shared_ptr<ZOVAddress>>& entries);

  // ---- What the screen and tests read
  const std::vector<std::shared_ptr<ZOVAddress>>& messArray() const { return messArray_; }
  const AddressSections& sections() const { return sections_; }
  const std::vector<std::string>& indexTitles() const { return indexTitles_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::Label>& emptyLabel() const { return emptyLabel_; }
  const std::shared_ptr<ZOVAddressManager>& addressManager() const { return manager_; }
  std::shared_ptr<ZOVAddress> entryAt(platform::ui::IndexPath path) const;
  bool isGrouping() const { return reader_.isReading(); }

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(platform::ui::TableView& table) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 private:
  std::shared_ptr<ZOVAddressManager> addressClient();
  void regroup();
  void showSections(AddressSections sections, std::vector<std::string> index);

  int type_;
  std::weak_ptr<ZOVAddressViewDelegate> delegate_;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::Label> emptyLabel_;
  std::shared_ptr<ZOVAddressManager> manager_;
  std::vector<std::shared_ptr<ZOVAddress>> messArray_;
  // Each entry's position in messArray, which its row is told.
  std::unordered_map<const ZOVAddress*, int> positions_;
  AddressSections sections_;
  std::vector<std::string> indexTitles_;
  PinyinReader reader_{kNamesQueue};
};
