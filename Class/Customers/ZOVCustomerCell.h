#pragma once
// One customer of the customer list: the company's name and the person in charge on the
// first line; the sales stage as a coloured badge, the day of the last contact and the
// number of joint followers on the second.
#include <cstdint>
#include <memory>
#include <string>

#include "Customers/ZOVCustomer.h"
#include "Toolkit/Palette.h"
#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

// The sizes, colours, images and texts of the customer list and its rows, in points.
namespace CustomerListLook {
// The bar: the range choice as the title, the back and add buttons.
constexpr platform::Rect kTitleDropDown{0, 0, 120, 35};
constexpr const char* kBackImage = "ico_44_back";
constexpr const char* kBackImageOver = "ico_44_back_over";
constexpr const char* kAddImage = "addProuct";
constexpr const char* kAddImageOver = "addprouct_over";
// The filter bar under it: the stage choice, the subordinate's name (only for the range of
// the people below) and the sort by sales records. The subordinate box and the sort button
// share 20 points; the sort button lies above.
constexpr platform::Rect kFilterBar{0, 0, 320, 35};
constexpr platform::Color kFilterBarColor = platform::Color::white();
constexpr platform::Color kFilterBarLine = Palette::kListSeparator;
constexpr platform::Rect kStageDropDown{0, 0, 110, 35};
constexpr platform::Rect kSubordinateBox{110, 1, 110, 35};
constexpr platform::Rect kSubordinateMarker{84, 11, 13, 13};
constexpr const char* kSubordinateMarkerImage = "customerSelect.png";
constexpr platform::Rect kSortButton{200, 1, 110, 35};
// In the filter bar's coordinates, at the right end of the sort button.
constexpr platform::Rect kSortArrow{286, 11, 12, 12};
constexpr const char* kSortArrowImage = "down_dark.png";
constexpr double kFilterFontSize = 14;
constexpr platform::Color kFilterTitleColor = platform::Color::black();
// The list under the filter bar: as high as the screen less the status bar (20), the
// navigation bar (44) and the filter bar (35).
constexpr double kTableTop = 35;
constexpr double kAboveTable = 99;
constexpr double kRowHeight = 54;
constexpr platform::Color kSeparator = Palette::kListSeparator;
// A row.
constexpr const char* kRowBackground = "background.png";
constexpr platform::Rect kName{10, 8, 230, 18};
constexpr platform::Rect kChargeName{150, 8, 160, 18};
// A long name stops this far short of the person in charge instead of running under it.
constexpr double kNameGap = 8;
constexpr platform::Rect kStageBadge{10, 33, 53, 21};
constexpr platform::Color kStageText = platform::Color::white();
constexpr platform::Rect kContactLine{150, 34, 160, 15};
}  // namespace CustomerListLook

class ZOVCustomerCell : public platform::ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZOVCustomerCell";
  static constexpr const char* kFollowers = " 跟进人:";

  explicit ZOVCustomerCell(const std::string& reuseIdentifier = kReuseIdentifier);

  // Shows the customer; the row number and the range are the list's and change nothing.
  void setAddress(const std::shared_ptr<ZOVCustomer>& customer, int cellIndex, int type);

  const std::shared_ptr<ZOVCustomer>& customer() const { return customer_; }
  const std::shared_ptr<platform::ui::Label>& nameLabel() const { return nameLabel_; }
  const std::shared_ptr<platform::ui::Label>& chargeLabel() const { return chargeLabel_; }
  const std::shared_ptr<platform::ui::Label>& stageLabel() const { return stageLabel_; }
  const std::shared_ptr<platform::ui::Label>& contactLabel() const { return contactLabel_; }

 private:
  void build();

  std::shared_ptr<ZOVCustomer> customer_;
  std::shared_ptr<platform::ui::ImageView> background_;
  std::shared_ptr<platform::ui::Label> nameLabel_, chargeLabel_, stageLabel_, contactLabel_;
};
