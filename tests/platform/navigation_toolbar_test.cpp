// The navigation controller's toolbar (the top screen's items at the bottom) and the bar's
// prompt line (the bar grows and the screen below it moves down).
#include <gtest/gtest.h>

#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

std::shared_ptr<BarButtonItem> textItem(const std::string& title, int* presses) {
  return std::make_shared<BarButtonItem>(title, BarButtonItemStyle::Bordered, std::weak_ptr<const void>(),
                                         [presses](BarButtonItem&) { ++*presses; });
}

std::vector<std::string> titles(const std::shared_ptr<Toolbar>& bar) {
  std::vector<std::string> out;
  for (const auto& item : bar->items()) out.push_back(item->title());
  return out;
}

}  // namespace

TEST(NavigationToolbar, ShowsTheTopScreensItemsAndShortensTheScreen) {
  fstest::Harness h;
  int pressesA = 0, pressesB = 0;
  auto a = std::make_shared<ViewController>();
  auto b = std::make_shared<ViewController>();
  a->setToolbarItems({textItem("甲", &pressesA)});
  auto nav = std::make_shared<NavigationController>(a);
  h.showRoot(nav);
  // Hidden until asked for: the screen reaches the bottom.
  EXPECT_TRUE(nav->isToolbarHidden());
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504}));

  nav->setToolbarHidden(false);
  auto bar = nav->toolbar();
  EXPECT_FALSE(bar->isHidden());
  EXPECT_EQ(bar->frame(), (Rect{0, 524, 320, 44}));
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 460}));
  EXPECT_EQ(titles(bar), (std::vector<std::string>{"甲"}));
  h.window()->layoutIfNeeded();
  ASSERT_TRUE(h.tap(bar->viewForItem(*bar->items()[0])));
  EXPECT_EQ(pressesA, 1);

  // A pushed screen brings its own items (set after the push too); going back restores them.
  nav->pushViewController(b, true);
  EXPECT_TRUE(bar->items().empty());
  b->setToolbarItems({textItem("乙", &pressesB), std::make_shared<BarButtonItem>(BarButtonSystemItem::FlexibleSpace)});
  EXPECT_EQ(titles(bar), (std::vector<std::string>{"乙", ""}));
  // Items of a screen that is not on top leave the bar alone.
  a->setToolbarItems({textItem("丙", &pressesA)});
  EXPECT_EQ(titles(bar), (std::vector<std::string>{"乙", ""}));
  EXPECT_EQ(b->view()->frame(), (Rect{0, 64, 320, 460}));
  nav->popViewControllerAnimated(true);
  EXPECT_EQ(titles(bar), (std::vector<std::string>{"丙"}));

  // An item aimed elsewhere sends only its new action.
  int aimed = 0;
  bar->items()[0]->setAction({}, [&](BarButtonItem&) { ++aimed; });
  bar->items()[0]->trigger();
  EXPECT_EQ(aimed, 1);
  EXPECT_EQ(pressesA, 1);

  nav->setToolbarHidden(true);
  EXPECT_TRUE(bar->isHidden());
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504}));
}

TEST(NavigationToolbar, PromptGrowsTheBarAndMovesTheScreenDown) {
  fstest::Harness h;
  auto a = std::make_shared<ViewController>();
  a->navigationItem()->setTitle("标题");
  auto nav = std::make_shared<NavigationController>(a);
  h.showRoot(nav);
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->frame().height(), NavigationBar::kHeight);
  EXPECT_FALSE(bar->promptLabel());

  a->navigationItem()->setPrompt("(3/120)");
  h.window()->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), (Rect{0, 20, 320, 74}));
  ASSERT_TRUE(bar->promptLabel());
  EXPECT_EQ(bar->promptLabel()->text(), "(3/120)");
  EXPECT_EQ(bar->promptLabel()->frame(), (Rect{0, 0, 320, 30}));
  EXPECT_EQ(a->view()->frame(), (Rect{0, 94, 320, 474}));
  // The title keeps to the lower 44 points.
  auto title = h.labelWithText("标题");
  ASSERT_TRUE(title);
  EXPECT_GE(title->frame().y(), 30);

  // A screen pushed without a prompt gets the plain bar; back again, the prompt returns.
  auto b = std::make_shared<ViewController>();
  nav->pushViewController(b, false);
  EXPECT_EQ(bar->frame().height(), NavigationBar::kHeight);
  EXPECT_EQ(b->view()->frame(), (Rect{0, 64, 320, 504}));
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(bar->frame().height(), 74);

  a->navigationItem()->setPrompt("");
  EXPECT_EQ(bar->frame().height(), NavigationBar::kHeight);
  EXPECT_FALSE(bar->promptLabel());
  EXPECT_EQ(a->view()->frame(), (Rect{0, 64, 320, 504}));
}
