#pragma once
// The staff's daily reports ("员工日报"), grouped by day, newest day first, each row with
// its author. Staff ask for their own reports; bosses and managers with their own id,
// which gets them every report they may read. One page; a pull-down asks for it again,
// and the rows shown stay when an answer is empty.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Reports/WorkReportListScreen.h"

class ZOVWorkReportViewController : public WorkReportListScreen {
 public:
  static constexpr const char* kTitle = "员工日报";

  ZOVWorkReportViewController();

  // Groups the reports by day: `keys` in order of first appearance, `keyArray` newest
  // day first, `cities` the reports of each day in list order.
  void initList();

  int numberOfSectionsInTableView(platform::ui::TableView& table) override;
  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForHeaderInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::View> tableViewViewForHeaderInSection(platform::ui::TableView& table,
                                                                      int section) override;
  std::shared_ptr<ZOVWorkReport> reportAt(platform::ui::IndexPath path) const override;

  const std::vector<std::string>& keys() const { return keys_; }
  const std::vector<std::string>& keyArray() const { return keyArray_; }
  const std::map<std::string, std::vector<std::shared_ptr<ZOVWorkReport>>>& cities() const { return cities_; }

 protected:
  std::int32_t requestedUserId() const override;
  void reportsChanged() override { initList(); }

 private:
  std::vector<std::string> keys_, keyArray_;
  std::map<std::string, std::vector<std::shared_ptr<ZOVWorkReport>>> cities_;
};
