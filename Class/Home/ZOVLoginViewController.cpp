/*
 * Builds the sign-in screen in code: a blue header with logo and greeting, a card with the mobile
 * and password fields, the sign-in button and two link buttons. A sign-in stores the typed or
 * demonstration credentials on the shared current account and then starts the base sheet's
 * sign-in; the reply comes back through finishRegisterAction, which closes the sheet through the
 * delegate or shows the refusal. The return key walks from the number to the password and then
 * signs in.
 */
#include "Home/ZOVLoginViewController.h"

#include <cstdlib>

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "Home/ZOVRegistViewController.h"
#include "Toolkit/LinkButton.h"
#include "Toolkit/Palette.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

// The login screen's sizes and colours, in points.
namespace LoginLook {
constexpr double kHeaderHeight = 200;
constexpr Color kHeaderBlue = Palette::kHeaderBlue;
// The logo and the greeting sit low in the header: the form moves the screen up by as
// much as 46 points for the password, and the status bar then lies over the header's
// plain top, never over the logo.
constexpr double kLogoSide = 64;
constexpr double kLogoTop = 70;
constexpr double kWelcomeTop = 142;
constexpr double kWelcomeHeight = 28;
constexpr double kWelcomeFontSize = 20;
constexpr double kHintTop = 172;
constexpr double kHintHeight = 20;
constexpr double kHintFontSize = 13;
constexpr double kHintAlpha = 0.8;
constexpr double kMargin = 20;
constexpr double kCardTop = 224;
constexpr double kButtonGap = 24;
constexpr double kButtonHeight = 44;
constexpr double kButtonFontSize = 18;
constexpr double kLinksGap = 14;
constexpr double kLinkWidth = 130;
constexpr double kLinkHeight = 30;
constexpr LinkButtonLook kRegisterLink{Palette::kLink, Palette::kLinkPressed};
constexpr LinkButtonLook kDemoLink{Palette::kSecondaryText, Palette::kSecondaryText.withAlpha(0.5)};
}  // namespace LoginLook

namespace {
using namespace LoginLook;
// Every required value here is checked against this pattern, which asks for at least one
// character.
const char* const kRequired = "(.)+";

// An unset variable reads as an empty text, which then fails the kRequired check.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace

ZOVLoginViewController::ZOVLoginViewController() = default;

// Read from the environment on every call, so testLoginAction checks again at the tap what
// buildForm checked when hiding the button.
std::optional<std::pair<std::string, std::string>> ZOVLoginViewController::demoAccount() {
  std::string user = env("FIELDSTAFF_DEMO_USER");
  std::string password = env("FIELDSTAFF_DEMO_PASSWORD");
  if (!Utility::verifyString(user, kRequired) || !Utility::verifyString(password, kRequired)) return std::nullopt;
  return std::make_pair(std::move(user), std::move(password));
}

void ZOVLoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setUpBackground();
  buildForm();
  // Styling runs after buildForm because the two fields only exist once it has made them.
  styleField(*usernameTF);
  styleField(*pwdTF);
}

void ZOVLoginViewController::buildForm() {
  auto root = view();
  const double width = root->frame().width();

  // The brand header with the logo.
  auto header = std::make_shared<ImageView>(Rect{0, 0, width, kHeaderHeight});
  header->setImage(Image::named("login_header"));
  header->setBackgroundColor(kHeaderBlue);
  root->addSubview(header);
  auto logo = std::make_shared<ImageView>(Rect{(width - kLogoSide) / 2, kLogoTop, kLogoSide, kLogoSide});
  logo->setImage(Image::named("login_logo"));
  root->addSubview(logo);
  auto welcome = std::make_shared<Label>(Rect{0, kWelcomeTop, width, kWelcomeHeight});
  welcome->setText("欢迎登录");
  welcome->setFont(Font::named("Verdana-Bold", kWelcomeFontSize));
  welcome->setTextColor(Color::white());
  welcome->setTextAlignment(TextAlignment::Center);
  root->addSubview(welcome);
  auto hint = std::make_shared<Label>(Rect{0, kHintTop, width, kHintHeight});
  hint->setText("请使用手机号码和密码登录");
  hint->setFont(Font::named("Verdana", kHintFontSize));
  hint->setTextColor(Color::white().withAlpha(kHintAlpha));
  hint->setTextAlignment(TextAlignment::Center);
  root->addSubview(hint);

  // The two fields in one card.
  auto card = makeFormCard({kMargin, kCardTop, width - 2 * kMargin, 2 * kFormRowHeight});
  root->addSubview(card);
  usernameTF = addFormRow(*card, 0, "login_icon_mobile", "手机号码");
  usernameTF->setKeyboardType(KeyboardType::PhonePad);
  usernameTF->setReturnKeyType(ReturnKeyType::Next);
  pwdTF = addFormRow(*card, 1, "login_icon_lock", "密码");
  pwdTF->setSecureTextEntry(true);
  pwdTF->setReturnKeyType(ReturnKeyType::Go);

  // The controller goes to each addTarget as a weak pointer, so the buttons hold no owning
  // reference back to it.
  auto self = weak_from_this();
  // The button sits kButtonGap below the card, whose height is two form rows; the links then sit
  // kLinksGap below the button.
  loginButton_ =
      std::make_shared<Button>(Rect{kMargin, card->frame().maxY() + kButtonGap, width - 2 * kMargin, kButtonHeight});
  loginButton_->setBackgroundImage(Image::named("login_btn_n"), ControlState::Normal);
  loginButton_->setBackgroundImage(Image::named("login_btn_p"), ControlState::Highlighted);
  loginButton_->setTitle("登 录", ControlState::Normal);
  loginButton_->titleLabel()->setFont(Font::named("Verdana-Bold", kButtonFontSize));
  loginButton_->addTarget(self, [this](Control& sender) { loginAction(&sender); }, ControlEvent::TouchUpInside);
  root->addSubview(loginButton_);

  const double linksY = loginButton_->frame().maxY() + kLinksGap;
  regButton_ = makeLinkButton({kMargin, linksY, kLinkWidth, kLinkHeight}, "注册新公司", kRegisterLink,
                              ContentHorizontalAlignment::Left);
  regButton_->addTarget(self, [this](Control&) { reg(); }, ControlEvent::TouchUpInside);
  root->addSubview(regButton_);

  // The third button signs in with the demonstration account; without one it is not shown.
  autoLoginButton_ = makeLinkButton({width - kMargin - kLinkWidth, linksY, kLinkWidth, kLinkHeight}, "演示账号登录",
                                    kDemoLink, ContentHorizontalAlignment::Right);
  autoLoginButton_->addTarget(self, [this](Control& sender) { testLoginAction(&sender); },
                              ControlEvent::TouchUpInside);
  // Decided once, when the form is built.
  autoLoginButton_->setHidden(!demoAccount());
  root->addSubview(autoLoginButton_);

  addTapToHideKeyboard();
}

void ZOVLoginViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The sheet shows no bar of its own; viewWillDisappear puts it back for the next screen.
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZOVLoginViewController::viewWillDisappear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
  SignInSheetBase::viewWillDisappear(animated);
}

void ZOVLoginViewController::loginAction(Object*) {
  const std::string username = usernameTF->text();
  // An empty number is refused with an alert before the password is read; an empty password also
  // stops here, without one.
  if (!Utility::verifyString(username, kRequired)) {
    showTitleAlert("用户名不能为空");
    return;
  }
  const std::string password = pwdTF->text();
  if (!Utility::verifyString(password, kRequired)) return;
  signInWith(username, password);
}

void ZOVLoginViewController::testLoginAction(Object*) {
  if (auto demo = demoAccount()) signInWith(demo->first, demo->second);
}

void ZOVLoginViewController::signInWith(const std::string& username, const std::string& password) {
  // The credentials land on the shared current account before the check, so a refused pair still
  // stays stored there.
  auto account = CLAccount::curAccount();
  account->setUsername(username);
  account->setPassword(password);
  // A pair the account rejects fails locally with no server text and sends nothing.
  if (!account->legalUser()) {
    loginFailed(std::optional<std::string>{});
    return;
  }
  // The loading view goes up and the keyboard down before the call, whose reply later reaches
  // finishRegisterAction.
  showLoadingViewWithText("登录...");
  hideKeyboard();
  loginWithCurrentAccount();
}

void ZOVLoginViewController::reg() {
  auto regist = std::make_shared<ZOVRegistViewController>();
  // The registration screen gets this sheet's delegate, so its success closes the same sheet;
  // without a navigation controller nothing is pushed.
  regist->setDelegate(delegate());
  if (auto nav = navigationController()) nav->pushViewController(regist, true);
}

void ZOVLoginViewController::finishRegisterAction(const std::optional<std::string>& text) {
  hideLoadingView();
  // A text means a refusal and is shown; no text means the sign-in succeeded, so the delegate is
  // told and the sheet is hidden.
  if (text) {
    RegisterFailed(text);
    return;
  }
  if (auto d = delegate()) d->finishLogin();
  hideGuide();
}

bool ZOVLoginViewController::textFieldShouldReturn(TextField& field) {
  // Return in the number moves to the password; return in any other field signs in.
  if (&field == usernameTF.get()) pwdTF->becomeFirstResponder();
  else loginAction(nullptr);
  return true;
}

void ZOVLoginViewController::textFieldDidBeginEditing(TextField& field) {
  double y = 0;
  // The lower the field, the higher the form is lifted: -60 for the number, -90 for the password,
  // 0 for anything else.
  if (&field == usernameTF.get()) y = -60;
  else if (&field == pwdTF.get()) y = -90;
  moveFormForEditing(y);
}
