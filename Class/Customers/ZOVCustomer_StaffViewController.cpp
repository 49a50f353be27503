/*
 * Implements the staff picker. On load it builds a borderless table and a hidden empty label, then
 * asks the staff manager for one page of the directory with the customer's id, or 0 without a
 * customer. The reply is kept in messArray; its names are read as pinyin off the main thread,
 * grouped into sections and shown, which clears any earlier choice. A tap on a row or its check
 * box records one chosen index path, and save passes that member's name and id to the delegate
 * before going back. The manager is made on first use, and its delegate is cleared before it is
 * released.
 */
#include "Customers/ZOVCustomer_StaffViewController.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/pinyin.h"
#include "platform/graphics/font.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"

using platform::Color;
using platform::Font;
using platform::Image;
using platform::Object;
using platform::Rect;
using platform::Size;
using namespace platform::ui;
using namespace StaffPickerLook;

namespace {

constexpr const char* kCellIdentifier = "StaffPickerCell";

// The names keep the members' order, so pinyin i belongs to member i, as group expects.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<ZOVStaff>>& members) {
  std::vector<std::string> names;
  names.reserve(members.size());
  for (const auto& m : members) names.push_back(m->realname());
  return names;
}

}  // namespace

ZOVCustomer_StaffViewController::ZOVCustomer_StaffViewController() {
  setTitle(kTitle);
  // The tables take a third of a second to set up: begun now, they are ready by the reply.
  platform::pinyin::prepare();
}

// Clears the manager's delegate so it no longer points at this picker.
ZOVCustomer_StaffViewController::~ZOVCustomer_StaffViewController() { dropStaffClient(); }

// ---- opening ----

void ZOVCustomer_StaffViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { saveAction(&sender); }, self);
  setNavigationTitle(kTitle);

  const Size screen = Device::current().screenSize();
  // The table fills the screen under the bars: on a 568-point screen it is 568 - 64 = 504 points
  // high.
  tableView_ = std::make_shared<TableView>(Rect{0, 0, screen.width, screen.height - kBarsHeight});
  tableView_->setBackgroundColor(Color::clear());
  tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setDataSource(weakAs<TableViewDataSource>());
  tableView_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableView_);

  emptyLabel_ = std::make_shared<Label>(kEmptyLabel);
  emptyLabel_->setText(kEmpty);
  emptyLabel_->setFont(Font::systemFont(kEmptyFontSize));
  emptyLabel_->setTextColor(kEmptyColor);
  emptyLabel_->setTextAlignment(platform::TextAlignment::Center);
  emptyLabel_->setBackgroundColor(Color::clear());
  emptyLabel_->setHidden(true);
  view()->addSubview(emptyLabel_);

  // One page only: the picker offers the first kPageSize people the server sends.
  showLoadingViewWithText(kLoading);
  // currentPage_ starts at 1 and pageSize_ at kPageSize (20), so this asks for the first 20
  // people.
  staffClient()->getAddressList(currentPage_, pageSize_, curCustomer_ ? curCustomer_->customerID : 0);
}

// One manager serves until dropStaffClient; the next call after that makes a new one.
std::shared_ptr<ZOVStaffManager> ZOVCustomer_StaffViewController::staffClient() {
  if (!staffManager_) {
    staffManager_ = std::make_shared<ZOVStaffManager>();
    staffManager_->setDelegate(weakAs<ManagerDelegate>());
  }
  return staffManager_;
}

void ZOVCustomer_StaffViewController::dropStaffClient() {
  if (staffManager_) staffManager_->setDelegate({});
  staffManager_.reset();
}

// The request is not sent again if the screen reappears, because only viewDidLoad fetches.
void ZOVCustomer_StaffViewController::viewWillDisappear(bool animated) {
  dropStaffClient();
  BaseViewController::viewWillDisappear(animated);
}

// ---- the reply ----

void ZOVCustomer_StaffViewController::finishGetList(const RecordList& list) {
  hideLoadingView();
  std::vector<std::shared_ptr<ZOVStaff>> received;
  // Records that are not ZOVStaff are skipped.
  for (const auto& r : list)
    if (auto s = std::dynamic_pointer_cast<ZOVStaff>(r)) received.push_back(std::move(s));
  // The empty label shows only for an empty first page. For example, page 1 with no staff gives
  // setHidden(false), and a later empty page leaves it hidden.
  if (emptyLabel_) emptyLabel_->setHidden(!(received.empty() && currentPage_ == 1));
  // Page 1 replaces the list and any other page appends to it.
  if (currentPage_ == 1) messArray_ = std::move(received);
  else messArray_.insert(messArray_.end(), received.begin(), received.end());
  regroup();
}

void ZOVCustomer_StaffViewController::regroup() {
  // messArray still holds the records when the readings come back: a later reply would
  // have superseded this reading.
  names_.read(namesOf(messArray_), PinyinSections::namesToPinyin, weak_from_this(),
              [this](std::vector<std::string> pinyins) { showSections(group(messArray_, pinyins)); });
}

void ZOVCustomer_StaffViewController::showSections(StaffSections sections) {
  sections_ = std::move(sections);
  // A choice made in an earlier list names no row of this one.
  curIndexPath_.reset();
  // Without a table the sections are still kept, and there is simply nothing to reload.
  if (!tableView_) return;
  tableView_->reloadData();
  tableView_->flashScrollIndicators();
}

// ---- grouping ----

std::optional<std::string> ZOVCustomer_StaffViewController::sectionKey(const std::string& pinyin) {
  if (pinyin.empty()) return std::nullopt;
  std::string key = PinyinSections::firstCharacter(pinyin);
  // A digit read as a number: 1 to 9 share one section; 0 keeps its own.
  if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return std::string(kDigitKey);
  return key;
}

StaffSections ZOVCustomer_StaffViewController::group(const std::vector<std::shared_ptr<ZOVStaff>>& members,
                                                     const std::vector<std::string>& pinyins) {
  std::vector<std::optional<std::string>> keys;
  keys.reserve(pinyins.size());
  for (const auto& p : pinyins) keys.push_back(sectionKey(p));
  // Plain text order, the digits' "#" last.
  return PinyinSections::group(members, keys, [](const std::string& a, const std::string& b) {
    // This puts "#" after every other key. For example, ("z", "#") gives true, ("#", "0") gives
    // false and ("#", "#") gives false, so the order stays strict. In plain text order "0" comes
    // before the letters.
    if (a == kDigitKey || b == kDigitKey) return b == kDigitKey && a != kDigitKey;
    return a < b;
  });
}

StaffSections ZOVCustomer_StaffViewController::group(const std::vector<std::shared_ptr<ZOVStaff>>& members) {
  // The pinyin is read on the calling thread.
  return group(members, PinyinSections::namesToPinyin(namesOf(members)));
}

// ---- choosing and saving ----

std::shared_ptr<ZOVStaff> ZOVCustomer_StaffViewController::memberAt(IndexPath path) const {
  return sections_.at(path.section, path.row);
}

std::shared_ptr<Control> ZOVCustomer_StaffViewController::checkBoxAt(IndexPath path) const {
  if (!tableView_) return nullptr;
  auto cell = tableView_->cellForRowAtIndexPath(path);
  // The box is the cell's accessory view. There is none when the row is off screen, because the
  // table has no cell for it.
  return cell ? std::dynamic_pointer_cast<Control>(cell->accessoryView()) : nullptr;
}

void ZOVCustomer_StaffViewController::chooseRow(IndexPath path) {
  // A path that names no member changes nothing.
  if (!memberAt(path)) return;
  // Tapping the chosen row again keeps it chosen, so there is no toggling off.
  if (curIndexPath_ != path) {
    // An off-screen old row has no box to clear here, and cellForRow redraws it unchecked from
    // curIndexPath_ when it shows again.
    if (curIndexPath_)
      if (auto box = checkBoxAt(*curIndexPath_)) box->setSelected(false);
    if (auto box = checkBoxAt(path)) box->setSelected(true);
    curIndexPath_ = path;
  }
  // The row's highlight is removed, because the check box alone shows the choice.
  if (tableView_) tableView_->deselectRowAtIndexPath(path, true);
}

void ZOVCustomer_StaffViewController::saveAction(Object*) {
  // After a regroup the path is reset, so saving then asks for a choice again.
  const auto member = curIndexPath_ ? memberAt(*curIndexPath_) : nullptr;
  if (!member) {
    requestFailed(kNoChoice);
    return;
  }
  // If the opener is gone, the picker still goes back without telling anyone.
  if (auto d = delegate_.lock()) d->selectStaffCallBack(member->realname(), member->staffID());
  back();
}

// ---- table ----

int ZOVCustomer_StaffViewController::numberOfSectionsInTableView(TableView&) {
  return static_cast<int>(sections_.keyArray.size());
}

int ZOVCustomer_StaffViewController::tableViewNumberOfRowsInSection(TableView&, int section) {
  return sections_.rowCount(section);
}

std::optional<std::string> ZOVCustomer_StaffViewController::tableViewTitleForHeaderInSection(TableView&, int section) {
  return sections_.keyAt(section);
}

std::optional<double> ZOVCustomer_StaffViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
  return kRowHeight;
}

std::shared_ptr<TableViewCell> ZOVCustomer_StaffViewController::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                              IndexPath path) {
  // The box and its target are set up only when a cell is first made, so a reused cell never gains
  // a second target.
  auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(Color::clear());
    cell->textLabel()->setFont(Font::systemFont(kNameFontSize));
    cell->textLabel()->setTextColor(kNameColor);
    auto box = std::make_shared<Button>(Rect{0, 0, kCheckBoxSize.width, kCheckBoxSize.height});
    box->setImage(Image::named(kUncheckedImage), ControlState::Normal);
    box->setImage(Image::named(kCheckedImage), ControlState::Selected);
    box->setImage(Image::named(kCheckedImage), ControlState::Selected | ControlState::Highlighted);
    // The box chooses its row as a tap on the row does; the row is looked up at the tap,
    // since a reused cell shows another row by then.
    std::weak_ptr<TableViewCell> weakCell = cell;
    box->addTarget(
        weak_from_this(),
        [this, weakCell](Control&) {
          auto c = weakCell.lock();
          if (!c || !tableView_) return;
          if (auto p = tableView_->indexPathForCell(*c)) chooseRow(*p);
        },
        ControlEvent::TouchUpInside);
    cell->setAccessoryView(box);
  }
  const auto member = memberAt(path);
  // A path with no member shows an empty row.
  cell->textLabel()->setText(member ? member->realname() : "");
  // Drawn afresh each time a row shows: a chosen row scrolled out and back stays checked.
  if (auto box = std::dynamic_pointer_cast<Control>(cell->accessoryView())) box->setSelected(curIndexPath_ == path);
  return cell;
}

// A row tap takes the same path as a tap on its check box.
void ZOVCustomer_StaffViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) { chooseRow(path); }
