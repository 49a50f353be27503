#pragma once
// The report detail's sections: a title row per section ("icon", "name" and "/num"), 39
// points high every 44 points, with the section's content under it; one section open at a
// time by taps, opening and closing in 0.3 s and moving the rows below. Open, close, switch
// and move are KivrelAccordion's, the rows' wiring and the tap report CollapseClickList's;
// the rows and the rebuild are this list's.
#include <any>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "Toolkit/CollapseClickList.h"
#include "Toolkit/CollapseProductClickDelegate.h"
#include "Toolkit/CollapseTitleRow.h"
#include "Toolkit/Kivrel.h"
#include "Toolkit/Palette.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// Sizes and colours of the section rows, with why.
struct WordReportTitleLook {
  static constexpr double kTitleHeight = 39;  // a closed row
  static constexpr double kRowPitch = 44;     // 5 points of the list's grey between rows
  static constexpr double kOpenPadding = 5;   // under an open row's content
  static constexpr double kWidth = 310;       // the detail's list width; rows take the list's
  static constexpr platform::Rect kTypeImage{10, 11, 17, 17};  // the icon left of the title
  static constexpr double kTitleX = 36;        // the title starts right of the icon
  static constexpr double kTextY = 14;         // title and count share one baseline band
  static constexpr double kTextHeight = 16;
  static constexpr platform::Size kTitleMax{290, 16};  // a title never reaches the arrow
  static constexpr double kNumGap = 5;                 // between the title and "/num"
  static constexpr double kNumWidth = 182;
  static constexpr platform::Rect kArrow{290, 14, 11, 14};
  static constexpr platform::Color kTitleBackground = platform::Color::white();
  static constexpr platform::Color kSeparator = Palette::kPaleGround;  // under the title
  static constexpr platform::Color kDefaultArrow = Palette::kSectionArrow;
  static constexpr const char* kArrowImage = "shoppingSidebarDown.png";
};

// One title row with its content holder. Made by newKivrelCellWithTitle only; every part
// the row has is here, also those the list leaves alone (sperabg, photoView, speraImage,
// isClicked), so a screen can dress a row as it likes.
class WordReport_TitleClickCell : public CollapseTitleRow {
 public:
  WordReport_TitleClickCell(platform::ConstructionKey<WordReport_TitleClickCell>, const platform::Rect& frame);
  // A row for the title dictionary ("icon", "name", "num"; missing ones read as empty) at
  // `index` holding `content` (null: nothing). `type` and `delegate` are not used.
  static std::shared_ptr<WordReport_TitleClickCell> newKivrelCellWithTitle(
      const nlohmann::json& title, int index, const std::shared_ptr<platform::ui::View>& content, int type,
      const std::weak_ptr<CollapseProductClickDelegate>& delegate);

  const std::shared_ptr<platform::ui::Label>& numLabel() const { return numLabel_; }

 private:
  // The parts, as the row stands before the factory fits it to a section (needs the row
  // owned: its parts keep a weak link to it).
  void build();

  std::shared_ptr<platform::ui::Label> numLabel_;
};

class CollapseWordReportClick : public CollapseClickList<WordReport_TitleClickCell> {
 public:
  CollapseWordReportClick(platform::ConstructionKey<CollapseWordReportClick>, const platform::Rect& frame);
  // The list is its own scroll delegate, which needs it owned: made here only. Builds the
  // rows at once (none while no delegate is set).
  static std::shared_ptr<CollapseWordReportClick> initWithFrame(const platform::Rect& frame);

  // Builds every row anew from the delegate, all closed; the remembered section stays.
  void reloadKivrel();
};
