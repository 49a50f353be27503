#pragma once
// The application: its key window and the status bar's look.
#include <memory>

namespace platform::ui {

class Window;

enum class StatusBarStyle { Default = 0, LightContent = 1 };

class Application {
 public:
  static Application& sharedApplication();

  std::shared_ptr<Window> keyWindow() const { return keyWindow_; }
  void setKeyWindow(const std::shared_ptr<Window>& w);

  StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
  void setStatusBarStyle(StatusBarStyle s, bool animated = false);
  bool isStatusBarHidden() const { return statusBarHidden_; }
  void setStatusBarHidden(bool h, bool animated = false);

  // Forgets the window and the status-bar settings (tests).
  void reset();

 private:
  Application();
  std::shared_ptr<Window> keyWindow_;
  StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
  bool statusBarHidden_ = false;
};

}  // namespace platform::ui
