/*
 * Offers two ways to add staff: importing ticked phone contacts, or a form pushed in add mode that
 * reports to the same delegate. The contacts picked are read on a serial queue into ZOVStaff
 * records and handed back to handOver. handOver sends each record through one manager, created on
 * first use, and counts the requests in pending_. Every success (finishAddStaff) and every failure
 * (requestFailed) goes through answered. When the last answer arrives and at least one person was
 * added, the list is marked for reload and the chooser goes back after kBackDelay. Leaving the
 * screen drops the manager and resets the count. ZOVAddress_AddType instead goes back kBackDelay
 * after sending, without waiting for answers.
 */
#include "Staff/ZOVStaff_AddType.h"

#include "Core/ESettingManager.h"
#include "Staff/ABRecordRef_QalCustomer.h"
#include "Staff/ZOVAddress_AddType.h"
#include "Staff/ZOVStaff_AddViewController.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/services/contacts.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;
using platform::services::AddressBook;

ZOVStaff_AddType::ZOVStaff_AddType() { setTitle(kTitle); }

ZOVStaff_AddType::~ZOVStaff_AddType() {
  // The screen detaches itself from the manager before going away, so answers still arriving are
  // not delivered to it.
  if (customerMan_) customerMan_->setDelegate({});
}

void ZOVStaff_AddType::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationTitle(title());
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, weak_from_this());
  tableview_ = std::make_shared<TableView>(Rect{0, 0, view()->bounds().width(), StaffAddTypeLook::kTableHeight},
                                           TableViewStyle::Plain);
  tableview_->setRowHeight(StaffAddTypeLook::kRowHeight);
  tableview_->setScrollEnabled(false);
  tableview_->setDataSource(weakAs<TableViewDataSource>());
  tableview_->setDelegate(weakAs<TableViewDelegate>());
  view()->addSubview(tableview_);
}

void ZOVStaff_AddType::viewWillDisappear(bool animated) {
  // Covered by the picker or left: the requests still under way go with the manager.
  dropManager();
  BaseViewController::viewWillDisappear(animated);
}

void ZOVStaff_AddType::dropManager() {
  if (customerMan_) customerMan_->setDelegate({});
  customerMan_.reset();
  // With the count back at zero, answered ignores any straggling answer, and the next import
  // counts from scratch.
  pending_ = 0;
  anyAdded_ = false;
}

std::shared_ptr<TableViewCell> ZOVStaff_AddType::tableViewCellForRowAtIndexPath(TableView&, IndexPath path) {
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
  // Row 0 is the import row, and every other row is the by-hand row.
  cell->textLabel()->setText(path.row == 0 ? kImportRow : kByHandRow);
  return cell;
}

void ZOVStaff_AddType::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (path.row == 0) openPicker();
  else addByHand();
}

void ZOVStaff_AddType::openPicker() {
  picker_ = ZOVStaff_VJContactsMultiPickerController::initWithNibName(ZOVStaff_VJContactsMultiPickerController::kNibName);
  picker_->setDelegate(weakAs<VJContactsMultiPickerControllerDelegate>());
  presentViewController(std::make_shared<NavigationController>(picker_), true);
}

void ZOVStaff_AddType::addByHand() {
  auto nav = navigationController();
  if (!nav) return;
  auto form = std::make_shared<ZOVStaff_AddViewController>();
  // The form reports to the same list as this chooser, so a save there reloads that list.
  form->setDelegate(delegate_);
  form->setIsReg(true);
  nav->pushViewController(form, true);
}

void ZOVStaff_AddType::contactsMultiPickerControllerDidCancel(ZOVStaff_VJContactsMultiPickerController&) {
  dismissViewControllerAnimated(true);
  picker_.reset();
}

void ZOVStaff_AddType::contactsMultiPickerControllerDidFinishPickingDataWithInfo(
    ZOVStaff_VJContactsMultiPickerController&, const ContactRows& rows) {
  dismissViewControllerAnimated(true);
  picker_.reset();
  // What the reading needs, copied here: the settings belong to the main thread.
  std::vector<std::int32_t> ids;
  // Only the record ids go to the queue; the contacts are looked up again there by id.
  for (const auto& row : rows) ids.push_back(row->recordID);
  const std::int32_t company = text::intValue(ESettingManager::manager()->UserInforCompanyId());
  // The picked people read again from a handle of the task's own, opened and released
  // there; a person that has gone from the contacts since is skipped.
  std::function<std::vector<ZOVStaff>()> read = [ids, company] {
    std::vector<ZOVStaff> records;
    const auto book = AddressBook::create();
    for (auto id : ids) {
      const auto person = book->personWithRecordID(id);
      if (!person) continue;
      ZOVStaff staff = ABRecordRef_QalCustomer::ABRecordRefToQalCustomer(*person);
      staff.setCompanyId(company);
      // Every imported contact joins as role "3", in the signed-in user's company.
      staff.setRoleIds({"3"});
      records.push_back(std::move(staff));
    }
    return records;
  };
  // The callback captures raw this; it is tied to the weak handle passed alongside it.
  SerialQueue::named(kImportQueue)
      .async<std::vector<ZOVStaff>>(std::move(read), weak_from_this(),
                                    [this](std::vector<ZOVStaff> records) { handOver(std::move(records)); });
}

// An empty pick sends nothing and leaves pending_ at 0, so the chooser never goes back by itself.
void ZOVStaff_AddType::handOver(std::vector<ZOVStaff> records) {
  for (const auto& record : records) {
    if (!customerMan_) {
      customerMan_ = std::make_shared<ZOVStaffManager>();
      customerMan_->setDelegate(weakAs<ManagerDelegate>());
    }
    ++pending_;
    customerMan_->addStaff(record);
  }
}

void ZOVStaff_AddType::answered(bool added) {
  // Answers that arrive when nothing is pending are ignored. This includes answers that come after
  // dropManager.
  if (pending_ == 0) return;
  --pending_;
  anyAdded_ = anyAdded_ || added;
  // For 3 contacts answered as fail, ok, fail, pending_ goes 3→2→1→0 and anyAdded_ turns true at
  // the second. Only the third answer schedules the return; if all three fail, the chooser stays.
  if (pending_ != 0 || !anyAdded_) return;
  MainLoop::main().after(kBackDelay, weak_from_this(), [this] {
    if (auto list = delegate_.lock()) list->setIsNeedDisplay(true);
    back();
  });
}

void ZOVStaff_AddType::finishAddStaff(const std::string& text) {
  // Shown as code 0 without passing through this screen's failure path.
  BaseViewController::requestFailed(text, 0);
  answered(true);
}

// Refusals (finishGetNSString), unreadable replies and transport failures all end here.
void ZOVStaff_AddType::requestFailed(const std::string& text, std::int32_t errorCode) {
  BaseViewController::requestFailed(text, errorCode);
  answered(false);
}

// ---- the address book's chooser ----

ZOVAddress_AddType::ZOVAddress_AddType() { setTitle(kTitle); }

void ZOVAddress_AddType::handOver(std::vector<ZOVStaff> records) {
  // The records are sent as in the base class, but the return is scheduled straight away, even
  // when nothing was picked.
  ZOVStaff_AddType::handOver(std::move(records));
  MainLoop::main().after(kBackDelay, weak_from_this(), [this] {
    if (auto list = delegate()) list->setIsNeedDisplay(true);
    back();
  });
}
