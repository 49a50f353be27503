/*
 * Turns one tracked touch into control events and keeps the highlighted, enabled and selected
 * state that drawing reads. touchesBegan claims the first touch of a new gesture and records its
 * identifier; moved, ended and cancelled act only on that identifier, so other fingers are ignored
 * while one is tracked. Each state setter returns early when nothing changes and otherwise calls
 * stateChanged, which by default asks for a redraw. Events go out through targets_, and every path
 * that sends them first holds the result of self() in a local until the send is over.
 */
#include "platform/ui/control.h"

#include "platform/ui/gesture_recognizer.h"

namespace platform::ui {

void Control::addTarget(std::weak_ptr<const void> target, Action action, unsigned events) {
  targets_.add(std::move(target), std::move(action), events);
}

void Control::removeTarget(const void* target, unsigned events) { targets_.remove(target, events); }

void Control::sendActionsForControlEvents(unsigned events) {
  // The control is kept in a local for the whole send, so actions that let go of it still run
  // against a live object.
  auto keep = self();
  targets_.send(*this, events);
}

int Control::actionCount(unsigned events) const { return targets_.count(events); }

void Control::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Disabling mid-touch drops tracking, so the rest of that touch is ignored (each touch method
  // returns early without tracking_). The highlight is cleared directly, so stateChanged runs only
  // once.
  if (!e) {
    tracking_ = false;
    highlighted_ = false;
  }
  stateChanged();
}

void Control::setSelected(bool s) {
  if (selected_ == s) return;
  selected_ = s;
  stateChanged();
}

void Control::setHighlighted(bool h) {
  if (highlighted_ == h) return;
  highlighted_ = h;
  stateChanged();
}

// The bits add up: highlighted and selected gives 1 | 4 = 5.
unsigned Control::state() const {
  unsigned s = ControlState::Normal;
  if (highlighted_) s |= ControlState::Highlighted;
  if (!enabled_) s |= ControlState::Disabled;
  if (selected_) s |= ControlState::Selected;
  return s;
}

bool Control::insideWithSlop(Point p) const {
  // A negative inset grows the bounds by 70 points on every side: for bounds 0,0,100,44, the point
  // (150, -60) still counts as inside.
  return bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
}

std::shared_ptr<View> Control::hitTest(Point p) {
  // A disabled control lets touches through to what lies under it.
  if (!enabled_) return nullptr;
  return View::hitTest(p);
}

// Only a single-tap recogniser attached to another view is refused; recognisers on this control
// and multiple taps may begin.
bool Control::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  // A single tap on a control is the control's, not a recogniser's further up.
  return !(g.isSingleTap() && g.view().get() != this);
}

void Control::touchesBegan(const TouchList& touches) {
  // While one touch is tracked, a second finger does not restart tracking; the empty check guards
  // front().
  if (!enabled_ || tracking_ || touches.empty()) return;
  auto keep = self();
  trackedTouch_ = touches.front()->identifier();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  unsigned events = ControlEvent::TouchDown;
  // A repeated tap sends both bits in one call: TouchDown | TouchDownRepeat = 3.
  if (touches.front()->tapCount() > 1) events |= ControlEvent::TouchDownRepeat;
  sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchList& touches) {
  if (!tracking_) return;
  for (auto& t : touches) {
    if (t->identifier() != trackedTouch_) continue;
    auto keep = self();
    const bool inside = insideWithSlop(t->locationInView(this));
    unsigned events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit are sent only on the crossing: a finger going from inside the slop zone to
    // outside sends TouchDragOutside | TouchDragExit.
    if (inside != touchInside_) events |= inside ? ControlEvent::TouchDragEnter : ControlEvent::TouchDragExit;
    touchInside_ = inside;
    setHighlighted(inside);
    sendActionsForControlEvents(events);
  }
}

void Control::touchesEnded(const TouchList& touches) {
  if (!tracking_) return;
  for (auto& t : touches) {
    if (t->identifier() != trackedTouch_) continue;
    auto keep = self();
    const bool inside = insideWithSlop(t->locationInView(this));
    // Tracking ends before the actions run, so they see a control that is no longer tracking.
    // Up-inside uses the same slop zone as dragging.
    tracking_ = false;
    touchInside_ = inside;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
  }
}

void Control::touchesCancelled(const TouchList& touches) {
  if (!tracking_) return;
  for (auto& t : touches) {
    if (t->identifier() != trackedTouch_) continue;
    auto keep = self();
    // touchInside_ keeps its last value; only tracking and the highlight are dropped.
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEvent::TouchCancel);
  }
}

}  // namespace platform::ui
