#pragma once
// Popovers: a content screen shown in a small rounded panel whose arrow points at a
// rectangle of a view. The panel goes on the side the permitted arrow directions allow and
// where it fits. A transparent backdrop over the rest of the window takes every touch
// outside the panel: a touch there asks the delegate whether the popover may go, closes it
// and tells the delegate. Closing by code tells the delegate nothing.
#include <memory>

#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ViewController;
class PopoverController;

// Arrow directions (bits): the arrow points up when the panel is below the rectangle.
namespace PopoverArrowDirection {
constexpr unsigned Up = 1 << 0;
constexpr unsigned Down = 1 << 1;
constexpr unsigned Left = 1 << 2;
constexpr unsigned Right = 1 << 3;
constexpr unsigned Any = Up | Down | Left | Right;
constexpr unsigned Unknown = ~0u;
}  // namespace PopoverArrowDirection

// Both methods are optional.
class PopoverControllerDelegate {
 public:
  virtual ~PopoverControllerDelegate() = default;
  // Asked when the user touches outside the panel; NO keeps the popover up.
  virtual bool popoverControllerShouldDismissPopover(PopoverController& popover) { return true; }
  // After a touch outside closed the popover (not after dismissPopoverAnimated).
  virtual void popoverControllerDidDismissPopover(PopoverController& popover) {}
};

class PopoverController : public Object {
 public:
  explicit PopoverController(std::shared_ptr<ViewController> content);
  ~PopoverController() override;
  PopoverController(const PopoverController&) = delete;
  PopoverController& operator=(const PopoverController&) = delete;

  const std::shared_ptr<ViewController>& contentViewController() const { return content_; }
  std::shared_ptr<PopoverControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PopoverControllerDelegate> d) { delegate_ = std::move(d); }
  // The content's size inside the panel; until set, the size of the content screen's view.
  Size popoverContentSize() const;
  void setPopoverContentSize(Size s) { contentSize_ = s; }

  bool isPopoverVisible() const { return visible_; }
  // The side the arrow points to while shown (Unknown while hidden).
  unsigned popoverArrowDirection() const { return visible_ ? direction_ : PopoverArrowDirection::Unknown; }

  // Shows the panel in the window of `view`, its arrow at `rect` (in `view`'s coordinates).
  // Permitted directions of 0 count as any. Showing an already shown popover moves it.
  void presentPopoverFromRect(const Rect& rect, const std::shared_ptr<View>& view, unsigned permittedArrowDirections,
                              bool animated);
  void dismissPopoverAnimated(bool animated);

  // The panel (arrow included) and the backdrop while shown; null before the first showing.
  std::shared_ptr<View> panel() const;
  const std::shared_ptr<View>& backdrop() const { return backdrop_; }

  // Where a panel for content of `content` size goes, its arrow at `anchor`, inside `area`
  // (window coordinates): the first permitted side (up, down, left, right) where it fits,
  // else the permitted side with the most room, kept inside the area as far as it goes.
  struct Placement {
    Rect body;         // the rounded panel without the arrow
    unsigned direction = PopoverArrowDirection::Up;
    Point arrowTip;    // where the arrow points
  };
  static Placement place(const Rect& anchor, Size content, unsigned permitted, const Rect& area);

 private:
  class Panel;
  class Backdrop;
  friend class Backdrop;
  void touchedOutside();
  void removeViews();

  std::shared_ptr<ViewController> content_;
  std::weak_ptr<PopoverControllerDelegate> delegate_;
  Size contentSize_;
  bool visible_ = false;
  unsigned direction_ = PopoverArrowDirection::Up;
  std::shared_ptr<Panel> panel_;
  std::shared_ptr<View> backdrop_;
};

}  // namespace platform::ui
