#pragma once
// A text link on a form: its title alone, no background, in the link font, with a colour
// of its own while pressed. A screen's Look composes the colours; the screen places the
// button and adds its action.
#include <memory>
#include <string>

#include "platform/graphics/color.h"
#include "platform/ui/button.h"

struct LinkButtonLook {
  platform::Color title;
  platform::Color pressed;
};

std::shared_ptr<platform::ui::Button> makeLinkButton(const platform::Rect& frame, const std::string& title,
                                                     const LinkButtonLook& look,
                                                     platform::ui::ContentHorizontalAlignment alignment);
