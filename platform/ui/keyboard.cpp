/*
 * Tracks whether the simulated keyboard is up and posts will/did notifications around each slide.
 * Windows report focus changes to focusChanged, which keeps the focused input weakly and tells the
 * focus observer when the input differs. It slides only when visibility has to flip. Each slide
 * posts its "will" notification at once and its "did" notification after the animation duration,
 * on a main-loop timer. reset is registered with Resettable when the singleton is built; it
 * cancels that timer and clears all state.
 */
#include "platform/ui/keyboard.h"

#include <any>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/text_input.h"
#include "platform/ui/window.h"

namespace platform::ui {

std::optional<KeyboardInfo> KeyboardInfo::from(const Notification& n) {
  // The pointer form of any_cast yields null when the object holds another type, so other
  // notifications give nullopt.
  if (const auto* info = std::any_cast<KeyboardInfo>(&n.object)) return *info;
  return std::nullopt;
}

Keyboard& Keyboard::shared() {
  // Never deleted, so the singleton stays usable however late it is reached.
  static Keyboard* keyboard = new Keyboard();
  return *keyboard;
}

Keyboard::Keyboard() {
  Resettable::add([] { shared().reset(); });
}

Rect Keyboard::shownFrame() const {
  const Size s = Device::current().screenSize();
  // On a 320×480 screen the shown frame is (0, 264, 320, 216) and the hidden one is (0, 480, 320,
  // 216).
  return {0, s.height - kHeight, s.width, kHeight};
}

Rect Keyboard::hiddenFrame() const {
  const Size s = Device::current().screenSize();
  return {0, s.height, s.width, kHeight};
}

Rect Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

std::shared_ptr<TextInput> Keyboard::focusedInput() {
  auto window = Application::sharedApplication().keyWindow();
  if (!window) return nullptr;
  // Null when there is no key window or when its first responder is not a TextInput.
  return std::dynamic_pointer_cast<TextInput>(window->firstResponder());
}

void Keyboard::focusChanged(const std::shared_ptr<TextInput>& input) {
  // Compared before overwriting; an expired weak pointer locks to null, so focusing a new input
  // after the old one died still counts as a change.
  const bool changed = input_.lock() != input;
  input_ = input;
  if (changed && focusObserver_) focusObserver_();
  // Slides only when whether an input is focused differs from whether the keyboard is up; moving
  // focus between two inputs leaves it in place.
  if (static_cast<bool>(input) != visible_) slide(static_cast<bool>(input));
}

void Keyboard::slide(bool show) {
  // A slide that has not finished yet is overtaken: its "did" notification is not sent.
  didTimer_.cancel();
  const KeyboardInfo info{show ? hiddenFrame() : shownFrame(), show ? shownFrame() : hiddenFrame(),
                          kAnimationDuration};
  auto& center = NotificationCenter::defaultCenter();
  center.post(show ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, info);
  // Set after the "will" post, so observers still see the old visibility while handling it.
  visible_ = show;
  // The callback captures copies of info and show rather than the keyboard, and the timer is kept
  // so the next slide or reset can cancel it.
  didTimer_ = MainLoop::main().after(kAnimationDuration, [info, show] {
    NotificationCenter::defaultCenter().post(show ? kKeyboardDidShowNotification : kKeyboardDidHideNotification,
                                             info);
  });
}

void Keyboard::reset() {
  didTimer_.cancel();
  visible_ = false;
  input_.reset();
  focusObserver_ = nullptr;
}

}  // namespace platform::ui
