/*
 * Keeps the process-wide application state: the key window, a registry of every live window, the
 * status bar's style, visibility and orientation, and the work waiting for the first frame.
 * Windows register themselves through windowCreated and windowDestroyed. windowsOnScreen turns
 * that registry into draw order, and windowAt and sendTouch walk it front to back to route each
 * finger to a single window. Changes to the key window or the status bar call markDisplayChanged,
 * and reset restores the defaults between tests.
 */
#include "platform/ui/application.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/ui/device.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

Application::Application() = default;

// Created on first use and never deleted. Its reset is registered with Resettable once, at
// creation.
Application& Application::sharedApplication() {
  static Application* app = [] {
    auto* a = new Application();
    Resettable::add([a] { a->reset(); });
    return a;
  }();
  return *app;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
  // Setting the same window again does nothing, so no redraw is requested.
  if (keyWindow_ == w) return;
  keyWindow_ = w;
  markDisplayChanged();
}

void Application::setStatusBarStyle(StatusBarStyle s, bool) {
  if (!assignIfChanged(statusBarStyle_, s)) return;
  markDisplayChanged();
}

void Application::setStatusBarHidden(bool h, bool) {
  if (!assignIfChanged(statusBarHidden_, h)) return;
  markDisplayChanged();
}

Rect Application::statusBarFrameFor(int orientation) {
  const Size screen = Device::current().screenSize();
  const double h = Device::kStatusBarHeight;
  // With a 320x480 screen and a 20-point bar, upside down gives {0, 460, 320, 20}, landscape right
  // {300, 0, 20, 480} and landscape left {0, 0, 20, 480}. Any other value gets the top strip.
  switch (orientation) {
    case InterfaceOrientation::PortraitUpsideDown: return {0, screen.height - h, screen.width, h};
    case InterfaceOrientation::LandscapeRight: return {screen.width - h, 0, h, screen.height};
    case InterfaceOrientation::LandscapeLeft: return {0, 0, h, screen.height};
    default: return {0, 0, screen.width, h};
  }
}

Rect Application::statusBarFrame() const {
  if (statusBarHidden_) return {};
  return statusBarFrameFor(statusBarOrientation_);
}

void Application::setStatusBarOrientation(int orientation, bool) {
  // Values outside Portrait..LandscapeLeft, and the current orientation, return without posting or
  // redrawing.
  if (orientation < InterfaceOrientation::Portrait || orientation > InterfaceOrientation::LandscapeLeft) return;
  if (orientation == statusBarOrientation_) return;
  const Rect next = statusBarFrameFor(orientation);
  // Observers already read the new orientation, so that what follows the bar can turn
  // with it before it is drawn turned.
  statusBarOrientation_ = orientation;
  // The frame travels as a four-number array of x, y, width and height, the form
  // statusBarFrameFrom reads back.
  NotificationCenter::defaultCenter().post(
      kApplicationWillChangeStatusBarFrameNotification, {},
      {{kApplicationStatusBarFrameUserInfoKey, {next.x(), next.y(), next.width(), next.height()}}});
  markDisplayChanged();
}

std::optional<Rect> Application::statusBarFrameFrom(const Notification& n) {
  // Another notification name, a missing key, or an array that is not exactly four numbers gives
  // nullopt, never a partial frame.
  if (n.name != kApplicationWillChangeStatusBarFrameNotification || !n.userInfo.is_object()) return std::nullopt;
  auto it = n.userInfo.find(kApplicationStatusBarFrameUserInfoKey);
  if (it == n.userInfo.end() || !it->is_array() || it->size() != 4) return std::nullopt;
  for (const auto& v : *it)
    if (!v.is_number()) return std::nullopt;
  return Rect{(*it)[0].get<double>(), (*it)[1].get<double>(), (*it)[2].get<double>(), (*it)[3].get<double>()};
}

void Application::windowCreated(Window* w) { windows_.push_back(w); }

void Application::windowDestroyed(Window* w) { std::erase(windows_, w); }

std::vector<std::shared_ptr<Window>> Application::windowsOnScreen() const {
  std::vector<std::shared_ptr<Window>> out;
  // The key window goes in first, so stable_sort keeps it below other windows of the same level.
  if (keyWindow_ && keyWindow_->isOnScreen()) out.push_back(keyWindow_);
  for (Window* w : windows_) {
    if (w == keyWindow_.get() || !w->isOnScreen()) continue;
    // A window still under construction or being torn down has no owner to share.
    if (auto held = std::static_pointer_cast<Window>(w->weak_from_this().lock())) out.push_back(held);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a->windowLevel() < b->windowLevel(); });
  return out;
}

void Application::layoutWindowsIfNeeded() {
  if (keyWindow_) keyWindow_->layoutIfNeeded();
  for (const auto& w : windowsOnScreen()) w->layoutIfNeeded();
}

std::shared_ptr<Window> Application::windowAt(Point screenPoint) const {
  const auto windows = windowsOnScreen();
  // Walks from front to back. The key window is taken once reached, whatever the point. If it is
  // not on screen, the final fallback still returns it, possibly null.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Window& w = **it;
    // The key window spans the screen and takes whatever lies outside the others.
    if (&w == keyWindow_.get() || w.pointInside(w.pointFromSuperview(screenPoint))) return *it;
  }
  return keyWindow_;
}

void Application::sendTouch(int id, TouchPhase phase, Point screenPoint) {
  std::shared_ptr<Window> target;
  if (phase == TouchPhase::Began) {
    target = windowAt(screenPoint);
    // A finger is pinned to the window under the point where it went down. A later phase for an
    // unknown id goes to the key window.
    if (target) touchWindows_[id] = target;
  } else if (auto it = touchWindows_.find(id); it != touchWindows_.end()) {
    target = it->second.lock();
    // Ended and cancelled forget the finger even when its window is gone, in which case the touch
    // is dropped.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) touchWindows_.erase(it);
  } else {
    target = keyWindow_;
  }
  if (!target) return;
  // The key window's coordinates are the screen's.
  const Point p = target == keyWindow_ ? screenPoint : target->pointFromSuperview(screenPoint);
  target->sendTouch(id, phase, p);
}

void Application::afterFirstFrame(std::weak_ptr<const void> owner, std::function<void()> fn) {
  // The work is posted at once when no back end draws frames or the first frame is already drawn.
  // Otherwise it is queued in call order.
  if (!framesDrawnByBackEnd_ || firstFrameDrawn_) return MainLoop::main().post(std::move(owner), std::move(fn));
  afterFirstFrame_.emplace_back(std::move(owner), std::move(fn));
}

void Application::setFramesDrawnByBackEnd(bool drawn) {
  // Switching back ends starts waiting for a new first frame. Turning drawing off flushes the
  // queue at once.
  framesDrawnByBackEnd_ = drawn;
  firstFrameDrawn_ = false;
  if (!drawn) firstFrameDrawn();
}

void Application::firstFrameDrawn() {
  if (firstFrameDrawn_ && afterFirstFrame_.empty()) return;
  firstFrameDrawn_ = true;
  // firstFrameDrawn_ is set and the queue emptied before posting, so work requested from those
  // callbacks is posted directly instead of being queued again.
  for (auto& [owner, fn] : std::exchange(afterFirstFrame_, {})) MainLoop::main().post(std::move(owner), std::move(fn));
}

void Application::reset() {
  // Touches on the key window are cancelled before it is dropped. The window registry, the
  // first-frame flags and the queue are left as they are.
  if (keyWindow_) keyWindow_->cancelAllTouches();
  keyWindow_.reset();
  touchWindows_.clear();
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
  statusBarOrientation_ = InterfaceOrientation::Portrait;
}

}  // namespace platform::ui
