#pragma once
// The customers a staff member traced on one day, one 54-point row each (name, stage,
// count of sales records), in a list that does not scroll: its owner sizes it to the rows.
// A tapped row's entry goes to the delegate. The editor and the report detail show it.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/foundation/construction_key.h"
#include "platform/ui/table_view.h"

class ZQWorkReport_CustomerTracesCellDelegate {
 public:
  virtual ~ZQWorkReport_CustomerTracesCellDelegate() = default;
  // A row was tapped: its customer-trace entry.
  virtual void goCustomer_ContentViewController(const nlohmann::json& entry) {}
};

class ZOVWorkReport_CustomerTracesView : public platform::ui::View,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate {
 public:
  ZOVWorkReport_CustomerTracesView(platform::ConstructionKey<ZOVWorkReport_CustomerTracesView>, const platform::Rect& frame);
  static std::shared_ptr<ZOVWorkReport_CustomerTracesView> initWithFrame(const platform::Rect& frame);

  // Shows the entries in order (a list of customer-trace dictionaries). An empty list, or
  // anything that is no list, hides the rows and keeps everything else as it was.
  void initData(const nlohmann::json& entries);
  const nlohmann::json& commentArray() const { return commentArray_; }

  std::shared_ptr<ZQWorkReport_CustomerTracesCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ZQWorkReport_CustomerTracesCellDelegate> d) { delegate_ = std::move(d); }

  // Null until the first non-empty list.
  const std::shared_ptr<platform::ui::TableView>& tableView() const { return tableView_; }

  int tableViewNumberOfRowsInSection(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                              platform::ui::IndexPath path) override;
  std::optional<double> tableViewHeightForRowAtIndexPath(platform::ui::TableView& table,
                                                         platform::ui::IndexPath path) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath path) override;

 private:
  nlohmann::json commentArray_ = nlohmann::json::array();
  std::weak_ptr<ZQWorkReport_CustomerTracesCellDelegate> delegate_;
  std::shared_ptr<platform::ui::TableView> tableView_;
};
