#pragma once
// The add-staff chooser ("添加员工"): "从手机通迅录添加" imports ticked contacts of the
// phone as new staff members (role staff, the signed-in user's company), one request per
// contact; "手工添加" opens the staff form in add mode.
//
// An import is waited for as a whole: every contact's answer is shown as it comes, and once
// the last one has come the chooser goes back 1 s later when at least one person was added
// (the staff list then reloads). Going back on the first success would cancel the requests
// still under way, leaving the user not knowing which people were added.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Model/ZOVStaff.h"
#include "Staff/ZOVStaffManager.h"
#include "Staff/ZOVStaff_VJContactsMultiPickerController.h"
#include "Toolkit/BaseViewController.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/table_view.h"

namespace StaffAddTypeLook {
// One plain table at the top: two rows of 44 points.
constexpr double kRowHeight = 44;
constexpr double kTableHeight = 2 * kRowHeight;
}  // namespace StaffAddTypeLook

class ZOVStaff_AddType : public BaseViewController,
                         public StaffManagerDelegate,
                         public VJContactsMultiPickerControllerDelegate,
                         public platform::ui::TableViewDataSource,
                         public platform::ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "添加员工";
  static constexpr const char* kImportRow = "从手机通迅录添加";
  static constexpr const char* kByHandRow = "手工添加";
  // The queue the picked contacts are read on.
  static constexpr const char* kImportQueue = "contactsImport";
  static constexpr double kBackDelay = 1.0;

  ZOVStaff_AddType();
  ~ZOVStaff_AddType() override;

  // The staff list, told to reload after a person was added; not kept alive here.
  std::shared_ptr<BaseViewController> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BaseViewController> delegate) { delegate_ = std::move(delegate); }

  const std::shared_ptr<platform::ui::TableView>& tableview() const { return tableview_; }
  const std::shared_ptr<ZOVStaffManager>& customerMan() const { return customerMan_; }
  const std::shared_ptr<ZOVStaff_VJContactsMultiPickerController>& picker() const { return picker_; }
  // Contacts of the import sent and not answered yet.
  std::size_t pendingAnswers() const { return pending_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  // ---- Picker
  void contactsMultiPickerControllerDidFinishPickingDataWithInfo(ZOVStaff_VJContactsMultiPickerController& picker,
                                                                 const ContactRows& rows) override;
  void contactsMultiPickerControllerDidCancel(ZOVStaff_VJContactsMultiPickerController& picker) override;

  // ---- Answers, one per contact
  void finishAddStaff(const std::string& text) override;
  // Every failure: refusals and unreadable replies arrive here through the base screen.
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  using BaseViewController::requestFailed;

  // ---- Table
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override { return 2; }
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 protected:
  // The picked contacts as the records to send, handed over on the main thread.
  virtual void handOver(std::vector<ZOVStaff> records);
  // One contact answered; `added` when the server took it.
  virtual void answered(bool added);

 private:
  void openPicker();
  void addByHand();
  void dropManager();

  std::weak_ptr<BaseViewController> delegate_;
  std::shared_ptr<platform::ui::TableView> tableview_;
  std::shared_ptr<ZOVStaffManager> customerMan_;
  std::shared_ptr<ZOVStaff_VJContactsMultiPickerController> picker_;
  std::size_t pending_ = 0;
  bool anyAdded_ = false;
};
