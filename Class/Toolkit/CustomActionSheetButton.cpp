/*
 * Builds the image-and-title control. build() makes the inner picture button and the title label
 * and sizes all three for the menu or the share layout. The factories start from init() or
 * initWithShare(), then set pictures, title, colour or tag on the parts. stateChanged keeps the
 * inner button's highlight and selection equal to the outer control's.
 */
#include "Toolkit/CustomActionSheetButton.h"

#include "Core/Utility.h"

using namespace platform;
using namespace platform::ui;

CustomActionSheetButton::CustomActionSheetButton(platform::ConstructionKey<CustomActionSheetButton>) : Button(ButtonType::Custom) {}

void CustomActionSheetButton::build(Layout layout) {
  imgButton_ = std::make_shared<Button>();
  // With touches off, a tap on the picture reaches the outer control, and its actions fire.
  imgButton_->setUserInteractionEnabled(false);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setBackgroundColor(Color::clear());
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setFont(Font::systemFont(12));
  // The picture keeps its place at the top; the title stays at the bottom edge and
  // follows the control's width.
  titleLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  imgButton_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin);
  if (layout == Layout::Menu) {
    setFrame({0, 0, kMenuSize.width, kMenuSize.height});
    // Menu layout: the 58-point picture at x 21 is centred in the 100-point width (21 + 58 + 21).
    // The title occupies y 70 to 90 of the 95-point height.
    imgButton_->setFrame({21, 8, 58, 58});
    titleLabel_->setFrame({0, 70, kMenuSize.width, 20});
  } else {
    setFrame({0, 0, kShareSize.width, kShareSize.height});
    // Share layout: the 50-point picture at x 10 is centred in 70 points, and the title occupies y
    // 60 to 80 of 85.
    imgButton_->setFrame({10, 5, 50, 50});
    titleLabel_->setFrame({0, 60, kShareSize.width, 20});
  }
  addSubview(imgButton_);
  addSubview(titleLabel_);
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::init() {
  auto b = std::make_shared<CustomActionSheetButton>(platform::ConstructionKey<CustomActionSheetButton>{});
  b->build(Layout::Menu);
  b->setBackgroundImage(Image::named("ecouseListView_over"), ControlState::Highlighted);
  return b;
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::initWithShare() {
  auto b = std::make_shared<CustomActionSheetButton>(platform::ConstructionKey<CustomActionSheetButton>{});
  b->build(Layout::Share);
  return b;
}

void CustomActionSheetButton::stateChanged() {
  Button::stateChanged();
  // Until build() has made the inner button, there is nothing to update.
  if (!imgButton_) return;
  imgButton_->setHighlighted(isHighlighted());
  imgButton_->setSelected(isSelected());
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::buttonWithImage(const Image& image,
                                                                                 const std::string& title) {
  auto b = init();
  b->imgButton_->setBackgroundImage(image, ControlState::Normal);
  b->titleLabel_->setText(title);
  return b;
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::buttonWithImage(const Image& image,
                                                                                 const Image& highlightedImage,
                                                                                 const std::string& title, int tag) {
  auto b = init();
  b->setBackgroundColor(Color::white());
  b->imgButton_->setBackgroundImage(image, ControlState::Normal);
  // The inner button takes no touches, so it shows its highlighted picture only through
  // stateChanged copying the outer state. The same picture serves for selection.
  b->imgButton_->setBackgroundImage(highlightedImage, ControlState::Highlighted);
  b->imgButton_->setBackgroundImage(highlightedImage, ControlState::Selected);
  b->titleLabel_->setText(title);
  b->setTag(tag);
  return b;
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::shareButtonWithImage(const Image& image,
                                                                                      const std::string& title) {
  auto b = initWithShare();
  b->imgButton_->setBackgroundImage(image, ControlState::Normal);
  b->titleLabel_->setText(title);
  Utility::setBlack12ForUiLabel(*b->titleLabel_);
  // The font is set after the label helper, so this font stays whatever the helper set.
  b->titleLabel_->setFont(Font::named("Verdana-Bold", 10));
  return b;
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::shareButtonWithImage(const Image& image,
                                                                                      const Image& highlightedImage,
                                                                                      const std::string& title) {
  auto b = initWithShare();
  // This variant sets the inner button's image rather than its background, and hides the title, so
  // only the picture shows.
  b->imgButton_->setImage(image, ControlState::Normal);
  b->imgButton_->setImage(highlightedImage, ControlState::Highlighted);
  b->imgButton_->setImage(highlightedImage, ControlState::Selected);
  b->titleLabel_->setText(title);
  b->titleLabel_->setHidden(true);
  return b;
}

std::shared_ptr<CustomActionSheetButton> CustomActionSheetButton::scrollerButtonWithImage(
    const Image& image, const Image& highlightedImage, const std::string& title) {
  auto b = init();
  b->setBackgroundColor(Color::clear());
  // The control grows from the menu size. With the masks from build, the label keeps its bottom
  // distance and follows the width. The inner button is then made to fill the control, and the
  // highlighted background from init() remains.
  b->setFrame({0, 0, kScrollerSize.width, kScrollerSize.height});
  b->imgButton_->setFrame(b->bounds());
  b->imgButton_->setBackgroundImage(image, ControlState::Normal);
  b->imgButton_->setBackgroundImage(highlightedImage, ControlState::Highlighted);
  b->imgButton_->setBackgroundImage(highlightedImage, ControlState::Selected);
  b->titleLabel_->setText(title);
  return b;
}
