/*
 * Tests view-controller life cycles under push, pop, present and dismiss, plus the navigation
 * bar's layout and back button. Screen appends "name event" to a journal vector for each
 * view-loading and appearing or disappearing callback, so one comparison checks both which screens
 * were told and in what order. Most tests clear the journal just before the step under test so
 * only that step's calls are compared.
 */
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// A screen that writes its life cycle into a shared journal.
class Screen : public ViewController {
 public:
  // The journal is held by raw pointer and not owned; each test declares it before its screens.
  Screen(std::string name, std::vector<std::string>* journal) : name_(std::move(name)), journal_(journal) {}
  void viewDidLoad() override { note("load"); }
  void viewWillAppear(bool) override { note("will-appear"); }
  void viewDidAppear(bool) override { note("did-appear"); }
  void viewWillDisappear(bool) override { note("will-disappear"); }
  void viewDidDisappear(bool) override { note("did-disappear"); }

 private:
  // Entries read like "A will-appear".
  void note(const std::string& what) { journal_->push_back(name_ + " " + what); }
  std::string name_;
  std::vector<std::string>* journal_;
};

using Journal = std::vector<std::string>;

}  // namespace

TEST(Screens, ViewIsMadeLazilyOnce) {
  fstest::Harness h;
  Journal j;
  auto a = std::make_shared<Screen>("A", &j);
  // The view is made on first access, the same object comes back on the second, and viewDidLoad
  // runs once.
  EXPECT_FALSE(a->isViewLoaded());
  EXPECT_TRUE(j.empty());
  auto v = a->view();
  EXPECT_EQ(a->view(), v);
  EXPECT_EQ(j, (Journal{"A load"}));
}

TEST(Screens, PushPopAndPopToRootFollowThePlatformsOrder) {
  fstest::Harness h;
  Journal j;
  auto a = std::make_shared<Screen>("A", &j);
  auto b = std::make_shared<Screen>("B", &j);
  auto c = std::make_shared<Screen>("C", &j);
  auto nav = std::make_shared<NavigationController>(a);
  h.showRoot(nav);
  EXPECT_EQ(j, (Journal{"A load", "A will-appear", "A did-appear"}));
  EXPECT_EQ(a->navigationController(), nav);

  j.clear();
  nav->pushViewController(b, true);
  // The new screen loads first; the will-calls of both screens come before either did-call.
  EXPECT_EQ(j, (Journal{"B load", "A will-disappear", "B will-appear", "A did-disappear", "B did-appear"}));
  EXPECT_EQ(h.topScreen(), b);
  EXPECT_TRUE(b->view()->window());
  EXPECT_FALSE(a->view()->window()) << "the covered screen leaves the window";

  nav->pushViewController(c, false);
  j.clear();
  EXPECT_EQ(nav->popViewControllerAnimated(true), c);
  EXPECT_EQ(j, (Journal{"C will-disappear", "B will-appear", "C did-disappear", "B did-appear"}));
  // A popped screen no longer reports a navigation controller.
  EXPECT_EQ(c->navigationController(), nullptr);

  nav->pushViewController(c, false);
  j.clear();
  const auto popped = nav->popToRootViewControllerAnimated(true);
  // Both removed screens come back, bottom first; only the top one and the root hear callbacks.
  EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{b, c}));
  EXPECT_EQ(j, (Journal{"C will-disappear", "A will-appear", "C did-disappear", "A did-appear"}))
      << "screens in between hear nothing";
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  // Popping with only the root left returns null and keeps the root.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST(Screens, PushingOntoAHiddenStackWaitsForItToAppear) {
  fstest::Harness h;
  Journal j;
  auto a = std::make_shared<Screen>("A", &j);
  auto b = std::make_shared<Screen>("B", &j);
  auto nav = std::make_shared<NavigationController>(a);
  // Pushing onto a stack not yet shown raises no callbacks; once shown, only the top screen B
  // loads and appears, and A is never loaded.
  nav->pushViewController(b, false);
  EXPECT_TRUE(j.empty());
  h.showRoot(nav);
  EXPECT_EQ(j, (Journal{"B load", "B will-appear", "B did-appear"}));
}

TEST(Screens, PresentAndDismissFollowThePlatformsOrder) {
  fstest::Harness h;
  Journal j;
  auto home = std::make_shared<Screen>("Home", &j);
  auto nav = std::make_shared<NavigationController>(home);
  h.showRoot(nav);
  auto login = std::make_shared<Screen>("Login", &j);
  auto sheet = std::make_shared<NavigationController>(login);

  j.clear();
  bool presented = false;
  // The completion has run by the time the call returns.
  home->presentViewController(sheet, true, [&] { presented = true; });
  EXPECT_TRUE(presented);
  EXPECT_EQ(j, (Journal{"Login load", "Home will-disappear", "Login will-appear", "Home did-disappear",
                        "Login did-appear"}));
  EXPECT_EQ(h.topScreen(), login);
  EXPECT_EQ(home->presentedViewController(), sheet);
  // The presenting controller is the navigation controller holding home, not home itself.
  EXPECT_EQ(login->presentingViewController(), nav) << "the sheet is presented by the outermost container";
  EXPECT_EQ(sheet->view()->frame(), h.window()->bounds()) << "full screen";

  // One sheet at a time.
  auto second = std::make_shared<Screen>("Second", &j);
  j.clear();
  // A second present while a sheet is up is ignored and the journal stays empty.
  home->presentViewController(second, true);
  EXPECT_EQ(home->presentedViewController(), sheet);
  EXPECT_TRUE(j.empty());

  // Pushing inside the sheet works like any stack.
  auto reg = std::make_shared<Screen>("Register", &j);
  sheet->pushViewController(reg, true);
  EXPECT_EQ(h.topScreen(), reg);

  // The presented screen (or one inside it) dismisses itself.
  j.clear();
  // Register sits on top inside the sheet, so it is the screen that hears the disappearing calls;
  // Login, below it, hears nothing.
  reg->dismissViewControllerAnimated(true);
  EXPECT_EQ(j, (Journal{"Register will-disappear", "Home will-appear", "Register did-disappear", "Home did-appear"}));
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_EQ(h.topScreen(), home);
  EXPECT_TRUE(home->view()->window());
  EXPECT_FALSE(sheet->view()->window());

  // A screen that is not on screen cannot present.
  auto offscreen = std::make_shared<Screen>("Off", &j);
  // A screen that was never shown cannot present.
  offscreen->presentViewController(second, false);
  EXPECT_EQ(offscreen->presentedViewController(), nullptr);
}

TEST(Screens, DismissingALowerSheetClosesEverythingAboveIt) {
  fstest::Harness h;
  Journal j;
  auto root = std::make_shared<Screen>("Root", &j);
  h.showRoot(root);
  auto first = std::make_shared<Screen>("First", &j);
  auto second = std::make_shared<Screen>("Second", &j);
  root->presentViewController(first, false);
  first->presentViewController(second, false);
  EXPECT_EQ(h.topScreen(), second);
  j.clear();
  // Dismissing from the root closes both sheets; only the topmost, Second, and the root hear
  // callbacks.
  root->dismissViewControllerAnimated(false);
  EXPECT_EQ(j, (Journal{"Second will-disappear", "Root will-appear", "Second did-disappear", "Root did-appear"}));
  EXPECT_EQ(h.topScreen(), root);
  EXPECT_EQ(first->presentedViewController(), nullptr);
}

TEST(Screens, AnUntitledScreenBelowGivesTheBackButtonInTheInterfaceLanguage) {
  // Both Chinese variants give the same title; each case gets a fresh harness before the language
  // is set.
  const struct {
    std::string language, title;
  } cases[] = {{"zh-Hans", "\u2039 返回"}, {"zh-Hant-TW", "\u2039 返回"}, {"en", "\u2039 Back"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    fstest::Harness h;
    Device::current().setPreferredLanguage(c.language);
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    h.showRoot(nav);
    nav->pushViewController(std::make_shared<ViewController>(), false);
    // The bar is laid out first so that its back button view exists.
    nav->navigationBar()->layoutIfNeeded();
    auto back = std::dynamic_pointer_cast<Button>(nav->navigationBar()->backButtonView());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->currentTitle(), c.title);
  }
}

TEST(Screens, NavigationBarItemsTitleAndHiding) {
  fstest::Harness h;
  Journal j;
  auto a = std::make_shared<Screen>("A", &j);
  auto b = std::make_shared<Screen>("B", &j);
  auto nav = std::make_shared<NavigationController>(a);
  h.showRoot(nav);
  // 64 is the bar's y of 20 plus its height of 44, and 504 is 568 minus 64.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504})) << "below the status bar and the bar";
  nav->setNavigationBarHidden(true);
  // With the bar hidden the screen takes the whole 320x568 window.
  EXPECT_EQ(a->view()->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_TRUE(nav->navigationBar()->isHidden());
  nav->setNavigationBarHidden(false);

  a->setTitle("首页");
  nav->pushViewController(b, false);
  auto bar = nav->navigationBar();
  bar->layoutIfNeeded();
  // A default back button names the screen below and pops.
  auto back = std::dynamic_pointer_cast<Button>(bar->backButtonView());
  ASSERT_TRUE(back);
  // The default back title contains the title of the screen below.
  EXPECT_NE(back->currentTitle().find("首页"), std::string::npos);
  ASSERT_TRUE(h.tap(back));
  EXPECT_EQ(h.topScreen(), a);

  // Items set by the screen replace the back button; the title view is centred.
  nav->pushViewController(b, false);
  auto title = std::make_shared<Label>(Rect{60, 0, 200, 30});
  title->setText("客户列表");
  b->navigationItem()->setTitleView(title);
  auto left = std::make_shared<Button>(Rect{0, 0, 44, 44});
  int leftTaps = 0;
  left->addTarget({}, [&](Control&) { ++leftTaps; }, ControlEvent::TouchUpInside);
  b->navigationItem()->setLeftBarButtonItem(std::make_shared<BarButtonItem>(left));
  int rightTaps = 0;
  b->navigationItem()->setRightBarButtonItem(
      std::make_shared<BarButtonItem>("保存", BarButtonItemStyle::Plain, std::weak_ptr<const void>{},
                                      [&](BarButtonItem&) { ++rightTaps; }));
  bar->layoutIfNeeded();
  EXPECT_EQ(bar->backButtonView(), nullptr);
  // The title view keeps x 60 and width 200, which is centred across 320 points, and y 7 centres
  // its 30-point height in the 44-point bar: (44 - 30) / 2 = 7.
  EXPECT_EQ(title->frame(), (Rect{60, 7, 200, 30}));
  // The custom left item sits at the bar's item margin.
  EXPECT_EQ(left->frame().x(), NavigationBar::kItemMargin);
  ASSERT_TRUE(h.tap(left));
  EXPECT_EQ(leftTaps, 1);
  ASSERT_TRUE(h.labelWithText("保存"));
  // The text item's label sits inside the view that takes the tap, so the label's superview is
  // tapped.
  ASSERT_TRUE(h.tap(h.labelWithText("保存")->superview()));
  EXPECT_EQ(rightTaps, 1);
  EXPECT_EQ(h.topScreen(), b);
}
