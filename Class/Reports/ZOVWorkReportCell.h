#pragma once
// A row of the staff's daily reports: the read mark, the author's name with the day's
// sales records and trace entries ("销售%d  轨迹%d"), and the report's text on one line.
#include <memory>

#include "Reports/WorkReportRowCell.h"

class ZOVWorkReportCell : public WorkReportRowCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVWorkReportCell";

  ZOVWorkReportCell() : WorkReportRowCell(kReuseIdentifier) {}

  // Keeps the report and its index in the list and shows it.
  void setAddress(const std::shared_ptr<ZOVWorkReport>& report, int cellIndex);
  int cellIndex() const { return cellIndex_; }

  // Null until the first report.
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }

 private:
  void build() override;
  void fill(const ZOVWorkReport& report, bool read) override;

  int cellIndex_ = 0;
  std::shared_ptr<platform::ui::Label> nameLabel_, countLabel_, contentLabel_;
};
