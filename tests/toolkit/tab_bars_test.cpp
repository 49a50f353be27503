// The two tab bars: PirokTabBar with its container PirokTabBarController, and the
// delegate-drawn CustomTabBar with its image makers.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

#include "Core/Utility.h"
#include "Toolkit/CustomTabBar.h"
#include "Toolkit/PirokTabBarController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/sandbox.h"
#include "platform/graphics/painter.h"
#include "platform/qt/render.h"
#include "platform/ui/application.h"
#include "platform/ui/device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Menu pictures stand in for tab images.
PirokTabDictionary tab(const std::string& name, const std::string& picture) {
  // Builds one tab entry from a menu picture name: the plain picture first, then the picture with
  // an "_over" suffix in both following image slots, and the name last as the tab's title.
  return {Image::named(picture), Image::named(picture + "_over"), Image::named(picture + "_over"), name};
}

// Four tabs in a fixed order. Index 0 is titled 任务 and index 3 is titled 设置, so tests can pick a
// tab by position.
std::vector<PirokTabDictionary> fourTabs() {
  return {tab("任务", "1_1"), tab("客户", "1_2"), tab("日报", "1_3"), tab("设置", "2_1")};
}

// Collects each button's frame x in order, so a whole layout can be compared with one vector.
std::vector<double> xs(const std::vector<std::shared_ptr<Button>>& buttons) {
  std::vector<double> out;
  for (const auto& b : buttons) out.push_back(b->frame().x());
  return out;
}

// Collects the buttons' tags in order, so retagging after a removal or insertion shows up as a
// plain vector.
std::vector<int> tags(const std::vector<std::shared_ptr<Button>>& buttons) {
  std::vector<int> out;
  for (const auto& b : buttons) out.push_back(b->tag());
  return out;
}

// A 320-point bar with four tabs gives each tab 80 points. The button takes the top 35 points and
// the title label sits below it at y 35 with height 12. The background view spans the whole 320 x
// 49 bar.
TEST(PirokTabBar, FourTabsShareThreeHundredTwentyPoints) {
  fstest::Harness h;
  auto bar = PirokTabBar::initWithFrame({0, 519, 320, 49}, fourTabs());
  ASSERT_EQ(bar->buttons().size(), 4u);
  ASSERT_EQ(bar->titleLel().size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // Worked case for i = 2: the button is at {160, 0, 80, 35} and its label at {160, 35, 80, 12}.
    // Each tag equals the tab's position.
    EXPECT_EQ(bar->buttons()[i]->frame(), (Rect{80.0 * i, 0, 80, 35}));
    EXPECT_EQ(bar->buttons()[i]->tag(), i);
    EXPECT_EQ(bar->titleLel()[i]->frame(), (Rect{80.0 * i, 35, 80, 12}));
  }
  EXPECT_EQ(bar->titleLel()[1]->text(), "客户");
  EXPECT_EQ(bar->backgroundView()->frame(), (Rect{0, 0, 320, 49}));
  // An empty tab list still builds a bar, just with no buttons.
  EXPECT_EQ(PirokTabBar::initWithFrame({0, 0, 320, 49}, {})->buttons().size(), 0u);
}

// Selecting index 2 marks only that button selected and turns its interaction off, so tapping the
// shown tab again does nothing. Titles take hex 007eff when selected and 595757 otherwise.
TEST(PirokTabBar, SelectingMarksOneTabUntappableAndBlue) {
  fstest::Harness h;
  auto bar = PirokTabBar::initWithFrame({0, 519, 320, 49}, fourTabs());
  bar->selectTabAtIndex(2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(bar->buttons()[i]->isSelected(), i == 2);
    EXPECT_EQ(bar->buttons()[i]->isUserInteractionEnabled(), i != 2);
    EXPECT_EQ(bar->titleLel()[i]->textColor(), Utility::colorWithHexString(i == 2 ? "007eff" : "595757"));
  }
}

TEST(PirokTabBar, RemovingAndInsertingRetagAndRelayTheButtonsButNotTheLabels) {
  fstest::Harness h;
  auto bar = PirokTabBar::initWithFrame({0, 519, 320, 49}, fourTabs());
  // The third button is kept so the test can check that the same object moves to a new index, not
  // a rebuilt copy.
  auto third = bar->buttons()[2];
  // After removing index 1, the buttons are retagged 0..2 and relaid at full bar height 49.
  bar->removeTabAtIndex(1);
  EXPECT_EQ(tags(bar->buttons()), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(bar->buttons()[1], third);
  // Three buttons share 320 points, so each is about 106.67 wide, at x 0, 106.67 and 213.33.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bar->buttons()[i]->frame(), (Rect{i * 320.0 / 3, 0, 320.0 / 3, 49}));
  // The labels are left alone: four of them stay at their first 80-point frames even though only
  // three buttons remain.
  ASSERT_EQ(bar->titleLel().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->titleLel()[i]->frame(), (Rect{80.0 * i, 35, 80, 12}));

  // Inserting at 0 pushes the kept button from index 1 to 2. Four buttons again share 320 at 80
  // each, still at height 49.
  bar->insertTabWithImageDic(tab("通讯录", "2_2"), 0);
  EXPECT_EQ(tags(bar->buttons()), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(bar->buttons()[2], third);
  EXPECT_EQ(xs(bar->buttons()), (std::vector<double>{0, 80, 160, 240}));
  EXPECT_EQ(bar->buttons()[0]->frame().height(), 49);
  EXPECT_EQ(bar->titleLel().size(), 4u);
  // Selecting the new tab: no label of its own to colour.
  bar->selectTabAtIndex(3);
  EXPECT_TRUE(bar->buttons()[3]->isSelected());
}

// The button is rendered at scale 2 over a black bar. Brightness is the r + g + b sum of a pixel
// in the middle column, 4 pixels (2 points) from the top, which lies in the glow and not the
// picture.
TEST(PirokTabBar, AFingerOnATabMakesItGlow) {
  fstest::Harness h;
  auto bar = PirokTabBar::initWithFrame({0, 400, 320, 49}, {tab("一", "1_1"), tab("二", "1_2")});
  bar->setBackgroundColor(Color::black());
  h.window()->addSubview(bar);
  auto button = bar->buttons()[1];
  // Renders again on each call, so every reading shows the button's highlight state at that
  // moment.
  auto centreBrightness = [&] {
    const Image img = qt::renderView(*button, 2);
    const Color c = img.pixelAt(img.pixelWidth() / 2, 4);  // above the picture, in the glow
    return c.r + c.g + c.b;
  };
  const double before = centreBrightness();
  // Touches are given in window coordinates, so the button's bounds are converted to the window
  // with a null target view.
  const Rect f = button->convertRect(button->bounds(), nullptr);
  h.touchDown({f.midX(), f.midY()});
  EXPECT_TRUE(button->isHighlighted());
  EXPECT_GT(centreBrightness(), before + 0.5);
  h.touchUp({f.midX(), f.midY()});
  EXPECT_NEAR(centreBrightness(), before, 0.01);
}

// Children that say when their view was made.
std::vector<std::shared_ptr<ViewController>> children(int n) {
  // Makes n plain view controllers to act as the container's children.
  std::vector<std::shared_ptr<ViewController>> out;
  for (int i = 0; i < n; ++i) out.push_back(std::make_shared<ViewController>());
  return out;
}

// A delegate whose answer to should-select is the allow flag, always returned as an engaged
// optional. It records each controller reported as selected.
struct Vetoing : PirokTabBarControllerDelegate, Object {
  bool allow = true;
  std::vector<std::shared_ptr<ViewController>> shown;
  std::optional<bool> tabBarControllerShouldSelectViewController(PirokTabBarController&,
                                                                 const std::shared_ptr<ViewController>&) override {
    return allow;
  }
  void tabBarControllerDidSelectViewController(PirokTabBarController&, const std::shared_ptr<ViewController>& c) override {
    shown.push_back(c);
  }
};

// On the default screen the container fills 320 x 568. The transition view is 539 tall, and the
// bar starts at y 568, just below the container's bottom edge.
TEST(PirokTabBarController, BarStartsBelowTheContainerAndSlidesByItsHeight) {
  fstest::Harness h;
  // The free lookup function returns null before any container exists. Once one is made, it
  // returns that container whatever controller is passed in.
  EXPECT_EQ(pirokTabBarController(ViewController()), nullptr);
  auto c = PirokTabBarController::initWithViewControllers(children(4), fourTabs());
  EXPECT_EQ(pirokTabBarController(ViewController()), c);
  h.showRoot(c);
  EXPECT_EQ(c->containerView()->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(c->transitionView()->frame(), (Rect{0, 0, 320, 539}));
  EXPECT_EQ(c->tabBar()->frame(), (Rect{0, 568, 320, 49}));
  EXPECT_EQ(c->selectedIndex(), 0u);
  EXPECT_EQ(c->viewControllers()[0]->view()->superview(), c->transitionView());
  EXPECT_TRUE(c->tabBar()->buttons()[0]->isSelected());

  // Showing the bar slides it up by its 49-point height, from 568 to 519. Asking again keeps it at
  // 519 instead of moving it a second time, and hiding puts it back at 568.
  c->hidesTabBar(false, true);
  EXPECT_EQ(c->tabBar()->frame().y(), 519);
  c->hidesTabBar(false, true);
  EXPECT_EQ(c->tabBar()->frame().y(), 519);
  c->hidesTabBar(true, false);
  EXPECT_EQ(c->tabBar()->frame().y(), 568);
  EXPECT_FALSE(c->tabBarHidden());

  // When the bar is transparent, the transition view runs the full 568 points under it. When
  // opaque, the view stops at 519 = 568 - 49, the top of the raised bar.
  c->setTabBarTransparent(true);
  EXPECT_TRUE(c->tabBarTransparent());
  EXPECT_EQ(c->transitionView()->frame(), (Rect{0, 0, 320, 568}));
  c->setTabBarTransparent(false);
  EXPECT_EQ(c->transitionView()->frame(), (Rect{0, 0, 320, 519}));

  // A second container takes the reference over.
  auto d = PirokTabBarController::initWithViewControllers(children(1), {tab("一", "1_1")});
  EXPECT_EQ(pirokTabBarController(*c), d);
}

// With system version 6.1 the container is 548 tall (568 - 20). The transition view is 499 = 548 -
// 49, and the bar waits just below at y 548.
TEST(PirokTabBarController, OlderSystemsKeepTheStatusBarOutOfTheContainer) {
  fstest::Harness h;
  Device::current().setSystemVersion("6.1");
  auto c = PirokTabBarController::initWithViewControllers(children(2), {tab("一", "1_1"), tab("二", "1_2")});
  EXPECT_EQ(c->containerView()->frame(), (Rect{0, 0, 320, 548}));
  EXPECT_EQ(c->transitionView()->frame(), (Rect{0, 0, 320, 499}));
  EXPECT_EQ(c->tabBar()->frame(), (Rect{0, 548, 320, 49}));
}

TEST(PirokTabBarController, AVetoKeepsTheShownChildWhileTheBarMarksTheTappedTab) {
  fstest::Harness h;
  auto kids = children(3);
  auto c = PirokTabBarController::initWithViewControllers(kids, {tab("一", "1_1"), tab("二", "1_2"), tab("三", "1_3")});
  // The delegate is set before the container is shown. By the time the bar is raised it has
  // already been told of the first child once.
  auto delegate = std::make_shared<Vetoing>();
  c->setDelegate(delegate);
  h.showRoot(c);
  c->hidesTabBar(false, false);
  EXPECT_EQ(delegate->shown, (std::vector<std::shared_ptr<ViewController>>{kids[0]}));

  // With the veto on, a tap on tab 2 leaves selectedIndex at 0 and child 0's view in front. The
  // bar still marks button 2 as selected.
  delegate->allow = false;
  ASSERT_TRUE(h.tap(c->tabBar()->buttons()[2]));
  EXPECT_EQ(c->selectedIndex(), 0u);
  EXPECT_EQ(c->transitionView()->subviews().back(), kids[0]->view());
  EXPECT_TRUE(c->tabBar()->buttons()[2]->isSelected());

  delegate->allow = true;
  // With the veto lifted, tab 1 is selected and its view comes to the front. Child 0's view
  // remains behind it, so the transition view holds two subviews.
  ASSERT_TRUE(h.tap(c->tabBar()->buttons()[1]));
  EXPECT_EQ(c->selectedIndex(), 1u);
  EXPECT_EQ(c->selectedViewController(), kids[1]);
  EXPECT_EQ(c->transitionView()->subviews().back(), kids[1]->view());
  // Views of children shown before stay behind.
  EXPECT_EQ(c->transitionView()->subviews().size(), 2u);
  EXPECT_EQ(delegate->shown.back(), kids[1]);
}

// Reporting the tab that is already shown pops a navigation child back to its root, here from two
// controllers to one. For a plain child, the same report leaves the selection unchanged.
TEST(PirokTabBarController, TheShownTabReportedAgainTakesANavigationChildBackToItsRoot) {
  fstest::Harness h;
  auto root = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(root);
  auto plain = std::make_shared<ViewController>();
  auto c = PirokTabBarController::initWithViewControllers({nav, plain}, {tab("一", "1_1"), tab("二", "1_2")});
  h.showRoot(c);
  nav->pushViewController(std::make_shared<ViewController>(), false);
  ASSERT_EQ(nav->viewControllers().size(), 2u);
  // The bar's callback is called directly with the current index, as a tap on the shown tab would
  // report it.
  c->tabBarDidSelectIndex(*c->tabBar(), 0);
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  c->setSelectedIndex(1);
  c->tabBarDidSelectIndex(*c->tabBar(), 1);
  EXPECT_EQ(c->selectedViewController(), plain);
}

// Removing or inserting a child keeps the selection on the child it named; when the
// selected last child goes, the new last one is selected.
TEST(PirokTabBarController, SelectionStaysWithItsChildThroughRemovalsAndInsertions) {
  // Each case gives the selected index before the change and whether to insert or remove at index
  // at. It also gives the expected index afterwards and which original child it should name.
  struct Case {
    const char* what;
    unsigned selected;
    bool insert;
    unsigned at;
    unsigned expected;       // selectedIndex afterwards
    int expectedChild;       // which original child (-1: the inserted one)
  };
  // Worked cases with four children. Selecting 2 and removing 0 gives index 1, still child 2.
  // Removing the selected 3 gives the new last, index 2. Removing the selected 1 leaves index 1,
  // now child 2. Removing index 9 changes nothing. Inserting at 0 or at 2 while 2 is selected
  // moves the selection to 3.
  const Case cases[] = {
      {"remove before", 2, false, 0, 1, 2},
      {"remove after", 1, false, 3, 1, 1},
      {"remove the selected last", 3, false, 3, 2, 2},
      {"remove the selected middle", 1, false, 1, 1, 2},
      {"remove out of range", 1, false, 9, 1, 1},
      {"insert before", 2, true, 0, 3, 2},
      {"insert at", 2, true, 2, 3, 2},
      {"insert after", 1, true, 3, 1, 1},
  };
  // Each case gets a fresh harness and four fresh children, so no case sees another's changes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fstest::Harness h;
    auto kids = children(4);
    auto ctl = PirokTabBarController::initWithViewControllers(kids, fourTabs());
    h.showRoot(ctl);
    ctl->setSelectedIndex(c.selected);
    auto added = std::make_shared<ViewController>();
    // An insertion also brings its own tab, which keeps the button count equal to the child count.
    if (c.insert) ctl->insertViewController(added, tab("新", "2_2"), c.at);
    else ctl->removeViewControllerAtIndex(c.at);
    EXPECT_EQ(ctl->selectedIndex(), c.expected);
    const auto expected = c.expectedChild < 0 ? added : kids[c.expectedChild];
    EXPECT_EQ(ctl->selectedViewController(), expected);
    EXPECT_EQ(ctl->transitionView()->subviews().back(), expected->view());
    // The bar's selected button follows the new index, not the old one.
    EXPECT_TRUE(ctl->tabBar()->buttons()[c.expected]->isSelected());
    EXPECT_EQ(ctl->tabBar()->buttons().size(), ctl->viewControllers().size());
  }
  // The last child of all goes: nothing is selected any more.
  fstest::Harness h;
  // Removing the only child leaves nothing selected and no view in the transition view.
  auto ctl = PirokTabBarController::initWithViewControllers(children(1), {tab("一", "1_1")});
  h.showRoot(ctl);
  ctl->removeViewControllerAtIndex(0);
  EXPECT_EQ(ctl->selectedViewController(), nullptr);
  EXPECT_TRUE(ctl->transitionView()->subviews().empty());
}

TEST(PirokTabBarController, TheStatusBarTurnsWhileAVideoPlaysOnSystemSevenOnly) {
  struct Case {
    const char* version;
    int duringVideo;
  };
  // Under 6.1 the status bar stays portrait while a video plays. Under 7.0 it turns to
  // landscape-left.
  for (const Case c : {Case{"6.1", InterfaceOrientation::Portrait}, Case{"7.0", InterfaceOrientation::LandscapeLeft}}) {
    SCOPED_TRACE(c.version);
    fstest::Harness h;
    Device::current().setSystemVersion(c.version);
    auto ctl = PirokTabBarController::initWithViewControllers(children(1), {tab("一", "1_1")});
    h.showRoot(ctl);
    // The view is rotated beforehand so a reset to identity after the video can be seen. That
    // reset happens only where the status bar turned.
    ctl->view()->setTransform(AffineTransform::rotation(0.5));
    auto& app = Application::sharedApplication();
    // The container reacts to these two notification names posted on the default center. Start
    // turns the status bar, and finish returns it to portrait.
    NotificationCenter::defaultCenter().post("PlayVideoStart");
    EXPECT_EQ(app.statusBarOrientation(), c.duringVideo);
    NotificationCenter::defaultCenter().post("PlayVideoFinished");
    EXPECT_EQ(app.statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(ctl->view()->transform().isIdentity(), c.duringVideo != InterfaceOrientation::Portrait);
  }
  fstest::Harness h;
  auto ctl = PirokTabBarController::initWithViewControllers(children(1), {tab("一", "1_1")});
  // The container refuses free autorotation. Its per-orientation answers and supported mask are
  // checked here as the raw values it returns.
  EXPECT_FALSE(ctl->shouldAutorotate());
  EXPECT_TRUE(ctl->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(ctl->shouldAutorotateToInterfaceOrientation(4));
  EXPECT_FALSE(ctl->shouldAutorotateToInterfaceOrientation(1));
  EXPECT_EQ(ctl->supportedInterfaceOrientations(), 2u);
}

// A tab bar delegate that names item pictures by index and returns fixed titles. It logs title
// requests, noting whether a bar pointer came with them, and logs touch-down and touch-up-inside
// events.
struct Looks : CustomTabBarDelegate, Object {
  std::vector<std::string> heard;
  Image backgroundImage() override { return Image::named("bg_nav1"); }
  Image imageForAtIndex(CustomTabBar*, unsigned i) override { return Image::named(picture(i)); }
  Image highlightedImageForAtIndex(CustomTabBar*, unsigned i) override { return Image::named(picture(i) + "_over"); }
  std::string titleAtIndex(CustomTabBar* bar, unsigned i) override {
    heard.push_back(bar ? "title with a bar" : "title");
    // The title list has four entries, so `at` throws for any index past 3.
    return std::vector<std::string>{"任务", "客户", "日报", "设置"}.at(i);
  }
  Image glowImage() override { return glow(); }
  Image tabBarArrowImage() override { return arrow(); }
  void touchDownAtItemAtIndex(unsigned i) override { heard.push_back("down " + std::to_string(i)); }
  void touchUpInsideItemAtIndex(unsigned i) override { heard.push_back("up " + std::to_string(i)); }
  // A soft white glow and a small arrow pointing down at the item, as a bar's builder
  // would supply them.
  static Image glow() {
    // A 64 x 16 glow at scale 2: a radial gradient centred on the bottom middle with radius 32,
    // fading from 0.9-alpha white to clear.
    return Image::drawn({64, 16}, 2, false, [](Painter& p) {
      p.clipTo({0, 0, 64, 16});
      p.drawRadialGradient({32, 16}, 32, Color::white().withAlpha(0.9), Color::white().withAlpha(0));
    });
  }
  static Image arrow() {
    return Image::drawn({16, 10}, 2, false, [](Painter& p) {
      // A downward triangle filling 16 x 10, with its tip at the bottom centre (8, 10).
      p.fillPolygon({{0, 0}, {16, 0}, {8, 10}}, Color::hex(0x1f6fbf));
    });
  }
  // Maps an item index to its menu picture name. `at` throws past index 3.
  static std::string picture(unsigned i) { return std::vector<std::string>{"1_1", "1_2", "1_3", "2_1"}.at(i); }
};

TEST(CustomTabBar, ATouchDownSelectsAndTagsTheItemAndTellsTheDelegate) {
  fstest::Harness h;
  auto looks = std::make_shared<Looks>();
  // Three items of 320/3 points each make the bar 320 x 49, carrying the given tag 7. Each title
  // is asked for once while building, always with a null bar pointer.
  auto bar = CustomTabBar::initWithItemCount(3, {320.0 / 3, 49}, 7, looks);
  EXPECT_EQ(bar->frame(), (Rect{0, 0, 320, 49}));
  EXPECT_EQ(bar->tag(), 7);
  EXPECT_EQ(bar->autoresizingMask(), 47u);
  EXPECT_EQ(looks->heard, (std::vector<std::string>{"title", "title", "title"}));
  looks->heard.clear();
  ASSERT_EQ(bar->buttons().size(), 3u);
  // Item buttons are only 30 tall, not the full 49, and sit side by side at multiples of 320/3.
  EXPECT_EQ(bar->buttons()[1]->frame(), (Rect{320.0 / 3, 0, 320.0 / 3, 30}));

  auto w = h.window();
  w->addSubview(bar);
  const Rect b = bar->buttons()[1]->frame();
  // A touch-down alone selects the item, gives it the selected tag and resets the others to 0. The
  // delegate hears "down" before any lift.
  h.touchDown({b.midX(), b.midY()});
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
  EXPECT_EQ(tags(bar->buttons()), (std::vector<int>{0, CustomTabBar::kSelectedButtonTag, 0}));
  EXPECT_EQ(looks->heard, (std::vector<std::string>{"down 1"}));
  h.touchUp({b.midX(), b.midY()});
  EXPECT_EQ(looks->heard, (std::vector<std::string>{"down 1", "up 1"}));
  // Dragged off and lifted outside: selected, nobody told.
  const Rect b2 = bar->buttons()[2]->frame();
  // The finger is dragged below the bar and lifted there. The item was already selected at
  // touch-down, but no "up" is reported.
  h.touchDown({b2.midX(), b2.midY()});
  h.touchMove({b2.midX(), 300});
  h.touchUp({b2.midX(), 300});
  EXPECT_EQ(looks->heard.back(), "down 2");
  EXPECT_TRUE(bar->buttons()[2]->isSelected());
  EXPECT_FALSE(bar->buttons()[1]->isSelected());
  // Selecting by code moves the selected tag to item 0, and the other tags return to 0.
  bar->selectItemAtIndex(0);
  EXPECT_EQ(tags(bar->buttons()), (std::vector<int>{CustomTabBar::kSelectedButtonTag, 0, 0}));
}

TEST(CustomTabBar, RotatedToLandscapeTheItemsSpanTheWindowsHeight) {
  fstest::Harness h;
  // On a 320 x 480 screen, turning to landscape spreads the four items over 480 points, 120 each.
  // Turning back to portrait restores 80 each, and the selection survives both turns.
  Device::current().setScreenSize({320, 480});
  auto looks = std::make_shared<Looks>();
  auto bar = CustomTabBar::initWithItemCount(4, {80, 49}, 0, looks);
  h.window()->addSubview(bar);
  bar->selectItemAtIndex(2);
  bar->willRotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft, 0.3);
  EXPECT_EQ(xs(bar->buttons()), (std::vector<double>{0, 120, 240, 360}));
  EXPECT_TRUE(bar->buttons()[2]->isSelected());
  bar->willRotateToInterfaceOrientation(InterfaceOrientation::Portrait, 0.3);
  EXPECT_EQ(xs(bar->buttons()), (std::vector<double>{0, 80, 160, 240}));
}

TEST(CustomTabBar, ArrowAndGlowSitOnTheirItem) {
  fstest::Harness h;
  auto looks = std::make_shared<Looks>();
  auto bar = CustomTabBar::initWithItemCount(4, {80, 49}, 0, looks);
  const Size arrow = Looks::arrow().size();
  ASSERT_GT(arrow.width, 0);
  // With no arrow, the location is the item's centre: item 1 spans 80 to 160, so 120.
  EXPECT_EQ(bar->horizontalLocationFor(1), 120);  // no arrow yet: the item's centre
  bar->addTabBarArrowAtIndex(1);
  auto a = bar->viewWithTag(CustomTabBar::kArrowTag);
  ASSERT_TRUE(a);
  // The arrow's left edge sits at that location. Its bottom lies 2 points below the bar's top, so
  // most of it sticks out above the bar.
  EXPECT_EQ(a->frame(), (Rect{120, 2 - arrow.height, arrow.width, arrow.height}));
  // Once an arrow exists, the location is the item's centre less half the arrow's width: 200 - w/2
  // for item 2, which spans 160 to 240.
  EXPECT_EQ(bar->horizontalLocationFor(2), 200 - arrow.width / 2);

  const Size glow = Looks::glow().size();
  bar->glowItemAtIndex(3);
  auto g = bar->buttons()[3]->viewWithTag(CustomTabBar::kGlowTag);
  ASSERT_TRUE(g);
  // The glow is a tagged subview of the button, centred in the 80-point item (x = 40 - w/2). Its
  // bottom rests on the button's 30-point bottom edge.
  EXPECT_EQ(g->frame(), (Rect{40 - glow.width / 2, 30 - glow.height, glow.width, glow.height}));
  bar->removeGlowAtIndex(3);
  EXPECT_FALSE(bar->buttons()[3]->viewWithTag(CustomTabBar::kGlowTag));
}

TEST(CustomTabBar, ImageMakers) {
  fstest::Harness h;
  // A picture with a red square in a clear field becomes a black square on white.
  const Image source = Image::drawn({10, 10}, 2, false, [](Painter& p) { p.fillRect({2, 2, 4, 4}, Color::hex(0xff0000)); });
  // The 10 x 10 source at scale 2 has 20 pixel columns. Pixel (8, 8) is point (4, 4), inside the
  // square at 2..6, so it is black. Pixels (1, 1) and (15, 15) are points 0.5 and 7.5, outside the
  // square, so they are white.
  const Image filled = CustomTabBar::blackFilledImageWithWhiteBackgroundUsing(source);
  EXPECT_EQ(filled.pixelWidth(), 20);
  EXPECT_EQ(filled.scale(), 2);
  EXPECT_EQ(filled.pixelAt(8, 8), Color::black());
  EXPECT_EQ(filled.pixelAt(1, 1), Color::white());
  EXPECT_EQ(filled.pixelAt(15, 15), Color::white());
  EXPECT_TRUE(CustomTabBar::blackFilledImageWithWhiteBackgroundUsing({}).isNull());

  // With no image, the background is a plain grey of the given size at scale 2, with red about
  // 2/3.
  const Image grey = CustomTabBar::tabBarBackgroundImageWithSize({40, 10}, {});
  EXPECT_EQ(grey.size(), (Size{40, 10}));
  EXPECT_EQ(grey.scale(), 2);
  EXPECT_NEAR(grey.pixelAt(0, 0).r, 2.0 / 3, 0.01);
  // An image is drawn centred at its pixel size: its 20 x 20 pixels as 20 x 20 points at
  // (10, 5), so the square's centre (4, 4) lands at (18, 13).
  const Image centred = CustomTabBar::tabBarBackgroundImageWithSize({40, 30}, source);
  // Pixel (36, 26) at scale 2 is point (18, 13). The drawn square covers points 14..22 across and
  // 9..17 down.
  EXPECT_NEAR(centred.pixelAt(2 * 18, 2 * 13).r, 1, 0.01);
  EXPECT_NEAR(centred.pixelAt(2 * 18, 2 * 13).a, 1, 0.01);
  // Point (27, 22) lies outside the square, and point (1, 1) lies outside the drawn image. Both
  // are clear here, unlike the grey fill used when no image is given.
  EXPECT_EQ(centred.pixelAt(2 * 27, 2 * 22).a, 0);
  EXPECT_EQ(centred.pixelAt(2, 2).a, 0);
}

// Pictures for docs/screens/widgets: the container's bar raised over a screen, and the
// delegate-drawn bar with an arrow over its selected item.
TEST(TabBars, Pictures) {
  fstest::Harness h;
  const std::string dir = fstest::Harness::outputDir() + "/widgets";
  // Creates the widgets folder under the harness output directory before writing any PNG into it.
  Sandbox::makeFolders(dir);

  auto page = std::make_shared<ViewController>();
  auto c = PirokTabBarController::initWithViewControllers({page, std::make_shared<ViewController>(),
                                                           std::make_shared<ViewController>(),
                                                           std::make_shared<ViewController>()},
                                                          fourTabs());
  h.showRoot(c);
  page->view()->setBackgroundColor(Color::hex(0xefefef));
  c->tabBar()->setBackgroundImage(Image::named("bg_nav1"));
  // The bar is raised and tab 1 selected before rendering. `writePng` returns true once the file
  // is written.
  c->hidesTabBar(false, false);
  c->setSelectedIndex(1);
  EXPECT_TRUE(qt::renderView(*c->tabBar(), 2).writePng(dir + "/tab-bar.png"));

  auto looks = std::make_shared<Looks>();
  auto holder = std::make_shared<View>(Rect{0, 0, 320, 80});
  holder->setBackgroundColor(Color::hex(0xefefef));
  auto bar = CustomTabBar::initWithItemCount(4, {80, 49}, 0, looks);
  // The bar sits 31 points down a holder 80 points tall, which leaves room above for the arrow
  // drawn over its top edge.
  bar->setFrame({0, 31, 320, 49});
  holder->addSubview(bar);
  bar->selectItemAtIndex(1);
  bar->addTabBarArrowAtIndex(1);
  bar->glowItemAtIndex(1);
  EXPECT_TRUE(qt::renderView(*holder, 2).writePng(dir + "/custom-tab-bar.png"));
}

}  // namespace
