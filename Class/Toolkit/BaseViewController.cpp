/*
 * Gives every screen its shared behaviour: bar look, swipe navigation, overlays and failure
 * handling. viewDidLoad styles the bar and background and makes the swipe recogniser.
 * viewDidAppear attaches it to the navigation controller's view, and viewWillDisappear detaches it
 * and hides overlays; a screen with isFristPage set skips both steps. gestureRecognizerShouldBegin
 * lets only mostly horizontal pans start, and handlePanFrom turns the pan's last x into goLeft or
 * goRight. hudView and phudView each hold at most one overlay made by makeOverlay, and
 * requestFailed picks an alert or a prompt from the error code.
 */
#include "Toolkit/BaseViewController.h"

#include <algorithm>
#include <cmath>

#include "Toolkit/Palette.h"
#include "platform/foundation/log.h"
#include "platform/foundation/main_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/image.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

using namespace platform;
using namespace platform::ui;

// The look every screen shares, in points.
namespace BaseScreenLook {
constexpr Color kBackground = Palette::kBackground;
constexpr Rect kTitle{60, 0, 200, 30};
constexpr double kTitleFontSize = 20;
constexpr Color kTitleColor = Color::white();
constexpr double kBarButtonSide = 44;
constexpr Size kOverlayMinSize{100, 100};
}  // namespace BaseScreenLook
using namespace BaseScreenLook;

namespace {
constexpr double kPromptSeconds = 2.0;

// Chooses the taller top strip the overlays leave free.
bool isPad() { return Device::current().userInterfaceIdiom() == UserInterfaceIdiom::Pad; }
}  // namespace

// Every screen takes the swipe unless a subclass sets isFristPage before it appears.
BaseViewController::BaseViewController() { isFristPage = false; }

void BaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  if (auto nav = navigationController()) {
    // The system version picks which bar background image is used.
    const char* background = Device::current().systemVersionNumber() >= 7.0 ? "bg_nav1.png" : "bg_nav.png";
    nav->navigationBar()->setBackgroundImage(Image::named(background), BarMetrics::Default);
  }
  view()->setBackgroundColor(kBackground);
  Application::sharedApplication().setStatusBarStyle(StatusBarStyle::LightContent);
  // The recogniser must exist before viewDidAppear, which attaches it only if it is set.
  viewawakeFromNib();
}

void BaseViewController::viewawakeFromNib() {
  navigationRecognizer = std::make_shared<PanGestureRecognizer>();
  navigationRecognizer->addTarget(weak_from_this(), [this](GestureRecognizer& g) {
    handlePanFrom(static_cast<PanGestureRecognizer&>(g));
  });
  navigationRecognizer->setDelegate(weakAs<GestureRecognizerDelegate>());
}

void BaseViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // A first page, or one whose recogniser was never made, attaches nothing.
  if (isFristPage || !navigationRecognizer) return;
  // The swipe lives on the navigation controller's view, so it works anywhere on screen.
  if (auto nav = navigationController()) nav->view()->addGestureRecognizer(navigationRecognizer);
}

void BaseViewController::viewWillDisappear(bool animated) {
  // Both overlays go before the screen leaves, and the reload flag is cleared on every
  // disappearance.
  hidePromptView();
  hideLoadingView();
  isNeedDisplay_ = false;
  // Detached again so the shared navigation view does not keep this screen's recogniser while
  // another screen shows.
  if (!isFristPage && navigationRecognizer)
    if (auto nav = navigationController()) nav->view()->removeGestureRecognizer(navigationRecognizer);
  ViewController::viewWillDisappear(animated);
}

// --- look and navigation ---

void BaseViewController::setNavigationTitle(const std::string& text) {
  // A new label is made on each call and replaces the bar's title view.
  auto label = std::make_shared<Label>(kTitle);
  label->setTextColor(kTitleColor);
  label->setTextAlignment(TextAlignment::Center);
  label->setBackgroundColor(Color::clear());
  label->setFont(Font::named("Verdana-Bold", kTitleFontSize));
  label->setText(text);
  navigationItem()->setTitleView(label);
}

void BaseViewController::setBarImageButton(bool left, const std::string& imageName,
                                           const std::string& imageNameHighlighted, Action select,
                                           std::weak_ptr<const void> target) {
  auto button = std::make_shared<Button>(Rect{0, 0, kBarButtonSide, kBarButtonSide});
  const Image image = Image::named(imageName);
  button->setImage(image, ControlState::Normal);
  button->setImage(Image::named(imageNameHighlighted), ControlState::Highlighted);
  // The image is drawn at half its size (a missing image measures 0), against the outer edge.
  const double w = image.size().width, h = image.size().height;
  // Worked: a 40x40 image, drawn 20x20, gives vertical (44 - 20) / 2 = 12 and side 44 - 20 = 24; a
  // missing image gives 22 and 44.
  const double vertical = std::max(0.0, (kBarButtonSide - h / 2) / 2);
  const double side = std::max(0.0, kBarButtonSide - w / 2);
  // The wide inset goes on the inner side, so a left image sits at the bar's left edge and a right
  // one at its right edge.
  button->setImageEdgeInsets(left ? EdgeInsets{vertical, 0, vertical, side} : EdgeInsets{vertical, side, vertical, 0});
  // With no `select` the button gets no target and does nothing on touch.
  if (select) button->addTarget(std::move(target), [select](Control& sender) { select(sender); }, ControlEvent::TouchUpInside);
  auto item = std::make_shared<BarButtonItem>(button);
  if (left) navigationItem()->setLeftBarButtonItem(item);
  else navigationItem()->setRightBarButtonItem(item);
}

void BaseViewController::setleftBtn(const std::string& imageName, const std::string& imageNameHighlighted,
                                    Action select, std::weak_ptr<const void> target) {
  setBarImageButton(true, imageName, imageNameHighlighted, std::move(select), std::move(target));
}

void BaseViewController::setrightBtn(const std::string& imageName, const std::string& imageNameHighlighted,
                                     Action select, std::weak_ptr<const void> target) {
  setBarImageButton(false, imageName, imageNameHighlighted, std::move(select), std::move(target));
}

void BaseViewController::setrightBtn(const std::string& title, Action select, std::weak_ptr<const void> target) {
  auto item = std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Plain, std::move(target),
                                              [select](BarButtonItem& sender) {
                                                // An empty `select` is allowed: the item then does
                                                // nothing.
                                                if (select) select(sender);
                                              });
  navigationItem()->setRightBarButtonItem(item);
}

void BaseViewController::back(Object*) {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void BaseViewController::backToHome(Object*) {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void BaseViewController::goLeft() { back(nullptr); }
void BaseViewController::goRight() {}

bool BaseViewController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
  // Only pans are filtered; any other recogniser may begin.
  if (!pan) return true;
  auto window = Application::sharedApplication().keyWindow();
  const Point t = pan->translationInView(window.get());
  // Mostly horizontal: a purely horizontal start (y 0) begins, no movement at all does not.
  const double ratio = std::fabs(t.x) / std::fabs(t.y);
  // A translation of (30, 10) gives 3 and begins; (10, 30) gives 0.33 and does not.
  return ratio > 1.0;
}

void BaseViewController::handlePanFrom(PanGestureRecognizer& recognizer) {
  switch (recognizer.state()) {
    case GestureState::Began:
      // Marks the start so only the first movement of each swipe logs its direction.
      isChange = true;
      break;
    case GestureState::Changed: {
      auto window = Application::sharedApplication().keyWindow();
      const double x = recognizer.translationInView(window.get()).x;
      // Keeps the latest translation; Ended decides from it.
      xOffSet = static_cast<float>(x);
      if (isChange) {
        isChange = false;
        if (x < 0) Log::debug("向右");
        else if (x > 0) Log::debug("向左");
      }
      break;
    }
    case GestureState::Ended:
      // Negative x (finger moved left) calls goRight, which does nothing here; positive x calls
      // goLeft, back one screen.
      if (xOffSet < 0) goRight();
      else if (xOffSet > 0) goLeft();
      break;
    default:
      break;
  }
}

// --- overlays ---

std::shared_ptr<ProgressOverlay> BaseViewController::makeOverlay() {
  auto host = view();
  const Rect b = host->bounds();
  // The overlay leaves the top strip of the screen free for touches (the bar's buttons
  // above it stay usable) and covers the rest, its box centred in what it covers.
  const double top = isPad() ? kOverlayTopPad : kOverlayTopPhone;
  // A 320x568 phone view gives an overlay from y 88 with height 480.
  auto overlay = std::make_shared<ProgressOverlay>(Rect{b.x(), b.y() + top, b.width(), b.height() - top});
  overlay->setAnimationType(ProgressOverlayAnimation::Zoom);
  overlay->setDelegate(weakAs<ProgressOverlayDelegate>());
  overlay->setMinSize(kOverlayMinSize);
  // Touches under the overlay are taken by it, so the covered part of the screen cannot be used
  // while it shows.
  overlay->setInterceptsTouches(true);
  host->addSubview(overlay);
  return overlay;
}

void BaseViewController::showLoadingViewWithText(const std::string& text) {
  showLoadingViewWithText(text, std::nullopt);
}

void BaseViewController::showLoadingViewWithText(const std::string& text, const std::optional<std::string>& detailText) {
  // Any loading or prompt overlay already showing is hidden first, so at most one overlay shows.
  if (hudView) hideLoadingView();
  if (phudView) hidePromptView();
  hudView = makeOverlay();
  hudView->setMode(ProgressOverlayMode::Indeterminate);
  hudView->setLabelText(text);
  if (detailText) hudView->setDetailsLabelText(*detailText);
  hudView->show(true);
}

void BaseViewController::hideLoadingView() {
  if (!hudView) return;
  hudView->hide(true);
  hudView.reset();
}

void BaseViewController::showNewPrompt(const std::string& text) {
  // Makes a new prompt without hiding an old one; each caller clears or checks phudView first.
  phudView = makeOverlay();
  auto check = std::make_shared<ImageView>(Image::named("37x-Checkmark.png"));
  phudView->setCustomView(check);
  phudView->setMode(ProgressOverlayMode::CustomView);
  phudView->setLabelText(text);
  phudView->show(true);
}

void BaseViewController::showPrompt(const std::string& text) {
  if (hudView) hideLoadingView();
  if (phudView) hidePromptView();
  showNewPrompt(text);
}

void BaseViewController::showConfirmPrompt(const std::string& text) {
  // An existing prompt is reused with the new text, and only in this branch is the loading overlay
  // hidden.
  if (phudView) {
    hideLoadingView();
    phudView->setLabelText(text);
    phudView->show(true);
  } else {
    showNewPrompt(text);
  }
  // Whatever prompt is showing when this comes due is hidden, a newer one included.
  MainLoop::main().after(kPromptSeconds, weak_from_this(), [this] { hidePromptView(); });
}

void BaseViewController::hidePromptView() {
  if (!phudView) return;
  phudView->hide(true);
  phudView.reset();
}

// --- failures ---

void BaseViewController::requestFailed(const std::string& text, std::int32_t errorCode) {
  hideLoadingView();
  switch (errorCode) {
    // Code 1 asks for sign-in again: a two-button alert told to this screen, tag 900, then
    // failedToLoad.
    case 1: {
      auto alert = std::make_shared<AlertView>("需要重新登录才能继续操作", "", weakAs<AlertViewDelegate>(), "现在登录",
                                               std::vector<std::string>{"确定"});
      alert->setTag(900);
      alert->show();
      failedToLoad();
      break;
    }
    case 7: {
      // Code 7 shows the text in a one-button alert with no delegate, tag 901, then failedToLoad.
      auto alert = std::make_shared<AlertView>(text, "", std::weak_ptr<AlertViewDelegate>{}, "确定");
      alert->setTag(901);
      alert->show();
      failedToLoad();
      break;
    }
    // These codes show the text exactly as given, even when it is empty.
    case 2:
    case 3:
    case 1000:
      showConfirmPrompt(text);
      break;
    default:
      // Other codes show the text, or when it is empty a fixed text: one for code 0, another for
      // every other code.
      if (!text.empty()) showConfirmPrompt(text);
      else showConfirmPrompt(errorCode != 0 ? "操作失败，请稍后再试" : "操作成功");
      break;
  }
}

void BaseViewController::requestFailed(const std::string& text) { requestFailed(text, 0); }

// Routed as code 0, so an empty text shows the code-0 text.
void BaseViewController::finishGetNSString(const std::string& text) { requestFailed(text, 0); }

void BaseViewController::loginFailed() {
  // The call that needed the sign-in is over: its wait ends here, whether or not a login
  // sheet comes to cover the screen.
  hideLoadingView();
  // Posted after the wait is hidden, so the loading overlay is already gone when observers run.
  NotificationCenter::defaultCenter().post("UserWantLogOff");
}

bool BaseViewController::isNetworkNotReachable() const {
  // True only for the NotReachable status; every other status counts as reachable.
  return net::Reachability::reachabilityForInternetConnection()->currentReachabilityStatus() ==
         net::NetworkStatus::NotReachable;
}
