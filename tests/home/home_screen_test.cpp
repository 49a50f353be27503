#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CLAccount.h"
#include "Core/EPushMessage.h"
#include "Core/ESettingManager.h"
#include "Home/EAppDelegate.h"
#include "Home/PWNumberBadgeView.h"
#include "Toolkit/CustomActionSheetButton.h"
#include "Home/ZOVLoginViewController.h"
#include "Home/ZOVNavigationController.h"
#include "Home/ZOVRegistViewController.h"
#include "Home/ZOVViewController.h"
#include "Staff/ZOVUser_Setting2ViewController.h"
#include "Staff/ZOVUser_SettingViewController.h"
#include "Staff/ZOV_LocusViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/geocode_search.h"
#include "platform/location/position_source.h"
#include "platform/services/push_service.h"
#include "platform/services/usage_reporter.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/qt/render.h"
#include "platform/ui/window.h"
#include "server/users.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;

namespace {

using fstest::kCheckInPath;
using fstest::HomeClient;

std::vector<std::string> menuTitles(const ZOVViewController& home) {
  std::vector<std::string> out;
  for (const auto& b : home.classView()->buttons()) out.push_back(b->titleLabel()->text());
  return out;
}

}  // namespace

TEST(HomeScreen, FromFirstLaunchToOneTouchCheckIn) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  auto home = c.home();

  // No account yet: the home shows first, the login sheet 0.1 s later.
  EXPECT_TRUE(home->isVisible());
  EXPECT_TRUE(UserDefaults::standard().boolForKey("everLaunched"));
  EXPECT_TRUE(UserDefaults::standard().boolForKey("firstLaunch"));
  EXPECT_EQ(services::PushService::shared().enabledRemoteNotificationTypes(), 7u);
  h.advance(0.09);
  EXPECT_FALSE(c.loginSheetUp());
  h.advance(0.02);
  EXPECT_TRUE(c.loginSheetUp());
  ASSERT_TRUE(c.waitForAddress());

  c.signIn();
  EXPECT_FALSE(c.loginSheetUp());
  EXPECT_EQ(menuTitles(*home), (std::vector<std::string>{"个人轨迹", "一键日报", "我的客户", "通讯录", "共享资料", "任务",
                                                          "我的员工", "员工日报", "个人设置"}));
  EXPECT_EQ(home->userInfoLab()->text(), "姓名:王建国 员工编号:1  ");
  EXPECT_EQ(c.caption(), "一键签到(长按2秒)");
  h.screenshot("home-signed-in");

  // Held 1 s: one check-in when the finger lifts.
  const auto location = ESettingManager::manager()->lastestLocation();
  ASSERT_TRUE(h.press(c.checkInButton(), 1.0));
  ASSERT_TRUE(c.waitForCheckIns(1));
  EXPECT_EQ(c.checkIns(), 1u);
  auto sent = server->requests(kCheckInPath).back().data();
  EXPECT_EQ(sent["type"], "signin");
  EXPECT_EQ(sent["address"], "北京市东城区王府井大街");
  EXPECT_EQ(sent["district"], "东城区");
  EXPECT_NEAR(text::doubleValue(sent["latitude"].get<std::string>()),
              text::doubleValue(location["latitudeValue"].get<std::string>()), 1e-4);
  EXPECT_NEAR(text::doubleValue(sent["longitude"].get<std::string>()),
              text::doubleValue(location["longitudeValue"].get<std::string>()), 1e-4);
  EXPECT_GT(text::doubleValue(sent["latitude"].get<std::string>()), 39.9);
  h.runUntil([&] { return c.caption() == ZOVViewController::kCheckInDone; });
  EXPECT_EQ(c.caption(), "签到完成");
  EXPECT_EQ(home->instructionNumber(), 1);
  EXPECT_EQ(h.promptText(), "操作成功");  // "打卡中.." gave way to the server's word
  h.advance(3);
  EXPECT_TRUE(h.visibleOverlays().empty());  // and the 2 s call left nothing behind

  // Done: further presses do nothing until the home appears again.
  h.touchDown({160, 110});
  h.advance(3);
  h.touchUp({160, 110});
  h.pump();
  EXPECT_EQ(c.checkIns(), 1u);

  c.visitAndReturn();
  EXPECT_EQ(c.caption(), "一键签到(长按2秒)");
  EXPECT_EQ(home->instructionNumber(), 0);  // the trace screen was opened

  // Held 3 s: one check-in 2.5 s after touch-down, nothing at the release.
  const Rect r = c.checkInButton()->convertRect(c.checkInButton()->bounds(), nullptr);
  h.touchDown({r.midX(), r.midY()});
  h.advance(2.4);
  h.pump();
  EXPECT_EQ(c.checkIns(), 1u);
  EXPECT_EQ(h.promptText(), "开始打卡");
  h.advance(0.1);
  ASSERT_TRUE(c.waitForCheckIns(2));
  h.advance(0.5);
  h.touchUp({r.midX(), r.midY()});
  h.runUntil([&] { return c.caption() == ZOVViewController::kCheckInDone; });
  h.pump();
  EXPECT_EQ(c.checkIns(), 2u);

  // A transport failure: the pop-ups close and the alert tells.
  c.visitAndReturn();
  server->addFault(standin::Fault::drop(kCheckInPath));
  ASSERT_TRUE(h.press(c.checkInButton(), 1.0));
  ASSERT_TRUE(h.runUntil([&] { return h.visibleAlert() != nullptr; }));
  EXPECT_EQ(h.visibleAlert()->title(), "网络好像有点问题,有网络的情况下会自动上传");
  EXPECT_EQ(h.alertButtonTitles(), (std::vector<std::string>{"确定"}));
  EXPECT_TRUE(h.visibleOverlays().empty());
  ASSERT_TRUE(h.tapAlertButton("确定"));

  // The 120 s loop samples again, further along the walk.
  const std::string before = ESettingManager::manager()->lastestLocation()["latitudeValue"];
  h.advance(ZOVViewController::kLocationInterval);
  ASSERT_TRUE(h.runUntil([&] {
    return ESettingManager::manager()->lastestLocation()["latitudeValue"].get<std::string>() != before;
  }));

  // Sign-out through the alert: "取消" changes nothing, "注销" brings the login sheet.
  ASSERT_TRUE(h.tap(home->logoutButton()));
  ASSERT_TRUE(h.visibleAlert());
  EXPECT_EQ(h.visibleAlert()->title(), "注销当前用户？");
  ASSERT_TRUE(h.tapAlertButton("取消"));
  h.advance(0.5);
  EXPECT_TRUE(CLAccount::curAccount()->legalUser());
  EXPECT_FALSE(c.loginSheetUp());
  ASSERT_TRUE(h.tap(home->logoutButton()));
  ASSERT_TRUE(h.tapAlertButton("注销"));
  EXPECT_FALSE(CLAccount::curAccount()->legalUser());
  h.advance(0.11);
  EXPECT_TRUE(c.loginSheetUp());
  // A second request while the sheet is up shows no second one.
  NotificationCenter::defaultCenter().post("UserWantLogOff");
  h.advance(0.2);
  EXPECT_TRUE(c.loginSheetUp());
}

// A stored name whose password the keychain does not hold (the keychain is asked after the
// first frame): the home is drawn, then the sign-in sheet comes up.
TEST(HomeScreen, AStoredNameWithoutItsPasswordEndsInTheSignInSheet) {
  fstest::Harness h;
  auto account = CLAccount::curAccount();
  account->setUsername(standin::users::kDemoMobile);
  account->setUid("1");
  CLAccount::save();
  Resettable::resetAll();  // a new process: the account comes from the store
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  EXPECT_TRUE(c.home()->isVisible());
  h.advance(0.2);
  EXPECT_TRUE(c.loginSheetUp());
  EXPECT_FALSE(CLAccount::curAccount()->legalUser());
}

TEST(HomeScreen, TheCarouselReopensOnTheSavedPage) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  h.advance(1);
  c.home()->scrollView()->scrollView()->dragAndRelease(-200, 0);
  h.advance(1);
  c.home()->scrollView()->scrollView()->dragAndRelease(-200, 0);
  h.advance(1);
  EXPECT_EQ(ESettingManager::manager()->UserCurInstructionType(), "2");

  c.app.reset();
  Application::sharedApplication().reset();
  c.launch();
  h.advance(1);
  EXPECT_EQ(c.home()->scrollView()->scrollView()->contentOffset().x, 640);
  EXPECT_EQ(c.home()->scrollView()->pageControl()->currentPage(), 2);
  // A second launch leaves the first-launch flags as they were.
  EXPECT_TRUE(UserDefaults::standard().boolForKey("firstLaunch"));
}

TEST(HomeScreen, MenuEntriesOpenTheirScreens) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  c.signIn();
  auto home = c.home();
  auto nav = c.app->navigationController();
  const struct {
    int tag;
    std::string title;
  } entries[] = {{1, "个人轨迹"}, {2, "一键日报"}, {3, "我的客户"}, {4, "通讯录"},  {5, "共享资料"},
                 {6, "任务管理"}, {7, "我的员工"}, {8, "员工日报"}, {9, "编辑信息"}};
  for (const auto& e : entries) {
    std::shared_ptr<View> button;
    for (const auto& b : home->classView()->buttons())
      if (b->tag() == e.tag) button = b;
    ASSERT_TRUE(button) << e.tag;
    ASSERT_TRUE(h.tap(button)) << e.tag;
    h.advance(0.5);
    ASSERT_EQ(nav->viewControllers().size(), 2u) << e.tag;
    EXPECT_EQ(nav->topViewController()->title(), e.title);
    EXPECT_TRUE(nav->topViewController()->hidesBottomBarWhenPushed());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // The home has no title: the bar's own back button speaks the interface's language.
    // A screen with a back button of its own (the tasks screen's arrow) goes back by that.
    nav->navigationBar()->layoutIfNeeded();
    std::shared_ptr<View> back;
    if (auto own = nav->topViewController()->navigationItem()->leftBarButtonItem()) {
      back = own->customView();
    } else {
      auto plain = std::dynamic_pointer_cast<Button>(nav->navigationBar()->backButtonView());
      ASSERT_TRUE(plain) << e.tag;
      EXPECT_EQ(plain->currentTitle(), "\u2039 返回");
      back = plain;
    }
    ASSERT_TRUE(back) << e.tag;
    if (e.tag == 4) h.screenshot("feature-screen");
    ASSERT_TRUE(h.tap(back)) << e.tag;
    h.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(nav->isNavigationBarHidden());
  }

  // The boss gets the managers' settings screen with their own record.
  home->gosettingViewController();
  h.advance(0.5);
  auto settings = std::dynamic_pointer_cast<ZOVUser_Setting2ViewController>(nav->topViewController());
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->staff());
  EXPECT_EQ(settings->staff()->realname(), "王建国");
  EXPECT_FALSE(settings->isReg());
  nav->popViewControllerAnimated(false);
  h.advance(0.5);
  // Any other role value, a missing one included, gets the staff-level screen.
  for (const std::optional<std::string>& role : {std::optional<std::string>("3"), std::optional<std::string>()}) {
    ESettingManager::manager()->setUserInforRolse(role);
    home->gosettingViewController();
    h.advance(0.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZOVUser_SettingViewController>(nav->topViewController()));
    nav->popViewControllerAnimated(false);
    h.advance(0.5);
  }
  // Without a staff record the login sheet comes instead.
  ESettingManager::manager()->setUserInforStaff(nullptr);
  home->gosettingViewController();
  h.advance(0.2);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(c.loginSheetUp());
}

TEST(HomeScreen, ANewCompanysBossIsNamedByTheMobileUntilANameIsGiven) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  h.advance(0.2);
  auto login = std::dynamic_pointer_cast<ZOVLoginViewController>(h.topScreen());
  ASSERT_TRUE(login);
  ASSERT_TRUE(h.tap(login->regButton()));
  auto regist = std::dynamic_pointer_cast<ZOVRegistViewController>(h.topScreen());
  ASSERT_TRUE(regist);
  const std::string mobile = "13912345678";
  for (const auto& [field, text] : std::vector<std::pair<std::shared_ptr<TextField>, std::string>>{
           {regist->companyNameField(), "云途科技"},
           {regist->usernameField(), mobile},
           {regist->passwordField(), "pw"},
           {regist->repeatPasswordField(), "pw"}}) {
    ASSERT_TRUE(h.tap(field));
    ASSERT_TRUE(h.type(text));
  }
  h.pressReturn();
  ASSERT_TRUE(h.runUntil([&] { return h.promptText() == std::optional<std::string>("注册成功"); }));
  h.advance(1.5);
  ASSERT_FALSE(c.home()->presentedViewController());
  const std::string id = ESettingManager::manager()->UserInforid();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(ESettingManager::manager()->UserInforrealname(), "") << "registration asks for no name";
  EXPECT_EQ(c.home()->userInfoLab()->text(), "姓名:" + mobile + " 员工编号:" + id + "  ");
}

TEST(HomeScreen, TheCheckInCaptionKeepsClearOfTheTile) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  c.signIn();
  auto caption = c.home()->scrollView()->locouseLab();
  ASSERT_EQ(caption->text(), "一键签到(长按2秒)");
  // The lines as the label lays them out: centred in its bounds.
  const Rect label = caption->convertRect(caption->bounds(), nullptr);
  const Size text = caption->font().measure(caption->text(), label.width());
  const Rect box{label.midX() - text.width / 2, label.midY() - text.height / 2, text.width, text.height};
  // A ring from 1 to 4 points around the text shows only the carousel's blue: no part of
  // the tile (its orange or its white border) comes that close to the caption.
  const Image shot = qt::renderWindow(*h.window());
  const double s = shot.scale();
  int tilePixels = 0;
  for (int y = static_cast<int>((box.minY() - 4) * s); y < static_cast<int>((box.maxY() + 4) * s); ++y) {
    for (int x = static_cast<int>((box.minX() - 4) * s); x < static_cast<int>((box.maxX() + 4) * s); ++x) {
      const Point p{x / s, y / s};
      if (box.insetBy(-1, -1).contains(p)) continue;
      const Color px = shot.pixelAt(x, y);
      if (px.blue255() <= px.red255() + 20) ++tilePixels;
    }
  }
  EXPECT_EQ(tilePixels, 0);
  h.screenshot("home-check-in-tile");
}

TEST(HomeScreen, CountersOnTheMenu) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  c.signIn();
  auto home = c.home();
  auto menu = home->classView();
  // A text reply counts but leaves the check-in as it was; a reply without a kind is a
  // check-in.
  home->finishSendMessage(std::string("操作成功"), std::string("text"), false);
  EXPECT_EQ(c.caption(), "一键签到(长按2秒)");
  home->finishSendMessage(std::nullopt, std::nullopt, false);
  EXPECT_EQ(c.caption(), "签到完成");
  EXPECT_EQ(home->instructionNumber(), 2);
  auto trace = std::dynamic_pointer_cast<PWNumberBadgeView>(menu->viewWithTag(EcouseListView::kTraceBadgeTag));
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->value(), 2u);

  const struct {
    std::any object;
    bool badge;
  } counts[] = {{std::any(), false}, {std::any(std::string("abc")), false}, {std::any(0), false},
                {std::any(std::string("-3")), false}, {std::any(std::string("4")), true}, {std::any(5), true}};
  for (const auto& n : counts) {
    menu->deleteTaskNumber();
    NotificationCenter::defaultCenter().post("UploadTaskNotifyName", n.object);
    EXPECT_EQ(menu->viewWithTag(EcouseListView::kTaskBadgeTag) != nullptr, n.badge);
  }

  // Pushes: only a chat message with an alert posts the notification.
  int posted = 0;
  auto counter = std::make_shared<int>();
  NotificationCenter::defaultCenter().addObserver(counter, "UploadTaskNotifyName", [&](const Notification&) { ++posted; });
  const nlohmann::json pushes[] = {
      {{"aps", {{"alert", "新指令"}}}, {"type", "chatMsg"}},
      {{"type", "chatMsg"}},
      {{"aps", {{"badge", 1}}}, {"type", "chatMsg"}},
      {{"aps", {{"alert", "x"}}}},
      {{"aps", {{"alert", "x"}}}, {"type", nullptr}},
      {{"aps", {{"alert", "x"}}}, {"type", ""}},
      {{"aps", {{"alert", "x"}}}, {"type", "notice"}},
  };
  for (const auto& p : pushes) c.app->applicationDidReceiveRemoteNotification(p);
  EXPECT_EQ(posted, 1);
}

TEST(AppDelegate, TokenBadgeAndTheReporter) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  c.app->applicationDidRegisterForRemoteNotificationsWithDeviceToken("<0a1b2c3d 4e5f6071 8293a4b5>");
  EXPECT_EQ(EPushMessage::shareInstance()->getDeviceToken(), "0a1b2c3d4e5f60718293a4b5");

  c.app->applicationDidReceiveLocalNotification(3);
  EXPECT_EQ(services::PushService::shared().applicationIconBadgeNumber(), 2);
  c.app->applicationDidBecomeActive();
  EXPECT_EQ(services::PushService::shared().applicationIconBadgeNumber(), 0);

  EXPECT_TRUE(c.app->navigationController()->isNavigationBarHidden());
  EXPECT_FALSE(c.app->navigationController()->shouldAutorotate());
  EXPECT_TRUE(c.app->navigationController()->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
  EXPECT_FALSE(c.app->navigationController()->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));

  // The reporter starts 5 s after launch, once the home is up; told of an update it asks.
  services::UsageReporter::shared().setAvailableUpdate("2.0.1");
  h.advance(4.9);
  EXPECT_FALSE(services::UsageReporter::shared().isStarted());
  h.advance(0.2);
  EXPECT_TRUE(services::UsageReporter::shared().isStarted());
  EXPECT_EQ(services::UsageReporter::shared().reportPolicy(), 0);
  EXPECT_EQ(services::UsageReporter::shared().channelId(), "");
  bool updateAlert = false;
  for (const auto& a : AlertView::visibleAlerts())
    if (a->title() == "更新新版本") updateAlert = a->buttonTitleAtIndex(0) == "取消" && a->buttonTitleAtIndex(1) == "确定";
  EXPECT_TRUE(updateAlert);
}

TEST(HomeScreen, ACancelledCheckInPressLeavesNothingOverTheScreen) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  HomeClient c(h, server);
  c.signIn();
  const Rect r = c.checkInButton()->convertRect(c.checkInButton()->bounds(), nullptr);
  h.touchDown({r.midX(), r.midY()});
  h.advance(0.7);
  EXPECT_EQ(h.promptText(), "开始打卡");
  h.touchCancel();  // a call comes in
  EXPECT_TRUE(h.visibleOverlays().empty());
  h.advance(3);
  h.pump();
  EXPECT_EQ(c.checkIns(), 0u);
  EXPECT_EQ(c.caption(), "一键签到(长按2秒)");
  // Nothing lies over the screen: the menu still opens.
  ASSERT_TRUE(h.tap(c.home()->classView()->buttons().front()));
  h.advance(0.5);
  EXPECT_EQ(c.app->navigationController()->viewControllers().size(), 2u);
}
