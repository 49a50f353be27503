/*
 * Lays out a Value1 table row made through create, which also styles its labels, so that on every
 * layout pass the icon, title and detail sit at fixed offsets.
 */
#include "Customers/ZOVsettingCell.h"

#include <algorithm>

#include "Core/Utility.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;
using namespace SettingCellLook;

ZOVsettingCell::ZOVsettingCell(platform::ConstructionKey<ZOVsettingCell>, const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Value1, reuseIdentifier) {}

std::shared_ptr<ZOVsettingCell> ZOVsettingCell::create(const std::string& reuseIdentifier) {
  auto cell = std::make_shared<ZOVsettingCell>(platform::ConstructionKey<ZOVsettingCell>{}, reuseIdentifier);
  cell->imageView()->setContentMode(ContentMode::ScaleAspectFit);
  cell->textLabel()->setBackgroundColor(Color::clear());
  Utility::set6a_16ForUiLabel(*cell->textLabel());
  cell->detailTextLabel()->setBackgroundColor(Color::clear());
  return cell;
}

void ZOVsettingCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const Rect b = contentView()->bounds();
  const bool icon = !imageView()->isHidden();
  imageView()->setFrame({kIconX, (b.height() - kIconSide) / 2, kIconSide, kIconSide});
  // The title starts at 48 after a visible icon and at 5 when the icon is hidden; the icon's frame
  // is set either way.
  const double x = icon ? kTextXWithIcon : kTextXWithoutIcon;
  const bool detail = !detailTextLabel()->text().empty();
  // With detail text the title stops at 98, where the detail begins; without it, the title runs to
  // 40 short of the right edge: 320 wide with an icon gives 320 - 40 - 48 = 232.
  const double end = detail ? kDetailX : b.width() - kTrailingRoom;
  textLabel()->setFrame({x, 0, std::max(0.0, end - x), b.height()});
  detailTextLabel()->setFrame({kDetailX, 0, std::max(0.0, b.width() - kDetailX - kTrailingRoom), b.height()});
}
