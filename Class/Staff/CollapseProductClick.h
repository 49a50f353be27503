#pragma once
// The collapsible day list's accordion: a title row per section, 36 points high every 46
// points, opening into the section's content with 10 points under it; one section open at
// a time by taps, opening and closing in 0.3 s and moving the rows below. Open, close,
// switch and move are KivrelAccordion's; the rows, the rebuild and the tap report are this
// list's. Rows of cell type 2 show a day of a trace (its date and city).
#include <any>
#include <memory>
#include <vector>

#include "Toolkit/CollapseClickList.h"
#include "Toolkit/CollapseProductClickDelegate.h"
#include "Toolkit/CollapseTitleRow.h"
#include "Toolkit/Kivrel.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/construction_key.h"
#include "platform/graphics/color.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// Sizes and colours of the day rows, with why.
struct CollapseProductLook {
  static constexpr double kTitleHeight = 36;  // a closed row
  static constexpr double kRowPitch = 46;     // 10 points of the list's background between rows
  static constexpr double kOpenPadding = 10;  // under an open row's content
  static constexpr int kDayCellType = 2;      // the title object is a day group
  static constexpr platform::Color kRowBackground = Palette::kCard;
  // A pale rounded frame around each row, clipping what a closed row holds.
  static constexpr platform::Color kBorder = platform::Color::hex(0xfef1ff);
  static constexpr double kBorderWidth = 1;
  static constexpr double kCornerRadius = 5;
  static constexpr platform::Color kDefaultArrow = Palette::kSectionArrow;
  static constexpr const char* kArrowImage = "shoppingSidebarDown.png";
  static constexpr platform::Rect kArrow{290, 14, 11, 14};
  // The thin line at the title's foot.
  static constexpr const char* kLineImage = "teskCellline";
  static constexpr platform::Rect kLine{0, 35, 303, 0.5};
  // The day's date on the left; the city right of it, as wide as its text up to a cap
  // (measured in the bold 12 face so a long name keeps clear of the arrow).
  static constexpr platform::Rect kDateLabel{17, 14, 182, 16};
  static constexpr const char* kDatePattern = "yyyy年MM月dd日";
  static constexpr double kCityX = 199;
  static constexpr double kCityButtonX = 107;
  static constexpr double kCityY = 14;
  static constexpr double kCityHeight = 16;
  static constexpr platform::Size kCityMeasure{290, 2000};
  static constexpr double kCityMaxWidth = 130;
  static constexpr double kCityExtraWidth = 50;  // room for the text's last glyphs
  // ... but never under the arrow: a long city ends in an ellipsis 4 points before it.
  static constexpr double kCityMaxRight = kArrow.x() - 4;
};

// One title row with its content area. Made by newKivrelCellWithTitle only; every part
// the row has is here, also those the day rows leave alone (sperabg, photoView,
// speraImage, typeImage), so an embedding screen can dress a row as it likes.
class CollapseProductClickCell : public CollapseTitleRow {
 public:
  CollapseProductClickCell(platform::ConstructionKey<CollapseProductClickCell>, const platform::Rect& frame);
  // A row for `title` (a day group for cell type 2) at `index` holding `content` (null:
  // nothing). `delegate` is the accordion's.
  static std::shared_ptr<CollapseProductClickCell> newKivrelCellWithTitle(
      const std::any& title, int index, const std::shared_ptr<platform::ui::View>& content, int type,
      const std::weak_ptr<CollapseProductClickDelegate>& delegate);

 private:
  // The parts, as the row stands before the factory fits it to a section (needs the row
  // owned: its parts keep a weak link to it).
  void build();
};

class CollapseProductClick : public CollapseClickList<CollapseProductClickCell> {
 public:
  CollapseProductClick(platform::ConstructionKey<CollapseProductClick>, const platform::Rect& frame, int type);
  // The accordion is its own scroll delegate, which needs it owned: made here only. Builds
  // the rows at once (none while no delegate is set).
  static std::shared_ptr<CollapseProductClick> initWithFrame(const platform::Rect& frame, int type);

  // Builds every row anew from the delegate, all closed; the remembered section stays.
  void reloadKivrel();
};
