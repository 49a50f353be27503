// The load-more footer, the pull-down control and the paging of the list screens, driven
// through the list's own drag events on virtual time.
#include <gtest/gtest.h>

#include <numeric>

#include "Toolkit/ListPaging.h"
#include "Toolkit/PullToRefreshControl.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kTableHeight = 400;

// Drags the list to rest at `y` (as a finger holding it there) and lets go.
void dragTo(ScrollView& table, double y, bool release = true) {
  table.beginDragging();
  table.setContentOffset({0, y});
  if (release) table.endDragging();
}

// A screen with just a footer: it answers is-loading as told and counts the triggers.
struct FooterScreen : Object, ScrollViewDelegate, UlvRefreshTableBottomDelegate {
  std::shared_ptr<ScrollView> table = std::make_shared<ScrollView>(Rect{0, 0, 320, kTableHeight});
  std::shared_ptr<UlvRefreshTableBottomView> footer = UlvRefreshTableBottomView::initWithFrame();
  bool loading = false;
  int triggers = 0;
  std::optional<double> lastUpdated;

  void scrollViewDidScroll(ScrollView& sv) override { footer->ulvRefreshScrollViewDidScroll(sv); }
  void scrollViewDidEndDragging(ScrollView& sv, bool) override { footer->ulvRefreshScrollViewDidEndDragging(sv); }
  void ulvRefreshTableBottomDidTriggerRefresh(UlvRefreshTableBottomView&) override { ++triggers; }
  std::optional<bool> ulvRefreshTableBottomDataSourceIsLoading(UlvRefreshTableBottomView&) override {
    return loading;
  }
  std::optional<double> ulvRefreshTableBottomDataSourceLastUpdated(UlvRefreshTableBottomView&) override {
    return lastUpdated;
  }
};

std::shared_ptr<FooterScreen> footerScreen() {
  auto s = std::make_shared<FooterScreen>();
  s->table->setContentSize({320, 1000});
  s->table->addSubview(s->footer);
  s->table->setDelegate(s->weakAs<ScrollViewDelegate>());
  s->footer->setDelegate(s->weakAs<UlvRefreshTableBottomDelegate>());
  return s;
}

}  // namespace

TEST(RefreshFooter, LoadsOnlyWhenLetGoBeyondTheLoadPointAndNotLoading) {
  fstest::Harness h;
  const double end = 1000 - kTableHeight;  // the offset at which the last row rests
  struct Case {
    const char* what;
    double pull;
    bool loading;
    int stateWhileHeld;
    int triggers;
  };
  const Case cases[] = {
      {"short pull", 30, false, UlvRefreshView::Normal, 0},
      {"exactly the load point", 65, false, UlvRefreshView::Normal, 0},
      {"half a point beyond", 65.5, false, UlvRefreshView::Pulling, 1},
      {"far beyond while the screen loads", 120, true, UlvRefreshView::Normal, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = footerScreen();
    s->loading = c.loading;
    EXPECT_EQ(s->footer->state(), UlvRefreshView::Normal);
    EXPECT_EQ(s->footer->statusLabel()->text(), "使劲...");
    dragTo(*s->table, end + c.pull, false);
    EXPECT_EQ(s->footer->state(), c.stateWhileHeld);
    EXPECT_EQ(s->footer->arrowTurned(), c.stateWhileHeld == UlvRefreshView::Pulling);
    EXPECT_GT(s->footer->arrowImage()->image().size().height, 0);
    // Pulled far enough, the arrow is turned half round; otherwise it stands upright.
    EXPECT_NEAR(s->footer->arrowImage()->transform().a, c.stateWhileHeld == UlvRefreshView::Pulling ? -1.0 : 1.0,
                1e-9);
    s->table->endDragging();
    EXPECT_EQ(s->triggers, c.triggers);
    EXPECT_EQ(s->footer->state(), c.triggers ? UlvRefreshView::Loading : UlvRefreshView::Normal);
    EXPECT_EQ(s->table->contentInset().bottom, c.triggers ? 65 : 0);
  }
}

TEST(RefreshFooter, HoldsItsInsetWhileLoadingAndShowsWhenItFinished) {
  fstest::Harness h;
  auto s = footerScreen();
  dragTo(*s->table, 1000 - kTableHeight + 80);
  ASSERT_EQ(s->footer->state(), UlvRefreshView::Loading);
  EXPECT_EQ(s->footer->statusLabel()->text(), "加载中...");
  EXPECT_TRUE(s->footer->arrowImage()->isHidden());
  // Scrolled anywhere while loading, the spinner's inset stays.
  dragTo(*s->table, 100);
  EXPECT_EQ(s->table->contentInset().bottom, 65);
  EXPECT_EQ(s->triggers, 1);

  s->lastUpdated = 1773072000;  // 2026-03-10 00:00 in Shanghai
  s->footer->ulvRefreshScrollViewDataSourceDidFinishedLoading(*s->table);
  EXPECT_EQ(s->footer->state(), UlvRefreshView::Normal);
  EXPECT_EQ(s->table->contentInset(), EdgeInsets{});
  EXPECT_FALSE(s->footer->arrowImage()->isHidden());
  EXPECT_EQ(s->footer->lastUpdatedLabel()->text(), "最后更新: 2026/03/10 12:00:上午");
  EXPECT_EQ(UserDefaults::standard().stringForKey(UlvRefreshView::kLastRefreshKey),
            "最后更新: 2026/03/10 12:00:上午");
}

TEST(PullToRefreshControl, LoadsFromSixtyFivePointsAndKeepsItsGapUntilEnded) {
  fstest::Harness h;
  struct Case {
    double y;
    bool refreshes;
  };
  for (const Case c : {Case{-64.5, false}, Case{-65, true}}) {
    SCOPED_TRACE(c.y);
    auto table = std::make_shared<ScrollView>(Rect{0, 0, 320, kTableHeight});
    table->setContentSize({320, 1000});
    auto control = PullToRefreshControl::initInScrollView(table);
    int starts = 0;
    control->setStartRefresh([&](PullToRefreshControl&) { ++starts; });
    struct Forward : ScrollViewDelegate {
      std::shared_ptr<PullToRefreshControl> control;
      void scrollViewDidScroll(ScrollView& sv) override { control->scrollViewDidScroll(sv); }
      void scrollViewDidEndDragging(ScrollView& sv, bool) override { control->scrollViewDidEndDragging(sv); }
    };
    auto forward = std::make_shared<Forward>();
    forward->control = control;
    table->setDelegate(forward);
    dragTo(*table, c.y);
    EXPECT_EQ(starts, c.refreshes ? 1 : 0);
    EXPECT_EQ(control->isRefreshing(), c.refreshes);
    EXPECT_EQ(control->headerView()->statusLabel()->text(), c.refreshes ? "开始加载..." : "使劲...");
    EXPECT_EQ(table->contentInset().top, c.refreshes ? 60 : 0);
    if (!c.refreshes) continue;
    // A second pull while refreshing starts nothing more.
    dragTo(*table, -90);
    EXPECT_EQ(starts, 1);
    control->endRefreshing();
    EXPECT_FALSE(control->isRefreshing());
    EXPECT_EQ(table->contentInset(), EdgeInsets{});
    EXPECT_EQ(control->headerView()->state(), UlvRefreshView::Normal);
    EXPECT_EQ(control->dropFill(), 0);
  }
}

namespace {

// A list screen of numbered entries whose requests the test answers, in any order.
struct ListScreen : Object, ScrollViewDelegate {
  struct Pending {
    int page;
    PagedList<int>::Reply reply;
  };
  std::shared_ptr<ScrollView> table = std::make_shared<ScrollView>(Rect{0, 0, 320, kTableHeight});
  std::shared_ptr<PagedList<int>> paging;
  std::vector<Pending> pending;
  int reloads = 0;

  void scrollViewDidScroll(ScrollView& sv) override { paging->scrollViewDidScroll(sv); }
  void scrollViewDidEndDragging(ScrollView& sv, bool) override { paging->scrollViewDidEndDragging(sv); }

  // Answers the oldest (or the given) pending request with entries first..first+count-1.
  void answer(int first, int count, std::size_t which = 0) {
    std::vector<int> entries(static_cast<std::size_t>(count));
    std::iota(entries.begin(), entries.end(), first);
    auto p = pending.at(which);
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(which));
    p.reply(entries);
  }
  void fail() {
    auto p = pending.front();
    pending.erase(pending.begin());
    p.reply(std::nullopt);
  }
  void pullToLoadMore() { dragTo(*table, table->contentSize().height - kTableHeight + 70); }
  void pullDown() { dragTo(*table, -70); }
};

std::shared_ptr<ListScreen> listScreen() {
  auto s = std::make_shared<ListScreen>();
  std::weak_ptr<ListScreen> weak = s;
  ListPaging::Screen hooks;
  // Rows of 44 points, as the table would lay them out.
  hooks.reloadTable = [weak] {
    if (auto screen = weak.lock()) {
      ++screen->reloads;
      screen->table->setContentSize({320, 44.0 * static_cast<double>(screen->paging->messArray().size())});
    }
  };
  s->paging = PagedList<int>::make(
      s->table,
      [weak](int page, int pageSize, PagedList<int>::Reply reply) {
        EXPECT_EQ(pageSize, 20);
        if (auto screen = weak.lock()) screen->pending.push_back({page, std::move(reply)});
      },
      hooks);
  s->table->setDelegate(s->weakAs<ScrollViewDelegate>());
  return s;
}

std::vector<int> range(int first, int last) {
  std::vector<int> v(static_cast<std::size_t>(last - first + 1));
  std::iota(v.begin(), v.end(), first);
  return v;
}

}  // namespace

TEST(ListPaging, PagesThroughAFailureShowingEachEntryOnce) {
  fstest::Harness h;
  auto s = listScreen();
  auto& p = *s->paging;

  // An empty first page shows the notice; a pull-down that brings a full page hides it.
  p.refreshWaiter();
  ASSERT_EQ(s->pending.at(0).page, 1);
  s->answer(1, 0);
  EXPECT_FALSE(p.noMessageView()->isHidden());
  ASSERT_TRUE(p.refreshBottomView());
  EXPECT_TRUE(p.refreshBottomView()->isHidden());
  h.advance(1);
  s->pullDown();
  EXPECT_TRUE(p.refreshHeaderView()->isRefreshing());
  EXPECT_TRUE(p.reloading());
  s->answer(1, 20);
  EXPECT_TRUE(p.noMessageView()->isHidden());
  EXPECT_TRUE(p.isHasnext());
  EXPECT_FALSE(p.refreshBottomView()->isHidden());
  // The footer hangs under the last row.
  EXPECT_EQ(p.refreshBottomView()->frame(), (Rect{0, 880, 320, 650}));
  h.advance(1.0);
  EXPECT_FALSE(p.refreshHeaderView()->isRefreshing());
  EXPECT_FALSE(p.reloading());

  // Page 2 fails: back to page 1, the loading ends, and the next load-more asks for page 2 again.
  s->pullToLoadMore();
  ASSERT_EQ(s->pending.size(), 1u);
  EXPECT_EQ(s->pending[0].page, 2);
  EXPECT_TRUE(p.bottomreloading());
  s->fail();
  EXPECT_EQ(p.currentPage(), 1);
  EXPECT_FALSE(p.bottomreloading());
  EXPECT_EQ(p.refreshBottomView()->state(), UlvRefreshView::Normal);
  EXPECT_EQ(s->table->contentInset(), EdgeInsets{});
  s->pullToLoadMore();
  ASSERT_EQ(s->pending.size(), 1u);
  EXPECT_EQ(s->pending[0].page, 2);
  s->answer(21, 20);
  EXPECT_EQ(p.messArray(), range(1, 40));
  h.advance(ListPaging::kDoneDelay);

  // A short page ends the list: nothing appended, the footer hidden, the notice too.
  s->pullToLoadMore();
  ASSERT_EQ(s->pending.at(0).page, 3);
  s->answer(41, 0);
  EXPECT_EQ(p.messArray(), range(1, 40));
  EXPECT_FALSE(p.isHasnext());
  EXPECT_TRUE(p.refreshBottomView()->isHidden());
  EXPECT_TRUE(p.noMessageView()->isHidden());
  h.advance(ListPaging::kDoneDelay);

  // With nothing further, a release beyond the end loads nothing and leaves no loading footer.
  s->pullToLoadMore();
  EXPECT_TRUE(s->pending.empty());
  EXPECT_EQ(p.refreshBottomView()->state(), UlvRefreshView::Normal);
  EXPECT_EQ(s->table->contentInset(), EdgeInsets{});
}

TEST(ListPaging, ALatePageDoesNotFollowAPullDownsFirstPage) {
  fstest::Harness h;
  auto s = listScreen();
  auto& p = *s->paging;
  p.refreshWaiter();
  s->answer(1, 20);
  h.advance(ListPaging::kDoneDelay);

  s->pullToLoadMore();
  ASSERT_EQ(s->pending.at(0).page, 2);
  // The list is loading more: another release beyond the end asks for nothing early.
  EXPECT_EQ(p.ulvRefreshTableBottomDataSourceIsLoading(*p.refreshBottomView()), true);
  s->pullToLoadMore();
  EXPECT_EQ(s->pending.size(), 1u);

  s->pullDown();
  // Each keeps its own gap open: the pull-down's above, the load-more's spinner below.
  EXPECT_EQ(s->table->contentInset(), (EdgeInsets{60, 0, 65, 0}));
  ASSERT_EQ(s->pending.size(), 2u);
  EXPECT_EQ(s->pending[1].page, 1);
  EXPECT_EQ(p.currentPage(), 1);
  s->answer(101, 20, 1);  // the pull-down's page 1 comes first
  s->answer(21, 20, 0);   // then the load-more's page 2, too late
  EXPECT_EQ(p.messArray(), range(101, 120));
  h.advance(1.0);
  EXPECT_FALSE(p.reloading());
  EXPECT_FALSE(p.bottomreloading());

  // After the pull-down, a load-more still works.
  s->pullToLoadMore();
  ASSERT_EQ(s->pending.size(), 1u);
  EXPECT_EQ(s->pending[0].page, 2);
  s->answer(121, 5);
  EXPECT_EQ(p.messArray(), range(101, 125));
}
