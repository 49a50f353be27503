#pragma once
// A row of the customer form: an 18-point icon at the left, the title after it (at the
// left edge when the icon is hidden, as the form has it) and a detail further right.
#include <memory>
#include <string>

#include "platform/foundation/construction_key.h"
#include "platform/ui/table_view.h"

// The row's sizes. The form's rows are 38 points high and carry their own controls at
// the right, which the title leaves free.
namespace SettingCellLook {
constexpr double kIconX = 5;
constexpr double kIconSide = 18;  // centred vertically, scaled to fit
constexpr double kTextXWithIcon = 48;
constexpr double kTextXWithoutIcon = 5;
constexpr double kDetailX = 98;
// Room at the right for the row's button (the add, delete and map buttons are 30 wide).
constexpr double kTrailingRoom = 40;
}  // namespace SettingCellLook

class ZOVsettingCell : public platform::ui::TableViewCell {
 public:
  ZOVsettingCell(platform::ConstructionKey<ZOVsettingCell>, const std::string& reuseIdentifier);
  // A row with its labels styled (its views can only be made once it is owned).
  static std::shared_ptr<ZOVsettingCell> create(const std::string& reuseIdentifier);

  void layoutSubviews() override;
};
