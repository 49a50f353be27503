#include "Home/ZOVLoginViewController.h"

#include <cstdlib>

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "Home/ZOVRegistViewController.h"
#include "platform/ui/navigation_controller.h"

using namespace platform;
using namespace platform::ui;

namespace {
const char* const kRequired = "(.)+";

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}
}  // namespace

ZOVLoginViewController::ZOVLoginViewController() = default;

std::optional<std::pair<std::string, std::string>> ZOVLoginViewController::demoAccount() {
  std::string user = env("FIELDSTAFF_DEMO_USER");
  std::string password = env("FIELDSTAFF_DEMO_PASSWORD");
  if (!Utility::verifyString(user, kRequired) || !Utility::verifyString(password, kRequired)) return std::nullopt;
  return std::make_pair(std::move(user), std::move(password));
}

void ZOVLoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(Utility::colorWithHexString("f1f1f1"));
  buildForm();
  styleField(*usernameTF);
  styleField(*pwdTF);
}

void ZOVLoginViewController::buildForm() {
  auto root = view();
  const double width = root->frame().width();

  // The brand header with the logo.
  auto header = std::make_shared<ImageView>(Rect{0, 0, width, 200});
  header->setImage(Image::named("login_header"));
  header->setBackgroundColor(Utility::colorWithHexString("2f86d0"));
  root->addSubview(header);
  auto logo = std::make_shared<ImageView>(Rect{(width - 72) / 2, 46, 72, 72});
  logo->setImage(Image::named("login_logo"));
  root->addSubview(logo);
  auto welcome = std::make_shared<Label>(Rect{0, 130, width, 28});
  welcome->setText("欢迎登录");
  welcome->setFont(Font::named("Verdana-Bold", 20));
  welcome->setTextColor(Color::white());
  welcome->setTextAlignment(TextAlignment::Center);
  root->addSubview(welcome);
  auto hint = std::make_shared<Label>(Rect{0, 160, width, 20});
  hint->setText("请使用手机号码和密码登录");
  hint->setFont(Font::named("Verdana", 13));
  hint->setTextColor(Color::white().withAlpha(0.8));
  hint->setTextAlignment(TextAlignment::Center);
  root->addSubview(hint);

  // The two fields in one card.
  auto card = makeFormCard({20, 224, width - 40, 2 * kFormRowHeight});
  root->addSubview(card);
  usernameTF = addFormRow(*card, 0, "login_icon_mobile", "手机号码");
  usernameTF->setKeyboardType(KeyboardType::PhonePad);
  usernameTF->setReturnKeyType(ReturnKeyType::Next);
  pwdTF = addFormRow(*card, 1, "login_icon_lock", "密码");
  pwdTF->setSecureTextEntry(true);
  pwdTF->setReturnKeyType(ReturnKeyType::Go);

  auto self = weak_from_this();
  loginButton_ = Button::buttonWithType(ButtonType::Custom);
  loginButton_->setFrame({20, card->frame().maxY() + 24, width - 40, 44});
  loginButton_->setBackgroundImage(Image::named("login_btn_n"), ControlState::Normal);
  loginButton_->setBackgroundImage(Image::named("login_btn_p"), ControlState::Highlighted);
  loginButton_->setTitle("登 录", ControlState::Normal);
  loginButton_->titleLabel()->setFont(Font::named("Verdana-Bold", 18));
  loginButton_->addTarget(self, [this](Control& sender) { loginAction(&sender); }, ControlEvent::TouchUpInside);
  root->addSubview(loginButton_);

  const double linksY = loginButton_->frame().maxY() + 14;
  regButton_ = Button::buttonWithType(ButtonType::Custom);
  regButton_->setFrame({20, linksY, 130, 30});
  regButton_->setTitle("注册新公司", ControlState::Normal);
  regButton_->setTitleColor(Utility::colorWithHexString("2f86d0"), ControlState::Normal);
  regButton_->setTitleColor(Utility::colorWithHexString("1f6db3").withAlpha(0.5), ControlState::Highlighted);
  regButton_->titleLabel()->setFont(Font::named("Verdana", 15));
  regButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
  regButton_->addTarget(self, [this](Control&) { reg(); }, ControlEvent::TouchUpInside);
  root->addSubview(regButton_);

  // The third button signs in with the demonstration account; without one it is not shown.
  autoLoginButton_ = Button::buttonWithType(ButtonType::Custom);
  autoLoginButton_->setFrame({width - 20 - 130, linksY, 130, 30});
  autoLoginButton_->setTitle("演示账号登录", ControlState::Normal);
  autoLoginButton_->setTitleColor(Utility::colorWithHexString("7c7c7c"), ControlState::Normal);
  autoLoginButton_->setTitleColor(Utility::colorWithHexString("7c7c7c").withAlpha(0.5), ControlState::Highlighted);
  autoLoginButton_->titleLabel()->setFont(Font::named("Verdana", 15));
  autoLoginButton_->setContentHorizontalAlignment(ContentHorizontalAlignment::Right);
  autoLoginButton_->addTarget(self, [this](Control& sender) { testLoginAction(&sender); },
                              ControlEvent::TouchUpInside);
  autoLoginButton_->setHidden(!demoAccount());
  root->addSubview(autoLoginButton_);

  addTapToHideKeyboard();
}

void ZOVLoginViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void ZOVLoginViewController::viewWillDisappear(bool animated) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
  SignInSheetBase::viewWillDisappear(animated);
}

void ZOVLoginViewController::loginAction(Object*) {
  const std::string username = usernameTF->text();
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
  auto account = CLAccount::curAccount();
  account->setUsername(username);
  account->setPassword(password);
  if (!account->legalUser()) {
    loginFailed(std::optional<std::string>{});
    return;
  }
  showLoadingViewWithText("登录...");
  hideKeyboard();
  loginWithCurrentAccount();
}

void ZOVLoginViewController::reg() {
  auto regist = std::make_shared<ZOVRegistViewController>();
  regist->setDelegate(delegate());
  if (auto nav = navigationController()) nav->pushViewController(regist, true);
}

void ZOVLoginViewController::finishRegisterAction(const std::optional<std::string>& text) {
  hideLoadingView();
  if (text) {
    RegisterFailed(text);
    return;
  }
  if (auto d = delegate()) d->finishLogin();
  hideGuide();
}

bool ZOVLoginViewController::textFieldShouldReturn(TextField& field) {
  if (&field == usernameTF.get()) pwdTF->becomeFirstResponder();
  else loginAction(nullptr);
  return true;
}

void ZOVLoginViewController::textFieldDidBeginEditing(TextField& field) {
  double y = 0;
  if (&field == usernameTF.get()) y = -60;
  else if (&field == pwdTF.get()) y = -90;
  moveFormForEditing(y);
}
