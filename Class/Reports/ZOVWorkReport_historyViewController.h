#pragma once
// One person's reports ("历史日报"), newest first, page after page through the load-more
// footer. The editor opens it with the signed-in person; its back goes to the home.
#include <cstdint>
#include <memory>

#include "Reports/WorkReportListScreen.h"

class ZOVWorkReport_historyViewController : public WorkReportListScreen {
 public:
  static constexpr const char* kTitle = "历史日报";

  ZOVWorkReport_historyViewController();

  // Back (the bar's button and the swipe) leads home: reached from the editor after a
  // save, it must not lead into the editor again.
  void goLeft() override { backToHome(); }

  // Whose reports: a user id (set before the view loads; below 1 is refused).
  std::int32_t searchUserId() const { return searchUserId_; }
  void setSearchUserId(std::int32_t userId) { searchUserId_ = userId; }

  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;

 protected:
  // The server lists one's own reports when no id is sent.
  std::int32_t requestedUserId() const override { return 0; }
  bool inputAccepted() const override { return searchUserId_ >= 1; }

 private:
  std::int32_t searchUserId_ = 0;
};

// A row of the history and of a staff member's reports.
std::shared_ptr<platform::ui::TableViewCell> historyRow(platform::ui::TableView& table,
                                                        const std::shared_ptr<ZOVWorkReport>& report);
