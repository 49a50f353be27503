#pragma once
// The strips of buttons behind a swipeable row, and the lists they are made from. A list
// is built with the add helpers (a coloured button with a white title, or with a picture);
// a strip lays its list out side by side, each button as wide as the list allows, and
// hands a touched button to its row on touch-down.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"

class HBSwipeableCell;

// A row's utility buttons, in the order they stand in the strip.
using HBUtilityButtons = std::vector<std::shared_ptr<platform::ui::Button>>;

// Appends a button on `color` with `title` in white.
void addUtilityButtonWithColor(HBUtilityButtons& buttons, const platform::Color& color, const std::string& title);
// Appends a button on `color` showing `icon`.
void addUtilityButtonWithColor(HBUtilityButtons& buttons, const platform::Color& color, const platform::Image& icon);

class HBUtilityButtonView : public platform::ui::View {
 public:
  // The row operation a touched button calls, with the button.
  using Selector = void (HBSwipeableCell::*)(platform::ui::Button& button);

  static std::shared_ptr<HBUtilityButtonView> initWithUtilityButtons(HBUtilityButtons buttons,
                                                                     std::weak_ptr<HBSwipeableCell> parentCell,
                                                                     Selector utilityButtonSelector);
  static std::shared_ptr<HBUtilityButtonView> initWithFrame(const platform::Rect& frame, HBUtilityButtons buttons,
                                                            std::weak_ptr<HBSwipeableCell> parentCell,
                                                            Selector utilityButtonSelector);

  const HBUtilityButtons& utilityButtons() const { return utilityButtons_; }
  float utilityButtonWidth() const { return utilityButtonWidth_; }
  // The strip's width: every button side by side.
  double utilityButtonsWidth() const;
  // Puts button i at (i x width, 0, width, the strip's height), tagged i, touch-down
  // calling the row.
  void populateUtilityButtons();

  // 90 points a button while the buttons take no more than 260 together; past that they
  // share the 260.
  static float calculateUtilityButtonWidth(std::size_t count);
  static constexpr float kButtonWidth = 90;
  static constexpr float kMaxStripWidth = 260;

  HBUtilityButtonView(const platform::Rect& frame, HBUtilityButtons buttons, std::weak_ptr<HBSwipeableCell> parentCell,
                      Selector utilityButtonSelector);

 private:
  HBUtilityButtons utilityButtons_;
  float utilityButtonWidth_;
  std::weak_ptr<HBSwipeableCell> parentCell_;
  Selector utilityButtonSelector_;
};
