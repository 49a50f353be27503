#pragma once
// A row of a daily work log: who handed in which log, and on which day. Laid out for the
// entry it is given; its labels are made on first use and kept.
#include <memory>

#include "Reports/ZOVReportRecords.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class ZOVDailyCell : public platform::ui::TableViewCell {
 public:
  explicit ZOVDailyCell(platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = "");

  // Keeps the entry and lays the labels out for it: the name as wide as it measures, the
  // log's title right after it, the day below.
  void setObj(const std::shared_ptr<ZOVDaily>& entry);
  const std::shared_ptr<ZOVDaily>& daily() const { return daily_; }

  // Null until the first entry.
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<platform::ui::Label>& dayLabel() const { return dayLabel_; }

 private:
  std::shared_ptr<ZOVDaily> daily_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> contentLabel_;
  std::shared_ptr<platform::ui::Label> dayLabel_;
};
