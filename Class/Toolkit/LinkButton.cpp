/*
 * Builds a link button with the given frame and title, the look's title colour in the normal state
 * and its pressed colour while highlighted, its title in 15-point Verdana and aligned as asked;
 * each call makes a new button.
 */
#include "Toolkit/LinkButton.h"

#include "platform/graphics/font.h"

using namespace platform;
using namespace platform::ui;

namespace {
constexpr const char* kFont = "Verdana";
constexpr double kFontSize = 15;
}  // namespace

std::shared_ptr<Button> makeLinkButton(const Rect& frame, const std::string& title, const LinkButtonLook& look,
                                       ContentHorizontalAlignment alignment) {
  auto button = std::make_shared<Button>(frame);
  button->setTitle(title, ControlState::Normal);
  button->setTitleColor(look.title, ControlState::Normal);
  button->setTitleColor(look.pressed, ControlState::Highlighted);
  button->titleLabel()->setFont(Font::named(kFont, kFontSize));
  button->setContentHorizontalAlignment(alignment);
  return button;
}
