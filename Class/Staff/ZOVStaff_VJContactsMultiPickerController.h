#pragma once
// "导入手机通讯录": the phone's contacts in sections by initial, with the side index and a
// search bar; any number of them ticked and handed to the delegate on confirmation. The
// contacts are read once access has been given (off the main thread: the folder may be
// large), sorted in the language's order; people without any name are left out.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Toolkit/BaseViewController.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/image.h"
#include "platform/services/contacts.h"
#include "platform/ui/button.h"
#include "platform/ui/search_bar.h"
#include "platform/ui/table_view.h"

namespace ContactsPickerLook {
// The search bar at the top, the list below it down to the bottom.
constexpr double kSearchBarHeight = platform::ui::SearchBar::kHeight;
constexpr double kRowHeight = 44;
// Each row's check box, at the right of the row as its accessory.
constexpr platform::Rect kCheckBox{30, 0, 28, 28};
constexpr platform::Color kBackground = platform::Color::white();
}  // namespace ContactsPickerLook

// One listed contact.
class ZOVVJAddressBook : public platform::Object {
 public:
  std::int32_t sectionNumber = 0;
  std::int32_t recordID = 0;
  bool rowSelected = false;
  std::optional<std::string> name;
  // The last e-mail and the last phone number of the card (the number without separators).
  std::string email;
  std::string tel;
  // Never filled.
  platform::Image thumbnail;
};

class ZOVStaff_VJContactsMultiPickerController;
using ContactRows = std::vector<std::shared_ptr<ZOVVJAddressBook>>;

// Both methods are the receiver's to implement.
class VJContactsMultiPickerControllerDelegate {
 public:
  virtual ~VJContactsMultiPickerControllerDelegate() = default;
  // The ticked rows, section by section in the order shown.
  virtual void contactsMultiPickerControllerDidFinishPickingDataWithInfo(ZOVStaff_VJContactsMultiPickerController& picker,
                                                                         const ContactRows& rows) = 0;
  virtual void contactsMultiPickerControllerDidCancel(ZOVStaff_VJContactsMultiPickerController& picker) = 0;
};

class ZOVStaff_VJContactsMultiPickerController : public BaseViewController,
                                                 public platform::ui::TableViewDataSource,
                                                 public platform::ui::TableViewDelegate,
                                                 public platform::ui::SearchDisplayDelegate {
 public:
  static constexpr const char* kNibName = "ZOVStaff_VJContactsMultiPickerController";
  static constexpr const char* kTitle = "导入手机通讯录";
  static constexpr const char* kNoName = "No Name";
  static constexpr const char* kUncheckedImage = "rediouncheckBox.png";
  static constexpr const char* kCheckedImage = "rediocheckBox.png";
  // The queue the contacts are read on.
  static constexpr const char* kReadQueue = "contactsRead";

  ZOVStaff_VJContactsMultiPickerController();
  static std::shared_ptr<ZOVStaff_VJContactsMultiPickerController> initWithNibName(const std::string& nibName);

  std::shared_ptr<VJContactsMultiPickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<VJContactsMultiPickerControllerDelegate> d) { delegate_ = std::move(d); }

  std::size_t selectedCount() const { return selectedCount_; }
  const std::vector<ContactRows>& listContent() const { return listContent_; }
  const ContactRows& filteredListContent() const { return filteredListContent_; }
  bool isSearchState() const { return isSearchState_; }
  // The list has been filled (access given and the contacts read).
  bool isLoaded() const { return loaded_; }

  void viewDidLoad() override;

  // Reads the contacts and arranges them (on the read queue), then shows them.
  void getAddress();
  // The rows of the contacts, in sections of the collation (what getAddress shows).
  static std::vector<ContactRows> arrangeRows(const std::vector<platform::services::ContactPerson>& people);

  void saveAction(platform::Object* sender = nullptr);
  void dismissAction(platform::Object* sender = nullptr);
  void checkButtonTapped(platform::ui::Control& sender);
  void tableViewAccessoryButtonTappedForRowWithIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path);
  void filterContentForSearchText(const std::string& searchText, const std::string& scope);

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::vector<std::string> sectionIndexTitlesForTableView(platform::ui::TableView& table) override;
  std::optional<int> tableViewSectionForSectionIndexTitle(platform::ui::TableView& table, const std::string& title,
                                                          int index) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

  // ---- Search
  void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
  bool searchDisplayControllerShouldReloadTableForSearchString(platform::ui::SearchDisplayController& c,
                                                               const std::string& text) override;
  bool searchDisplayControllerShouldReloadTableForSearchScope(platform::ui::SearchDisplayController& c,
                                                              int scope) override;
  void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;
  void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;

  // ---- Parts (tests and screenshots)
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<platform::ui::SearchBar>& searchBar() const { return searchBar_; }
  const std::shared_ptr<platform::ui::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
  std::shared_ptr<platform::ui::Control> confirmButton();
  // The check box of the row's cell in `table`, when it shows.
  std::shared_ptr<platform::ui::Button> checkBox(platform::ui::TableView& table, platform::ui::IndexPath path) const;

 private:
  bool isResults(const platform::ui::TableView& table) const;
  // The row a table shows at a place (null past the lists' ends).
  std::shared_ptr<ZOVVJAddressBook> rowAt(const platform::ui::TableView& table, platform::ui::IndexPath path) const;
  void endSearch();
  void updateConfirm();

  std::weak_ptr<VJContactsMultiPickerControllerDelegate> delegate_;
  std::size_t selectedCount_ = 0;
  std::vector<ContactRows> listContent_;
  ContactRows filteredListContent_;
  bool isSearchState_ = false;
  bool loaded_ = false;
  std::shared_ptr<platform::ui::TableView> tableView_;
  std::shared_ptr<platform::ui::SearchBar> searchBar_;
  std::shared_ptr<platform::ui::SearchDisplayController> searchDisplay_;
};
