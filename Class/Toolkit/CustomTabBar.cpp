/*
 * Builds and drives the tab bar. initWithItemCount sizes the bar, lays a red background one screen
 * wide, and then adds a button and a centred title label for each item, wiring each button's
 * touches to the three action methods. Those actions find the button's position in buttons_, mark
 * it alone as selected through dimAllButtonsExcept and, for touch down and touch up inside, pass
 * the index on to the delegate. The glow and the arrow are image views found again by their tags.
 * The delegate is held weakly and fetched afresh at each step; without it, items get no images or
 * titles.
 */
#include "Toolkit/CustomTabBar.h"

#include "Toolkit/Palette.h"
#include "platform/graphics/painter.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

// The bar's sizes and colours. Item widths are shares of 320 points, whatever the screen.
namespace CustomTabBarLook {
constexpr double kSpan = 320;
constexpr double kBackgroundHeight = 44;
constexpr double kButtonHeight = 30;
constexpr double kLabelTop = 30;
constexpr double kLabelHeight = 12;
constexpr const char* kLabelFont = "Verdana-Bold";
constexpr double kLabelFontSize = 12;
constexpr EdgeInsets kImageInsets{6, 24, 1, 24};
constexpr Color kBackgroundColor = Palette::kSignalRed;
constexpr Color kNoBackground = Color::gray(2.0 / 3);  // light grey
// Margins and width follow the superview, the height does not.
constexpr unsigned kAutoresizing = Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleWidth |
                                   Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleTopMargin |
                                   Autoresizing::FlexibleBottomMargin;
// An arrow overlaps the bar's top edge by this much.
constexpr double kArrowOverlap = 2;
}  // namespace CustomTabBarLook

using namespace CustomTabBarLook;

std::shared_ptr<CustomTabBar> CustomTabBar::initWithItemCount(unsigned itemCount, Size itemSize, int tag,
                                                              std::weak_ptr<CustomTabBarDelegate> delegate) {
  auto bar = std::make_shared<CustomTabBar>(platform::ConstructionKey<CustomTabBar>{});
  bar->setAutoresizingMask(kAutoresizing);
  bar->setTag(tag);
  bar->delegate_ = std::move(delegate);
  auto d = bar->delegate_.lock();
  // Sized before the background goes in: a background resized along with a bar growing
  // from nothing would be pushed out of place by its flexible margins.
  bar->setFrame({0, 0, itemSize.width * itemCount, itemSize.height});
  const double screenWidth = Device::current().screenSize().width;
  auto background = std::make_shared<ImageView>(Rect{0, 0, screenWidth, kBackgroundHeight});
  if (d) background->setImage(d->backgroundImage());
  background->setAutoresizingMask(kAutoresizing);
  background->setBackgroundColor(kBackgroundColor);
  bar->addSubview(background);

  bar->buttons_.reserve(itemCount);
  // Each item's share of the 320-point span: 4 items give 80 points each. Zero items give 0, which
  // avoids dividing by zero.
  const double t = itemCount ? kSpan / itemCount : 0;
  std::weak_ptr<CustomTabBar> weak = bar;
  for (unsigned i = 0; i < itemCount; ++i) {
    auto button = bar->buttonAtIndex(i, screenWidth / itemCount);
    button->setShowsTouchWhenHighlighted(true);
    // This index tag does not last: the first dimAllButtonsExcept sets every tag to 0 or
    // kSelectedButtonTag, so lookups go by position in buttons_ through indexOf.
    button->setTag(static_cast<int>(i));
    // This frame replaces the screen-based width from buttonAtIndex. With 4 items, item 2 sits at
    // x 160, 80 wide and kButtonHeight high.
    button->setFrame({i * t, 0, t, kButtonHeight});
    button->setImageEdgeInsets(kImageInsets);
    // The handlers capture bar.get() rather than bar, so the buttons the bar owns hold no strong
    // reference back to it.
    button->addTarget(weak, [raw = bar.get()](Control& b) { raw->touchDownAction(b); }, ControlEvent::TouchDown);
    button->addTarget(weak, [raw = bar.get()](Control& b) { raw->touchUpInsideAction(b); },
                      ControlEvent::TouchUpInside);
    // These touches only move the selection mark; the delegate hears nothing.
    button->addTarget(weak, [raw = bar.get()](Control& b) { raw->otherTouchesAction(b); },
                      ControlEvent::TouchUpOutside | ControlEvent::TouchDragOutside | ControlEvent::TouchDragInside);
    bar->buttons_.push_back(button);
    bar->addSubview(button);

    auto label = std::make_shared<Label>(Rect{i * t, kLabelTop, t, kLabelHeight});
    label->setTextAlignment(TextAlignment::Center);
    if (d) label->setText(d->titleAtIndex(nullptr, i));
    label->setBackgroundColor(Color::clear());
    label->setFont(Font(kLabelFont, kLabelFontSize));
    bar->addSubview(label);
  }
  return bar;
}

std::shared_ptr<Button> CustomTabBar::buttonAtIndex(unsigned index, double width) {
  auto button = std::make_shared<Button>(Rect{0, 0, width, frame().height()}, ButtonType::Custom);
  if (auto d = delegate_.lock()) {
    button->setImage(d->imageForAtIndex(this, index), ControlState::Normal);
    // One image serves both the highlighted and the selected state, so a selected item looks like
    // a pressed one.
    const Image highlighted = d->highlightedImageForAtIndex(this, index);
    button->setImage(highlighted, ControlState::Highlighted);
    button->setImage(highlighted, ControlState::Selected);
  }
  return button;
}

// Matching is by pointer identity. A null or foreign view leaves every button unselected,
// unhighlighted and tagged 0.
void CustomTabBar::dimAllButtonsExcept(const std::shared_ptr<View>& selected) {
  for (auto& b : buttons_) {
    const bool chosen = b == selected;
    b->setSelected(chosen);
    b->setHighlighted(false);
    b->setTag(chosen ? kSelectedButtonTag : 0);
  }
}

// A control that is not one of this bar's buttons gives nullopt, and the touch actions then do
// nothing.
std::optional<unsigned> CustomTabBar::indexOf(const Control& button) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i].get() == &button) return static_cast<unsigned>(i);
  return std::nullopt;
}

void CustomTabBar::touchDownAction(Control& button) {
  const auto index = indexOf(button);
  if (!index) return;
  dimAllButtonsExcept(buttons_[*index]);
  if (auto d = delegate_.lock()) d->touchDownAtItemAtIndex(*index);
}

void CustomTabBar::touchUpInsideAction(Control& button) {
  const auto index = indexOf(button);
  if (!index) return;
  dimAllButtonsExcept(buttons_[*index]);
  if (auto d = delegate_.lock()) d->touchUpInsideItemAtIndex(*index);
}

void CustomTabBar::otherTouchesAction(Control& button) {
  if (const auto index = indexOf(button)) dimAllButtonsExcept(buttons_[*index]);
}

// This selects without telling the delegate. An out-of-range index changes nothing.
void CustomTabBar::selectItemAtIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  dimAllButtonsExcept(buttons_[index]);
}

void CustomTabBar::glowItemAtIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  auto d = delegate_.lock();
  const Image glow = d ? d->glowImage() : Image();
  auto& button = buttons_[index];
  const Rect b = button->frame();
  const Size g = glow.size();
  // The glow is placed in the button's own coordinates: centred horizontally and resting on the
  // bottom edge, since the button's y is 0. For an 80×30 button and a 40×10 glow, the frame is
  // {20, 20, 40, 10}.
  auto view = std::make_shared<ImageView>(Rect{b.width() / 2 - g.width / 2, b.y() + b.height() - g.height, g.width, g.height});
  view->setImage(glow);
  view->setTag(kGlowTag);
  button->addSubview(view);
}

void CustomTabBar::removeGlowAtIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  // The subviews are copied first because removeFromSuperview changes the list being walked. Only
  // the first glow found is removed.
  for (const auto& s : std::vector<std::shared_ptr<View>>(buttons_[index]->subviews()))
    if (s->tag() == kGlowTag) return s->removeFromSuperview();
}

std::shared_ptr<View> CustomTabBar::subviewWithTag(int tag) const {
  for (const auto& s : subviews())
    if (s->tag() == tag) return s;
  return nullptr;
}

// The width comes from an arrow already in the bar, or 0 if there is none. For a button at x 80,
// 80 wide, with an existing 20-wide arrow, the result is 80 + 40 − 10 = 110.
double CustomTabBar::horizontalLocationFor(unsigned index) {
  if (index >= buttons_.size()) return 0;
  const Rect b = buttons_[index]->frame();
  const auto arrow = subviewWithTag(kArrowTag);
  const double aw = arrow ? arrow->frame().width() : 0;
  return b.x() + b.width() / 2 - aw / 2;
}

void CustomTabBar::addTabBarArrowAtIndex(unsigned index) {
  auto d = delegate_.lock();
  const Image arrow = d ? d->tabBarArrowImage() : Image();
  const Size a = arrow.size();
  // Placed before the new arrow is in the bar.
  const double x = horizontalLocationFor(index);
  // The arrow sits above the bar, its bottom kArrowOverlap points below the bar's top edge. A
  // 10-high arrow gets y −8.
  auto view = std::make_shared<ImageView>(Rect{x, kArrowOverlap - a.height, a.width, a.height});
  view->setImage(arrow);
  view->setTag(kArrowTag);
  addSubview(view);
}

void CustomTabBar::willRotateToInterfaceOrientation(int orientation, double) {
  auto w = window();
  if (!w) w = Application::sharedApplication().keyWindow();
  // The window is preferred, then the key window, then the screen bounds.
  const Rect windowFrame = w ? w->frame() : Device::current().screenBounds();
  const bool landscape = orientation == InterfaceOrientation::LandscapeRight || orientation == InterfaceOrientation::LandscapeLeft;
  // In landscape the frame's height is used as the span across.
  const double span = landscape ? windowFrame.height() : windowFrame.width();
  const double n = static_cast<double>(buttons_.size());
  for (std::size_t k = 0; k < buttons_.size(); ++k) {
    Rect f = buttons_[k]->frame();
    // Only the origins move; widths stay as they were. With a span of 480 and 4 buttons, the x
    // values are 0, 120, 240 and 360.
    f.origin = {static_cast<double>(k) * span / n, 0};
    buttons_[k]->setFrame(f);
  }
  // The selection is applied again to the button tagged as selected; highlights are cleared.
  dimAllButtonsExcept(subviewWithTag(kSelectedButtonTag));
}

Image CustomTabBar::blackFilledImageWithWhiteBackgroundUsing(const Image& startImage) {
  return startImage.silhouette(Color::black(), Color::white());
}

Image CustomTabBar::tabBarBackgroundImageWithSize(Size size, const Image& backgroundImage) {
  return Image::drawn(size, Device::current().scale(), false, [&](Painter& p) {
    // With no background image, the whole size is filled light grey and the lambda returns early.
    if (backgroundImage.isNull()) return p.fillRect({0, 0, size.width, size.height}, kNoBackground);
    const double w = backgroundImage.pixelWidth(), h = backgroundImage.pixelHeight();
    // The image is drawn at its pixel dimensions, not its point size, and centred. A 200×40-pixel
    // image on a 320×44 size starts at (60, 2).
    p.drawImage(backgroundImage, {(size.width - w) / 2, (size.height - h) / 2, w, h});
  });
}
