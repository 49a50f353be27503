/*
 * Builds the bar once from tab dictionaries, then keeps each button's tag equal to its place. The
 * click handler, the selection and the layout all read positions from tags, so removal and
 * insertion renumber the tags before laying the buttons out again.
 */
#include "Toolkit/PirokTabBar.h"

#include "Toolkit/Palette.h"
#include "platform/ui/device.h"

using namespace platform;
using namespace platform::ui;

// The bar's sizes and colours. Widths are shares of 320 points, whatever the screen.
namespace PirokTabBarLook {
constexpr double kSpan = 320;
constexpr double kBackgroundHeight = 49;
constexpr double kLabelBand = 14;  // the labels' band at the bottom
constexpr double kLabelHeight = 12;
constexpr const char* kLabelFont = "Verdana-Bold";
constexpr double kLabelFontSize = 12;
constexpr EdgeInsets kImageInsets{6, 24, 1, 24};
constexpr Color kBarColor = Palette::kSignalRed;
constexpr Color kTitleColor = Color::hex(0x595757);
constexpr Color kSelectedTitleColor = Palette::kSelectedBlue;
}  // namespace PirokTabBarLook

using namespace PirokTabBarLook;

PirokTabBar::PirokTabBar(platform::ConstructionKey<PirokTabBar>, const Rect& frame) : View(frame) {}

std::shared_ptr<PirokTabBar> PirokTabBar::initWithFrame(const Rect& frame, const std::vector<PirokTabDictionary>& tabs) {
  auto bar = std::make_shared<PirokTabBar>(platform::ConstructionKey<PirokTabBar>{}, frame);
  bar->setBackgroundColor(kBarColor);
  bar->backgroundView_ = std::make_shared<ImageView>(
      Rect{0, 0, Device::current().screenSize().width, kBackgroundHeight});
  bar->addSubview(bar->backgroundView_);
  const double H = frame.height();
  const std::size_t n = tabs.size();
  bar->buttons_.reserve(n);
  bar->titleLel_.reserve(n);
  // Four tabs get 80 points each, at x 0, 80, 160 and 240. With no tabs the width is 0 and the
  // loop does not run.
  const double w = n ? kSpan / static_cast<double>(n) : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) * w;
    // With a 49-point frame, the button is 35 points high and its label sits at y 35, 12 points
    // high.
    auto button = bar->makeButton(tabs[i], static_cast<int>(i), {x, 0, w, H - kLabelBand});
    button->setImageEdgeInsets(kImageInsets);
    bar->buttons_.push_back(button);
    bar->addSubview(button);

    auto label = std::make_shared<Label>(Rect{x, H - kLabelBand, w, kLabelHeight});
    label->setTextAlignment(TextAlignment::Center);
    label->setText(tabs[i].name);
    label->setBackgroundColor(Color::clear());
    label->setFont(Font(kLabelFont, kLabelFontSize));
    bar->titleLel_.push_back(label);
    bar->addSubview(label);
  }
  return bar;
}

std::shared_ptr<Button> PirokTabBar::makeButton(const PirokTabDictionary& tab, int tag, const Rect& frame) {
  auto button = std::make_shared<Button>(frame, ButtonType::Custom);
  button->setShowsTouchWhenHighlighted(true);
  // The tag is the tab's index: tabBarButtonClicked passes it on, and layOutButtons uses it for
  // placement.
  button->setTag(tag);
  button->setImage(tab.Default, ControlState::Normal);
  button->setImage(tab.Highlighted, ControlState::Highlighted);
  button->setImage(tab.Seleted, ControlState::Selected);
  button->addTarget(weak_from_this(), [this](Control& sender) { tabBarButtonClicked(sender); },
                    ControlEvent::TouchUpInside);
  return button;
}

void PirokTabBar::setBackgroundImage(const Image& image) { backgroundView_->setImage(image); }

void PirokTabBar::tabBarButtonClicked(Control& button) {
  const int tag = button.tag();
  selectTabAtIndex(tag);
  if (auto d = delegate_.lock()) d->tabBarDidSelectIndex(*this, tag);
}

void PirokTabBar::selectTabAtIndex(int index) {
  for (auto& b : buttons_) {
    b->setSelected(false);
    // Every button is re-enabled first, so the previously selected tab becomes tappable again.
    b->setUserInteractionEnabled(true);
  }
  if (index >= 0 && static_cast<std::size_t>(index) < buttons_.size()) {
    buttons_[index]->setSelected(true);
    buttons_[index]->setUserInteractionEnabled(false);
  }
  for (auto& label : titleLel_) label->setTextColor(kTitleColor);
  // After insertions there can be fewer labels than buttons.
  if (index >= 0 && static_cast<std::size_t>(index) < titleLel_.size())
    titleLel_[index]->setTextColor(kSelectedTitleColor);
}

void PirokTabBar::layOutButtons(double width) {
  const double h = frame().height();
  for (auto& b : buttons_) b->setFrame({b->tag() * width, 0, width, h});
}

void PirokTabBar::removeTabAtIndex(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= buttons_.size()) return;
  buttons_[index]->removeFromSuperview();
  buttons_.erase(buttons_.begin() + index);
  // With no buttons left, the layout is skipped, which avoids a division by zero.
  if (buttons_.empty()) return;
  for (auto& b : buttons_)
    if (b->tag() > index) b->setTag(b->tag() - 1);
  layOutButtons(kSpan / static_cast<double>(buttons_.size()));
}

void PirokTabBar::insertTabWithImageDic(const PirokTabDictionary& tab, unsigned index) {
  // An index equal to the count appends the new button.
  if (index > buttons_.size()) return;
  const double w = kSpan / static_cast<double>(buttons_.size() + 1);
  const int k = static_cast<int>(index);
  for (auto& b : buttons_)
    if (b->tag() >= k) b->setTag(b->tag() + 1);
  layOutButtons(w);
  auto button = makeButton(tab, k, {k * w, 0, w, frame().height()});
  buttons_.insert(buttons_.begin() + k, button);
  addSubview(button);
}
