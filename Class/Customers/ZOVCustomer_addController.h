#pragma once
// The customer form: a new customer, or one to edit, with its contacts, its address
// picked on the map and a remark. It edits a copy of the record: the opener's record
// (a list row, a detail header) takes the saved values only once the server has stored
// them, so a refused save leaves both the record and the form as they were.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Customers/ZOVCustomer.h"
#include "Customers/ZOVCustomerManager.h"
#include "Customers/ZOVCustomer_mapViewController.h"
#include "Customers/ZOVsettingCell.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"

// The form's sizes and colours, in the content's points (a 320-point wide phone).
namespace CustomerFormLook {
// The content scrolls at least this far (more when many contacts make the table longer).
constexpr double kContentHeight = 700;
constexpr double kContentBottomMargin = 20;
constexpr platform::Color kBackground = Palette::kFormBackground;
// The grouped table of four sections; it does not scroll by itself.
constexpr platform::Rect kTable{5, 0, 310, 410};
constexpr double kSectionHeaderHeight = 3;
constexpr double kSectionFooterHeight = 3;
constexpr double kRowHeight = 38;
constexpr double kRemarkRowHeight = 127;
// The table's height without contacts: four headers and footers, the name, contacts
// title and address rows and the remark row, so that no row's end is cut off.
constexpr double kTableBaseHeight =
    4 * (kSectionHeaderHeight + kSectionFooterHeight) + 3 * kRowHeight + kRemarkRowHeight;
constexpr platform::Color kRowColor = platform::Color::white();
// Section 0: the company name in its input box.
constexpr platform::Rect kInputBox{62, 4, 240, 30};
// Inset from the box's frame so the text does not touch it.
constexpr platform::Rect kNameField{68, 10, 230, 20};
constexpr double kFieldFontSize = 15;
constexpr platform::Color kFieldColor = Palette::kText;
// Section 1: the add button on the title row; per contact a button over the row that
// opens the editor and the delete button (its 16-point cross inset in a 30-point target).
constexpr platform::Rect kAddButton{280, 5, 29, 29};
constexpr platform::Rect kContactButton{0, 0, 280, 38};
constexpr platform::Rect kDeleteButton{280, 5, 30, 30};
constexpr platform::EdgeInsets kDeleteInsets{7, 8, 7, 8};
// Section 2: the address, and the button that opens the map with its marker at the right
// (13 points wide at x 280). The label stops before the marker so a long address is not
// drawn under it.
constexpr platform::Rect kAddressLabel{55, 9, 222, 20};
constexpr double kAddressFontSize = 13;
constexpr platform::Color kAddressColor = Palette::kSecondaryText;
constexpr platform::Rect kAddressButton{80, 0, 213, 38};
constexpr platform::EdgeInsets kAddressInsets{10, 200, 10, 0};
// Section 3: the remark.
constexpr platform::Rect kRemark{8, 8, 290, 109};
}  // namespace CustomerFormLook

class ZOVCustomer_addController : public BaseViewController,
                                  public customerManagerDelegate,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::TextFieldDelegate,
                                  public platform::ui::TextViewDelegate {
 public:
  static constexpr const char* kNewTitle = "添加客户";
  static constexpr const char* kEditTitle = "编辑客户";
  static constexpr const char* kShowTitle = "客户详情";
  static constexpr const char* kEmptyName = "公司名称不能为空";
  static constexpr const char* kNamePlaceholder = "请输入公司名";
  static constexpr const char* kRemarkPlaceholder = "请输入备注内容";
  static constexpr const char* kNoRemark = "暂无备注";
  // After the success prompt, the opener reloads and the form closes this much later.
  static constexpr double kBackDelay = 1.0;

  ZOVCustomer_addController();
  ~ZOVCustomer_addController() override;

  // The record to edit; none for a new customer. The form changes it only with what the
  // server has stored.
  void setCustomer(std::shared_ptr<ZOVCustomer> customer) { customer_ = std::move(customer); }
  const std::shared_ptr<ZOVCustomer>& customer() const { return customer_; }
  // The opener, told to reload after a save; not kept alive by the form.
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }
  void setIsShow(bool isShow) { isShow_ = isShow; }
  bool isShow() const { return isShow_; }

  // The contacts shown, changed by the contact editor; the delete entries collected.
  nlohmann::json& messArray() { return messArray_; }
  const nlohmann::json& deleteArray() const { return deleteArray_; }
  // The place picked on the map (none: keep the record's).
  void setCompanyResult(const std::optional<CompanyPlace>& place) { companyResult_ = place; }
  const std::optional<CompanyPlace>& companyResult() const { return companyResult_; }
  // The copy being edited and sent.
  const ZOVCustomer& draft() const { return draft_; }
  // From sending a save until its answer, and after a success: another save is ignored.
  bool isSaving() const { return saving_; }
  bool isSaved() const { return saved_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Actions
  void save(platform::Object* sender = nullptr);
  void addContact(platform::Object* sender = nullptr);
  void editContact(int row);
  void deleteContact(int row);
  void openMap(platform::Object* sender = nullptr);

  // ---- Answers
  void finishCreateCustomer(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void requestFailed(const std::string& text) override;
  void finishGetNSString(const std::string& text) override;

  // ---- Table
  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::optional<double> tableViewHeightForFooterInSection(platform::ui::TableView& table, int section) override;

  // ---- Text
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  bool textViewShouldChangeTextInRangeReplacementText(platform::ui::TextView& textView, platform::ui::TextRange range,
                                                      const std::string& text) override;

  // ---- Parts (tests and screenshots)
  const std::shared_ptr<platform::ui::ScrollView>& contentView() const { return scroll_; }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return table_; }
  const std::shared_ptr<platform::ui::TextField>& nameField() const { return nameField_; }
  const std::shared_ptr<platform::ui::TextView>& remarkView() const { return remarkView_; }
  const std::shared_ptr<platform::ui::Label>& addressLabel() const { return addressLabel_; }
  const std::shared_ptr<platform::ui::Button>& addButton() const { return addButton_; }
  const std::shared_ptr<platform::ui::Button>& addressButton() const { return addressButton_; }
  std::shared_ptr<platform::ui::View> saveButton();
  // The buttons of contact row `row` (1 and up): over the row, and its delete button.
  std::shared_ptr<platform::ui::Button> contactButton(int row) const;
  std::shared_ptr<platform::ui::Button> deleteButton(int row) const;
  const std::shared_ptr<ZOVCustomerManager>& customerManager() const { return manager_; }

 private:
  void initUI();
  void showAddress();
  void layoutTable();
  void fillContactRow(ZOVsettingCell& cell, int row);
  void observeKeyboard(bool on);
  // Stops the save in flight (the form is left): nothing answers it any more.
  void dropManager();
  std::shared_ptr<ZOVCustomerManager> customerClient();

  std::shared_ptr<ZOVCustomer> customer_;
  std::weak_ptr<BaseViewController> delegate_;
  bool isShow_ = false;
  ZOVCustomer draft_;
  nlohmann::json messArray_ = nlohmann::json::array();
  nlohmann::json deleteArray_ = nlohmann::json::array();
  std::optional<CompanyPlace> companyResult_;
  bool saving_ = false;
  bool saved_ = false;
  std::shared_ptr<ZOVCustomerManager> manager_;

  std::shared_ptr<platform::ui::ScrollView> scroll_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::ImageView> inputBox_;
  std::shared_ptr<platform::ui::TextField> nameField_;
  std::shared_ptr<platform::ui::Button> addButton_;
  std::shared_ptr<platform::ui::Label> addressLabel_;
  std::shared_ptr<platform::ui::Button> addressButton_;
  std::shared_ptr<platform::ui::TextView> remarkView_;
};
