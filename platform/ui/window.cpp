/*
 * Window hosts the root screen and is the single entry for touches. sendTouch creates a Touch for
 * each finger id on Began and hit-tests it. It then collects the enabled recognisers on the hit
 * view and on every superview above it. Each later phase goes first to those recognisers, then to
 * the hit view, unless a recogniser that cancels touches in its view has begun. Recognisers call
 * gestureShouldBegin and gestureDidBegin to arbitrate among those sharing a touch, and the ones
 * that finished are reset once no finger is down. Focus moves through setFirstResponder, which
 * lets the old responder refuse and updates the keyboard once per change.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/text_input.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

namespace {
// A Began counts as a repeat tap when it comes within this many seconds and this distance, in
// window coordinates, of the previous Ended touch.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 20;

// The states in which a recogniser still takes touches; sendTouch and the arbitration skip it in
// any other state.
bool watching(GestureState s) {
  return s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed;
}

// Either side's delegate may let the two run together; with no delegate, or both declining, they
// exclude each other.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
  if (auto d = a.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(a, b)) return true;
  if (auto d = b.delegate(); d && d->gestureRecognizerShouldRecognizeSimultaneouslyWith(b, a)) return true;
  return false;
}
}  // namespace

// Sized to the device's screen bounds; the constructor registers the window with the application
// and the destructor unregisters it.
Window::Window() : Window(Device::current().screenBounds()) {}
Window::Window(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::black());
  Application::sharedApplication().windowCreated(this);
}
Window::~Window() { Application::sharedApplication().windowDestroyed(this); }

void Window::setWindowLevel(double level) {
  // Only a real change does anything; it redraws when the window is on screen or sits above the
  // normal level.
  if (!assignIfChanged(level_, level)) return;
  if (isOnScreen() || level_ > kWindowLevelNormal) markDisplayChanged();
}

bool Window::isOnScreen() const {
  // The key window is on screen only after makeKeyAndVisible; its hidden flag and level are not
  // consulted.
  if (isKeyWindow()) return visible_;
  return !isHidden() && level_ > kWindowLevelNormal;
}

void Window::makeKeyAndVisible() {
  // shared_from_this requires the window to be owned by a shared_ptr.
  auto self = std::static_pointer_cast<Window>(shared_from_this());
  Application::sharedApplication().setKeyWindow(self);
  // Becomes key on every call, but the root screen gets its unanimated will-appear and did-appear
  // only on the first.
  if (visible_) return;
  visible_ = true;
  markDisplayChanged();
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

bool Window::isKeyWindow() const { return Application::sharedApplication().keyWindow().get() == this; }

void Window::setRootViewController(const std::shared_ptr<ViewController>& vc) {
  if (vc == root_) return;
  auto old = root_;
  // Loading the new view here, before any appearance call, makes viewDidLoad precede
  // viewWillAppear.
  auto newView = vc ? vc->view() : nullptr;
  if (newView) {
    newView->setFrame(bounds());
    newView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  }
  // When visible, both will-calls run before the view swap and both did-calls after it: old
  // will-disappear, new will-appear, old did-disappear, new did-appear.
  if (visible_) {
    if (old) old->beginAppearanceTransition(false, false);
    if (vc) vc->beginAppearanceTransition(true, false);
  }
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  root_ = vc;
  // Index 0 puts the root view beneath content and overlay views.
  if (newView) insertSubview(newView, 0);
  if (visible_) {
    if (old) old->endAppearanceTransition();
    if (vc) vc->endAppearanceTransition();
  }
}

void Window::addContentView(const std::shared_ptr<View>& v) {
  // Goes just below the first overlay other than v itself, so screens never cover alerts; with no
  // such overlay it goes on top.
  for (const auto& s : subviews())
    if (isOverlayView(s.get()) && s != v) return insertSubviewBelow(v, s);
  addSubview(v);
}

void Window::addOverlayView(const std::shared_ptr<View>& v) {
  // Overlays are held weakly so a removed view can be freed; expired entries are pruned before
  // each add.
  std::erase_if(overlays_, [](const std::weak_ptr<View>& w) { return w.expired(); });
  if (!isOverlayView(v.get())) overlays_.push_back(v);
  addSubview(v);
}

bool Window::isOverlayView(const View* v) const {
  for (const auto& w : overlays_)
    if (auto o = w.lock(); o && o.get() == v) return true;
  return false;
}

bool Window::setFirstResponder(const std::shared_ptr<View>& v) {
  auto current = firstResponder_.lock();
  if (current == v) return true;
  if (current) {
    // While the old responder resigns in favour of a non-null view, firstResponderChanged returns
    // early, so the keyboard is not dismissed and raised again.
    passingFocus_ = static_cast<bool>(v);
    const bool resigned = current->resignFirstResponder();
    passingFocus_ = false;
    // A refusal leaves the focus unchanged and returns false.
    if (!resigned) return false;
  }
  firstResponder_ = v;
  if (v) v->didBecomeFirstResponder();
  firstResponderChanged();
  return true;
}

void Window::firstResponderChanged() {
  if (passingFocus_) return;
  if (!isKeyWindow()) return;
  // A responder that is not a TextInput becomes null after the cast.
  Keyboard::shared().focusChanged(std::dynamic_pointer_cast<TextInput>(firstResponder_.lock()));
}


// --- touches ---

void Window::sendTouch(int id, TouchPhase phase, Point location) {
  // Holds the window alive while recognisers and views run their callbacks.
  auto keep = std::static_pointer_cast<Window>(shared_from_this());
  // Layout first, so hit testing sees current frames.
  layoutIfNeeded();
  const double now = Clock::monotonic();

  if (phase == TouchPhase::Began) {
    // A Began for an id that is still down first ends the old touch through the full Cancelled
    // path.
    if (touches_.count(id)) sendTouch(id, TouchPhase::Cancelled, touches_[id].touch->location_);
    auto touch = std::make_shared<Touch>();
    touch->id_ = id;
    touch->phase_ = TouchPhase::Began;
    touch->timestamp_ = now;
    touch->location_ = touch->previous_ = location;
    touch->window_ = keep;
    // Example: the last Ended touch was at t=10.00, (100,100), count 1; a Began at t=10.30,
    // (110,110) is 0.30 s and about 14.1 away, so tapCount becomes 2. lastTapTime_ starts at -1,
    // so the first touch counts 1.
    const bool repeat = lastTapTime_ >= 0 && now - lastTapTime_ <= kMultiTapInterval &&
                        std::hypot(location.x - lastTapPoint_.x, location.y - lastTapPoint_.y) <= kMultiTapDistance;
    touch->tapCount_ = repeat ? lastTapCount_ + 1 : 1;
    auto hit = hitTest(location);
    // When nothing is hit, the window itself takes the touch.
    if (!hit) hit = keep;
    touch->view_ = hit;

    ActiveTouch at;
    at.touch = touch;
    at.view = hit;
    // Collected from the hit view outward, so inner recognisers come first; disabled, finished, or
    // delegate-declined ones are left out.
    for (std::shared_ptr<View> v = hit; v; v = v->superview()) {
      for (const auto& g : v->gestureRecognizers()) {
        if (!g->isEnabled() || !watching(g->state())) continue;
        if (auto d = g->delegate(); d && !d->gestureRecognizerShouldReceiveTouch(*g, *touch)) continue;
        at.recognizers.push_back(g);
      }
    }
    for (auto& g : at.recognizers) {
      g->touches_.push_back(touch);
      // Each recogniser is kept once for the reset after the last finger lifts.
      if (std::find(sequenceRecognizers_.begin(), sequenceRecognizers_.end(), g) == sequenceRecognizers_.end())
        sequenceRecognizers_.push_back(g);
    }
    auto& stored = touches_[id] = std::move(at);
    // A copy, because callbacks can re-enter sendTouch and change touches_; the entry is looked up
    // again before delivery.
    const auto recognizers = stored.recognizers;
    for (auto& g : recognizers)
      if (g->view() && watching(g->state())) g->touchesBegan({touch});
    if (touches_.count(id)) deliverToView(touches_[id], TouchPhase::Began);
    return;
  }

  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  auto touch = it->second.touch;
  touch->previous_ = touch->location_;
  touch->location_ = location;
  touch->phase_ = phase;
  touch->timestamp_ = now;
  const auto recognizers = it->second.recognizers;
  for (auto& g : recognizers) {
    if (!g->view() || !watching(g->state())) continue;
    switch (phase) {
      case TouchPhase::Moved:
      case TouchPhase::Stationary: g->touchesMoved({touch}); break;
      case TouchPhase::Ended: g->touchesEnded({touch}); break;
      case TouchPhase::Cancelled: g->touchesCancelled({touch}); break;
      default: break;
    }
  }
  // Looked up again: a recogniser callback may already have ended this touch.
  it = touches_.find(id);
  if (it == touches_.end()) return;
  deliverToView(it->second, phase);

  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
    // Only an Ended touch becomes the last tap, so a cancelled touch never counts toward a repeat.
    for (auto& g : recognizers) std::erase(g->touches_, touch);
    touches_.erase(id);
    if (phase == TouchPhase::Ended) {
      lastTapTime_ = now;
      lastTapPoint_ = location;
      lastTapCount_ = touch->tapCount_;
    }
    finishSequenceIfIdle();
  }
}

void Window::deliverToView(ActiveTouch& at, TouchPhase phase) {
  // Once gestureDidBegin has cancelled the touch in its view, that view hears nothing more, not
  // even Ended.
  if (at.cancelledInView || !at.view) return;
  auto view = at.view;
  const TouchList list{at.touch};
  switch (phase) {
    case TouchPhase::Began: view->touchesBegan(list); break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary: view->touchesMoved(list); break;
    case TouchPhase::Ended: view->touchesEnded(list); break;
    case TouchPhase::Cancelled: view->touchesCancelled(list); break;
  }
}

void Window::finishSequenceIfIdle() {
  // Runs only after the last finger lifts; recognisers still Possible, Began or Changed are left
  // as they are.
  if (!touches_.empty()) return;
  const auto list = std::move(sequenceRecognizers_);
  // A moved-from vector is valid but unspecified; clear makes it empty.
  sequenceRecognizers_.clear();
  for (auto& g : list) {
    const auto s = g->state();
    if (s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed) g->resetToPossible();
  }
}

void Window::cancelAllTouches() {
  // Ids and locations are copied first, because each Cancelled erases its entry from touches_.
  std::vector<std::pair<int, Point>> ids;
  for (auto& [id, at] : touches_) ids.emplace_back(id, at.touch->location_);
  for (auto& [id, p] : ids) sendTouch(id, TouchPhase::Cancelled, p);
}

std::vector<Window::ActiveTouch*> Window::touchesOf(const GestureRecognizer& g) {
  // The pointers are valid only until an entry of touches_ is erased.
  std::vector<ActiveTouch*> out;
  for (auto& [id, at] : touches_)
    if (std::find_if(at.recognizers.begin(), at.recognizers.end(), [&](auto& r) { return r.get() == &g; }) !=
        at.recognizers.end())
      out.push_back(&at);
  return out;
}

// Refused when any shared touch's hit view refuses, or when another recogniser on it already holds
// it (Began or Changed) and the two cannot run together; the delegate is asked last.
bool Window::gestureShouldBegin(GestureRecognizer& g) {
  for (ActiveTouch* at : touchesOf(g)) {
    if (at->view && !at->view->gestureRecognizerShouldBegin(g)) return false;
    for (auto& other : at->recognizers) {
      if (other.get() == &g) continue;
      const auto s = other->state();
      const bool holds = s == GestureState::Began || s == GestureState::Changed;
      if (holds && !simultaneous(g, *other)) return false;
    }
  }
  if (auto d = g.delegate(); d && !d->gestureRecognizerShouldBegin(g)) return false;
  return true;
}

void Window::gestureDidBegin(GestureRecognizer& g) {
  for (ActiveTouch* at : touchesOf(g)) {
    // Iterates a copy so state changes cannot disturb the loop; every other Possible recogniser
    // fails unless the two may run together.
    for (auto& other : std::vector<std::shared_ptr<GestureRecognizer>>(at->recognizers)) {
      if (other.get() == &g || other->state() != GestureState::Possible) continue;
      if (!simultaneous(g, *other)) other->setState(GestureState::Failed);
    }
  }
  if (!g.cancelsTouchesInView()) return;
  // Each hit view hears touchesCancelled once per touch; later phases then reach only the
  // recognisers.
  for (ActiveTouch* at : touchesOf(g)) {
    if (at->cancelledInView) continue;
    at->cancelledInView = true;
    if (at->view) at->view->touchesCancelled({at->touch});
  }
}

}  // namespace platform::ui
