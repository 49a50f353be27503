#pragma once
// A window of its own laid exactly over the status bar: one line of text with an activity
// indicator at its left, a progress strip growing from the left edge behind the text, and a
// close button "X" at the right that runs an action block. Modes: a plain message, a
// message with the indicator turning, a message that dismisses itself after a time (the
// success and error forms) and progress. One shared overlay serves the process; every
// operation also exists as a class operation on it (QNStatusBarOverlay::Shared). It follows
// the status bar's orientation and style. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/construction_key.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

class QNStatusBarOverlay : public platform::ui::Window {
 public:
  using ActionBlock = std::function<void()>;
  using Completion = std::function<void()>;

  // How shows and hides are animated.
  static constexpr int kAnimationFromTop = 1;
  static constexpr int kAnimationFade = 2;

  // A new overlay over the status bar, hidden until a show.
  static std::shared_ptr<QNStatusBarOverlay> make();
  // The overlay of the process, made on first use; it lives for the rest of the process.
  static std::shared_ptr<QNStatusBarOverlay> shared();
  ~QNStatusBarOverlay() override;

  void showWithMessage(const std::string& message, bool loading, bool animated);
  void showWithMessage(const std::string& message, bool animated);
  void showLoadingWithMessage(const std::string& message, bool animated);
  void setMessage(const std::string& message, bool animated);
  void setProgress(float progress, bool animated);
  void setProgress(float progress);
  void showActivity(bool show, bool animated);
  // The timed forms: shown now, dismissed `duration` seconds later (the status changes
  // nothing of the look). A pending dismissal is never cancelled.
  void showSuccessWithMessage(const std::string& message, double duration, bool animated);
  void showErrorWithMessage(const std::string& message, double duration, bool animated);
  void showMessage(const std::string& message, int status, double duration, bool animated);
  void dismissAnimated(bool animated);
  void dismissAnimated();
  void dismiss();
  // Colours the content view, not the window.
  void setBackgroundColor(const platform::Color& color);
  // 1 and 2 (and any style on a tablet) take the dark look, the others the light one.
  void setStatusBarStyle(int style, bool animated);
  void setStatusBarStyle(int style);
  void setProgressBackgroundColor(const platform::Color& color);
  platform::Color progressBackgroundColor() const;

  void didPressOnView(platform::ui::Control& sender);
  void willRotateScreen(const platform::Notification& notification);
  void rotateStatusBarWithFrame(const platform::Rect& frame);
  void rotateStatusBarAnimatedWithFrame(const platform::Rect& frame);

  // Animates a part with the type in `animation` (1 from the top, 2 fade; any other type
  // does nothing at all and its completion never runs).
  void animatateview(const std::shared_ptr<platform::ui::View>& view, bool show, Completion completion);
  void animatateview(const std::shared_ptr<platform::ui::View>& view, int type, bool show, Completion completion);
  void fadeAnimatateview(const std::shared_ptr<platform::ui::View>& view, bool show, Completion completion);
  void fromTopAnimatateview(const std::shared_ptr<platform::ui::View>& view, bool show, Completion completion);
  void initializeToDefaultState();

  float progress() const { return progress_; }
  int animation() const { return animation_; }
  void setAnimation(int animation) { animation_ = animation; }
  const ActionBlock& actionBlock() const { return actionBlock_; }
  void setActionBlock(ActionBlock block) { actionBlock_ = std::move(block); }
  const std::shared_ptr<platform::ui::View>& progressView() const { return progressView_; }
  const std::shared_ptr<platform::ui::ActivityIndicatorView>& activityView() const { return activityView_; }
  const std::shared_ptr<platform::ui::Label>& textLabel() const { return textLabel_; }
  const std::shared_ptr<platform::ui::View>& contentView() const { return contentView_; }
  const std::shared_ptr<platform::ui::Label>& statusLabel() const { return statusLabel_; }
  const std::shared_ptr<platform::ui::Button>& deleteBtu() const { return deleteBtu_; }

  // The class operations: each sends the same operation to shared().
  struct Shared {
    static void showWithMessage(const std::string& message, bool loading, bool animated);
    static void showWithMessage(const std::string& message, bool animated);
    static void showLoadingWithMessage(const std::string& message, bool animated);
    static void setMessage(const std::string& message, bool animated);
    static void showSuccessWithMessage(const std::string& message, double duration, bool animated);
    static void showErrorWithMessage(const std::string& message, double duration, bool animated);
    static void setAnimation(int animation);
    static void dismissAnimated(bool animated);
    static void dismissAnimated();
    static void dismiss();
    static void setProgress(float progress, bool animated);
    static void showActivity(bool show, bool animated);
    static void setBackgroundColor(const platform::Color& color);
    static void setStatusBarStyle(int style, bool animated);
    static void setActionBlock(ActionBlock block);
    static void setProgressBackgroundColor(const platform::Color& color);
  };

  explicit QNStatusBarOverlay(platform::ConstructionKey<QNStatusBarOverlay>);

 private:
  void build();
  // Shown with its parts in place: the content view visible again after an animated hide.
  void revealContent();

  std::shared_ptr<platform::ui::View> progressView_;
  float progress_ = 0;
  std::shared_ptr<platform::ui::ActivityIndicatorView> activityView_;
  std::shared_ptr<platform::ui::Label> textLabel_;
  int animation_ = kAnimationFade;
  ActionBlock actionBlock_;
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::Label> statusLabel_;
  std::shared_ptr<platform::ui::Button> deleteBtu_;
};
