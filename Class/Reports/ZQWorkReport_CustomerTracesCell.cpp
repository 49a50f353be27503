/*
 * Fills a customer-trace row from a JSON entry. The first entry builds three labels in the content
 * view; each later entry only resets their texts and the stage badge's colour.
 */
#include "Reports/ZQWorkReport_CustomerTracesCell.h"

#include "Core/Utility.h"
#include "Toolkit/CustomPicker.h"
#include "platform/foundation/text.h"

using platform::Color;
using platform::Rect;
using namespace platform::ui;

namespace CustomerTraceCellLook {
// The badge starts 5 points above the name's bottom edge (33 against 0 + 38), and its own bottom,
// 33 + 21 = 54, matches kRowHeight.
constexpr Rect kName{10, 0, 240, 38};
constexpr Rect kStage{10, 33, 53, 21};
constexpr Color kStageText = Color::white();
constexpr Rect kTraceCount{253, 0, 180, 38};
constexpr const char* kTraceCountPrefix = "记录 ";
}  // namespace CustomerTraceCellLook
using namespace CustomerTraceCellLook;

ZQWorkReport_CustomerTracesCell::ZQWorkReport_CustomerTracesCell(TableViewCellStyle style,
                                                                 std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void ZQWorkReport_CustomerTracesCell::build() {
  auto content = contentView();
  nameLabel_ = std::make_shared<Label>(kName);
  Utility::seta1_16ForUiLabel(*nameLabel_);
  content->addSubview(nameLabel_);
  stateLabel_ = std::make_shared<Label>(kStage);
  Utility::seta1_13ForUiLabel(*stateLabel_);
  stateLabel_->setTextColor(kStageText);
  stateLabel_->setTextAlignment(platform::TextAlignment::Center);
  content->addSubview(stateLabel_);
  traceNumLabel_ = std::make_shared<Label>(kTraceCount);
  Utility::seta1_13ForUiLabel(*traceNumLabel_);
  content->addSubview(traceNumLabel_);
}

void ZQWorkReport_CustomerTracesCell::setObj(const nlohmann::json& entry) {
  // Stored before anything else, so address() returns the entry even on the first call, which
  // builds the labels.
  address_ = entry;
  if (!nameLabel_) build();
  nameLabel_->setText(Utility::legalString(Utility::valueForKey(entry, "customerName")));
  // A value beyond an int is no stage either, not one that wraps round onto a stage.
  const std::int64_t status = Utility::legalInt(Utility::valueForKey(entry, "status"));
  // Only 0 to 5 pass through. Status 7 or -2 both become -1, so stageName and stageColor are never
  // handed an index outside the six stages.
  const int stage = status >= 0 && status <= 5 ? static_cast<int>(status) : -1;
  stateLabel_->setText(CustomPicker::stageName(stage));
  stateLabel_->setBackgroundColor(CustomPicker::stageColor(stage));
  const auto traces = Utility::legalInt(Utility::valueForKey(entry, "traceNum"));
  // The label is the prefix followed by formatInt of the count, so a traceNum of 3 reads as "记录 "
  // and then the 3.
  traceNumLabel_->setText(kTraceCountPrefix + platform::text::formatInt(traces));
}
