/*
 * Runs the state machine shared by gesture recognisers, plus tap, long-press, pan and pinch
 * recognisers that feed it. Subclasses turn touch callbacks into setState calls. setState checks
 * each start (Possible to Began, or straight to Ended) with the window, or the delegate when there
 * is no window. It then reports the change to the targets and, once the state is terminal and no
 * touches remain, calls resetToPossible, which runs the subclass reset. The recogniser never
 * changes touches_ itself; only its friends View and Window can. Positions are in window
 * coordinates until a view converts them.
 */
#include "platform/ui/gesture_recognizer.h"

#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/ui/window.h"

namespace platform::ui {

const char* stateName(GestureState s) {
  switch (s) {
    case GestureState::Possible: return "possible";
    case GestureState::Began: return "began";
    case GestureState::Changed: return "changed";
    case GestureState::Ended: return "ended";
    case GestureState::Cancelled: return "cancelled";
    case GestureState::Failed: return "failed";
  }
  // Reached only for a value outside the enum.
  return "";
}

namespace {
double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool isActive(GestureState s) { return s == GestureState::Began || s == GestureState::Changed; }
bool isTerminal(GestureState s) {
  return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
}  // namespace

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(std::weak_ptr<const void> target, Action action) {
  targets_.add(std::move(target), std::move(action));
}

void GestureRecognizer::removeTarget(const void* target) { targets_.remove(target); }

void GestureRecognizer::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!e) {
    // An active gesture is cancelled and reported. A possible one with fingers down fails without
    // a report. With no fingers down it stays Possible.
    if (isActive(state_)) setState(GestureState::Cancelled);
    else if (state_ == GestureState::Possible && !touches_.empty()) setState(GestureState::Failed);
  }
}

Point GestureRecognizer::locationInView(const View* v) const {
  // No touches gives the origin rather than dividing by zero. With touches at (0,0) and (10,20),
  // the centroid is (5,10).
  if (touches_.empty()) return {0, 0};
  Point sum{0, 0};
  for (auto& t : touches_) {
    const Point p = t->locationInView(v);
    sum.x += p.x;
    sum.y += p.y;
  }
  const double n = static_cast<double>(touches_.size());
  return {sum.x / n, sum.y / n};
}

void GestureRecognizer::touchesCancelled(const TouchList&) {
  // Cancelled touches end an active gesture with a report and fail a possible one silently. A
  // finished gesture is left alone, because setState ignores it.
  if (isActive(state_)) setState(GestureState::Cancelled);
  else if (state_ == GestureState::Possible) setState(GestureState::Failed);
}

void GestureRecognizer::attachTo(View* v) {
  if (v) {
    // If the view is not owned by a shared_ptr, the lock is empty and so is view_.
    view_ = std::static_pointer_cast<View>(v->weak_from_this().lock());
    return;
  }
  view_.reset();
  // Taken off its view in the middle of a gesture: it quietly stops.
  if (!isTerminal(state_) && state_ != GestureState::Possible) state_ = GestureState::Cancelled;
  if (touches_.empty()) resetToPossible();
}

void GestureRecognizer::setState(GestureState s) {
  // shared_from_this needs the recogniser to be owned by a shared_ptr. The local keeps it alive
  // while its actions run.
  auto keep = shared_from_this();
  const GestureState old = state_;
  // Possible to Ended also counts as a beginning, because a tap is recognised without passing
  // through Began.
  const bool beginning = old == GestureState::Possible && (s == GestureState::Began || s == GestureState::Ended);
  if (beginning) {
    std::shared_ptr<Window> window;
    if (!touches_.empty()) window = touches_.front()->window();
    bool allowed = true;
    // When a window is found, only the window is asked here; the delegate is consulted only
    // without a window.
    if (window) allowed = window->gestureShouldBegin(*this);
    else if (auto d = delegate_.lock()) allowed = d->gestureRecognizerShouldBegin(*this);
    // A refused start fails with no report. The reset happens at once only if no fingers remain.
    if (!allowed) {
      state_ = GestureState::Failed;
      if (touches_.empty()) resetToPossible();
      return;
    }
    state_ = s;
    // The window is told after state_ has moved, so it sees Began or Ended.
    if (window) window->gestureDidBegin(*this);
  } else {
    if (isTerminal(old)) return;  // a finished gesture stays finished until reset
    // Changed is accepted only after Began or Changed; Possible to Changed is dropped.
    if (s == GestureState::Changed && !isActive(old)) return;
    state_ = s;
  }
  // Failed is never reported. Cancelled is reported only when it stops an active gesture.
  const bool report = s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
                      (s == GestureState::Cancelled && isActive(old));
  if (report) sendActions();
  if (isTerminal(state_) && touches_.empty()) resetToPossible();
}

void GestureRecognizer::sendActions() { targets_.send(*this); }

void GestureRecognizer::resetToPossible() {
  state_ = GestureState::Possible;
  reset();
}

// --- tap ---

void TapGestureRecognizer::touchesBegan(const TouchList& touches) {
  // A new finger stops the wait for a further tap.
  timeout_.cancel();
  // Later taps must land near the first one. With the first at (100,100), a second at (108,106) is
  // exactly 10 points away, not more, so it still counts.
  if (taps_ == 0) start_ = touches.front()->locationInWindow();
  else if (distance(touches.front()->locationInWindow(), start_) > kAllowableMovement) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches) {
  for (auto& t : touches)
    if (distance(t->locationInWindow(), start_) > kAllowableMovement) return setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesEnded(const TouchList&) {
  if (state() != GestureState::Possible) return;
  // With two taps required, the first lift sets taps_ to 1 and waits; the second reaches 2 and
  // recognises.
  if (++taps_ >= tapsRequired_) return setState(kGestureRecognized);
  // Wait for the next tap; none in time means no multiple tap.
  timeout_ = MainLoop::main().after(kMultiTapInterval, weakSelf(), [this] {
    if (state() == GestureState::Possible) setState(GestureState::Failed);
  });
}

void TapGestureRecognizer::reset() {
  timeout_.cancel();
  taps_ = 0;
}

// --- long press ---

void LongPressGestureRecognizer::touchesBegan(const TouchList& touches) {
  // Only the first finger starts the timer; extra fingers neither restart nor stop it.
  if (state() != GestureState::Possible || numberOfTouches() > 1) return;
  start_ = touches.front()->locationInWindow();
  timer_.cancel();
  // After the minimum press duration (0.5 s by default), a finger still down begins the press.
  timer_ = MainLoop::main().after(minimumPressDuration_, weakSelf(), [this] {
    if (state() == GestureState::Possible && numberOfTouches() > 0) setState(GestureState::Began);
  });
}

void LongPressGestureRecognizer::touchesMoved(const TouchList& touches) {
  if (state() == GestureState::Possible) {
    for (auto& t : touches)
      if (distance(t->locationInWindow(), start_) > allowableMovement_) {
        timer_.cancel();
        return setState(GestureState::Failed);
      }
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&) {
  timer_.cancel();
  // Lifting before the timer fires is a failure; lifting after it is the end.
  if (state() == GestureState::Possible) setState(GestureState::Failed);
  else if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
}

void LongPressGestureRecognizer::reset() { timer_.cancel(); }

// --- pan ---

// A movement is the same in every view but for transforms (a turned view sees a sideways
// movement as one along its own axis).
Point PanGestureRecognizer::translationInView(const View* view) const {
  // The translation is found in window coordinates, then turned into the view's.
  const Point t{current_.x - start_.x, current_.y - start_.y};
  return view ? view->vectorFromWindow(t) : t;
}

void PanGestureRecognizer::setTranslation(Point t, const View* view) {
  if (view && view->isTransformedOnScreen()) {
    // Back to window coordinates: the inverse of the view's (linear) mapping.
    const Point ex = view->vectorFromWindow({1, 0}), ey = view->vectorFromWindow({0, 1});
    const double det = ex.x * ey.y - ey.x * ex.y;
    // This inverts a linear map: with ex = (0,1) and ey = (-1,0), det = 1 and t = (3,0) becomes
    // (0,-3), which the view maps back to (3,0). A zero determinant leaves t unchanged.
    if (det != 0) t = {(t.x * ey.y - ey.x * t.y) / det, (ex.x * t.y - t.x * ex.y) / det};
  }
  // Moving the start makes the next translation read exactly t; setting (0,0) makes each report
  // the change since the last.
  start_ = {current_.x - t.x, current_.y - t.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  return view ? view->vectorFromWindow(velocity_) : velocity_;
}

// With several fingers down a pan follows their centroid; a finger joining shifts the
// start with it, so the translation does not jump.
void PanGestureRecognizer::touchesBegan(const TouchList& touches) {
  if (numberOfTouches() > 1) {
    const Point c = locationInView(nullptr);
    // The start moves by the jump in the centroid: a centroid going from (100,100) to (150,100)
    // moves the start 50 points right, so the translation holds.
    start_ = {start_.x + c.x - current_.x, start_.y + c.y - current_.y};
    current_ = lastPoint_ = c;
    return;
  }
  if (state() != GestureState::Possible) return;
  start_ = current_ = lastPoint_ = touches.front()->locationInWindow();
  lastTime_ = Clock::monotonic();
  velocity_ = {0, 0};
}

void PanGestureRecognizer::touchesMoved(const TouchList&) {
  const Point p = locationInView(nullptr);
  const double now = Clock::monotonic();
  // Velocity is updated only when time has passed, which avoids dividing by zero. It is the last
  // step's speed: 30 points in 0.1 s is 300 points per second.
  if (now > lastTime_) {
    velocity_ = {(p.x - lastPoint_.x) / (now - lastTime_), (p.y - lastPoint_.y) / (now - lastTime_)};
    lastPoint_ = p;
    lastTime_ = now;
  }
  current_ = p;
  if (state() == GestureState::Possible) {
    if (distance(current_, start_) >= kHysteresis) setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchList&) {
  // Ended reports include the final position. A lift before 10 points of travel fails the pan.
  current_ = locationInView(nullptr);
  if (state() == GestureState::Possible) setState(GestureState::Failed);
  else if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
}

void PanGestureRecognizer::reset() {
  velocity_ = {0, 0};
}

// --- pinch ---

double PinchGestureRecognizer::span() const {
  // Only the first two touches count.
  const auto& t = touches();
  if (t.size() < 2) return 0;
  return distance(t[0]->locationInWindow(), t[1]->locationInWindow());
}

void PinchGestureRecognizer::setScale(double s) {
  if (s <= 0) return;
  // The scale is span / base: keep the current span and move the base.
  const double now = span();
  // The base is recomputed so that scale reads s now. With a span of 200 and s = 1, the base is
  // 200, and a later span of 300 reads 1.5. With fewer than two fingers, only scale_ changes.
  if (now > 0) baseSpan_ = now / s;
  scale_ = s;
}

void PinchGestureRecognizer::touchesBegan(const TouchList&) {
  // Measuring starts only when the second finger comes down on a possible gesture.
  if (state() != GestureState::Possible || numberOfTouches() != 2) return;
  startSpan_ = baseSpan_ = span();
  scale_ = 1;
  velocity_ = 0;
  lastTime_ = Clock::monotonic();
}

void PinchGestureRecognizer::touchesMoved(const TouchList&) {
  // Without a base span there is no ratio, which also guards the division.
  if (numberOfTouches() < 2 || baseSpan_ <= 0) return;
  const double now = span();
  const double next = now / baseSpan_;
  const double t = Clock::monotonic();
  if (t > lastTime_) {
    // Velocity is the change in scale per second since the previous move.
    velocity_ = (next - scale_) / (t - lastTime_);
    lastTime_ = t;
  }
  scale_ = next;
  if (state() == GestureState::Possible) {
    // The pinch begins once the span has moved 8 points either way: from 100, at 92 or 108.
    if (std::abs(now - startSpan_) >= kHysteresis) setState(GestureState::Began);
  } else if (state() == GestureState::Began || state() == GestureState::Changed) {
    setState(GestureState::Changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const TouchList&) {
  if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
  // A finger lifted before the fingers moved enough: no pinch this time.
  else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PinchGestureRecognizer::reset() {
  startSpan_ = baseSpan_ = 0;
  scale_ = 1;
  velocity_ = 0;
}

}  // namespace platform::ui
