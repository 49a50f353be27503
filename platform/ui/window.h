#pragma once
// The phone window: the root of the view tree, the one entry of touches, and the host of
// the screens (the root screen and those presented over it) below the overlays (alerts).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class ViewController;

// Windows stack by level: the screens' window at the normal level, the drawn status bar at
// the status-bar level, alerts above both.
inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
 public:
  Window();
  explicit Window(const Rect& frame);
  ~Window() override;

  // Makes this the application's key window and shows its root screen.
  void makeKeyAndVisible();
  bool isKeyWindow() const;
  bool isVisible() const { return visible_; }

  // The level the window stacks at (kWindowLevelNormal at first).
  double windowLevel() const { return level_; }
  void setWindowLevel(double level);
  // Whether the window is on screen: the key window once made visible; any other window
  // while it is not hidden and its level is above the normal one (it lies over the key
  // window, below or above the status bar by its level). Its frame and transform place it
  // on the screen.
  bool isOnScreen() const;

  std::shared_ptr<ViewController> rootViewController() const { return root_; }
  void setRootViewController(const std::shared_ptr<ViewController>& vc);

  // Screens go below the overlays; overlays (alerts, sheets, popovers) above everything.
  void addContentView(const std::shared_ptr<View>& v);
  void addOverlayView(const std::shared_ptr<View>& v);
  bool isOverlayView(const View* v) const;

  // The one path of touch input, in window coordinates. Phases of one finger share `id`.
  void sendTouch(int id, TouchPhase phase, Point location);
  // Cancels every finger on the screen (the system takes the touches away).
  void cancelAllTouches();
  int activeTouchCount() const { return static_cast<int>(touches_.size()); }

  std::shared_ptr<View> firstResponder() const { return firstResponder_.lock(); }
  // Moves the focus to `v` (the current responder resigns first and may refuse).
  bool setFirstResponder(const std::shared_ptr<View>& v);
  void clearFirstResponder() { firstResponder_.reset(); }
  // The keyboard follows the focus: up while a text input of the key window has it.
  void firstResponderChanged();

  // Gesture arbitration (recognisers call these while changing state).
  bool gestureShouldBegin(GestureRecognizer& g);
  void gestureDidBegin(GestureRecognizer& g);

 private:
  struct ActiveTouch {
    std::shared_ptr<Touch> touch;
    std::shared_ptr<View> view;                                   // hit-test result
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;  // on the view and above
    bool cancelledInView = false;
  };
  void deliverToView(ActiveTouch& at, TouchPhase phase);
  void finishSequenceIfIdle();
  std::vector<ActiveTouch*> touchesOf(const GestureRecognizer& g);

  std::shared_ptr<ViewController> root_;
  bool visible_ = false;
  double level_ = kWindowLevelNormal;
  std::vector<std::weak_ptr<View>> overlays_;
  std::map<int, ActiveTouch> touches_;
  std::vector<std::shared_ptr<GestureRecognizer>> sequenceRecognizers_;
  std::weak_ptr<View> firstResponder_;
  bool passingFocus_ = false;  // one responder resigns for another: the keyboard stays
  double lastTapTime_ = -1;
  Point lastTapPoint_;
  int lastTapCount_ = 0;
};

}  // namespace platform::ui
