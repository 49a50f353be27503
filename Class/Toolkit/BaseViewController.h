#pragma once
// The screen every full screen derives from: one look for the navigation bar and its
// buttons, a swipe that goes back one screen, the loading and prompt overlays, the
// presentation of request failures by error code, the reload flag for a parent screen and
// the network reachability test.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Core/ManagerDelegate.h"
#include "Toolkit/PictureOperatorDelegate.h"
#include "platform/foundation/object.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_overlay.h"
#include "platform/ui/view_controller.h"

// ManagerDelegate is a virtual base here and in every feature delegate, so a screen that
// is also a feature manager's delegate has one set of its methods: the failure
// presentation below is what every manager reaches. Every screen is also a picture
// operator's delegate: its overlays are what the video path shows and hides.
class BaseViewController : public platform::ui::ViewController,
                           public virtual ManagerDelegate,
                           public PictureOperatorDelegate,
                           public platform::ui::ProgressOverlayDelegate,
                           public platform::ui::GestureRecognizerDelegate,
                           public platform::ui::AlertViewDelegate {
 public:
  // What a bar button calls; the sender is the button or the bar item.
  using Action = std::function<void(platform::Object& sender)>;

  BaseViewController();

  // Common set-up; screens call it first from their own viewDidLoad.
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Look and navigation.
  void setNavigationTitle(const std::string& text);
  // An image button as the left (right) item of the bar, drawn at half the image's size
  // against the bar's outer edge; `select` runs on touch up inside while `target` lives.
  void setleftBtn(const std::string& imageName, const std::string& imageNameHighlighted, Action select,
                  std::weak_ptr<const void> target);
  void setrightBtn(const std::string& imageName, const std::string& imageNameHighlighted, Action select,
                   std::weak_ptr<const void> target);
  // A text item as the right item of the bar.
  void setrightBtn(const std::string& title, Action select, std::weak_ptr<const void> target);
  void back(platform::Object* sender = nullptr);
  void backToHome(platform::Object* sender = nullptr);
  // What a swipe to the right (left) does: back one screen (nothing).
  virtual void goLeft();
  virtual void goRight();
  bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer& recognizer) override;
  void handlePanFrom(platform::ui::PanGestureRecognizer& recognizer);
  // Makes the swipe-back recogniser.
  void viewawakeFromNib();

  // Overlays.
  void showLoadingViewWithText(const std::string& text) override;
  void showLoadingViewWithText(const std::string& text, const std::optional<std::string>& detailText);
  void hideLoadingView() override;
  void showPrompt(const std::string& text);
  // A check-mark prompt that hides itself 2 s later.
  void showConfirmPrompt(const std::string& text);
  void hidePromptView() override;
  void hudWasHidden(platform::ui::ProgressOverlay& overlay) override {}

  // The failure side of ManagerDelegate.
  void requestFailed(const std::string& text, std::int32_t errorCode) override;
  void requestFailed(const std::string& text) override;
  void finishGetNSString(const std::string& text) override;
  void loginFailed() override;
  // Called after either failure alert is shown.
  virtual void failedToLoad() {}
  // Screens that show alerts of their own call this first, then act on their tags.
  void alertViewDidDismissWithButtonIndex(platform::ui::AlertView& alert, int buttonIndex) override {}

  bool isNeedDisplay() const { return isNeedDisplay_; }
  void setIsNeedDisplay(bool flag) { isNeedDisplay_ = flag; }
  bool isNetworkNotReachable() const;

  // Overlay geometry: the strip at the top of the screen's view the overlays leave free.
  static constexpr double kOverlayTopPhone = 88;
  static constexpr double kOverlayTopPad = 100;

 protected:
  std::shared_ptr<platform::ui::ProgressOverlay> hudView;   // the loading overlay, when shown
  std::shared_ptr<platform::ui::ProgressOverlay> phudView;  // the prompt overlay, when shown
  float yThreshHold = 0;
  std::shared_ptr<platform::ui::Label> pageTitleLabel;
  float xOffSet = 0;  // horizontal translation of the swipe in progress (key window)
  std::shared_ptr<platform::ui::PanGestureRecognizer> navigationRecognizer;
  bool isChange = false;     // a swipe began and its first movement is still to come
  bool isFristPage = false;  // the screen takes no swipe-back gesture
  bool isTestingNetwork = false;

 private:
  std::shared_ptr<platform::ui::ProgressOverlay> makeOverlay();
  void showNewPrompt(const std::string& text);
  void setBarImageButton(bool left, const std::string& imageName, const std::string& imageNameHighlighted,
                         Action select, std::weak_ptr<const void> target);

  bool isNeedDisplay_ = false;
};
