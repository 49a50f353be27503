#pragma once
// One customer traced on a day: the customer's name, the customer's stage as a white name
// on the stage's colour, and the number of sales records that day. The entry is a
// customer-trace dictionary exactly as the server sends it ("customerId", "customerName",
// "status", "traceNum"). The labels are made at the first entry and reused.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

class ZQWorkReport_CustomerTracesCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZQWorkReport_CustomerTracesCell";
  static constexpr double kRowHeight = 54;

  explicit ZQWorkReport_CustomerTracesCell(
      platform::ui::TableViewCellStyle style = platform::ui::TableViewCellStyle::Default,
      std::string reuseIdentifier = kReuseIdentifier);

  // Shows the entry. A stage outside the six known ones gets an empty badge without colour,
  // so a reused row never keeps another customer's stage.
  void setObj(const nlohmann::json& entry);
  // The entry shown (named as the row has always named it).
  const nlohmann::json& address() const { return address_; }

  // Null until the first entry.
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<platform::ui::Label>& traceNumLabel() const { return traceNumLabel_; }

 private:
  void build();

  nlohmann::json address_;
  std::shared_ptr<platform::ui::Label> nameLabel_;
  std::shared_ptr<platform::ui::Label> stateLabel_;
  std::shared_ptr<platform::ui::Label> traceNumLabel_;
};
