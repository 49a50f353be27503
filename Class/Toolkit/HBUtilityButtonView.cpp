/*
 * Builds the lists of utility buttons a swipeable row shows and the view that lays such a list out
 * as a strip. The add helpers append styled custom buttons; a strip takes the list and the parent
 * cell as a weak pointer. `populateUtilityButtons` then frames, tags and wires each button. A
 * touch-down on a button calls the cell's selector with that button, and only while the cell is
 * still alive.
 */
#include "Toolkit/HBUtilityButtonView.h"

#include <functional>

#include "Toolkit/HBSwipeableCell.h"

using namespace platform;
using namespace platform::ui;

void addUtilityButtonWithColor(HBUtilityButtons& buttons, const Color& color, const std::string& title) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setBackgroundColor(color);
  button->setTitle(title, ControlState::Normal);
  button->setTitleColor(Color::white(), ControlState::Normal);
  buttons.push_back(std::move(button));
}

void addUtilityButtonWithColor(HBUtilityButtons& buttons, const Color& color, const Image& icon) {
  auto button = std::make_shared<Button>(ButtonType::Custom);
  button->setBackgroundColor(color);
  button->setImage(icon, ControlState::Normal);
  buttons.push_back(std::move(button));
}

// Count 0 returns the plain 90 so nothing is divided by zero. Two buttons take 180 ≤ 260, so each
// gets 90; three would take 270 > 260, so each gets 260 / 3 ≈ 86.67.
float HBUtilityButtonView::calculateUtilityButtonWidth(std::size_t count) {
  if (count == 0) return kButtonWidth;
  const float n = static_cast<float>(count);
  return n * kButtonWidth <= kMaxStripWidth ? kButtonWidth : kMaxStripWidth / n;
}

// The width is computed from `utilityButtons_` after it is moved in, which holds only while that
// field is declared before `utilityButtonWidth_`; reordering the fields would size the strip from
// an empty list.
HBUtilityButtonView::HBUtilityButtonView(const Rect& frame, HBUtilityButtons buttons,
                                         std::weak_ptr<HBSwipeableCell> parentCell, Selector utilityButtonSelector)
    : View(frame),
      utilityButtons_(std::move(buttons)),
      utilityButtonWidth_(calculateUtilityButtonWidth(utilityButtons_.size())),
      parentCell_(std::move(parentCell)),
      utilityButtonSelector_(utilityButtonSelector) {}

// Starts with a zero rectangle; since `populateUtilityButtons` takes the button height from the
// bounds, the frame must be set before populating or every button is zero high.
std::shared_ptr<HBUtilityButtonView> HBUtilityButtonView::initWithUtilityButtons(HBUtilityButtons buttons,
                                                                                 std::weak_ptr<HBSwipeableCell> parentCell,
                                                                                 Selector utilityButtonSelector) {
  return initWithFrame(Rect{}, std::move(buttons), std::move(parentCell), utilityButtonSelector);
}

std::shared_ptr<HBUtilityButtonView> HBUtilityButtonView::initWithFrame(const Rect& frame, HBUtilityButtons buttons,
                                                                        std::weak_ptr<HBSwipeableCell> parentCell,
                                                                        Selector utilityButtonSelector) {
  return std::make_shared<HBUtilityButtonView>(frame, std::move(buttons), std::move(parentCell), utilityButtonSelector);
}

double HBUtilityButtonView::utilityButtonsWidth() const {
  // Three buttons at 86.67 give 260; two at 90 give 180.
  return static_cast<double>(utilityButtons_.size()) * utilityButtonWidth_;
}

void HBUtilityButtonView::populateUtilityButtons() {
  const double h = bounds().height();
  int i = 0;
  for (const auto& button : utilityButtons_) {
    // With width 90, button 2 sits at x = 180; every button fills the strip's full current height.
    button->setFrame({i * static_cast<double>(utilityButtonWidth_), 0, utilityButtonWidth_, h});
    button->setTag(i);
    // Drops this strip's touch-down target before adding the new one, so repopulating is meant to
    // leave one action per button.
    button->removeTarget(this, ControlEvent::TouchDown);
    // Held by the strip, so the strip's own life bounds the action.
    button->addTarget(weak_from_this(), [this](Control& sender) {
      // If the cell has gone or no selector was given, the touch does nothing; `std::invoke` on
      // the member pointer calls it on the locked cell.
      auto cell = parentCell_.lock();
      if (cell && utilityButtonSelector_) std::invoke(utilityButtonSelector_, *cell, static_cast<Button&>(sender));
    }, ControlEvent::TouchDown);
    // Buttons already in this strip are not added again, so a second call only refreshes frames
    // and tags.
    if (button->superview().get() != this) addSubview(button);
    ++i;
  }
}
