/*
 * Builds the company registration form in code below a bar with a back button and a confirm
 * button, checks the four fields in order, stores the mobile number and password on the shared
 * current account and asks the sign-in client to register the company name. On a reply it shows
 * "注册成功" as a message and, after kCloseDelay, tells the delegate the user is signed in and hides
 * the sheet. Return walks the fields top to bottom and submits from the last.
 */
#include "Home/ZOVRegistViewController.h"

#include "Core/CLAccount.h"
#include "Core/Utility.h"
#include "Toolkit/Palette.h"
#include "platform/foundation/main_loop.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

using namespace platform;
using namespace platform::ui;

// The registration screen's sizes and colours, in points, in the screen's view (which
// starts below the bar).
namespace RegistLook {
constexpr double kMargin = 20;
// The form moves up by up to 140 points for the repeated password (to -120 + 44 from
// 64). The card starts further down than that, so its first row, the company name,
// stays below the bar while the last one is edited.
constexpr double kCardTop = 150;
constexpr Rect kIcon{20, 60, 48, 48};
constexpr double kTextLeft = 80;
constexpr double kTitleTop = 60;
constexpr double kTitleHeight = 24;
constexpr double kTitleFontSize = 17;
constexpr Color kTitleColor = Palette::kText;
constexpr double kHintTop = 86;
constexpr double kHintHeight = 20;
constexpr double kHintFontSize = 13;
constexpr Color kHintColor = Palette::kSecondaryText;
constexpr double kNoteGap = 12;
constexpr double kNoteHeight = 20;
constexpr Color kNoteColor = Palette::kTertiaryText;
}  // namespace RegistLook

namespace {
using namespace RegistLook;
const char* const kRequired = "(.)+";
// The sheet closes this long after "注册成功" shows.
constexpr double kCloseDelay = 1.0;
}  // namespace

ZOVRegistViewController::ZOVRegistViewController() = default;

void ZOVRegistViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // Both bar button handlers get the controller as a weak pointer, so the bar holds no owning
  // reference to it.
  auto self = weak_from_this();
  setleftBtn("ico_44_back", "ico_44_back_over", [this](Object& sender) { back(&sender); }, self);
  setrightBtn("icon_btn_queren_n", "icon_btn_queren_p", [this](Object& sender) { registerAction(&sender); }, self);
  setNavigationTitle("注 册");
  setUpBackground();
  buildForm();
  // Runs after buildForm, since that is where the four fields are made; the loop styles each one
  // the same way.
  for (auto* field : {&companyNameTF, &usernameTF, &pwdTF, &repwdTF}) styleField(**field);
}

void ZOVRegistViewController::buildForm() {
  auto root = view();
  const double width = root->frame().width();

  auto icon = std::make_shared<ImageView>(kIcon);
  icon->setImage(Image::named("regist_company"));
  root->addSubview(icon);
  auto title = std::make_shared<Label>(Rect{kTextLeft, kTitleTop, width - kTextLeft - kMargin, kTitleHeight});
  title->setText("注册新公司");
  title->setFont(Font::named("Verdana-Bold", kTitleFontSize));
  title->setTextColor(kTitleColor);
  root->addSubview(title);
  auto hint = std::make_shared<Label>(Rect{kTextLeft, kHintTop, width - kTextLeft - kMargin, kHintHeight});
  hint->setText("注册后您将以管理员身份登录");
  hint->setFont(Font::named("Verdana", kHintFontSize));
  hint->setTextColor(kHintColor);
  root->addSubview(hint);

  // Four rows high, one for each field, in the order the return key visits them.
  auto card = makeFormCard({kMargin, kCardTop, width - 2 * kMargin, 4 * kFormRowHeight});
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

  auto note =
      std::make_shared<Label>(Rect{kMargin, card->frame().maxY() + kNoteGap, width - 2 * kMargin, kNoteHeight});
  note->setText("填写完成后点击右上角的 ✓ 提交");
  note->setFont(Font::named("Verdana", kHintFontSize));
  note->setTextColor(kNoteColor);
  note->setTextAlignment(TextAlignment::Center);
  root->addSubview(note);

  addTapToHideKeyboard();
}

void ZOVRegistViewController::registerAction(Object*) {
  // The checks run in form order and stop at the first empty field, so only one alert shows; e.g.
  // a blank company name is reported even if every other field is blank too.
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
  // Both passwords are known non-empty here; any difference, e.g. a trailing space, is refused.
  if (pwdTF->text() != repwdTF->text()) {
    showTitleAlert("两次密码必须一样");
    return;
  }
  // The number and password are put on the shared current account before the call, which itself is
  // given only the company name.
  showLoadingViewWithText("注册中...");
  Manager& client = signInClient();
  auto account = CLAccount::curAccount();
  account->setUsername(usernameTF->text());
  account->setPassword(pwdTF->text());
  hideKeyboard();
  client.RegisterAction(companyNameTF->text());
}

// The reply's text is not read: any reply that reaches here is treated as success.
void ZOVRegistViewController::finishRegisterAction(const std::optional<std::string>&) {
  hideLoadingView();
  // requestFailed serves here only to show the success text.
  requestFailed("注册成功");
  // The close waits kCloseDelay so the message stays visible, and is tied to the controller
  // through weak_from_this.
  MainLoop::main().after(kCloseDelay, weak_from_this(), [this] {
    if (auto d = delegate()) d->finishLogin();
    hideGuide();
  });
}

bool ZOVRegistViewController::textFieldShouldReturn(TextField& field) {
  // Return moves down one field; in the repeated password, or any other field, it submits.
  if (&field == companyNameTF.get()) usernameTF->becomeFirstResponder();
  else if (&field == usernameTF.get()) pwdTF->becomeFirstResponder();
  else if (&field == pwdTF.get()) repwdTF->becomeFirstResponder();
  else registerAction(nullptr);
  return true;
}

void ZOVRegistViewController::textFieldDidBeginEditing(TextField& field) {
  double y = 0;
  // Each lower row lifts the form 30 more points: number -60, password -90, repeated password
  // -120; the company name at the top stays at 0.
  if (&field == usernameTF.get()) y = -60;
  else if (&field == pwdTF.get()) y = -90;
  else if (&field == repwdTF.get()) y = -120;
  moveFormForEditing(y);
}
