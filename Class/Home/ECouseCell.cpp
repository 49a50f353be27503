/*
 * Builds the course row's views on the first setprmProduct call and fills them from the course on
 * every call.
 */
#include "Home/ECouseCell.h"

#include "Core/Utility.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/text.h"

using namespace platform;
using namespace platform::ui;

// The row's geometry, in points.
namespace CourseCellLook {
constexpr Rect kFrame{10, 10, 80, 60};
constexpr Rect kAvatar{12, 12, 76, 56};
constexpr Rect kTitle{105, 14, 190, 20};
constexpr Rect kLessons{105, 35, 190, 20};
}  // namespace CourseCellLook

ECouseCell::ECouseCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {}

std::string ECouseCell::lessonText(const ECouse& course) {
  // Example: 12 lessons with 5 published gives "课时:12   已更新:5".
  return "课时:" + text::formatInt(course.classHour) + "   已更新:" + text::formatInt(course.update);
}

void ECouseCell::build() {
  // The frame view marks the row as built, so a reused cell does not stack a second set of
  // subviews.
  if (frameImageView_) return;
  auto content = contentView();
  frameImageView_ = std::make_shared<ImageView>(CourseCellLook::kFrame);
  frameImageView_->setImage(Image::named("photo_frame"));
  content->addSubview(frameImageView_);
  avatar_ = PhotoView::userAvatarView();
  avatar_->setFrame(CourseCellLook::kAvatar);
  avatar_->setNeedSpinner(false);
  content->addSubview(avatar_);
  titleLabel_ = std::make_shared<Label>(CourseCellLook::kTitle);
  Utility::setBlack15ForUiLabel(*titleLabel_);
  titleLabel_->setBackgroundColor(Color::clear());
  content->addSubview(titleLabel_);
  lessonLabel_ = std::make_shared<Label>(CourseCellLook::kLessons);
  Utility::setGray12ForUiLabel(*lessonLabel_);
  lessonLabel_->setBackgroundColor(Color::clear());
  content->addSubview(lessonLabel_);
}

void ECouseCell::setprmProduct(const std::shared_ptr<ECouse>& course) {
  build();
  // A null course leaves whatever the row showed before, including a previous course's text on a
  // reused cell.
  if (!course) return;
  avatar_->setPhoto11(course);
  titleLabel_->setText(course->title);
  lessonLabel_->setText(lessonText(*course));
}
