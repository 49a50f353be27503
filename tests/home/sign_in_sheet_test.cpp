// The sign-in sheet: the login and registration screens driven by touches and typed text
// against the stand-in server.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>

#include "Core/CLAccount.h"
#include "Core/ESettingManager.h"
#include "Home/ZOVLoginViewController.h"
#include "Home/ZOVRegistViewController.h"
#include "Model/ZOVStaff.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/qt/render.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using nlohmann::json;
using standin::Fault;

namespace {

using fstest::kLogin;
// Registration endpoint path; the registration tests read back the requests the server fixture
// recorded under it.
const char* kRegist = "API/spot/user/regist.do";
const std::string kMobile = "13912345678";
// Mixes ASCII, a space, punctuation and two CJK characters, 13 characters in all: "Zq9!" (4) + two
// CJK (6) + space (7) + "secret" (13). So bullets(13) expects one bullet per character, not per
// UTF-8 byte, and expectNeverLogged searches the logs for this exact string.
const std::string kPassword = "Zq9!密码 secret";

// Counts finishLogin calls so tests can check that the sheet told its delegate exactly once after
// success and never after a refusal.
class Presenter : public Object, public LoginViewControllerDelegate {
 public:
  int finished = 0;
  void finishLogin() override { ++finished; }
};

// A home screen that presented the sign-in sheet, as the home screen does.
struct Sheet {
  std::shared_ptr<ViewController> home = std::make_shared<ViewController>();
  std::shared_ptr<ZOVLoginViewController> login = std::make_shared<ZOVLoginViewController>();
  // The login screen is the navigation root, so the registration screen is pushed over it and its
  // back button returns to it.
  std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(login);
  std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
  // The two observers below are registered under this pointer; the Sheet holds it for the whole
  // test.
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  // How many UserWantLogOff and UserWantLogin notifications arrived while the sheet was up.
  int logOffs = 0, logIns = 0;

  // The delegate and observers are in place before the sheet is presented, so nothing posted
  // during sign-in is missed; pump lets the presentation finish before the test starts. The
  // observer lambdas capture this, so a Sheet must stay where it was built.
  explicit Sheet(fstest::Harness& h, bool withDelegate = true) {
    if (withDelegate) login->setDelegate(presenter);
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(owner, "UserWantLogOff", [this](const Notification&) { ++logOffs; });
    center.addObserver(owner, "UserWantLogin", [this](const Notification&) { ++logIns; });
    h.showRoot(home);
    home->presentViewController(nav, true);
    h.pump();
  }
  // Tests treat this turning false as the sign that sign-in or registration closed the sheet.
  bool open() const { return home->presentedViewController() == nav; }
};

// Taps first so the field takes focus and the form lifts as it would for a user; && skips typing
// when the tap fails and reports false.
bool fill(fstest::Harness& h, const std::shared_ptr<TextField>& field, const std::string& text) {
  return h.tap(field) && h.type(text);
}

// Both conditions are required: an account may have an empty name while still marked legal, or the
// reverse.
bool accountDeleted() {
  return !CLAccount::curAccount()->legalUser() && CLAccount::curAccount()->username().empty();
}

// Substring search over every captured log line; a failure prints the offending line.
void expectNeverLogged(const fstest::Harness& h, const std::string& secret) {
  for (const auto& line : h.logLines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Password fields show one U+2022 per character, e.g. "secret1" gives 7.
std::u16string bullets(std::size_t n) { return std::u16string(n, u'\u2022'); }

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  // The 1 overwrites any existing value. The destructor unsets the variable instead of restoring
  // an earlier value, and name_ must outlive the object, as string literals do.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

// The screens' background: what the bottom of the window shows while a form is lifted.
const std::string kSheetBackground = "f1f1f1";

// The colour of the phone window at a point, as drawn, as "rrggbb".
std::string windowPixel(fstest::Harness& h, Point p) {
  // Renders the whole window, then scales point coordinates to image pixels; at scale 2 the point
  // (160, 566) reads pixel (320, 1132).
  const Image shot = qt::renderWindow(*h.window());
  const Color c = shot.pixelAt(static_cast<int>(p.x * shot.scale()), static_cast<int>(p.y * shot.scale()));
  char hex[8];
  // Six lowercase hex digits plus the terminator fit in the 8-byte buffer.
  std::snprintf(hex, sizeof hex, "%02x%02x%02x", c.red255(), c.green255(), c.blue255());
  return hex;
}

// Where a view lies in the window.
Rect inWindow(const std::shared_ptr<View>& v) { return v->convertRect(v->bounds(), nullptr); }

// Null when there is no right item or its custom view is not a Button; a tap on null then fails
// the test's ASSERT.
std::shared_ptr<Button> rightBarButton(const std::shared_ptr<ViewController>& vc) {
  auto item = vc->navigationItem()->rightBarButtonItem();
  return item ? std::dynamic_pointer_cast<Button>(item->customView()) : nullptr;
}

}  // namespace

// Covers the whole success path: masked typing, the progress prompt, the keyboard going down, the
// exact request body, the stored account and profile, one login notification and one delegate
// call.
TEST(LoginScreen, AGoodSignInStoresTheAccountAndClosesTheSheet) {
  fstest::Harness h;
  fstest::ServerFixture s;
  // The role string "|2|" comes back from settings as "2"; id is checked as the stored uid.
  const auto id = s.addUser(kMobile, kPassword, "|2|", "李经理");
  Sheet sheet(h);
  EXPECT_TRUE(sheet.nav->isNavigationBarHidden());
  ASSERT_TRUE(fill(h, sheet.login->usernameField(), kMobile));
  ASSERT_TRUE(fill(h, sheet.login->passwordField(), kPassword));
  EXPECT_EQ(sheet.login->passwordField()->displayText(), bullets(13));
  // Taken before the tap so the image shows the filled form.
  const std::string shot = h.screenshot("login-typed");
  ASSERT_TRUE(h.tap(sheet.login->loginButton()));
  EXPECT_EQ(h.promptText(), "登录...");
  EXPECT_FALSE(Keyboard::shared().isVisible()) << "the keyboard goes down while signing in";
  // ASSERT stops the test here if the sheet never closes, so later checks never read a
  // half-finished sign-in.
  ASSERT_TRUE(h.runUntil([&] { return !sheet.open(); }));

  // Exact JSON equality: no extra fields, and iosToken goes out as an empty string.
  EXPECT_EQ(s->requests(kLogin).at(0).data(), (json{{"mobile", kMobile}, {"password", kPassword}, {"iosToken", ""}}));
  auto account = CLAccount::curAccount();
  EXPECT_EQ(account->username(), kMobile);
  EXPECT_EQ(account->password(), kPassword);
  EXPECT_EQ(account->uid(), std::to_string(id));
  EXPECT_EQ(ESettingManager::manager()->UserInforrealname(), "李经理");
  EXPECT_EQ(ESettingManager::manager()->UserInforRolse(), "2");
  EXPECT_EQ(sheet.logIns, 1);
  EXPECT_EQ(sheet.presenter->finished, 1);
  EXPECT_TRUE(h.visibleOverlays().empty());
  expectNeverLogged(h, kPassword);
}

// The user exists with another password, so the server refuses. The alert shows the server's own
// text, and the stored account is cleared, not kept.
TEST(LoginScreen, ARefusalShowsTheServersTextAndDeletesTheStoredAccount) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser(kMobile, "the right one");
  Sheet sheet(h);
  fill(h, sheet.login->usernameField(), kMobile);
  fill(h, sheet.login->passwordField(), kPassword);
  h.tap(sheet.login->loginButton());
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }));
  EXPECT_EQ(h.visibleAlert()->title(), "手机号或密码错误");
  EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
  EXPECT_TRUE(accountDeleted());
  EXPECT_EQ(sheet.logOffs, 1) << "a refusal with code 2 tells the home screen";
  EXPECT_TRUE(sheet.open());
  EXPECT_TRUE(h.visibleOverlays().empty());
  EXPECT_EQ(sheet.presenter->finished, 0);
  // The form is back where it rests, at the top of the sheet.
  EXPECT_EQ(sheet.login->view()->frame().y(), 0);
  // The single button dismisses the alert.
  h.tapAlertButton("确定");
  EXPECT_FALSE(h.visibleAlert());
  expectNeverLogged(h, kPassword);
}

// Each case runs in a fresh harness and server. "sent" says whether the request reaches the
// server; a sent request is refused for the unknown user, and that refusal raises an alert.
TEST(LoginScreen, TheFieldsAreCheckedBeforeAnythingIsSent) {
  struct Case {
    std::string user, password;
    std::optional<std::string> alert;
    bool sent;
  };
  const Case cases[] = {
      {"", "", "用户名不能为空", false},
      {"", "pw", "用户名不能为空", false},
      {kMobile, "", std::nullopt, false},  // an empty password: nothing at all
      {"   ", "pw", std::nullopt, true},   // blanks are a name; the server decides
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("user \"" + c.user + "\", password \"" + c.password + "\"");
    fstest::Harness h;
    fstest::ServerFixture s;
    Sheet sheet(h);
    // Empty values are skipped, so the field is never touched and stays empty.
    if (!c.user.empty()) fill(h, sheet.login->usernameField(), c.user);
    if (!c.password.empty()) fill(h, sheet.login->passwordField(), c.password);
    h.tap(sheet.login->loginButton());
    // A sent case must wait for the server's reply before counting requests; pump lets any queued
    // work run in the other cases.
    if (c.sent) ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }));
    h.pump();
    EXPECT_EQ(s->requestCount(kLogin), c.sent ? 1u : 0u);
    if (c.alert) {
      ASSERT_TRUE(h.visibleAlert());
      EXPECT_EQ(h.visibleAlert()->title(), *c.alert);
    } else if (!c.sent) {
      EXPECT_FALSE(h.visibleAlert());
    }
    if (!c.sent) EXPECT_TRUE(CLAccount::curAccount()->username().empty()) << "nothing is stored";
  }
}

// Return in the name field moves focus to the password, and return there signs in like the button.
// No delegate is set, to show closing does not depend on it.
TEST(LoginScreen, ReturnPassesTheFocusThenSignsInLikeTheButton) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser(kMobile, kPassword);
  Sheet sheet(h, /*withDelegate=*/false);
  auto login = sheet.login;
  fill(h, login->usernameField(), kMobile);
  // The lift depends on which field is edited; the password's lift is checked next and again after
  // the loop.
  EXPECT_EQ(login->view()->frame().y(), -16) << "lifted for the user name (system 7)";
  h.pressReturn();
  EXPECT_TRUE(login->passwordField()->isFirstResponder());
  EXPECT_EQ(login->view()->frame().y(), -46) << "lifted for the password";
  h.type(kPassword);
  h.pressReturn();
  EXPECT_EQ(h.promptText(), "登录...");
  // Without a delegate the sheet closes all the same.
  ASSERT_TRUE(h.runUntil([&] { return !sheet.open(); }));
  EXPECT_EQ(s->requestCount(kLogin), 1u);
  EXPECT_EQ(CLAccount::curAccount()->username(), kMobile);
}

TEST(LoginScreen, ALiftedFormKeepsTheStatusBarClearAndTheScreenFilled) {
  fstest::Harness h;
  Sheet sheet(h);
  auto root = sheet.login->view();
  // Each field is edited in turn, so the form is checked at both lifts.
  for (const auto& field : {sheet.login->usernameField(), sheet.login->passwordField()}) {
    ASSERT_TRUE(h.tap(field));
    SCOPED_TRACE("lifted to " + std::to_string(root->frame().y()));
    // Only the header's plain blue lies under the status bar: the logo, the greeting and
    // the form stay below it.
    for (const auto& v : root->subviews()) {
      const Rect r = inWindow(v);
      // Views wholly above or below the screen are ignored.
      if (r.maxY() <= 0 || r.minY() >= Device::current().screenSize().height) continue;
      // The one allowed exception: a full-width image view that starts above the window's top, the
      // header background.
      if (std::dynamic_pointer_cast<ImageView>(v) && r.minY() < 0 && r.width() == root->bounds().width()) continue;
      EXPECT_GE(r.minY(), Device::kStatusBarHeight) << "a view under the status bar";
    }
    // The field being edited stays above the keyboard, and with the password so does the
    // sign-in button.
    const double keyboardTop = Keyboard::shared().shownFrame().minY();
    EXPECT_LE(inWindow(field).maxY(), keyboardTop);
    if (field == sheet.login->passwordField()) EXPECT_LE(inWindow(sheet.login->loginButton()).maxY(), keyboardTop);
    // The bottom of the screen is the screen's own background, not an empty band.
    EXPECT_EQ(windowPixel(h, {160, 566}), kSheetBackground);
  }
  // The password's lift remains once the loop ends.
  EXPECT_EQ(root->frame().y(), -46);
  h.screenshot("login-editing");
}

// A touch at (300, 540) hits no field; it hides the keyboard and returns the form to y 0.
TEST(LoginScreen, ATapBesideTheFieldsPutsTheKeyboardAway) {
  fstest::Harness h;
  Sheet sheet(h);
  fill(h, sheet.login->usernameField(), "139");
  EXPECT_TRUE(Keyboard::shared().isVisible());
  h.touchDown({300, 540});
  h.touchUp({300, 540});
  EXPECT_FALSE(Keyboard::shared().isVisible());
  EXPECT_EQ(sheet.login->view()->frame().y(), 0);
}

// A dropped request, unlike a refusal, keeps the stored user name and leaves the sheet open.
TEST(LoginScreen, TransportFailureUsesTheBasePresentationAndKeepsTheAccount) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s->addFault(Fault::drop(kLogin));
  Sheet sheet(h);
  fill(h, sheet.login->usernameField(), kMobile);
  fill(h, sheet.login->passwordField(), kPassword);
  h.tap(sheet.login->loginButton());
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("网络好像有点问题"); }));
  EXPECT_TRUE(sheet.open());
  EXPECT_EQ(CLAccount::curAccount()->username(), kMobile);
}

// Two separate scopes, each with its own harness and server. The variables are settled before the
// Sheet is built, so the screen reads them when it loads; the ScopedEnv objects are destroyed
// before the fixtures at the end of the second scope.
TEST(LoginScreen, DemoSignInUsesTheConfiguredValuesOnly) {
  {
    fstest::Harness h;
    fstest::ServerFixture s;
    unsetenv("FIELDSTAFF_DEMO_USER");
    unsetenv("FIELDSTAFF_DEMO_PASSWORD");
    Sheet sheet(h);
    EXPECT_TRUE(sheet.login->autoLoginButton()->isHidden());
    // Called directly because a hidden button cannot be tapped; with no configured values nothing
    // is sent.
    sheet.login->testLoginAction(nullptr);
    h.pump();
    // With no path, requestCount counts every request made to the server.
    EXPECT_EQ(s->requestCount(), 0u);
    EXPECT_FALSE(h.visibleAlert());
  }
  {
    fstest::Harness h;
    fstest::ServerFixture s;
    s.addUser("13800000009", "demo pass");
    ScopedEnv user("FIELDSTAFF_DEMO_USER", "13800000009");
    ScopedEnv password("FIELDSTAFF_DEMO_PASSWORD", "demo pass");
    Sheet sheet(h);
    ASSERT_FALSE(sheet.login->autoLoginButton()->isHidden());
    ASSERT_TRUE(h.tap(sheet.login->autoLoginButton()));
    ASSERT_TRUE(h.runUntil([&] { return !sheet.open(); }));
    EXPECT_EQ(CLAccount::curAccount()->username(), "13800000009");
    expectNeverLogged(h, "demo pass");
  }
}

TEST(LoginScreen, Screenshot) {
  fstest::Harness h;
  Sheet sheet(h);
  // Lays out once before typing so the fields have frames to tap.
  h.window()->layoutIfNeeded();
  fill(h, sheet.login->usernameField(), kMobile);
  fill(h, sheet.login->passwordField(), "secret1");
  // Hides the keyboard so the screenshot shows the whole form; "secret1" gives 7 bullets.
  sheet.login->hideKeyboard();
  EXPECT_EQ(sheet.login->passwordField()->displayText(), bullets(7));
  EXPECT_TRUE(h.labelWithText("欢迎登录"));
  h.screenshot("login");
}

// ---- Registration

namespace {
// Opens the login sheet, then taps its register button to push the registration screen. screen is
// null if the top controller is of another type, which the tests ASSERT against.
struct Regist {
  Sheet sheet;
  std::shared_ptr<ZOVRegistViewController> screen;
  explicit Regist(fstest::Harness& h) : sheet(h) {
    EXPECT_TRUE(h.tap(sheet.login->regButton()));
    screen = std::dynamic_pointer_cast<ZOVRegistViewController>(sheet.nav->topViewController());
  }
  // Fills rows from top to bottom and skips empty strings, which is how the validation cases leave
  // a field blank.
  void fillAll(fstest::Harness& h, const std::string& company, const std::string& mobile, const std::string& pw,
               const std::string& repw) {
    const std::vector<std::pair<std::shared_ptr<TextField>, std::string>> rows{
        {screen->companyNameField(), company},
        {screen->usernameField(), mobile},
        {screen->passwordField(), pw},
        {screen->repeatPasswordField(), repw}};
    for (const auto& [field, text] : rows)
      if (!text.empty()) fill(h, field, text);
  }
};
}  // namespace

TEST(RegistScreen, OpensFromTheLoginSheetWithTheBarShown) {
  fstest::Harness h;
  Regist r(h);
  ASSERT_TRUE(r.screen);
  EXPECT_FALSE(r.sheet.nav->isNavigationBarHidden());
  EXPECT_TRUE(h.labelWithText("注 册"));
  // The registration screen reuses the login sheet's delegate rather than taking a new one.
  EXPECT_EQ(r.screen->delegate(), r.sheet.presenter) << "the login sheet's own delegate";
  EXPECT_EQ(r.screen->view()->frame().y(), 64);
  // The back button returns to the login screen, whose bar hides again.
  auto back = std::dynamic_pointer_cast<Button>(r.screen->navigationItem()->leftBarButtonItem()->customView());
  ASSERT_TRUE(h.tap(back));
  EXPECT_EQ(r.sheet.nav->topViewController(), r.sheet.login);
  EXPECT_TRUE(r.sheet.nav->isNavigationBarHidden());
}

TEST(RegistScreen, EveryFieldAndTheCompanyRowStayInSightWhileEditing) {
  fstest::Harness h;
  Regist r(h);
  // The lowest y a row may take without being hidden by the status bar and the navigation bar.
  const double barBottom = Device::kStatusBarHeight + NavigationBar::kHeight;
  const std::shared_ptr<TextField> fields[] = {r.screen->companyNameField(), r.screen->usernameField(),
                                               r.screen->passwordField(), r.screen->repeatPasswordField()};
  for (const auto& field : fields) {
    ASSERT_TRUE(h.tap(field));
    SCOPED_TRACE("editing " + field->placeholder());
    const double keyboardTop = Keyboard::shared().shownFrame().minY();
    // The company row must stay below the bar even while a lower field is edited; only the edited
    // field must also clear the keyboard.
    for (const auto& row : {field, r.screen->companyNameField()}) {
      EXPECT_GE(inWindow(row).minY(), barBottom) << row->placeholder() << " under the bar";
      if (row == field) EXPECT_LE(inWindow(row).maxY(), keyboardTop) << "under the keyboard";
    }
    EXPECT_EQ(windowPixel(h, {160, 566}), kSheetBackground) << "an empty band below the form";
  }
  EXPECT_EQ(r.screen->view()->frame().y(), -76);
  h.screenshot("regist-editing");
}

TEST(RegistScreen, ChecksEveryFieldInOrderAndSendsNothingOnAFailure) {
  struct Case {
    std::string company, mobile, pw, repw, alert;
  };
  // Ordered like the checks: the first failing field from the top wins. The second case fills
  // everything but the company and still gets the company alert; the last case has two non-empty
  // passwords that differ.
  const Case cases[] = {
      {"", "", "", "", "公司名不能为空"},
      {"", kMobile, "pw", "pw", "公司名不能为空"},
      {"云途", "", "pw", "pw", "手机号码不能为空"},
      {"云途", kMobile, "", "pw", "密码不能为空"},
      {"云途", kMobile, "pw", "", "确定密码不能为空"},
      {"云途", kMobile, "pw1", "pw12", "两次密码必须一样"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    fstest::Harness h;
    fstest::ServerFixture s;
    Regist r(h);
    r.fillAll(h, c.company, c.mobile, c.pw, c.repw);
    // The right bar button submits the form.
    ASSERT_TRUE(h.tap(rightBarButton(r.screen)));
    ASSERT_TRUE(h.visibleAlert());
    EXPECT_EQ(h.visibleAlert()->title(), c.alert);
    // Exactly one alert at a time, even when several fields fail.
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(s->requestCount(), 0u);
    EXPECT_TRUE(CLAccount::curAccount()->username().empty());
  }
}

TEST(RegistScreen, ASuccessSignsTheNewCompanyInAndClosesTheSheetASecondLater) {
  fstest::Harness h;
  fstest::ServerFixture s;
  Regist r(h);
  const std::string company = "上海云途信息科技有限公司";
  // The company name comes through the input method: composed in pinyin, then committed.
  ASSERT_TRUE(h.tap(r.screen->companyNameField()));
  // Composed text is not yet field text; only the committed string on the next line counts.
  h.compose("shanghai");
  EXPECT_EQ(r.screen->companyNameField()->text(), "");
  h.type(company);
  EXPECT_EQ(r.screen->companyNameField()->text(), company);
  // Each return moves focus to the next row, and return in the repeated password submits.
  h.pressReturn();
  EXPECT_TRUE(r.screen->usernameField()->isFirstResponder());
  h.type(kMobile);
  h.pressReturn();
  h.type(kPassword);
  h.pressReturn();
  EXPECT_TRUE(r.screen->repeatPasswordField()->isFirstResponder());
  EXPECT_EQ(r.screen->view()->frame().y(), -76) << "lifted for the repeated password (system 7)";
  h.type(kPassword);
  h.screenshot("regist-typed");
  h.pressReturn();  // return in the repeated password registers
  EXPECT_EQ(h.promptText(), "注册中...");
  // ASSERT so the stored-account checks run only after the success prompt.
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("注册成功"); }));

  // Exact body: the mobile goes as "phone", alongside password and companyName.
  EXPECT_EQ(s->requests(kRegist).at(0).data(),
            (json{{"phone", kMobile}, {"password", kPassword}, {"companyName", company}}));
  EXPECT_EQ(CLAccount::curAccount()->username(), kMobile);
  EXPECT_EQ(CLAccount::curAccount()->password(), kPassword);
  EXPECT_FALSE(CLAccount::curAccount()->uid().empty());
  EXPECT_EQ(ESettingManager::manager()->UserInforRolse(), "1") << "the first user runs the company";
  EXPECT_TRUE(ESettingManager::manager()->UserInforStaff());
  EXPECT_EQ(r.sheet.logIns, 1);
  EXPECT_TRUE(r.sheet.open());
  // The sheet closes exactly one second after success: still open at 0.9 s and closed at 1.0 s,
  // then the delegate is told once.
  h.advance(0.9);
  EXPECT_TRUE(r.sheet.open());
  h.advance(0.1);
  EXPECT_FALSE(r.sheet.open());
  EXPECT_EQ(r.sheet.presenter->finished, 1);
  expectNeverLogged(h, kPassword);
  // The server has the company, and the new user can sign in with the password.
  auto row = s->db().queryOne("SELECT c.name AS name FROM users u JOIN companies c ON c.id = u.company_id "
                              "WHERE u.mobile = ?", {kMobile});
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)["name"], company);
}

// The mobile is already taken. The prompt clears after 2 s, and the registration screen stays on
// top with its fields filled. Unlike a login refusal, the entered account stays stored.
TEST(RegistScreen, ARefusalShowsTheServersTextAndKeepsTheEnteredAccount) {
  fstest::Harness h;
  fstest::ServerFixture s;
  s.addUser(kMobile, "taken");
  Regist r(h);
  r.fillAll(h, "云途", kMobile, "pw", "pw");
  h.tap(rightBarButton(r.screen));
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("该手机号已注册"); }));
  h.advance(2);
  EXPECT_FALSE(h.promptText());
  EXPECT_TRUE(r.sheet.open());
  EXPECT_EQ(r.sheet.nav->topViewController(), r.screen);
  EXPECT_EQ(r.screen->companyNameField()->text(), "云途");
  EXPECT_EQ(CLAccount::curAccount()->username(), kMobile);
  EXPECT_EQ(CLAccount::curAccount()->password(), "pw");
}

TEST(RegistScreen, Screenshot) {
  fstest::Harness h;
  Regist r(h);
  // Fills every row and then hides the keyboard so the screenshot shows the full form.
  r.fillAll(h, "上海云途信息科技有限公司", kMobile, "secret1", "secret1");
  r.screen->hideKeyboard();
  EXPECT_EQ(r.screen->repeatPasswordField()->displayText(), bullets(7));
  h.screenshot("regist");
}
