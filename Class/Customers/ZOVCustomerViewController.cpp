/*
 * Runs the customer list screen. viewDidLoad chooses the range rows from the user's role, then
 * builds the navigation bar with the range drop-down, the filter bar with the stage drop-down,
 * subordinate picker and sort toggle, and finally the table. Paging belongs to a Customers object
 * made in buildTable: its fetch callback sends one getCustomerList through pages_ with the filters
 * held in subName_, customerStatus_, customerFlag_ and orderByStr_, and finishGetList and the
 * failure callbacks pass answers back through pages_. Every filter change restarts at the first
 * page. Row taps and the add button push the detail or the form.
 */
#include "Customers/ZOVCustomerViewController.h"

#include <numbers>

#include "Core/ESettingManager.h"
#include "Customers/ZOVCustomer_ContentViewController.h"
#include "Customers/ZOVCustomer_addController.h"
#include "Toolkit/CustomPicker.h"
#include "Toolkit/PullToRefreshControl.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;
namespace Look = CustomerListLook;

// Role 1 gets all and below; role 2 gets own, below and followed; any other value gets own and
// followed. The order here is the order of the range drop-down's rows.
std::vector<ZOVCustomerViewController::RangeRow> ZOVCustomerViewController::rangeRows(int role) {
  if (role == 1) return {{"所有客户", kOwnFlag}, {"下属客户", kBelowFlag}};
  if (role == 2) return {{"我的客户", kOwnFlag}, {"下属客户", kBelowFlag}, {"联合跟进", kFollowedFlag}};
  return {{"我的客户", kOwnFlag}, {"联合跟进", kFollowedFlag}};
}

std::vector<std::string> ZOVCustomerViewController::stageRows() {
  std::vector<std::string> rows;
  // Row i is stage i's name: chooseAtSection stores the tapped index itself as customerStatus_, so
  // this order decides the stage sent.
  for (const auto& stage : CustomPicker::customerStages()) rows.push_back(stage["name"].get<std::string>());
  return rows;
}

ZOVCustomerViewController::ZOVCustomerViewController() { setTitle(kTitle); }

// ---- life ----

void ZOVCustomerViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // ranges_ must be filled before buildBar, which takes the drop-down's titles from it.
  ranges_ = rangeRows(static_cast<int>(text::intValue(ESettingManager::manager()->UserInforRolse())));
  buildBar();
  buildFilterBar();
  buildTable();
  refreshWaiter();
}

void ZOVCustomerViewController::buildBar() {
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setrightBtn(Look::kAddImage, Look::kAddImageOver, [this](Object&) { addAction(); }, self);
  std::vector<std::string> titles;
  for (const auto& r : ranges_) titles.push_back(r.title);
  // kRangeType tags this drop-down so chooseAtSection can tell it from the stage drop-down.
  titleDropDown_ = DropDownListView::initWithFrame(Look::kTitleDropDown, weakAs<DropDownChooseDataSource>(),
                                                   weakAs<DropDownChooseDelegate>(), titles, kRangeType);
  // The range list opens over the whole screen, the bar included: it lives in the window.
  if (titleDropDown_) {
    titleDropDown_->setMSuperView(Application::sharedApplication().keyWindow());
    navigationItem()->setTitleView(titleDropDown_);
  }
}

std::shared_ptr<Button> ZOVCustomerViewController::filterButton(const Rect& frame, const std::string& title) {
  auto button = std::make_shared<Button>(frame);
  button->setTitle(title, ControlState::Normal);
  button->setTitleColor(Look::kFilterTitleColor, ControlState::Normal);
  button->titleLabel()->setFont(Font::boldSystemFont(Look::kFilterFontSize));
  return button;
}

void ZOVCustomerViewController::buildFilterBar() {
  auto root = view();
  auto self = weak_from_this();
  filterBar_ = std::make_shared<View>(Look::kFilterBar);
  filterBar_->setBackgroundColor(Look::kFilterBarColor);
  // A 1-point line along the bar's bottom: y = 35 − 1 = 34.
  auto line = std::make_shared<View>(Rect{0, Look::kFilterBar.height() - 1, Look::kFilterBar.width(), 1});
  line->setBackgroundColor(Look::kFilterBarLine);
  filterBar_->addSubview(line);
  root->addSubview(filterBar_);

  stageDropDown_ = DropDownListView::initWithFrame(Look::kStageDropDown, weakAs<DropDownChooseDataSource>(),
                                                   weakAs<DropDownChooseDelegate>(), stageRows(), kStageType);
  if (stageDropDown_) {
    // Unlike the range list, the stage list opens inside the screen's root view.
    stageDropDown_->setMSuperView(root);
    filterBar_->addSubview(stageDropDown_);
  }

  subordinateBox_ = std::make_shared<View>(Look::kSubordinateBox);
  // The button fills the whole box: origin 0,0 with the box's size.
  subordinateButton_ = filterButton({{0, 0}, Look::kSubordinateBox.size}, kSubordinateTitle);
  subordinateButton_->addTarget(self, [this](Control&) { subordinateAction(); }, ControlEvent::TouchUpInside);
  subordinateBox_->addSubview(subordinateButton_);
  auto marker = std::make_shared<ImageView>(Look::kSubordinateMarker);
  marker->setImage(Image::named(Look::kSubordinateMarkerImage));
  marker->setUserInteractionEnabled(false);
  subordinateBox_->addSubview(marker);
  // The box shows only while the range is the people below; chooseAtSection keeps this in step.
  subordinateBox_->setHidden(customerFlag_ != kBelowFlag);
  filterBar_->addSubview(subordinateBox_);

  sortButton_ = filterButton(Look::kSortButton, kSortTitle);
  sortButton_->addTarget(self, [this](Control&) { sortAction(); }, ControlEvent::TouchUpInside);
  filterBar_->addSubview(sortButton_);
  sortArrow_ = std::make_shared<ImageView>(Look::kSortArrow);
  sortArrow_->setImage(Image::named(Look::kSortArrowImage));
  sortArrow_->setUserInteractionEnabled(false);
  filterBar_->addSubview(sortArrow_);
}

void ZOVCustomerViewController::buildTable() {
  auto root = view();
  auto self = weak_from_this();
  const Size screen = Device::current().screenSize();
  // The table fills what lies under the filter bar: on a 568-point screen, 568 − 99 = 469 high
  // from y 35.
  tableView_ = std::make_shared<TableView>(Rect{0, Look::kTableTop, screen.width, screen.height - Look::kAboveTable});
  tableView_->setRowHeight(Look::kRowHeight);
  tableView_->setSeparatorColor(Look::kSeparator);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  // Under the filter bar, so that the stage list opens over the rows.
  root->insertSubviewBelow(tableView_, filterBar_);

  ListPaging::Screen hooks;
  // Each hook does nothing once the controller has gone, so Customers may call them late.
  hooks.showLoading = [this, self] {
    if (!self.expired()) showLoadingViewWithText(kLoading);
  };
  hooks.hideLoading = [this, self] {
    if (!self.expired()) hideLoadingView();
  };
  hooks.reloadTable = [this, self] {
    if (!self.expired()) tableView_->reloadData();
  };
  customers_ = Customers::make(
      tableView_,
      [this, self](int page, int pageSize, Customers::Reply reply) {
        if (self.expired()) return;
        // One page on its way at a time: an answer meant for the filters before would
        // otherwise be taken for the page asked now.
        pages_.waitForPage(std::move(reply), weakAs<customerManagerDelegate>())
            .getCustomerList("", subName_, customerStatus_, page, pageSize, customerFlag_, orderByStr_);
      },
      hooks);
  // The same object seen as ListPaging, which currentPage, pageSize and isHasnext read.
  paging_ = customers_;
}

void ZOVCustomerViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The range drop-down is re-attached to the current key window on each appearance, so its list
  // still covers the whole screen.
  if (auto window = Application::sharedApplication().keyWindow(); window && titleDropDown_)
    titleDropDown_->setMSuperView(window);
  // isNeedDisplay true asks for a full reload from page 1; push clears it, so a return from a
  // pushed screen only redraws.
  if (isNeedDisplay()) {
    reloadFromFirstPage();
    return;
  }
  // The detail and its form write into the rows' own records (a new name, contacts, the
  // server's version after a save): the rows show them again on return.
  if (tableView_) tableView_->reloadData();
}

void ZOVCustomerViewController::viewWillDisappear(bool animated) {
  closeDropDowns();
  // The page pages_ waits for is dropped as the screen leaves.
  pages_.drop();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVCustomerViewController::closeDropDowns() {
  if (titleDropDown_) titleDropDown_->hideExtendedChooseView();
  if (stageDropDown_) stageDropDown_->hideExtendedChooseView();
}

// ---- loading ----

void ZOVCustomerViewController::refreshWaiter() {
  if (customers_) customers_->refreshWaiter();
}

void ZOVCustomerViewController::reloadFromFirstPage() {
  if (customers_) customers_->restart();
}

const std::vector<std::shared_ptr<ZOVCustomer>>& ZOVCustomerViewController::messArray() const {
  // An empty static list lets the reference stay valid while customers_ does not exist yet.
  static const std::vector<std::shared_ptr<ZOVCustomer>> none;
  return customers_ ? customers_->messArray() : none;
}

// Before the table is built the paging reads as page 1, the default size and no next page.
int ZOVCustomerViewController::currentPage() const { return paging_ ? paging_->currentPage() : 1; }
int ZOVCustomerViewController::pageSize() const { return paging_ ? paging_->pageSize() : ListPaging::kPageSize; }
bool ZOVCustomerViewController::isHasnext() const { return paging_ && paging_->isHasnext(); }

void ZOVCustomerViewController::finishGetList(const RecordList& list) {
  pages_.answerRecords(list);
}

void ZOVCustomerViewController::requestFailed(const std::string& text) {
  // pages_ learns of the failure before the base class shows it.
  pages_.fail();
  BaseViewController::requestFailed(text);
}

void ZOVCustomerViewController::requestFailed(const std::string& text, std::int32_t errorCode) {
  pages_.fail();
  BaseViewController::requestFailed(text, errorCode);
}

void ZOVCustomerViewController::loginFailed() {
  // Hides the overlay itself before the base class handles the lost login.
  hideLoadingView();
  pages_.fail();
  BaseViewController::loginFailed();
}

// ---- filters ----

std::optional<std::string> ZOVCustomerViewController::titleInSection(int, int index) {
  // An index outside the ranges gets no title.
  if (index < 0 || index >= static_cast<int>(ranges_.size())) return std::nullopt;
  return ranges_[static_cast<std::size_t>(index)].title;
}

bool ZOVCustomerViewController::chooseAtSection(int, int index, int type) {
  if (type == kRangeType) {
    if (index < 0 || index >= static_cast<int>(ranges_.size())) return false;
    // A subordinate's name chosen under one range is not kept when the range changes.
    subName_.clear();
    customerFlag_ = ranges_[static_cast<std::size_t>(index)].flag;
    subordinateBox_->setHidden(customerFlag_ != kBelowFlag);
  } else {
    // Any type other than kRangeType is the stage list; its index is the stage sent.
    customerStatus_ = index;
  }
  reloadFromFirstPage();
  // True accepts the choice; only an out-of-range range index is refused, and then nothing
  // reloads.
  return true;
}

// Only the name is kept; the second argument is ignored.
void ZOVCustomerViewController::selectStaffCallBack(const std::string& realname, std::int32_t) {
  subName_ = realname;
  reloadFromFirstPage();
}

void ZOVCustomerViewController::subordinateAction() {
  auto picker = std::make_shared<ZOVCustomer_StaffViewController>();
  picker->setDelegate(weakAs<SelectStaffDelegate>());
  push(picker);
}

void ZOVCustomerViewController::sortAction() {
  isDesc_ = !isDesc_;
  // Most sales records first with the arrow pointing down; fewest first with it turned up.
  orderByStr_.assign(1, isDesc_ ? '1' : '0');
  // A half turn points the arrow up for the ascending order.
  sortArrow_->setTransform(isDesc_ ? AffineTransform::identity() : AffineTransform::rotation(std::numbers::pi));
  reloadFromFirstPage();
}

void ZOVCustomerViewController::addAction() {
  auto form = std::make_shared<ZOVCustomer_addController>();
  form->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  push(form);
}

void ZOVCustomerViewController::push(const std::shared_ptr<ViewController>& screen) {
  auto nav = navigationController();
  // Without a navigation controller nothing is pushed and isNeedDisplay stays as it was.
  if (!nav) return;
  // Cleared before pushing so that viewWillAppear on return redraws the rows instead of fetching
  // page 1 again.
  setIsNeedDisplay(false);
  screen->setHidesBottomBarWhenPushed(true);
  nav->pushViewController(screen, true);
}

// ---- table ----

int ZOVCustomerViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  // One section holding every loaded customer.
  return static_cast<int>(messArray().size());
}

std::optional<double> ZOVCustomerViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return Look::kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVCustomerViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                         IndexPath path) {
  auto cell =
      std::dynamic_pointer_cast<ZOVCustomerCell>(table.dequeueReusableCellWithIdentifier(ZOVCustomerCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ZOVCustomerCell>();
  const auto& rows = messArray();
  // A row outside the list gets the cell as dequeued or freshly made, not filled.
  if (path.row >= 0 && path.row < static_cast<int>(rows.size()))
    cell->setAddress(rows[static_cast<std::size_t>(path.row)], path.row, customerFlag_);
  return cell;
}

void ZOVCustomerViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  // The highlight is cleared at once, without animation.
  table.deselectRowAtIndexPath(path, false);
  const auto& rows = messArray();
  if (path.row < 0 || path.row >= static_cast<int>(rows.size())) return;
  auto detail = std::make_shared<ZOVCustomer_ContentViewController>();
  // The row's own record: what the detail changes shows here on return.
  detail->setCustomer(rows[static_cast<std::size_t>(path.row)]);
  detail->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  push(detail);
}

void ZOVCustomerViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // Scrolls go on to the paging object so it can react to the drag; nothing happens before the
  // table is built.
  if (customers_) customers_->scrollViewDidScroll(scrollView);
}

void ZOVCustomerViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (customers_) customers_->scrollViewDidEndDragging(scrollView);
}
