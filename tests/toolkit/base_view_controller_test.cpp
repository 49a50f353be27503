/*
 * Tests BaseViewController through Screen, a subclass that sets itself up the way the feature
 * screens do and exposes the protected overlays, swipe recogniser and offset. Most tests build a
 * stack with makeStack: a first-page home screen with a feature screen pushed on it. They drive it
 * with the harness's touches and virtual clock, then read what appeared: bar images and buttons,
 * the title label, overlays, alerts and the top screen. Each test makes its own Harness, and the
 * failure-code test builds a fresh stack for every case within one harness.
 */
#include <gtest/gtest.h>

#include "Toolkit/BaseViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A screen as the feature screens make them: title, back button, base set-up first.
class Screen : public BaseViewController {
 public:
  explicit Screen(std::string title, bool firstPage = false) : title_(std::move(title)), firstPage_(firstPage) {}
  void viewDidLoad() override {
    // The flag is set before the base viewDidLoad runs; AFirstPageTakesNoSwipe shows that a first
    // page gets no swipe recogniser.
    if (firstPage_) isFristPage = true;
    BaseViewController::viewDidLoad();
    setNavigationTitle(title_);
    // The back button's action pops this screen. weak_from_this is passed along with it as the
    // owner.
    setleftBtn("ico_44_back", "ico_44_back_over", [this](Object&) { back(nullptr); }, weak_from_this());
  }
  void viewWillAppear(bool animated) override {
    BaseViewController::viewWillAppear(animated);
    // Records isNeedDisplay each time the screen is about to appear, read after the base class has
    // run.
    sawNeedDisplay.push_back(isNeedDisplay());
  }
  // Counts calls; FailurePresentationByErrorCode expects one call for each alert and none for a
  // prompt.
  void failedToLoad() override { ++failedToLoadCalls; }

  // These accessors expose the base class's loading overlay, prompt overlay, swipe recogniser and
  // swipe offset.
  std::shared_ptr<ProgressOverlay> loading() const { return hudView; }
  std::shared_ptr<ProgressOverlay> prompt() const { return phudView; }
  std::shared_ptr<PanGestureRecognizer> recognizer() const { return navigationRecognizer; }
  float offset() const { return xOffSet; }

  int failedToLoadCalls = 0;
  std::vector<bool> sawNeedDisplay;

 private:
  std::string title_;
  bool firstPage_;
};

struct Stack {
  std::shared_ptr<Screen> home, screen;
  std::shared_ptr<NavigationController> nav;
};

// A home screen (no swipe-back) with a feature screen pushed on it.
Stack makeStack(fstest::Harness& h) {
  Stack s;
  s.home = std::make_shared<Screen>("首页", true);
  s.nav = std::make_shared<NavigationController>(s.home);
  h.showRoot(s.nav);
  s.screen = std::make_shared<Screen>("客户列表");
  s.nav->pushViewController(s.screen, true);
  // Layout runs so the pushed screen's views have frames before the test reads or touches them.
  h.window()->layoutIfNeeded();
  return s;
}

std::shared_ptr<Button> barButton(const std::shared_ptr<BarButtonItem>& item) {
  // Null when there is no item or when its custom view is not a Button.
  return item ? std::dynamic_pointer_cast<Button>(item->customView()) : nullptr;
}

}  // namespace

TEST(BaseViewController, LoadingSetsTheBarLookBackgroundAndStatusBar) {
  fstest::Harness h;
  auto s = makeStack(h);
  const Image bar = s.nav->navigationBar()->backgroundImage();
  // With the device's default system version, the bar uses the tall 320 x 64 image.
  EXPECT_EQ(bar.size(), (Size{320, 64})) << "system 7: the tall bar image";
  EXPECT_EQ(s.screen->view()->backgroundColor(), Color::rgb255(0xef, 0xef, 0xef));
  EXPECT_EQ(Application::sharedApplication().statusBarStyle(), StatusBarStyle::LightContent);
  ASSERT_TRUE(s.screen->recognizer());
  // The screen is its own recogniser delegate, which is how gestureRecognizerShouldBegin below
  // gets asked.
  EXPECT_EQ(s.screen->recognizer()->delegate().get(), static_cast<GestureRecognizerDelegate*>(s.screen.get()));

  // On an older system the short bar image.
  Device::current().setSystemVersion("6.1");
  auto old = std::make_shared<Screen>("旧");
  s.nav->pushViewController(old, false);
  EXPECT_EQ(s.nav->navigationBar()->backgroundImage().size(), (Size{320, 44}));
}

TEST(BaseViewController, TitleIsANewCentredLabelEachTime) {
  fstest::Harness h;
  auto s = makeStack(h);
  auto title = std::dynamic_pointer_cast<Label>(s.screen->navigationItem()->titleView());
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "客户列表");
  EXPECT_EQ(title->font(), Font::named("Verdana-Bold", 20));
  EXPECT_EQ(title->textColor(), Color::white());
  EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
  EXPECT_EQ(title->frame().size, (Size{200, 30}));
  s.screen->setNavigationTitle("客户详情");
  auto second = std::dynamic_pointer_cast<Label>(s.screen->navigationItem()->titleView());
  // Each call makes a new label; the old one leaves the window, so it can no longer be found by
  // its text.
  EXPECT_NE(second, title);
  EXPECT_TRUE(h.labelWithText("客户详情"));
  EXPECT_FALSE(h.labelWithText("客户列表"));
}

TEST(BaseViewController, BarImageButtonsDrawTheImageAtHalfSizeAgainstTheOuterEdge) {
  fstest::Harness h;
  auto s = makeStack(h);
  struct Case {
    const char* image;
    bool left;
    EdgeInsets insets;
  };
  // For an n x n image, the image is drawn n/2 high with a vertical inset of (44 - n/2) / 2 and an
  // inner-side inset of 44 - n/2. For n = 44 that is 11 and 22, for n = 37 it is 12.75 and 25.5,
  // and for a missing image it is 22 and 44.
  const Case cases[] = {
      {"ico_44_back", true, {11, 0, 11, 22}},            // 44 x 44
      {"ico_44_back", false, {11, 22, 11, 0}},
      {"37x-Checkmark.png", true, {12.75, 0, 12.75, 25.5}},  // 37 x 37
      {"no-such-image", true, {22, 0, 22, 44}},          // missing: 0 x 0
      {"no-such-image", false, {22, 44, 22, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.image) + (c.left ? " left" : " right"));
    // An empty action and owner, since only the layout is checked here.
    if (c.left) s.screen->setleftBtn(c.image, "ico_44_back_over", {}, {});
    else s.screen->setrightBtn(c.image, "ico_44_back_over", {}, {});
    auto item = c.left ? s.screen->navigationItem()->leftBarButtonItem() : s.screen->navigationItem()->rightBarButtonItem();
    auto b = barButton(item);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->frame().size, (Size{44, 44}));
    EXPECT_EQ(b->imageEdgeInsets(), c.insets);
  }
  // The back arrow at half size, against the left edge.
  s.screen->setleftBtn("ico_44_back", "ico_44_back_over", [&](Object&) { s.screen->back(nullptr); }, s.screen);
  auto back = barButton(s.screen->navigationItem()->leftBarButtonItem());
  // The 22 x 22 image sits flush left, 11 points from the top of the 44-point button.
  EXPECT_EQ(back->imageRectForBounds(back->bounds()), (Rect{0, 11, 22, 22}));
  EXPECT_FALSE(back->imageForState(ControlState::Highlighted).isNull());
  ASSERT_TRUE(h.tap(back));
  // Tapping the arrow pops back to the home screen.
  EXPECT_EQ(h.topScreen(), s.home);
}

TEST(BaseViewController, TextRightButtonSendsItsAction) {
  fstest::Harness h;
  auto s = makeStack(h);
  int saved = 0;
  s.screen->setrightBtn("保存", [&](Object& sender) {
    // The action's sender is the bar button item, not the button inside it.
    EXPECT_TRUE(dynamic_cast<BarButtonItem*>(&sender));
    ++saved;
  }, s.screen);
  EXPECT_EQ(s.screen->navigationItem()->rightBarButtonItem()->style(), BarButtonItemStyle::Plain);
  auto label = h.labelWithText("保存");
  ASSERT_TRUE(label);
  // The label's superview is the control that takes the tap.
  ASSERT_TRUE(h.tap(label->superview()));
  EXPECT_EQ(saved, 1);
}

TEST(BaseViewController, SwipeBackBeginsOnlyWhenMostlyHorizontal) {
  fstest::Harness h;
  auto s = makeStack(h);
  auto nav = s.nav;
  // Only the pushed screen's recogniser is on the navigation view; the first-page home screen adds
  // none.
  ASSERT_EQ(nav->view()->gestureRecognizers().size(), 1u) << "only the top screen's swipe is attached";

  // 9 right and 10 down never begins.
  ASSERT_TRUE(h.pan(s.screen->view(), {100, 200}, {109, 210}));
  EXPECT_EQ(h.topScreen(), s.screen);
  // To the left: goRight, which does nothing in the base screen.
  ASSERT_TRUE(h.pan(s.screen->view(), {200, 200}, {100, 200}));
  EXPECT_EQ(h.topScreen(), s.screen);
  // A leftward pan still moves the screen, so its offset ends up negative.
  EXPECT_LT(s.screen->offset(), 0);
  EXPECT_TRUE(h.logContains("Debug:向右"));
  // 10 right and 9 down begins and, ending right of its start, pops the screen.
  ASSERT_TRUE(h.pan(s.screen->view(), {100, 200}, {110, 209}));
  EXPECT_EQ(h.topScreen(), s.home);
  EXPECT_TRUE(h.logContains("Debug:向左"));
  // After the pop, the navigation view holds no recogniser, since the home screen brings none.
  EXPECT_TRUE(nav->view()->gestureRecognizers().empty()) << "the popped screen took its swipe along";
}

TEST(BaseViewController, BeginTestOnTheRecognisersTranslation) {
  fstest::Harness h;
  auto s = makeStack(h);
  auto& pan = *s.screen->recognizer();
  // The test reads the recogniser's translation in the key window.
  struct Case {
    Point move;
    bool begins;
  };
  // A swipe begins only when the horizontal part is strictly larger in size than the vertical
  // part, in either direction: 10, 9 and -10, -9 begin, while 9, 10 and 10, 10 and 0, 0 do not.
  const Case cases[] = {{{10, 9}, true}, {{9, 10}, false}, {{10, 0}, true}, {{-12, 0}, true},
                        {{0, 0}, false}, {{10, 10}, false}, {{-10, -9}, true}};
  for (const auto& c : cases) {
    // nullptr sets the translation in window coordinates.
    pan.setTranslation(c.move, nullptr);
    EXPECT_EQ(s.screen->gestureRecognizerShouldBegin(pan), c.begins) << c.move.x << ", " << c.move.y;
  }
}

TEST(BaseViewController, AFirstPageTakesNoSwipe) {
  fstest::Harness h;
  auto home = std::make_shared<Screen>("首页", true);
  auto nav = std::make_shared<NavigationController>(home);
  h.showRoot(nav);
  // The first page gets no swipe at all, so a long pan neither pops anything nor moves the offset.
  EXPECT_TRUE(nav->view()->gestureRecognizers().empty());
  ASSERT_TRUE(h.pan(home->view(), {50, 200}, {250, 200}));
  EXPECT_EQ(h.topScreen(), home);
  EXPECT_EQ(home->offset(), 0);
}

TEST(BaseViewController, FailurePresentationByErrorCode) {
  fstest::Harness h;
  struct Case {
    int code;
    std::string text;
    std::string alertTitle;  // empty with no alert
    std::vector<std::string> buttons;
    int tag;
    std::optional<std::string> prompt;
  };
  // Only codes 1 and 7 raise alerts. Code 1 gets tag 900, a login button and the screen as
  // delegate; code 7 gets tag 901 and no delegate. Other codes show a prompt: the given text, or
  // for codes 0, 5, -1 and 1001 a fixed text when none is given, while 2 and 1000 show their empty
  // text.
  const std::vector<Case> cases = {
      {1, "会话过期", "需要重新登录才能继续操作", {"现在登录", "确定"}, 900, std::nullopt},
      {7, "网络好像有点问题", "网络好像有点问题", {"确定"}, 901, std::nullopt},
      {7, "", "", {"确定"}, 901, std::nullopt},
      {2, "", "", {}, 0, ""},
      {3, "用户名或密码错误", "", {}, 0, "用户名或密码错误"},
      {1000, "", "", {}, 0, ""},
      {0, "", "", {}, 0, "操作成功"},
      {5, "", "", {}, 0, "操作失败，请稍后再试"},
      {-1, "", "", {}, 0, "操作失败，请稍后再试"},
      {1001, "", "", {}, 0, "操作失败，请稍后再试"},
      {4, "已存在", "", {}, 0, "已存在"},
      {0, "保存成功", "", {}, 0, "保存成功"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " text \"" + c.text + "\"");
    auto s = makeStack(h);
    s.screen->showLoadingViewWithText("加载中");
    s.screen->requestFailed(c.text, c.code);
    // The loading overlay is hidden before any alert or prompt appears, whatever the code.
    EXPECT_EQ(s.screen->loading(), nullptr) << "the loading overlay goes first";
    auto alert = h.visibleAlert();
    const bool wantsAlert = c.code == 1 || c.code == 7;
    ASSERT_EQ(alert != nullptr, wantsAlert);
    if (alert) {
      EXPECT_EQ(alert->title(), c.alertTitle);
      EXPECT_EQ(alert->message(), "");
      EXPECT_EQ(h.alertButtonTitles(), c.buttons);
      EXPECT_EQ(alert->tag(), c.tag);
      EXPECT_EQ(alert->delegate().get(), c.code == 1 ? static_cast<AlertViewDelegate*>(s.screen.get()) : nullptr);
      EXPECT_EQ(s.screen->failedToLoadCalls, 1);
      // Tapping the last button, which is the plain dismiss button in both alert kinds, must close
      // the alert and leave the screen where it was.
      ASSERT_TRUE(h.tapAlertButton(c.buttons.back()));
      EXPECT_EQ(h.visibleAlert(), nullptr) << "either button only closes it";
      EXPECT_EQ(h.topScreen(), s.screen);
    } else {
      EXPECT_EQ(h.promptText(), c.prompt);
      EXPECT_EQ(s.screen->failedToLoadCalls, 0);
      // Two seconds of virtual time clears each prompt before the next case builds its stack.
      h.advance(2.0);
      EXPECT_EQ(h.promptText(), std::nullopt) << "a confirm prompt hides after 2 s";
    }
  }
}

TEST(BaseViewController, RequestFailedWithoutCodeAndPlainStringRepliesUseCodeZero) {
  fstest::Harness h;
  auto s = makeStack(h);
  // With no code given, requestFailed behaves like code 0 with empty text.
  s.screen->requestFailed("");
  EXPECT_EQ(h.promptText(), "操作成功");
  s.screen->finishGetNSString("已提交");
  EXPECT_EQ(h.promptText(), "已提交");
  // A plain-string reply shows as a confirm prompt whose custom view is the 37 x 37 checkmark
  // image.
  auto check = std::dynamic_pointer_cast<ImageView>(s.screen->prompt()->customView());
  ASSERT_TRUE(check);
  EXPECT_EQ(check->image().size(), (Size{37, 37}));
}

TEST(BaseViewController, TwoFailuresWithinTwoSecondsShareOnePromptHiddenByTheFirstTimer) {
  fstest::Harness h;
  auto s = makeStack(h);
  // Timeline: at t = 0 a prompt is shown with a hide due at 2 s; at t = 1 the second failure
  // reuses it and schedules a hide at 3 s. The hide at 2 s removes the shared prompt early, and
  // the hide at 3 s finds nothing.
  s.screen->requestFailed("第一次", 2);
  auto first = s.screen->prompt();
  h.advance(1.0);
  s.screen->requestFailed("第二次", 3);
  EXPECT_EQ(s.screen->prompt(), first) << "the prompt is reused";
  EXPECT_EQ(h.promptText(), "第二次");
  EXPECT_EQ(h.visibleOverlays().size(), 1u);
  h.advance(1.0);
  EXPECT_EQ(h.promptText(), std::nullopt) << "the first failure's hide removes it early";
  EXPECT_EQ(s.screen->prompt(), nullptr);
  h.advance(1.0);  // the second hide finds nothing to do
  EXPECT_EQ(h.promptText(), std::nullopt);
}

TEST(BaseViewController, OverlaysReplaceEachOtherAsTheScreenAsks) {
  fstest::Harness h;
  auto s = makeStack(h);
  s.screen->showLoadingViewWithText("加载中");
  s.screen->showLoadingViewWithText("上传中", std::string("第1张"));
  // A second loading call replaces the first overlay instead of stacking another one.
  ASSERT_EQ(h.visibleOverlays().size(), 1u) << "one loading overlay after two calls";
  EXPECT_EQ(h.promptText(), "上传中");
  EXPECT_EQ(h.visibleOverlays()[0]->detailsLabelText(), "第1张");
  EXPECT_EQ(s.screen->loading()->minSize(), (Size{100, 100}));
  EXPECT_EQ(s.screen->loading()->animationType(), ProgressOverlayAnimation::Zoom);
  EXPECT_EQ(s.screen->loading()->mode(), ProgressOverlayMode::Indeterminate);

  // A confirm prompt with no prompt on screen leaves the loading overlay where it is.
  s.screen->showConfirmPrompt("已保存");
  EXPECT_EQ(h.visibleOverlays().size(), 2u);
  // A second one reuses the prompt and takes the loading overlay away.
  s.screen->showConfirmPrompt("已更新");
  EXPECT_EQ(h.visibleOverlays().size(), 1u);
  EXPECT_EQ(h.promptText(), "已更新");

  // A plain prompt stays until hidden; a loading overlay replaces it.
  s.screen->showPrompt("请稍候");
  h.advance(5);
  // The confirm prompts' 2-second hides fire within these 5 seconds and remove the reused prompt
  // too.
  EXPECT_EQ(h.promptText(), std::nullopt) << "the earlier confirm prompts' hides took it";
  s.screen->showPrompt("请稍候");
  s.screen->showLoadingViewWithText("加载中");
  // A loading overlay takes an on-screen prompt away.
  EXPECT_EQ(s.screen->prompt(), nullptr);
  EXPECT_EQ(h.promptText(), "加载中");
  // Hiding twice, and hiding a prompt that is already gone, must not fail.
  s.screen->hideLoadingView();
  s.screen->hideLoadingView();
  s.screen->hidePromptView();
  EXPECT_TRUE(h.visibleOverlays().empty());
}

TEST(BaseViewController, OverlaysLeaveTheTopStripFreeOnAPhoneAndATablet) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "tablet" : "phone");
    fstest::Harness h;
    if (pad) Device::current().setUserInterfaceIdiom(UserInterfaceIdiom::Pad);
    // The top strip left free is 88 points on a phone and 100 on a tablet.
    const double strip = pad ? 100 : 88;
    auto s = makeStack(h);
    auto host = s.screen->view();
    // One button ends 2 points above the strip's edge and stays tappable; the other starts 2
    // points below it, under the overlay.
    auto inStrip = std::make_shared<Button>(Rect{0, strip - 40, 320, 38});
    auto covered = std::make_shared<Button>(Rect{0, strip + 2, 320, 40});
    host->addSubview(inStrip);
    host->addSubview(covered);
    int stripTaps = 0, coveredTaps = 0;
    inStrip->addTarget({}, [&](Control&) { ++stripTaps; }, ControlEvent::TouchUpInside);
    covered->addTarget({}, [&](Control&) { ++coveredTaps; }, ControlEvent::TouchUpInside);

    s.screen->showLoadingViewWithText("加载中");
    auto overlay = s.screen->loading();
    const Rect hb = host->bounds();
    EXPECT_EQ(overlay->frame(), (Rect{0, strip, hb.width(), hb.height() - strip}));
    const Rect box = overlay->convertRect(overlay->boxFrame(), host.get());
    // The overlay centres its box in its own frame, which starts strip points down, so the box
    // sits strip / 2 below the host's centre.
    EXPECT_DOUBLE_EQ(box.midY(), hb.midY() + strip / 2) << "the box sits below the host's centre";
    EXPECT_DOUBLE_EQ(box.midX(), hb.midX());

    ASSERT_TRUE(h.tap(inStrip));
    EXPECT_EQ(stripTaps, 1);
    const Point p = covered->convertPoint({160, 20}, nullptr);
    // A raw touch is used here because tap would record a failure for the covered button.
    h.touchDown(p);
    h.touchUp(p);
    EXPECT_EQ(coveredTaps, 0) << "touches on the covered part are intercepted";
  }
}

TEST(BaseViewController, LeavingTheScreenHidesOverlaysAndClearsTheReloadFlag) {
  fstest::Harness h;
  auto s = makeStack(h);
  // A child screen that saved a change flags its parent just before going back.
  auto child = std::make_shared<Screen>("编辑");
  s.nav->pushViewController(child, true);
  s.screen->sawNeedDisplay.clear();
  // The flag is set before the child goes back, so the screen's next appearance sees it.
  s.screen->setIsNeedDisplay(true);
  child->back(nullptr);
  // The screen saw the flag exactly once, on the appearance caused by the child going back.
  EXPECT_EQ(s.screen->sawNeedDisplay, (std::vector<bool>{true}));

  s.screen->showLoadingViewWithText("加载中");
  s.screen->showConfirmPrompt("已保存");
  // Pushing another screen over it hides both overlays and clears the flag.
  s.nav->pushViewController(std::make_shared<Screen>("详情"), true);
  EXPECT_FALSE(s.screen->isNeedDisplay());
  EXPECT_EQ(s.screen->loading(), nullptr);
  EXPECT_EQ(s.screen->prompt(), nullptr);
  EXPECT_TRUE(h.visibleOverlays().empty());
  h.advance(2.5);  // the pending prompt hide is harmless
}

TEST(BaseViewController, BackToHomePopsToTheRoot) {
  fstest::Harness h;
  auto s = makeStack(h);
  auto deeper = std::make_shared<Screen>("更深");
  s.nav->pushViewController(deeper, false);
  // Pops every screen above the root, not just the one above.
  deeper->backToHome(nullptr);
  EXPECT_EQ(h.topScreen(), s.home);
  EXPECT_EQ(s.nav->viewControllers().size(), 1u);
}

TEST(BaseViewController, LoginFailedAsksForTheLoginScreen) {
  fstest::Harness h;
  auto s = makeStack(h);
  int posted = 0;
  // owner lives until the test ends, which keeps the observer registered while loginFailed runs.
  auto owner = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(owner, "UserWantLogOff", [&](const Notification& n) {
    ++posted;
    EXPECT_FALSE(n.object.has_value());
  });
  s.screen->loginFailed();
  EXPECT_EQ(posted, 1);
}

TEST(BaseViewController, NetworkReachabilityTest) {
  fstest::Harness h;
  auto s = makeStack(h);
  // Only NotReachable counts as unreachable; both WiFi and WWAN count as reachable.
  net::Reachability::setStatusOverride(net::NetworkStatus::NotReachable);
  EXPECT_TRUE(s.screen->isNetworkNotReachable());
  net::Reachability::setStatusOverride(net::NetworkStatus::ReachableViaWiFi);
  EXPECT_FALSE(s.screen->isNetworkNotReachable());
  net::Reachability::setStatusOverride(net::NetworkStatus::ReachableViaWWAN);
  EXPECT_FALSE(s.screen->isNetworkNotReachable());
}

// A sample screen for the docs: the bar with its title and back arrow, a few rows and the
// loading overlay (docs/screens/base-screen.png is a copy of this picture).
TEST(BaseViewController, SampleScreenScreenshot) {
  fstest::Harness h;
  auto s = makeStack(h);
  auto host = s.screen->view();
  const char* rows[][2] = {{"华东建材有限公司", "跟进中 · 张伟"}, {"明达物流", "已签约 · 李娜"},
                           {"新星电子科技", "初次接触 · 王强"}, {"盛世餐饮管理", "意向客户 · 赵敏"},
                           {"远航贸易", "已成交 · 陈杰"}, {"青松医疗器械", "跟进中 · 刘洋"},
                           {"金桥房产", "初次接触 · 孙丽"}};
  // Rows start 10 points down and are each 60 tall, so the seven rows reach y = 430.
  double y = 10;
  for (const auto& row : rows) {
    auto cell = std::make_shared<View>(Rect{0, y, 320, 60});
    cell->setBackgroundColor(Color::white());
    auto name = std::make_shared<Label>(Rect{15, 10, 290, 22});
    name->setFont(Font::named("Verdana", 16));
    name->setTextColor(Color::rgb255(0x47, 0x47, 0x47));
    name->setText(row[0]);
    auto detail = std::make_shared<Label>(Rect{15, 34, 290, 18});
    detail->setFont(Font::named("Verdana", 12));
    detail->setTextColor(Color::rgb255(0x7c, 0x7c, 0x7c));
    detail->setText(row[1]);
    cell->addSubview(name);
    cell->addSubview(detail);
    // A half-point separator lies along the bottom of each 60-point cell.
    auto line = std::make_shared<View>(Rect{15, 59.5, 305, 0.5});
    line->setBackgroundColor(Color::rgb255(0xdd, 0xdd, 0xdd));
    cell->addSubview(line);
    host->addSubview(cell);
    y += 60;
  }
  s.screen->showLoadingViewWithText("加载中...");
  const std::string path = h.screenshot("base-screen");
  const Image shot = Image::fromFile(path);
  // The screenshot is checked at its pixel size, twice the 320-point bar width across.
  EXPECT_EQ(shot.pixelWidth(), 640);
  EXPECT_EQ(shot.pixelHeight(), 1136);
}
