// The scrolling strip of text tabs: where tabs stand, which position a choice reports, caps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Toolkit/ColumnBar.h"
#include "platform/graphics/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

class ColumnTabs : public Object, public ColumnBarDataSource, public ColumnBarDelegate {
 public:
  std::vector<std::string> titles;
  std::optional<bool> orderForNewTab;  // what the delegate answers (nothing: not answered)
  struct Choice {
    int index;
    bool order, isScroll;
    bool operator==(const Choice&) const = default;
  };
  std::vector<Choice> choices;

  int numberOfTabsInColumnBar(ColumnBar&) override { return static_cast<int>(titles.size()); }
  std::string columnBarTitleForTabAtIndex(ColumnBar&, int i) override { return titles[static_cast<std::size_t>(i)]; }
  void columnBarDidSelectedTabAtIndex(ColumnBar&, int index, bool order, bool isScroll) override {
    choices.push_back({index, order, isScroll});
  }
  std::optional<bool> columnBarIsUpForTabAtIndex(ColumnBar&, int) override { return orderForNewTab; }
};

struct Strip {
  std::shared_ptr<ColumnTabs> tabs = std::make_shared<ColumnTabs>();
  std::shared_ptr<ColumnBar> bar = ColumnBar::initWithFrame({0, 0, 320, 35});
  // On a screen of its own, below the navigation bar.
  Strip(fstest::Harness& h, std::vector<std::string> titles) {
    auto screen = std::make_shared<ViewController>();
    screen->setTitle("通讯录");
    h.showRoot(std::make_shared<NavigationController>(screen));
    screen->view()->setBackgroundColor(Color::white());
    tabs->titles = std::move(titles);
    bar->setDataSource(tabs);
    bar->setDelegate(tabs);
    bar->setImage(Image::named("navbar_background"));
    bar->setLeftCapImage(Image::named("navbar_left_more"));
    bar->setRightCapImage(Image::named("navbar_right_more"));
    bar->setMoverImage(Image::named("navbar_selected_background"));
    screen->view()->addSubview(bar);
    bar->reloadData();
    h.window()->layoutIfNeeded();
  }
  std::shared_ptr<Button> tab(int i) const {
    int n = 0;
    for (const auto& v : bar->scrollView()->subviews())
      if (auto b = std::dynamic_pointer_cast<Button>(v); b && n++ == i) return b;
    return nullptr;
  }
};

using Choice = ColumnTabs::Choice;

}  // namespace

TEST(ColumnBar, TabsStandByTheirTitlesAndChoicesReportPositionsBehindTheMarker) {
  fstest::Harness h;
  Strip s(h, {"员工", "部门"});
  const Font font = Font::systemFont(15);
  const double w1 = font.measure("员工").width, w2 = font.measure("部门").width;
  EXPECT_EQ(s.tab(0)->frame(), (Rect{0, 0, 160, 35}));
  EXPECT_EQ(s.tab(1)->frame(), (Rect{120 + w1, 0, 160, 35}));
  EXPECT_DOUBLE_EQ(s.bar->scrollView()->contentSize().width, w1 + w2 + 240);
  EXPECT_EQ(s.bar->scrollView()->subviews().size(), 2u);  // no marker before a choice

  // The owner's first choice by position 0 finds the first tab and reports it as 1.
  s.bar->selectTabAtIndex(0);
  ASSERT_EQ(s.bar->scrollView()->subviews().size(), 4u);
  EXPECT_EQ(s.bar->scrollView()->subviews().front(), s.bar->mover());
  EXPECT_EQ(s.bar->scrollView()->subviews().back(), s.bar->up());
  EXPECT_EQ(s.bar->mover()->frame(), (Rect{0, 32, 149, 1}));

  // Touches: the chosen tab again flips the order; the other takes the delegate's order,
  // or up when it gives none.
  ASSERT_TRUE(h.tap(s.tab(0)));
  s.tabs->orderForNewTab = false;
  ASSERT_TRUE(h.tap(s.tab(1)));
  ASSERT_TRUE(h.tap(s.tab(1)));
  s.tabs->orderForNewTab.reset();
  s.bar->selectTabAtIndex(1);
  s.bar->selectTabAtIndex(4);  // beyond the strip's views: nothing
  const std::vector<Choice> expected = {
      {1, true, true}, {1, false, false}, {2, false, false}, {2, true, false}, {1, true, true}};
  EXPECT_EQ(s.tabs->choices, expected);
  EXPECT_EQ(s.bar->selectedIndex(), 1);
  EXPECT_TRUE(s.tab(0)->isSelected());
  EXPECT_FALSE(s.tab(1)->isSelected());
  EXPECT_EQ(s.bar->mover()->frame().x(), 0);
  EXPECT_FALSE(h.screenshot("column-bar").empty());

  // No tabs: an empty strip that reports nothing.
  Strip none(h, {});
  none.bar->selectTabAtIndex(0);
  EXPECT_TRUE(none.bar->scrollView()->subviews().empty());
  EXPECT_TRUE(none.tabs->choices.empty());
}

TEST(ColumnBar, CapsShowOnlyWhereMoreTabsLieBeyondAnEdge) {
  fstest::Harness h;
  Strip wide(h, {"全部人员", "销售一部", "销售二部", "技术部门", "行政后勤"});
  const double content = wide.bar->scrollView()->contentSize().width;
  ASSERT_GT(content, 320 + 20);
  const double end = content - 320;
  struct Case {
    double offset;
    bool left, right;  // shown
  };
  const Case cases[] = {{0, false, true}, {10, false, true}, {10.5, true, true},
                        {end - 10, true, false}, {end - 10.5, true, true}, {end, true, false}};
  for (const auto& c : cases) {
    wide.bar->scrollView()->setContentOffset({c.offset, 0});
    EXPECT_EQ(!wide.bar->leftCap()->isHidden(), c.left) << c.offset;
    EXPECT_EQ(!wide.bar->rightCap()->isHidden(), c.right) << c.offset;
  }
  // Content narrower than the strip: no caps wherever it rests.
  Strip narrow(h, {"员工", "部门"});
  EXPECT_TRUE(narrow.bar->leftCap()->isHidden());
  EXPECT_TRUE(narrow.bar->rightCap()->isHidden());
}
