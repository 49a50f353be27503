#pragma once
// Ties one trace entry to one customer ("关联客户"): the customers page by page as a
// single-choice list, the confirm button binding the entry to the ticked one. The choice
// can move but not be undone, and it outlives a reload of the list (ticked again by the
// customer's id). After a binding the screen returns and the trace reloads.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer.h"
#include "Customers/ZOVCustomerManager.h"
#include "Model/CLMessage.h"
#include "Toolkit/BaseViewController.h"
#include "Toolkit/ListPaging.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/button.h"
#include "platform/ui/table_view.h"

// Sizes and colours of the binding list, with why.
struct BindCustomerLook {
  static constexpr double kRowHeight = 54;  // one name per row, a comfortable thumb's height
  // Under the status and navigation bars: the table fills the rest of the screen.
  static constexpr double kAboveTable = 64;
  static constexpr platform::Color kSeparator = Palette::kListSeparator;
  // The round tick button as the row's accessory.
  static constexpr platform::Rect kCheckButton{30, 0, 28, 28};
  static constexpr const char* kUnchecked = "rediouncheckBox.png";
  static constexpr const char* kChecked = "rediocheckBox.png";
  static constexpr const char* kBackImage = "ico_44_back";
  static constexpr const char* kBackImageOver = "ico_44_back_over";
  static constexpr const char* kConfirmImage = "icon_btn_queren_n";
  static constexpr const char* kConfirmImageOver = "icon_btn_queren_p";
  // The row's name in the table's standard text size; a nameless customer in italics.
  static constexpr double kNameFontSize = 17;
};

class ZOVWorkReport_bindCustomerViewController : public BaseViewController,
                                                  public customerManagerDelegate,
                                                  public platform::ui::TableViewDataSource,
                                                  public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "关联客户";
  static constexpr const char* kLoading = "加载信息";
  static constexpr const char* kBinding = "正在关联中..";
  static constexpr const char* kNoChoice = "请选择要关联的客户";
  static constexpr const char* kNoName = "No Name";
  static constexpr const char* kReuseIdentifier = "UITableViewCell";
  // From the success prompt to the return.
  static constexpr double kReturnDelay = 1.0;

  ZOVWorkReport_bindCustomerViewController();

  // The entry to bind.
  const std::shared_ptr<CLMessage>& massage() const { return massage_; }
  void setMassage(const std::shared_ptr<CLMessage>& massage) { massage_ = massage; }
  // The trace screen, told to reload after the binding; not kept alive here.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

  // ---- Life
  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // ---- Loading: the current page of customers (every stage, own range).
  void refreshWaiter();

  // ---- Actions
  // Binds the entry to the chosen customer.
  void save();
  // A row's tick button: the row under the button.
  void checkButtonTapped(platform::ui::Button& button);
  // Chooses the customer of `path` (a second choice moves the tick; the ticked row stays).
  void tableViewAccessoryButtonTappedForRowWithIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path);
  // A new customer through the customer form; a pull-down lists it afterwards.
  void goAddCustomer();

  // ---- The customer client's answers
  void finishGetList(const RecordList& list) override;
  void finishbindCustomer(const std::string& text) override;
  using BaseViewController::requestFailed;
  void requestFailed(const std::string& text) override;
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void finishGetNSString(const std::string& text) override;
  void loginFailed() override;

  // ---- Table
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;
  void scrollViewDidScroll(platform::ui::ScrollView& scrollView) override;
  void scrollViewDidEndDragging(platform::ui::ScrollView& scrollView, bool decelerate) override;

  // ---- State (tests and screenshots)
  const std::vector<std::shared_ptr<ZOVCustomer>>& messArray() const;
  const std::shared_ptr<ZOVCustomer>& curCustomer() const { return curCustomer_; }
  const std::optional<platform::ui::IndexPath>& curIndexPath() const { return curIndexPath_; }
  int currentPage() const { return paging_ ? paging_->currentPage() : 1; }
  int pageSize() const { return paging_ ? paging_->pageSize() : ListPaging::kPageSize; }
  bool isHasnext() const { return paging_ && paging_->isHasnext(); }
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ListPaging>& paging() const { return paging_; }
  const std::shared_ptr<ZOVCustomerManager>& commentManager() const { return pages_.current(); }
  // The binding's own client: its outcome never answers or fails the page on its way.
  const std::shared_ptr<ZOVCustomerManager>& bindingManager() const { return binding_.current(); }
  // The tick button of a row's cell (shown or not).
  static std::shared_ptr<platform::ui::Button> checkButtonOf(const platform::ui::TableViewCell& cell);

 private:
  using Customers = PagedList<std::shared_ptr<ZOVCustomer>>;
  // Where the binding's client reports: its success and failures reach the screen as the
  // binding's, never as the page's.
  class BindingAnswers : public customerManagerDelegate {
   public:
    explicit BindingAnswers(std::weak_ptr<ZOVWorkReport_bindCustomerViewController> screen)
        : screen_(std::move(screen)) {}
    void finishbindCustomer(const std::string& text) override;
    void requestFailed(const std::string& text) override;
    void requestFailed(const std::string& text, std::int32_t errorCode) override;
    void finishGetNSString(const std::string& text) override;
    void loginFailed() override;

   private:
    std::weak_ptr<ZOVWorkReport_bindCustomerViewController> screen_;
  };

  void buildTable();
  // The client for the binding itself.
  ZOVCustomerManager& client();
  // The binding failed: the text shown, the overlay gone; the page on its way stays.
  void bindingFailed(const std::string& text, std::int32_t errorCode);
  // After the rows changed: the chosen customer (by id) ticked again where it now stands.
  void remarkChoice();
  void setTicked(platform::ui::IndexPath path, bool ticked);

  std::shared_ptr<CLMessage> massage_;
  std::weak_ptr<BaseViewController> delegate_;
  std::shared_ptr<ZOVCustomer> curCustomer_;
  std::optional<platform::ui::IndexPath> curIndexPath_;
  bool leaving_ = false;  // bound: on the way back, confirm does nothing more
  std::shared_ptr<Customers> customers_;
  std::shared_ptr<ListPaging> paging_;
  PageClient<ZOVCustomerManager, ZOVCustomer> pages_;
  FreshClient<ZOVCustomerManager> binding_;
  std::shared_ptr<BindingAnswers> bindingAnswers_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};
