/*
 * Builds a scroll view over a root view, with the background colour on both, and looks up the
 * custom view of a screen's right bar item.
 */
#include "Toolkit/ScreenParts.h"

#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

namespace ScreenParts {

std::shared_ptr<ScrollView> addScrollingContent(View& root, const Color& background, double contentHeight) {
  root.setBackgroundColor(background);
  auto scroll = std::make_shared<ScrollView>(root.bounds());
  scroll->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  scroll->setBackgroundColor(background);
  scroll->setContentSize({root.bounds().width(), contentHeight});
  root.addSubview(scroll);
  return scroll;
}

std::shared_ptr<View> rightBarButtonView(ViewController& screen) {
  const auto item = screen.navigationItem()->rightBarButtonItem();
  // Null when the navigation item has no right item; otherwise the item's custom view, which can
  // itself be null.
  return item ? item->customView() : nullptr;
}

}  // namespace ScreenParts
