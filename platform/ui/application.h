#pragma once
// The application: its windows (the key window and those stacked over it), the one path of
// touches from the screen, and the status bar's look, frame and orientation.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/ui/device.h"

namespace platform {
struct Notification;
}

namespace platform::ui {

class Window;
enum class TouchPhase;

// Black opaque is the tablet's light text on a black strip.
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };


// Posted before the status bar's frame changes (a new orientation); its user information
// holds the new frame (screen coordinates) under kApplicationStatusBarFrameUserInfoKey.
inline constexpr const char* kApplicationWillChangeStatusBarFrameNotification =
    "ApplicationWillChangeStatusBarFrameNotification";
inline constexpr const char* kApplicationStatusBarFrameUserInfoKey = "StatusBarFrameUserInfoKey";

class Application {
 public:
  static Application& sharedApplication();

  std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
  void setKeyWindow(const std::shared_ptr<Window>& w);

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h, bool animated = false);

  // The status bar's frame in screen coordinates: a 20-point strip along the edge that is
  // the interface's top (empty while hidden).
  Rect statusBarFrame() const;
  // The frame the status bar has in `orientation` (hidden or not).
  static Rect statusBarFrameFor(int orientation);
  int statusBarOrientation() const { return statusBarOrientation_; }
  // Turns the status bar (an InterfaceOrientation value; others are ignored) and posts
  // kApplicationWillChangeStatusBarFrameNotification (the orientation already reads the
  // new value) before the bar is drawn turned.
  void setStatusBarOrientation(int orientation, bool animated = false);
  // How long the status bar takes to turn.
  double statusBarOrientationAnimationDuration() const { return 0.3; }
  // The frame a will-change-status-bar-frame notification carries.
  static std::optional<Rect> statusBarFrameFrom(const Notification& n);

  // The windows on screen, in the order they are drawn (lowest level first, the key window
  // first among equals).
  std::vector<std::shared_ptr<Window>> windowsOnScreen() const;
  // Lays out every window on screen (before a frame is drawn).
  void layoutWindowsIfNeeded();
  // The front-most window on screen under `screenPoint`.
  std::shared_ptr<Window> windowAt(Point screenPoint) const;
  // The one path of touches from the screen: a finger goes to the front-most window on
  // screen under the point where it went down (in that window's coordinates) and stays
  // with it until it lifts.
  void sendTouch(int id, TouchPhase phase, Point screenPoint);
  // Windows tell the application they exist (every window, so a raised one can show).
  void windowCreated(Window* w);
  void windowDestroyed(Window* w);

  // Runs `fn` on the main loop once the first frame is on screen, so that what start-up
  // does not need for it (positioning, media) waits until then; at once (posted) when that
  // frame was drawn already or no back end draws frames (tests). Skipped when `owner` died.
  void afterFirstFrame(std::weak_ptr<const void> owner, std::function<void()> fn);
  // The back end: whether it draws frames, and that it has drawn one.
  void setFramesDrawnByBackEnd(bool drawn);
  void firstFrameDrawn();

  // Forgets the window and the status-bar settings (tests).
  void reset();

 private:
  Application();
  std::shared_ptr<Window> keyWindow_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
  int statusBarOrientation_ = InterfaceOrientation::Portrait;
  std::vector<Window*> windows_;                    // every live window, main thread only
  std::map<int, std::weak_ptr<Window>> touchWindows_;  // where each finger went down
  bool framesDrawnByBackEnd_ = false;
  bool firstFrameDrawn_ = false;
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> afterFirstFrame_;
};

}  // namespace platform::ui
