#include "Home/SignInSheetBase.h"

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

namespace {
constexpr double kFormAnimation = 0.3;
// What the bar and the status bar take at the top of a screen on system 7.0 and later.
constexpr double kBarTop = 64;
constexpr double kEditingLift = 44;

bool sevenOrLater() { return Device::current().systemVersionNumber() >= 7.0; }
}  // namespace

void SignInSheetBase::showTitleAlert(const std::string& title) {
  auto alert = std::make_shared<AlertView>(title, "", std::weak_ptr<AlertViewDelegate>{}, "确定");
  alert->show();
}

void SignInSheetBase::viewWillDisappear(bool animated) {
  if (loginMan) loginMan->setDelegate({});
  loginMan.reset();
  BaseViewController::viewWillDisappear(animated);
}

Manager& SignInSheetBase::signInClient() {
  if (!loginMan) {
    loginMan = std::make_shared<Manager>();
    loginMan->setDelegate(weakAs<ManagerDelegate>());
  }
  return *loginMan;
}

void SignInSheetBase::loginWithCurrentAccount() {
  if (CLAccount::curAccount()->legalUser()) signInClient().loginAction();
  else loginFailed(std::optional<std::string>{});
}

void SignInSheetBase::loginFailed(const std::optional<std::string>& text) {
  if (text) showTitleAlert(*text);
  if (usernameTF) usernameTF->becomeFirstResponder();
}

void SignInSheetBase::RegisterFailed(const std::optional<std::string>& text) {
  if (text && isViewLoaded() && view()->superview()) showTitleAlert(*text);
}

void SignInSheetBase::hideGuide() { dismissViewControllerAnimated(true); }

void SignInSheetBase::hideKeyboard() {
  auto v = view();
  v->endEditing(true);
  // Back to where the form rests: below the bar when the screen shows one (system 7.0 and
  // later draw screens from the top of the window), at the top otherwise.
  auto nav = navigationController();
  const bool barShown = nav && !nav->isNavigationBarHidden();
  const double y = sevenOrLater() && barShown ? kBarTop : 0;
  const Rect f = v->frame();
  v->setFrame({0, y, f.width(), f.height()});
}

void SignInSheetBase::clickHideKeyboard(Object*) { hideKeyboard(); }

void SignInSheetBase::moveFormForEditing(double y) {
  if (sevenOrLater()) y += kEditingLift;
  auto v = view();
  View::animate(kFormAnimation, [v, y] {
    const Rect f = v->frame();
    v->setFrame({0, y, f.width(), f.height()});
  });
}

void SignInSheetBase::addTapToHideKeyboard() {
  hideKeyboardTap_ = std::make_shared<TapGestureRecognizer>();
  hideKeyboardTap_->setCancelsTouchesInView(false);
  hideKeyboardTap_->addTarget(weak_from_this(), [this](GestureRecognizer&) { clickHideKeyboard(nullptr); });
  view()->addGestureRecognizer(hideKeyboardTap_);
}

std::shared_ptr<View> SignInSheetBase::makeFormCard(const Rect& frame) {
  auto card = std::make_shared<View>(frame);
  card->setBackgroundColor(Color::white());
  card->setCornerRadius(6);
  card->setBorderWidth(0.5);
  card->setBorderColor(Utility::colorWithHexString("d6d6d6"));
  return card;
}

std::shared_ptr<TextField> SignInSheetBase::addFormRow(View& card, int row, const std::string& icon,
                                                       const std::string& placeholder) {
  const double top = row * kFormRowHeight;
  const double width = card.frame().width();
  if (row > 0) {
    auto line = std::make_shared<View>(Rect{44, top, width - 44, 0.5});
    line->setBackgroundColor(Utility::colorWithHexString("e3e3e3"));
    card.addSubview(line);
  }
  auto image = std::make_shared<ImageView>(Rect{14, top + (kFormRowHeight - 20) / 2, 20, 20});
  image->setImage(Image::named(icon));
  image->setContentMode(ContentMode::ScaleAspectFit);
  card.addSubview(image);
  auto field = std::make_shared<TextField>(Rect{44, top, width - 44 - 10, kFormRowHeight});
  field->setPlaceholder(placeholder);
  field->setDelegate(weakAs<TextFieldDelegate>());
  styleField(*field);
  card.addSubview(field);
  return field;
}

void SignInSheetBase::styleField(TextField& field) {
  field.setFont(Font::named("Verdana", 16));
  field.setTextColor(Utility::colorWithHexString("959595"));
}

Rect SignInSheetBase::onscreenFrame() const { return Device::current().applicationFrame(); }

Rect SignInSheetBase::offscreenFrame() const {
  // Portrait: one screen height further down.
  const Rect f = onscreenFrame();
  return f.offsetBy(0, Device::current().screenSize().height);
}

void SignInSheetBase::guideHidden() {
  if (isViewLoaded()) view()->removeFromSuperview();
}
