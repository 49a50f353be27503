// The report detail's section list: rows 39 high every 44 points, one section open by taps
// with the switch chained (close, then open 0.3 s later), the rows below moving by the
// content plus 5, the rebuild's content rule, and the title row's texts.
#include <gtest/gtest.h>

#include <any>
#include <set>

#include "Reports/CollapseWordReportClick.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

constexpr double kSecPi = 3.14159265358979323846;

class SecSupplier : public CollapseProductClickDelegate {
 public:
  std::vector<double> heights{108, 0, 70, 300};
  std::vector<nlohmann::json> titles;
  std::vector<std::pair<int, bool>> clicks;
  std::vector<int> products;

  int numberOfCellsForKivrel() override { return static_cast<int>(heights.size()); }
  std::any titleForKivrelAtIndex(int i) override {
    if (i < static_cast<int>(titles.size())) return titles[static_cast<std::size_t>(i)];
    return nlohmann::json{{"icon", "icon_huifu"}, {"name", "评论"}, {"num", std::to_string(i)}};
  }
  std::shared_ptr<View> viewForKivrelContentViewAtIndex(int i) override {
    return std::make_shared<View>(Rect{0, 0, 300, heights[static_cast<std::size_t>(i)]});
  }
  void didClickKivrelCellAtIndex(int i, bool open) override { clicks.emplace_back(i, open); }
  void productKivrelButton(int i) override { products.push_back(i); }
};

struct Sections {
  std::shared_ptr<SecSupplier> supplier = std::make_shared<SecSupplier>();
  std::shared_ptr<CollapseWordReportClick> list;
  explicit Sections(fstest::Harness& h, std::vector<double> heights = {108, 0, 70, 300}, double height = 752) {
    supplier->heights = std::move(heights);
    list = CollapseWordReportClick::initWithFrame({5, 0, 310, height});
    list->setKivrelDelegate(supplier);
    list->reloadKivrel();
    h.window()->addSubview(list);
  }
  std::vector<double> tops() const {
    std::vector<double> t;
    for (const auto& c : list->dataArray()) t.push_back(c->frame().y());
    return t;
  }
  std::set<int> open() const {
    std::set<int> o;
    for (std::size_t i = 0; i < list->isClickedArray().size(); ++i)
      if (list->isClickedArray()[i]) o.insert(static_cast<int>(i));
    return o;
  }
  bool tap(fstest::Harness& h, int i) { return h.tap(list->kivrelCellForIndex(i)->TitleButton()); }
};

TEST(CollapseWordReportClick, RowsAndTheRebuildsContentRule) {
  fstest::Harness h;
  auto supplier = std::make_shared<SecSupplier>();
  auto list = CollapseWordReportClick::initWithFrame({5, 0, 310, 752});
  EXPECT_TRUE(list->dataArray().empty()) << "no delegate yet: no rows";
  list->setKivrelDelegate(supplier);
  list->reloadKivrel();
  ASSERT_EQ(list->dataArray().size(), 4u);
  const std::vector<double> heights{108, 0, 70, 300};
  for (int i = 0; i < 4; ++i) {
    auto row = list->kivrelCellForIndex(i);
    EXPECT_EQ(row->frame(), (Rect{0, 44.0 * i, 310, 39 + heights[static_cast<std::size_t>(i)]})) << i;
    EXPECT_EQ(row->ContentView()->frame(), (Rect{0, 39, 310, heights[static_cast<std::size_t>(i)]})) << i;
    EXPECT_EQ(row->TitleArrow()->transform(), AffineTransform::rotation(kSecPi)) << "closed look";
    EXPECT_EQ(row->TitleButton()->tag(), i);
  }
  EXPECT_EQ(list->contentSize(), (Size{0, 0})) << "176 of pitch is not taller than 752";
  EXPECT_EQ(list->kivrelCellForIndex(4), nullptr);

  // Taller than the list itself (not the screen): the content is the rows' pitch, from the top.
  struct Case {
    int rows;
    double listHeight;
    Size content;
  };
  for (const Case c : {Case{18, 752, {310, 792}}, Case{4, 170, {310, 176}}, Case{4, 176, {0, 0}}}) {
    Sections s(h, std::vector<double>(static_cast<std::size_t>(c.rows), 10), c.listHeight);
    s.list->setContentOffset({0, 30});
    s.list->reloadKivrel();
    EXPECT_EQ(s.list->contentSize(), c.content) << c.rows << " rows in " << c.listHeight;
    if (c.content.height > 0) EXPECT_EQ(s.list->contentOffset(), (Point{0, 0}));
  }
}

// Taps on the titles of contents 108, 0, 70 and 300 in a 752-high list: where the rows stand
// right after each tap and 0.3 s later, and what the delegate hears.
TEST(CollapseWordReportClick, TapsOpenCloseAndSwitchWithTheChainedAnimation) {
  struct Step {
    int tap;
    std::vector<double> topsAtOnce, topsLater;
    std::set<int> openLater;
  };
  fstest::Harness h;
  Sections s(h);
  const std::vector<Step> steps = {
      {0, {0, 157, 201, 245}, {0, 157, 201, 245}, {0}},  // 108 + 5 below section 0
      {2, {0, 44, 88, 132}, {0, 44, 88, 207}, {2}},      // 0 closes at once, 2 opens 0.3 s later (70 + 5)
      {2, {0, 44, 88, 132}, {0, 44, 88, 132}, {}},       // the open section closes
      {1, {0, 44, 93, 137}, {0, 44, 93, 137}, {1}},      // nothing open: 1 opens at once, by 0 + 5
      {3, {0, 44, 88, 132}, {0, 44, 88, 132}, {3}},      // the last one moves nothing
  };
  for (const Step& st : steps) {
    ASSERT_TRUE(s.tap(h, st.tap));
    EXPECT_EQ(s.tops(), st.topsAtOnce) << "right after tapping " << st.tap;
    h.advance(0.29);
    EXPECT_EQ(s.tops(), st.topsAtOnce) << "0.29 s after tapping " << st.tap;
    h.advance(0.01);
    EXPECT_EQ(s.tops(), st.topsLater) << "0.3 s after tapping " << st.tap;
    EXPECT_EQ(s.open(), st.openLater) << "after tapping " << st.tap;
  }
  EXPECT_EQ(s.supplier->clicks,
            (std::vector<std::pair<int, bool>>{{0, true}, {2, true}, {2, false}, {1, true}, {3, true}}));
  EXPECT_EQ(s.list->last_open_collapseCellIndex(), 3);
  auto row3 = s.list->kivrelCellForIndex(3);
  EXPECT_EQ(row3->frame().height(), 39 + 300 + 5);
  EXPECT_EQ(row3->TitleArrow()->transform(), AffineTransform::rotation(3 * kSecPi / 2));
  EXPECT_EQ(s.list->kivrelCellForIndex(1)->TitleArrow()->transform(), AffineTransform::rotation(kSecPi));
  // The open last section ends at 132 + 344 + 5 = 481, past 568 - 207: the content holds it.
  EXPECT_EQ(s.list->contentSize(), (Size{310, 481}));

  // A rebuild closes everything and keeps the remembered section: tapping it opens it.
  s.list->reloadKivrel();
  EXPECT_EQ(s.open(), std::set<int>{});
  ASSERT_TRUE(s.tap(h, 3));
  EXPECT_EQ(s.open(), std::set<int>{3});
}

TEST(CollapseWordReportClick, TitleTextsAndTheContentHolderBySection) {
  fstest::Harness h;
  Sections s(h, {20, 30, 40});
  s.supplier->titles = {nlohmann::json{{"icon", "x"}, {"name", "审阅人"}},  // no "num"
                        nlohmann::json{{"num", "7"}},                      // no "name"
                        nlohmann::json{{"name", nullptr}, {"num", nullptr}}};
  s.list->reloadKivrel();
  auto r0 = s.list->kivrelCellForIndex(0), r1 = s.list->kivrelCellForIndex(1), r2 = s.list->kivrelCellForIndex(2);
  EXPECT_EQ(r0->TitleLabel()->text(), "审阅人");
  EXPECT_EQ(r0->numLabel()->text(), "/");
  EXPECT_GT(r0->TitleLabel()->frame().width(), 0);
  EXPECT_EQ(r0->numLabel()->frame().x(), 36 + r0->TitleLabel()->frame().width() + 5);
  EXPECT_EQ(r1->TitleLabel()->text(), "");
  EXPECT_EQ(r1->numLabel()->text(), "/7");
  EXPECT_EQ(r1->numLabel()->frame(), (Rect{41, 14, 182, 16}));
  EXPECT_EQ(r2->numLabel()->text(), "/");
  EXPECT_EQ(r0->TitleView()->frame().height(), 39 + 20) << "the title view stands behind title and content";

  // Another view in the list ahead of the rows does not shift which content is handed out.
  s.list->insertSubview(std::make_shared<View>(Rect{0, 0, 1, 1}), 0);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s.list->contentViewForCellAtIndex(i), s.list->kivrelCellForIndex(i)->ContentView()) << i;
  EXPECT_EQ(s.list->contentViewForCellAtIndex(3), nullptr);
  EXPECT_EQ(s.list->contentViewForCellAtIndex(-1), nullptr);

  // Programmatic opening tells nobody and leaves the remembered section.
  s.list->openKivrelCellAtIndex(2, true);
  s.list->closeKivrelCellAtIndex(7, 1, false);  // nothing at 7: 1 opens
  EXPECT_EQ(s.open(), (std::set<int>{1, 2}));
  EXPECT_TRUE(s.supplier->clicks.empty());
  EXPECT_EQ(s.list->last_open_collapseCellIndex(), 0);
  s.list->productKivrelButton(*r1->productBtu());
  EXPECT_EQ(s.supplier->products, std::vector<int>{1});
}

}  // namespace
