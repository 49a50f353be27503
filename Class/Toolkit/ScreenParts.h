#pragma once
// Small pieces that form screens build alike: a scrolling content area over the whole
// screen, and the view of the bar's right button (the save button of a form).
#include <memory>

#include "platform/graphics/color.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace ScreenParts {

// A scroll view filling `root` (and following its size) in the background colour, with
// content `contentHeight` points high and as wide as `root`.
std::shared_ptr<platform::ui::ScrollView> addScrollingContent(platform::ui::View& root,
                                                              const platform::Color& background,
                                                              double contentHeight);

// The view of the screen's right bar item; null when it has none or the item is no view.
std::shared_ptr<platform::ui::View> rightBarButtonView(platform::ui::ViewController& screen);

}  // namespace ScreenParts
