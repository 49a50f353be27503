/*
 * Builds a grid of image buttons from the JSON entries the first time the view is attached to a
 * parent: one tile per entry, holding a button and a name label below it. Button taps go to the
 * target set as cateVC, which is looked up at tap time, so it can be set or replaced after the
 * grid is built.
 */
#include "Toolkit/checkPepoleView.h"

#include "Core/Utility.h"
#include "Toolkit/NameGrid.h"
#include "platform/graphics/image.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

using platform::Rect;
using namespace platform::ui;

namespace CheckPeopleLook {
constexpr Rect kButton{15, 15, 50, 50};
constexpr double kNameY = 65;
}  // namespace CheckPeopleLook
using namespace CheckPeopleLook;

checkPepoleView::checkPepoleView(platform::ConstructionKey<checkPepoleView>, const Rect& frame) : View(frame) {}

std::shared_ptr<checkPepoleView> checkPepoleView::initWithFrame(const Rect& frame) {
  return std::make_shared<checkPepoleView>(platform::ConstructionKey<checkPepoleView>{}, frame);
}

void checkPepoleView::didMoveToSuperview() {
  // Built once: moved to another parent, the grid keeps its tiles.
  if (superview() && !built_) build();
}

void checkPepoleView::build() {
  built_ = true;
  const nlohmann::json none = nlohmann::json::array();
  // Anything other than a JSON array counts as no entries and gives an empty grid.
  const nlohmann::json& entries = subCates_.is_array() ? subCates_ : none;
  const int count = static_cast<int>(entries.size());
  std::weak_ptr<checkPepoleView> weak = sharedAs<checkPepoleView>();
  for (int i = 0; i < count; ++i) {
    const nlohmann::json& entry = entries[static_cast<std::size_t>(i)];
    auto tile = NameGrid::makeTile(i);
    auto button = std::make_shared<Button>(kButton, ButtonType::Custom);
    // The tag is the entry's index, so the target can map the sender back to its entry.
    button->setTag(i);
    button->setBackgroundImage(platform::Image::named(Utility::legalString(Utility::valueForKey(entry, "imageName")) + ".png"),
                               ControlState::Normal);
    button->addTarget(
        weak,
        [weak](Control& sender) {
          auto grid = weak.lock();
          // When the grid or its target is gone, the tap is dropped.
          auto screen = grid ? grid->cateVC() : nullptr;
          if (screen) screen->subCateBtnAction(static_cast<Button&>(sender));
        },
        ControlEvent::TouchUpInside);
    tile->addSubview(button);
    tile->addSubview(NameGrid::makeNameLabel(kNameY, Utility::legalString(Utility::valueForKey(entry, "name"))));
    addSubview(tile);
    buttons_.push_back(button);
  }
  // Receives the tile count after all tiles are added. Entries set after this build change nothing
  // on screen, because the build runs only once.
  NameGrid::dress(*this, count);
}
