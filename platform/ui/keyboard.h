#pragma once
// The on-screen keyboard. It comes up while a text input of the key window has the focus
// and goes down when none has; screens hear it through four notifications whose object is
// a KeyboardInfo (the keyboard's frame before and after, in screen coordinates, and the
// duration of its slide). The keyboard itself is not drawn: on the desktop the real
// keyboard and input method type, and the frame tells screens what a phone would cover.
#include <memory>
#include <optional>

#include "platform/foundation/main_loop.h"
#include "platform/graphics/geometry.h"

namespace platform {
struct Notification;
}

namespace platform::ui {

class TextInput;

inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";

struct KeyboardInfo {
  Rect frameBegin;
  Rect frameEnd;
  double animationDuration = 0;

  // The info a keyboard notification carries; nothing for any other notification.
  static std::optional<KeyboardInfo> from(const Notification& n);
};

class Keyboard {
 public:
  static Keyboard& shared();

  static constexpr double kHeight = 216;              // the portrait phone keyboard
  static constexpr double kAnimationDuration = 0.25;  // its slide

  bool isVisible() const { return visible_; }
  // Where the keyboard is (screen coordinates): along the bottom of the screen while
  // visible, just below it otherwise.
  Rect frame() const;
  Rect shownFrame() const;
  Rect hiddenFrame() const;

  // The text input that has the focus in the key window, if any.
  static std::shared_ptr<TextInput> focusedInput();

  // Called by the window whenever its focus changed: shows or hides the keyboard.
  void focusChanged(const std::shared_ptr<TextInput>& input);
  // Told whenever the focused input changes (the back end resets the input method).
  void setFocusObserver(std::function<void()> observer) { focusObserver_ = std::move(observer); }

  // Down at once, no notifications (tests).
  void reset();

 private:
  Keyboard();
  void slide(bool show);

  bool visible_ = false;
  std::weak_ptr<TextInput> input_;
  Timer didTimer_;
  std::function<void()> focusObserver_;
};

}  // namespace platform::ui
