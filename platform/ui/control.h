#pragma once
// Controls: states and target-action events from touches.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/target_action.h"
#include "platform/ui/view.h"

namespace platform::ui {

// States (bits): highlighted while a finger is down on it, disabled, selected.
namespace ControlState {
constexpr unsigned Normal = 0;
constexpr unsigned Highlighted = 1 << 0;
constexpr unsigned Disabled = 1 << 1;
constexpr unsigned Selected = 1 << 2;
}  // namespace ControlState

namespace ControlEvent {
constexpr unsigned TouchDown = 1 << 0;
constexpr unsigned TouchDownRepeat = 1 << 1;
constexpr unsigned TouchDragInside = 1 << 2;
constexpr unsigned TouchDragOutside = 1 << 3;
constexpr unsigned TouchDragEnter = 1 << 4;
constexpr unsigned TouchDragExit = 1 << 5;
constexpr unsigned TouchUpInside = 1 << 6;
constexpr unsigned TouchUpOutside = 1 << 7;
constexpr unsigned TouchCancel = 1 << 8;
constexpr unsigned ValueChanged = 1 << 12;
constexpr unsigned EditingDidBegin = 1 << 16;
constexpr unsigned EditingChanged = 1 << 17;
constexpr unsigned EditingDidEnd = 1 << 18;
constexpr unsigned EditingDidEndOnExit = 1 << 19;
constexpr unsigned AllTouchEvents = 0x0FFF;
constexpr unsigned AllEditingEvents = 0x000F0000;
constexpr unsigned AllEvents = 0xFFFFFFFF;
}  // namespace ControlEvent

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;

  // The action runs for each of `events` while `target` lives (an empty target: always).
  void addTarget(std::weak_ptr<const void> target, Action action, unsigned events);
  // Drops the target's actions for `events` (a null target: every target).
  void removeTarget(const void* target, unsigned events = ControlEvent::AllEvents);
  // Sends the actions registered for any of `events`.
  void sendActionsForControlEvents(unsigned events);
  // How many actions listen to `events` (tests, diagnostics).
  int actionCount(unsigned events) const;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  // A finger counts as inside this far beyond the bounds, so that it may wander a little.
  static constexpr double kTouchSlop = 70;

  void touchesBegan(const TouchList& touches) override;
  void touchesMoved(const TouchList& touches) override;
  void touchesEnded(const TouchList& touches) override;
  void touchesCancelled(const TouchList& touches) override;
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;
  std::shared_ptr<View> hitTest(Point p) override;

 protected:
  virtual void stateChanged() { setNeedsDisplay(); }

 private:
  bool insideWithSlop(Point p) const;
  TargetActionList<Control> targets_;
  bool enabled_ = true, selected_ = false, highlighted_ = false;
  bool tracking_ = false, touchInside_ = false;
  int trackedTouch_ = -1;
};

}  // namespace platform::ui
