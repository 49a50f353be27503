#pragma once
// A staff member's report as a row: the author, the report's text, and its counts of
// comments and trace entries, with a phone icon. Its views are made on first use and kept.
#include <memory>

#include "Reports/ZOVWorkReport.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class ZOVStaffWorkReportCell : public platform::ui::TableViewCell {
 public:
  explicit ZOVStaffWorkReportCell(platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = "");

  // Keeps the report and its row number and shows the report.
  void setAddress(const std::shared_ptr<ZOVWorkReport>& report, int cellIndex);
  const std::shared_ptr<ZOVWorkReport>& address() const { return address_; }
  int addIndex() const { return addIndex_; }

  // Null until the first report.
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Button>& iphone_btn() const { return iphone_btn_; }
  const std::shared_ptr<platform::ui::Label>& iphone_lab() const { return iphone_lab_; }
  const std::shared_ptr<platform::ui::Label>& msgLabel() const { return msgLabel_; }
  const std::shared_ptr<platform::ui::Label>& instructionLabel() const { return instructionLabel_; }

 private:
  void build();

  std::shared_ptr<ZOVWorkReport> address_;
  int addIndex_ = 0;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::Button> iphone_btn_;
  std::shared_ptr<platform::ui::Label> iphone_lab_;
  std::shared_ptr<platform::ui::Label> msgLabel_;
  std::shared_ptr<platform::ui::Label> instructionLabel_;
};
