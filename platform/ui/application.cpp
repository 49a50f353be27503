#include "platform/ui/application.h"

#include <utility>

#include "platform/foundation/main_loop.h"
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
  if (!assignIfChanged(statusBarStyle_, s)) return;
  markDisplayChanged();
}

void Application::setStatusBarHidden(bool h, bool) {
  if (!assignIfChanged(statusBarHidden_, h)) return;
  markDisplayChanged();
}

void Application::afterFirstFrame(std::weak_ptr<const void> owner, std::function<void()> fn) {
  if (!framesDrawnByBackEnd_ || firstFrameDrawn_) return MainLoop::main().post(std::move(owner), std::move(fn));
  afterFirstFrame_.emplace_back(std::move(owner), std::move(fn));
}

void Application::setFramesDrawnByBackEnd(bool drawn) {
  framesDrawnByBackEnd_ = drawn;
  firstFrameDrawn_ = false;
  if (!drawn) firstFrameDrawn();
}

void Application::firstFrameDrawn() {
  if (firstFrameDrawn_ && afterFirstFrame_.empty()) return;
  firstFrameDrawn_ = true;
  for (auto& [owner, fn] : std::exchange(afterFirstFrame_, {})) MainLoop::main().post(std::move(owner), std::move(fn));
}

void Application::reset() {
  if (keyWindow_) keyWindow_->cancelAllTouches();
  keyWindow_.reset();
  statusBarStyle_ = StatusBarStyle::Default;
  statusBarHidden_ = false;
}

}  // namespace platform::ui
