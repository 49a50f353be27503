#pragma once
// A row of one person's reports: the read mark, the day ("HH:mm" today, else "MM-dd"),
// the day's sales records and trace entries ("销售%d 轨迹%d"), the reviewers and comments
// ("审阅%d 评论%d"), and the report's text on one line.
#include <memory>

#include "Reports/WorkReportRowCell.h"

class ZOVHistoryWorkReportCell : public WorkReportRowCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVHistoryWorkReportCell";

  ZOVHistoryWorkReportCell() : WorkReportRowCell(kReuseIdentifier) {}

  void setObj(const std::shared_ptr<ZOVWorkReport>& report);

  // Null until the first report.
  const std::shared_ptr<platform::ui::Label>& dayLabel() const { return dayLabel_; }
  const std::shared_ptr<platform::ui::Label>& countLabel() const { return countLabel_; }
  const std::shared_ptr<platform::ui::Label>& reviewLabel() const { return reviewLabel_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }

 private:
  void build() override;
  void fill(const ZOVWorkReport& report, bool read) override;

  std::shared_ptr<platform::ui::Label> dayLabel_, countLabel_, reviewLabel_, contentLabel_;
};
