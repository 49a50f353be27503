/*
 * Shows the company's staff as tiles, two to a row, in sections keyed by role. The People pager
 * loads pages through a callback. That callback asks the directory either for a page of the whole
 * list or, in single-page mode, for the people below subordinatesOf_. After loading, regroup
 * rebuilds groups_ and sectionKeys_ from messArray, and the table methods read only those two. A
 * tap on a tile stores curStaff_ and opens either the share sheet or a reminder sheet; every
 * action then works on curStaff_ and does nothing while it is null. viewWillAppear restarts the
 * pages when another screen has set isNeedDisplay.
 */
#include "Staff/ZOVStaffViewController.h"

#include <algorithm>

#include "Core/Utility.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_staffViewController.h"
#include "Staff/StaffListLook.h"
#include "Staff/ZOVStaff_AddType.h"
#include "Staff/ZOVStaff_AddViewController.h"
#include "Staff/ZOVStaff_TraceViewController.h"
#include "platform/foundation/text.h"
#include "platform/services/telephone.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;
using platform::services::MessageComposeResult;
using platform::services::MessageComposeViewController;
namespace Look = StaffListLook;

// Only the first role decides the section: roleIds {"2","3"} gives "2", and an empty list gives
// "3".
std::string ZOVStaffViewController::roleKey(const ZOVStaff& staff) {
  return staff.roleIds().empty() ? "3" : staff.roleIds().front();
}

ZOVStaffViewController::ZOVStaffViewController() { setTitle(kTitle); }

// ---- life ----

void ZOVStaffViewController::viewDidLoad() {
  StaffPagedScreen::viewDidLoad();
  setNavigationTitle(kTitle);
  auto self = weak_from_this();
  setleftBtn(Look::kBackImage, Look::kBackImageOver, [this](Object& sender) { back(&sender); }, self);
  setrightBtn(Look::kAddImage, Look::kAddImageOver, [this](Object&) { addAction(); }, self);
  view()->setBackgroundColor(Look::kListBackground);
  buildTable();
  // buildTable has to run before this line, because people_ is created there and would still be
  // null here.
  people_->refreshWaiter();
}

void ZOVStaffViewController::buildTable() {
  auto self = weak_from_this();
  const Size screen = Device::current().screenSize();
  // The table fills the screen width and the screen height less kAboveTable.
  tableView_ = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height - Look::kAboveTable});
  tableView_->setBackgroundColor(Color::clear());
  tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
  tableView_->setRowHeight(Look::kRowHeight);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableView_);

  // The loader captures raw this, so it checks the weak handle before touching the screen.
  people_ = People::make(
      tableView_,
      [this, self](int page, int pageSize, People::Reply reply) {
        if (self.expired()) return;
        // The reply goes to waitForPage, and the returned client sends the request whose answer
        // fulfils it.
        auto& client = waitForPage(std::move(reply));
        // In single-page mode the list shows only the people below subordinatesOf_, asked with
        // checkStaff true. Otherwise it shows a page of everyone, with customerId 0.
        if (paging_->singlePage())
          client.getSubordinateStaffList(subordinatesOf_, true);
        else
          client.getAddressList(page, pageSize, 0);
      },
      pagingHooks(tableView_, kLoading, [this] { regroup(); }));
  // paging_ is the same object as people_, seen as ListPaging; showsSubordinates reads it.
  paging_ = people_;
}

void ZOVStaffViewController::viewWillAppear(bool animated) {
  StaffPagedScreen::viewWillAppear(animated);
  // Back from a screen that saved: the full list again, from page 1.
  if (isNeedDisplay() && people_) people_->restart();
}

// Before buildTable there is no pager, so a static empty list keeps the returned reference valid.
const std::vector<std::shared_ptr<ZOVStaff>>& ZOVStaffViewController::messArray() const {
  static const std::vector<std::shared_ptr<ZOVStaff>> none;
  return people_ ? people_->messArray() : none;
}

bool ZOVStaffViewController::showsSubordinates() const { return paging_ && paging_->singlePage(); }

// Keys are collected in first-seen order, then sorted as strings. For roles 3,1,3 the keys
// ["3","1"] become ["1","3"], and groups_["3"] holds its two people in arrival order.
void ZOVStaffViewController::regroup() {
  groups_.clear();
  sectionKeys_.clear();
  for (const auto& staff : messArray()) {
    const std::string key = roleKey(*staff);
    auto& group = groups_[key];
    if (group.empty()) sectionKeys_.push_back(key);
    group.push_back(staff);
  }
  std::sort(sectionKeys_.begin(), sectionKeys_.end());
}

// ---- tiles ----

std::shared_ptr<ZOVStaff> ZOVStaffViewController::appForSection(int section, int row, int index) {
  // index is the tile's place in the row (0 or 1), so tile number = index + 2*row. In a group of
  // 5, row 2 index 1 gives 5, which is past the end, so it returns null for the empty half-row.
  if (section < 0 || section >= static_cast<int>(sectionKeys_.size())) return nullptr;
  const auto& group = groups_[sectionKeys_[static_cast<std::size_t>(section)]];
  const int at = index + 2 * row;
  if (at < 0 || at >= static_cast<int>(group.size())) return nullptr;
  return group[static_cast<std::size_t>(at)];
}

void ZOVStaffViewController::showDatailView(const std::shared_ptr<ZOVStaff>& staff) {
  if (!staff) return;
  curStaff_ = staff;
  // A person with a nonzero isLogin gets the full action sheet, with the flag true unless their
  // section is "3". Anyone else gets only the two reminder buttons.
  if (staff->isLogin() != 0) {
    auto sheet = staffShareView::initWithFrame({}, roleKey(*staff) != "3");
    sheet->setDelegate(weakAs<staffShareViewDelegate>());
    sheet->show();
    sheet->showInView(Application::sharedApplication().keyWindow());
    // Only weak handles are kept; the sheets live as long as their views hold them.
    shareView_ = sheet;
    return;
  }
  auto sheet = std::make_shared<ActionSheet>("", weakAs<ActionSheetDelegate>(), "取消", "",
                                             std::vector<std::string>{kRemindBySms, kRemindByCall});
  sheet->showInView(view());
  remindSheet_ = sheet;
}

void ZOVStaffViewController::actionSheetDidDismissWithButtonIndex(ActionSheet& sheet, int buttonIndex) {
  // The cancel index is checked first. The remaining buttons are numbered in the order given: 0
  // for the text reminder, 1 for the call.
  if (buttonIndex == sheet.cancelButtonIndex()) return;
  if (buttonIndex == 0) sms();
  else if (buttonIndex == 1) tel();
}

// ---- actions ----

void ZOVStaffViewController::tel() {
  if (!curStaff_) return;
  // The "%@" in the question is replaced by the person's mobile number.
  auto alert = std::make_shared<AlertView>(text::replaceAll(kCallQuestion, "%@", curStaff_->mobile()), "",
                                           weakAs<AlertViewDelegate>(), "取消", std::vector<std::string>{"确定"});
  alert->setTag(kCallAlertTag);
  alert->show();
}

void ZOVStaffViewController::alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) {
  // The base handler runs for every alert. Only the call alert (tag 102) with button index 1 goes
  // on to dial.
  BaseViewController::alertViewDidDismissWithButtonIndex(alert, buttonIndex);
  if (alert.tag() != kCallAlertTag || buttonIndex != 1 || !curStaff_) return;
  // The telephone service makes an address only of a plain number.
  platform::services::Telephone::shared().call(curStaff_->mobile());
}

void ZOVStaffViewController::sms() {
  if (!curStaff_) return;
  // Devices without text messaging get an alert with no delegate, and no composer opens.
  if (!MessageComposeViewController::canSendText()) {
    std::make_shared<AlertView>(kNoSms, "", std::weak_ptr<AlertViewDelegate>{}, "确定")->show();
    return;
  }
  auto composer = MessageComposeViewController::make();
  composer->setRecipients({curStaff_->mobile()});
  composer->setBody(kSmsBody);
  composer->screen()->setTitle(kSmsTitle);
  composer->setMessageComposeDelegate(weakAs<platform::services::MessageComposeViewControllerDelegate>());
  presentViewController(composer, true);
}

void ZOVStaffViewController::messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& controller,
                                                                          MessageComposeResult result) {
  // The composer is dismissed on every result. Only Sent and Failed show a message; a cancel shows
  // nothing.
  controller.dismissViewControllerAnimated(false);
  if (result == MessageComposeResult::Sent) finishGetNSString(kSmsSent);
  else if (result == MessageComposeResult::Failed) finishGetNSString(kSmsFailed);
}

void ZOVStaffViewController::goWorkReport() {
  if (!curStaff_) return;
  auto reports = std::make_shared<ZOVWorkReport_staffViewController>();
  // The reports screen is filtered by this person's id and shown with their real name.
  reports->setSearchUserId(curStaff_->staffID());
  reports->setSearchUserName(curStaff_->realname());
  push(reports);
}

void ZOVStaffViewController::goLocusView() {
  if (!curStaff_) return;
  auto trace = std::make_shared<ZOVWorkReport_LocusViewController>();
  trace->setStaffId(curStaff_->staffID());
  // The trace keeps the bottom bar: it is the one screen of the actions that does.
  push(trace, false);
}

void ZOVStaffViewController::gotrace() {
  if (!curStaff_) return;
  auto records = std::make_shared<ZOVStaff_TraceViewController>();
  records->setCurStaff(curStaff_);
  push(records);
}

void ZOVStaffViewController::editStaff() {
  if (!curStaff_) return;
  auto form = std::make_shared<ZOVStaff_AddViewController>();
  form->setIsReg(false);
  form->setStaff(curStaff_);
  // The form reports to this list, so a save there sets isNeedDisplay and viewWillAppear reloads
  // from page 1.
  form->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  push(form);
}

void ZOVStaffViewController::getSubordinateStaffList() {
  if (!curStaff_ || !people_) return;
  // subordinatesOf_ must be set before the restart, because the loader reads it for page 1.
  subordinatesOf_ = curStaff_->staffID();
  people_->restartSinglePage();
}

void ZOVStaffViewController::addAction() {
  auto chooser = std::make_shared<ZOVStaff_AddType>();
  // The chooser passes this list on as the delegate, so an add there also triggers the reload.
  chooser->setDelegate(std::static_pointer_cast<BaseViewController>(shared_from_this()));
  push(chooser);
}

void ZOVStaffViewController::push(const std::shared_ptr<ViewController>& screen, bool hidesBottomBar) {
  auto nav = navigationController();
  // Without a navigation controller nothing is pushed. By default the pushed screen hides the
  // bottom bar.
  if (!nav) return;
  screen->setHidesBottomBarWhenPushed(hidesBottomBar);
  nav->pushViewController(screen, true);
}

// ---- table ----

int ZOVStaffViewController::numberOfSectionsInTableView(TableView&) { return static_cast<int>(sectionKeys_.size()); }

int ZOVStaffViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sectionKeys_.size())) return 0;
  const auto& group = groups_[sectionKeys_[static_cast<std::size_t>(section)]];
  // The row count rounds up: 5 people make 3 rows, the last one with a single tile.
  return static_cast<int>(Utility::ceilIntFromNumber(static_cast<std::int64_t>(group.size()), 2));
}

std::optional<std::string> ZOVStaffViewController::tableViewTitleForHeaderInSection(TableView&, int section) {
  if (section < 0 || section >= static_cast<int>(sectionKeys_.size())) return std::nullopt;
  // The key string is turned back into an integer to look up the role's display name.
  return Utility::getRoleName(text::intValue(sectionKeys_[static_cast<std::size_t>(section)]));
}

std::optional<double> ZOVStaffViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return Look::kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVStaffViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ZOVStaffCell>(table.dequeueReusableCellWithIdentifier(ZOVStaffCell::kReuseIdentifier));
  if (!cell) cell = std::make_shared<ZOVStaffCell>();
  cell->setSection(path.section);
  cell->setRow(path.row);
  // Each cell asks this screen for its tiles through appForSection and reports taps back here.
  cell->setDataSource(weakAs<staffTVCellDataSource>());
  cell->setDelegate(weakAs<staffTVCellDelegate>());
  cell->drawCell();
  return cell;
}

void ZOVStaffViewController::scrollViewDidScroll(ScrollView& scrollView) {
  // Scrolling is passed to the pager, which handles pull-to-refresh and loading more pages.
  if (people_) people_->scrollViewDidScroll(scrollView);
}

void ZOVStaffViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
  if (people_) people_->scrollViewDidEndDragging(scrollView);
}
