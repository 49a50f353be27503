/*
 * Builds the two title cells through static factories: initWithStyle makes the shared_ptr with a
 * ConstructionKey, and only then calls build to add the title label. WorkReportView1 reuses
 * WorkReportView2's build, then adds the arrow image view over the title, starting it pointing
 * down. changeArrowWithUp swaps the arrow image later and depends on the factory having run, since
 * arrowImageView_ is set only there.
 */
#include "Reports/WorkReportViews.h"

#include "Core/Utility.h"
#include "platform/graphics/image.h"

using platform::Color;
using platform::ConstructionKey;
using platform::Rect;
using namespace platform::ui;

namespace WorkReportRowLook {
constexpr Rect kTitle{15, 0, 250, 44};
constexpr Rect kArrow{291, 17.5, 14, 9};
constexpr const char* kUpImage = "UpAccessory.png";
constexpr const char* kDownImage = "DownAccessory.png";
}  // namespace WorkReportRowLook
using namespace WorkReportRowLook;

// Protected constructor for WorkReportView1's chain; it adds no views, leaving that to the
// factories.
WorkReportView2::WorkReportView2(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

WorkReportView2::WorkReportView2(ConstructionKey<WorkReportView2>, TableViewCellStyle style,
                                 std::string reuseIdentifier)
    : WorkReportView2(style, std::move(reuseIdentifier)) {}

std::shared_ptr<WorkReportView2> WorkReportView2::initWithStyle(TableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
  // The cell is built only after the shared_ptr owns it.
  auto cell = std::make_shared<WorkReportView2>(ConstructionKey<WorkReportView2>{}, style, reuseIdentifier);
  cell->build();
  return cell;
}

void WorkReportView2::build() {
  titleLabel_ = std::make_shared<Label>(kTitle);
  titleLabel_->setBackgroundColor(Color::clear());
  Utility::set47_15ForUiLabel(*titleLabel_);
  contentView()->addSubview(titleLabel_);
}

WorkReportView1::WorkReportView1(ConstructionKey<WorkReportView1>, TableViewCellStyle style,
                                 std::string reuseIdentifier)
    : WorkReportView2(style, std::move(reuseIdentifier)) {}

std::shared_ptr<WorkReportView1> WorkReportView1::initWithStyle(TableViewCellStyle style,
                                                                const std::string& reuseIdentifier) {
  auto cell = std::make_shared<WorkReportView1>(ConstructionKey<WorkReportView1>{}, style, reuseIdentifier);
  cell->build();
  cell->arrowImageView_ = std::make_shared<ImageView>(kArrow);
  // Starts folded, with the down arrow, before the view joins the content view.
  cell->changeArrowWithUp(false);
  cell->contentView()->addSubview(cell->arrowImageView_);
  return cell;
}

void WorkReportView1::changeArrowWithUp(bool up) {
  // Needs arrowImageView_, which only WorkReportView1::initWithStyle creates.
  arrowImageView_->setImage(platform::Image::named(up ? kUpImage : kDownImage));
}
