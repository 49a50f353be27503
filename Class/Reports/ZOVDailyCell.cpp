/*
 * Lays out a daily-log row each time an entry is set. The first call creates all three labels. On
 * every call the author's name is measured in a fixed font so that the title sentence starts
 * exactly where the name ends, on the same line, with the day below. A null entry is shown through
 * an empty default record.
 */
#include "Reports/ZOVDailyCell.h"

#include "Core/Utility.h"
#include "platform/graphics/font.h"

using platform::Rect;
using namespace platform::ui;

namespace DailyCellLook {
constexpr double kLeft = 10;
constexpr double kTop = 10;
constexpr double kLineHeight = 19;
// The name is measured on one line no higher than this, in the plain face of its size.
constexpr double kNameMeasureHeight = 21;
constexpr const char* kNameMeasureFont = "Verdana";
constexpr double kNameMeasureFontSize = 12;
// The name and the log's title share this width.
constexpr double kNameAndTitleWidth = 270;
constexpr Rect kDay{10, 29, 90, 30};
}  // namespace DailyCellLook
using namespace DailyCellLook;

ZOVDailyCell::ZOVDailyCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

void ZOVDailyCell::setObj(const std::shared_ptr<ZOVDaily>& entry) {
  daily_ = entry;
  auto content = contentView();
  // titleLabel_ tells whether the labels exist, since all three are made together.
  if (!titleLabel_) {
    for (auto* label : {&titleLabel_, &contentLabel_, &dayLabel_}) {
      *label = std::make_shared<Label>(Rect{});
      Utility::setBlack12ForUiLabel(**label);
      content->addSubview(*label);
    }
    dayLabel_->setTextAlignment(platform::TextAlignment::Left);
  }
  const ZOVDaily empty;
  const ZOVDaily& d = entry ? *entry : empty;
  // Measured on one clipped line of height 21, so only the width is used. Example: a name 60 wide
  // puts the title label at x 70 and leaves it 210 wide.
  const double nameWidth =
      platform::Font::named(kNameMeasureFont, kNameMeasureFontSize)
          .measure(d.username, platform::Size{0, kNameMeasureHeight}, platform::LineBreakMode::Clip)
          .width;
  titleLabel_->setFrame({kLeft, kTop, nameWidth, kLineHeight});
  titleLabel_->setText(d.username);
  // The two labels share 270 points: the title gets whatever the name leaves.
  contentLabel_->setFrame({kLeft + nameWidth, kTop, kNameAndTitleWidth - nameWidth, kLineHeight});
  contentLabel_->setText("提交了[" + d.title + "]工作日志");
  dayLabel_->setFrame(kDay);
  dayLabel_->setText(d.day);
}
