/*
 * Builds, lays out and slides the course sheet. init owns the object before build adds the black
 * background and the screen-sized close button. show can run again and first drops the views of
 * its previous layout. showInView adds the close button and then the sheet to a view and animates
 * the sheet down to y 0. dissmiss animates it back up, and then sheetDidDismissed takes both views
 * out.
 */
#include "Home/staff_menu.h"

#include "Core/Utility.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;

// The sheet's geometry, in points.
namespace CourseSheetLook {
constexpr Color kBackground = Color::black();
constexpr double kTopStart = -80;
constexpr Rect kCaption{0, 3, 107, 10};
constexpr Rect kButton{0, 0, 107, 80};
constexpr EdgeInsets kButtonImageInsets{20, 3, 40, 43};
constexpr int kButtonTag = 1;
}  // namespace CourseSheetLook

staff_menu::staff_menu(platform::ConstructionKey<staff_menu>) {}

std::shared_ptr<staff_menu> staff_menu::init() {
  // build calls shared_from_this, so it can only run once a shared_ptr owns the sheet; that is why
  // the sheet is made through init.
  auto sheet = std::make_shared<staff_menu>(platform::ConstructionKey<staff_menu>{});
  sheet->build();
  return sheet;
}

void staff_menu::build() {
  backgroundImageView_ = std::make_shared<View>();
  backgroundImageView_->setBackgroundColor(CourseSheetLook::kBackground);
  addSubview(backgroundImageView_);
  // Sized to the whole screen, the close button catches any touch that misses the sheet and
  // dismisses it.
  closeButton_ = std::make_shared<Button>(Device::current().screenBounds());
  closeButton_->setImage(Image::named("colseBtu"), ControlState::Normal);
  std::weak_ptr<staff_menu> self = std::static_pointer_cast<staff_menu>(shared_from_this());
  closeButton_->addTarget(self, [this](Control&) { dissmiss(); }, ControlEvent::TouchUpInside);
}

void staff_menu::show() {
  // Views of the previous show are removed first, so calling show again does not stack old rows
  // under new ones.
  for (auto& v : rowViews_) v->removeFromSuperview();
  rowViews_.clear();
  courseButtons_.clear();
  const double width = Device::current().screenBounds().width();
  // The height is kRowHeight per element of buttons_; with three elements the frame is 0, -80,
  // width, 90, starting above the top edge.
  setFrame({0, CourseSheetLook::kTopStart, width, kRowHeight * static_cast<double>(buttons_.size())});
  if (backgroundImageView_) backgroundImageView_->setFrame(bounds());
  std::weak_ptr<staff_menu> self = std::static_pointer_cast<staff_menu>(shared_from_this());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    auto caption = std::make_shared<Label>(CourseSheetLook::kCaption);
    caption->setText(kCaption);
    caption->setTextAlignment(TextAlignment::Center);
    caption->setBackgroundColor(Color::clear());
    Utility::seta1_13ForUiLabel(*caption);
    auto button = std::make_shared<Button>(CourseSheetLook::kButton);
    button->setImageEdgeInsets(CourseSheetLook::kButtonImageInsets);
    button->setImage(Image::named("couse_type_1"), ControlState::Normal);
    button->setBackgroundImage(Image::named("TestType_black_over"), ControlState::Highlighted);
    // Every course button gets the same tag, 1.
    button->setTag(CourseSheetLook::kButtonTag);
    button->addTarget(self, [this](Control& c) { buttonAction(c); }, ControlEvent::TouchUpInside);
    addSubview(caption);
    addSubview(button);
    rowViews_.push_back(caption);
    rowViews_.push_back(button);
    courseButtons_.push_back(button);
  }
}

void staff_menu::showInView(const std::shared_ptr<View>& view) {
  if (!view) return;
  // The close button is added first, so the sheet lies above it and only touches beside the sheet
  // reach the button.
  view->addSubview(closeButton_);
  view->addSubview(self());
  View::animate(kSlideSeconds, [this] {
    const Rect f = frame();
    setFrame({0, 0, f.width(), f.height()});
  });
}

void staff_menu::dissmiss() {
  std::weak_ptr<staff_menu> weak = std::static_pointer_cast<staff_menu>(shared_from_this());
  View::animate(
      kSlideSeconds, [this] { setFrame(frame().offsetBy(0, -frame().height())); },
      [weak](bool) {
        if (auto s = weak.lock()) s->sheetDidDismissed();
      });
}

void staff_menu::sheetDidDismissed() {
  // This holds a reference while the sheet leaves its superview, which may have been its last
  // owner.
  auto keep = shared_from_this();
  if (closeButton_) closeButton_->removeFromSuperview();
  removeFromSuperview();
}
