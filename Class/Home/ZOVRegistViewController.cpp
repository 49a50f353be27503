#include "Home/ZOVRegistViewController.h"

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;

namespace {
const char* const kRequired = "(.)+";
// The sheet closes this long after "注册成功" shows.
constexpr double kCloseDelay = 1.0;
}  // namespace

ZOVRegistViewController::ZOVRegistViewController() = default;

void ZOVRegistViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { registerAction(&sender); }, self);
  setNavigationTitle("注 册");
  view()->setBackgroundColor(Utility::colorWithHexString("f1f1f1"));
  buildForm();
  for (auto* field : {&companyNameTF, &usernameTF, &pwdTF, &repwdTF}) styleField(**field);
}

void ZOVRegistViewController::buildForm() {
  auto root = view();
  const double width = root->frame().width();

  // The fields sit low enough that each stays above the keyboard when the form moves up
  // for it.
  auto icon = std::make_shared<ImageView>(Rect{20, 22, 40, 40});
  icon->setImage(Image::named("regist_company"));
  root->addSubview(icon);
  auto title = std::make_shared<Label>(Rect{72, 20, width - 92, 24});
  title->setText("注册新公司");
  title->setFont(Font::named("Verdana-Bold", 17));
  title->setTextColor(Utility::colorWithHexString("474747"));
  root->addSubview(title);
  auto hint = std::make_shared<Label>(Rect{72, 44, width - 92, 20});
  hint->setText("注册后您将以管理员身份登录");
  hint->setFont(Font::named("Verdana", 13));
  hint->setTextColor(Utility::colorWithHexString("7c7c7c"));
  root->addSubview(hint);

  auto card = makeFormCard({20, 90, width - 40, 4 * kFormRowHeight});
  root->addSubview(card);
  companyNameTF = addFormRow(*card, 0, "regist_icon_company", "公司名称");
  companyNameTF->setReturnKeyType(ReturnKeyType::Next);
  usernameTF = addFormRow(*card, 1, "login_icon_mobile", "手机号码");
  usernameTF->setKeyboardType(KeyboardType::PhonePad);
  usernameTF->setReturnKeyType(ReturnKeyType::Next);
  pwdTF = addFormRow(*card, 2, "login_icon_lock", "密码");
  pwdTF->setSecureTextEntry(true);
  pwdTF->setReturnKeyType(ReturnKeyType::Next);
  repwdTF = addFormRow(*card, 3, "login_icon_lock", "再次输入密码");
  repwdTF->setSecureTextEntry(true);
  repwdTF->setReturnKeyType(ReturnKeyType::Join);

  auto note = std::make_shared<Label>(Rect{20, card->frame().maxY() + 12, width - 40, 20});
  note->setText("填写完成后点击右上角的 ✓ 提交");
  note->setFont(Font::named("Verdana", 13));
  note->setTextColor(Utility::colorWithHexString("a1a1a1"));
  note->setTextAlignment(TextAlignment::Center);
  root->addSubview(note);

  addTapToHideKeyboard();
}

void ZOVRegistViewController::registerAction(Object*) {
  const struct {
    const std::shared_ptr<TextField>& field;
    const char* message;
  } checks[] = {
      {companyNameTF, "公司名不能为空"},
      {usernameTF, "手机号码不能为空"},
      {pwdTF, "密码不能为空"},
      {repwdTF, "确定密码不能为空"},
  };
  for (const auto& check : checks) {
    if (!Utility::verifyString(check.field->text(), kRequired)) {
      showTitleAlert(check.message);
      return;
    }
  }
  if (pwdTF->text() != repwdTF->text()) {
    showTitleAlert("两次密码必须一样");
    return;
  }
  showLoadingViewWithText("注册中...");
  Manager& client = signInClient();
  auto account = CLAccount::curAccount();
  account->setUsername(usernameTF->text());
  account->setPassword(pwdTF->text());
  hideKeyboard();
  client.RegisterAction(companyNameTF->text());
}

void ZOVRegistViewController::finishRegisterAction(const std::optional<std::string>&) {
  hideLoadingView();
  requestFailed("注册成功");
  MainLoop::main().after(kCloseDelay, weak_from_this(), [this] {
    if (auto d = delegate()) d->finishLogin();
    hideGuide();
  });
}

bool ZOVRegistViewController::textFieldShouldReturn(TextField& field) {
  if (&field == companyNameTF.get()) usernameTF->becomeFirstResponder();
  else if (&field == usernameTF.get()) pwdTF->becomeFirstResponder();
  else if (&field == pwdTF.get()) repwdTF->becomeFirstResponder();
  else registerAction(nullptr);
  return true;
}

void ZOVRegistViewController::textFieldDidBeginEditing(TextField& field) {
  double y = 0;
  if (&field == usernameTF.get()) y = -60;
  else if (&field == pwdTF.get()) y = -90;
  else if (&field == repwdTF.get()) y = -120;
  moveFormForEditing(y);
}
