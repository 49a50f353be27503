#pragma once
// The application: its key window and the status bar's look.
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class Window;

// Black opaque is the tablet's light text on a black strip.
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };

class Application {
 public:
  static Application& sharedApplication();

  std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
  void setKeyWindow(const std::shared_ptr<Window>& w);

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h, bool animated = false);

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
  bool framesDrawnByBackEnd_ = false;
  bool firstFrameDrawn_ = false;
  std::vector<std::pair<std::weak_ptr<const void>, std::function<void()>>> afterFirstFrame_;
};

}  // namespace platform::ui
