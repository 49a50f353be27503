#include "Home/SignInSheetBase.h"

#include "Core/CLAccount.h"
#include "Toolkit/Palette.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/device.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

// What the login and registration screens share of their look, in points.
namespace SignInLook {
constexpr double kFormAnimation = 0.3;
// What the bar and the status bar take at the top of a screen on system 7.0 and later.
constexpr double kBarTop = 64;
constexpr double kEditingLift = 44;
// The farthest the form moves up for a field (the repeated password: from below the bar
// at 64 to -120 + 44), and the screen's background carried on below the view by that
// much, so a lifted form leaves no empty band at the bottom of the screen.
constexpr double kLargestLift = kBarTop + 120 - kEditingLift;
constexpr Color kBackground = Color::hex(0xf1f1f1);
constexpr double kFieldFontSize = 16;
constexpr Color kFieldText = Color::hex(0x959595);
constexpr double kCardCornerRadius = 6;
constexpr double kCardBorderWidth = 0.5;
constexpr Color kCardBorder = Color::hex(0xd6d6d6);
constexpr Color kRowSeparator = Palette::kSeparator;
constexpr double kRowSeparatorHeight = 0.5;
// A row: its icon at the left, the field after it.
constexpr double kRowIconLeft = 14;
constexpr double kRowIconSide = 20;
constexpr double kRowFieldLeft = 44;
constexpr double kRowFieldRightGap = 10;
}  // namespace SignInLook

namespace {
using namespace SignInLook;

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

void SignInSheetBase::setUpBackground() {
  auto root = view();
  root->setBackgroundColor(kBackground);
  const Rect b = root->bounds();
  auto below = std::make_shared<View>(Rect{0, b.height(), b.width(), kLargestLift});
  below->setBackgroundColor(kBackground);
  below->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
  below->setUserInteractionEnabled(false);
  root->addSubview(below);
}

std::shared_ptr<View> SignInSheetBase::makeFormCard(const Rect& frame) {
  auto card = std::make_shared<View>(frame);
  card->setBackgroundColor(Color::white());
  card->setCornerRadius(kCardCornerRadius);
  card->setBorderWidth(kCardBorderWidth);
  card->setBorderColor(kCardBorder);
  return card;
}

std::shared_ptr<TextField> SignInSheetBase::addFormRow(View& card, int row, const std::string& icon,
                                                       const std::string& placeholder) {
  const double top = row * kFormRowHeight;
  const double width = card.frame().width();
  if (row > 0) {
    auto line = std::make_shared<View>(Rect{kRowFieldLeft, top, width - kRowFieldLeft, kRowSeparatorHeight});
    line->setBackgroundColor(kRowSeparator);
    card.addSubview(line);
  }
  auto image = std::make_shared<ImageView>(
      Rect{kRowIconLeft, top + (kFormRowHeight - kRowIconSide) / 2, kRowIconSide, kRowIconSide});
  image->setImage(Image::named(icon));
  image->setContentMode(ContentMode::ScaleAspectFit);
  card.addSubview(image);
  auto field =
      std::make_shared<TextField>(Rect{kRowFieldLeft, top, width - kRowFieldLeft - kRowFieldRightGap, kFormRowHeight});
  field->setPlaceholder(placeholder);
  field->setDelegate(weakAs<TextFieldDelegate>());
  styleField(*field);
  card.addSubview(field);
  return field;
}

void SignInSheetBase::styleField(TextField& field) {
  field.setFont(Font::named("Verdana", kFieldFontSize));
  field.setTextColor(kFieldText);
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
