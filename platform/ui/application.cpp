#include "platform/ui/application.h"

#include "platform/foundation/resettable.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace platform::ui {

Application::Application() = default;

Application& Application::sharedApplication() {
  static Application* app = [] {
    auto* a = new Application();
    Resettable::add([a] { a->reset(); });
    return a;
  }();
  return *app;
}

void Application::setKeyWindow(const std::shared_ptr<Window>& w) {
  if (keyWindow_ == w) return;
  keyWindow_ = w;
  markDisplayChanged();
}

void Application::setStatusBarStyle(StatusBarStyle s, bool) {
  statusBarStyle_ = s;
  markDisplayChanged();
}

void Application::setStatusBarHidden(bool h, bool) {
  statusBarHidden_ = h;
  markDisplayChanged();
}

void Application::reset() {
  if (keyWindow_) keyWindow_->cancelAllTouches();
  keyWindow_.reset();
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
}

}  // namespace platform::ui
