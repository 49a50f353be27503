#pragma once
// A staff member's reports ("%@日报" with their name), newest first, one page; the staff
// list opens it with the person's id and name. The rows shown stay when an answer is empty.
#include <cstdint>
#include <memory>
#include <string>

#include "Reports/WorkReportListScreen.h"

class ZOVWorkReport_staffViewController : public WorkReportListScreen {
 public:
  ZOVWorkReport_staffViewController();

  void viewDidLoad() override;

  // Whose reports (set before the view loads; an id below 1 is refused).
  std::int32_t searchUserId() const { return searchUserId_; }
  void setSearchUserId(std::int32_t userId) { searchUserId_ = userId; }
  const std::string& searchUserName() const { return searchUserName_; }
  void setSearchUserName(const std::string& name) { searchUserName_ = name; }

  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;

 protected:
  std::int32_t requestedUserId() const override { return searchUserId_; }
  bool inputAccepted() const override { return searchUserId_ >= 1; }

 private:
  std::int32_t searchUserId_ = 0;
  std::string searchUserName_;
};
