// The collapsible day list: the accordion's rows and their opening and closing on virtual
// time, and the day list loading the signed-in person's days from the stand-in server
// into it (titles, entry rows, the map button, visit wording, the empty list).
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Home/ZOVNavigationController.h"
#include "Staff/CollapseProductClick.h"
#include "Staff/ZOVLocusView.h"
#include "Toolkit/BaseViewController.h"
#include "platform/graphics/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "server/instructions.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

constexpr const char* kLocusGroups = "API/spot/instruction/group/list.do";

// Three sections whose content is 100, 50 and 0 points high; taps recorded.
class AccordionFeed : public Object, public CollapseProductClickDelegate {
 public:
  std::vector<std::pair<int, bool>> clicks;
  std::vector<int> products;
  int numberOfCellsForKivrel() override { return 3; }
  std::any titleForKivrelAtIndex(int) override { return {}; }
  std::shared_ptr<View> viewForKivrelContentViewAtIndex(int index) override {
    const double heights[] = {100, 50, 0};
    return std::make_shared<View>(Rect{0, 0, 320, heights[index]});
  }
  void didClickKivrelCellAtIndex(int index, bool isNowOpen) override { clicks.emplace_back(index, isNowOpen); }
  void productKivrelButton(int index) override { products.push_back(index); }
};

class AccordionHost : public BaseViewController {};

std::vector<double> rowTops(const CollapseProductClick& k) {
  std::vector<double> ys;
  for (const auto& row : k.dataArray()) ys.push_back(row->frame().y());
  return ys;
}

// With only three closed rows the stacking is the row height of 36 plus a gap of 10, so tops land
// at 0, 46 and 92; an open row grows by its content's height plus 10, and every row below moves
// down by the same amount.
TEST(CollapseProductClickRows, TitlesEvery46PointsOpenOneAtATime) {
  fstest::Harness h;
  auto host = std::make_shared<AccordionHost>();
  h.showRoot(std::make_shared<ZOVNavigationController>(host));
  h.advance(0.1);
  auto feed = std::make_shared<AccordionFeed>();
  // The frame's 310 width becomes each row's width. The last argument is the cell type, here 0.
  auto k = CollapseProductClick::initWithFrame({5, 0, 310, 400}, 0);
  // The delegate is held as a weak reference, so the feed must outlive the accordion; the local
  // shared_ptr keeps it alive for the whole test.
  k->setKivrelDelegate(feed->weakAs<CollapseProductClickDelegate>());
  // The rows are built from the delegate's count and content views, so this has to come after the
  // delegate is set.
  k->reloadKivrel();
  host->view()->addSubview(k);

  ASSERT_EQ(k->dataArray().size(), 3u);
  EXPECT_EQ(rowTops(*k), (std::vector<double>{0, 46, 92}));
  for (int i = 0; i < 3; ++i) {
    const auto& row = k->dataArray()[static_cast<std::size_t>(i)];
    EXPECT_EQ(row->frame().size, (Size{310, 36}));
    EXPECT_EQ(row->backgroundColor(), Color::hex(0xfef1f1));
    EXPECT_EQ(row->ContentView()->frame().y(), 36);
    EXPECT_EQ(row->TitleButton()->tag(), i);
    EXPECT_EQ(row->TitleLabel()->textColor(), Color::white()) << "no colour asked for";
    EXPECT_EQ(row->TitleArrow()->arrowColor(), Color::gray(0, 0.35));
    EXPECT_EQ(k->contentViewForCellAtIndex(i), row->ContentView());
    EXPECT_EQ(k->kivrelCellForIndex(i), row);
  }
  // Indexes outside 0 to 2, above or below, give null rather than failing.
  EXPECT_FALSE(k->contentViewForCellAtIndex(3));
  EXPECT_FALSE(k->kivrelCellForIndex(-1));

  // The first opens: 36 + 100 + 10 high, the rows below 110 lower.
  ASSERT_TRUE(h.tap(k->dataArray()[0]->TitleButton()));
  h.advance(0.4);
  EXPECT_EQ(k->dataArray()[0]->frame().height(), 146);
  // The first content is 100 high, so the rows below move by 100 + 10 = 110: 46 becomes 156 and 92
  // becomes 202.
  EXPECT_EQ(rowTops(*k), (std::vector<double>{0, 156, 202}));
  EXPECT_TRUE(k->isCellOpen(0));

  // The second: the first closes, and only after that the second opens.
  ASSERT_TRUE(h.tap(k->dataArray()[1]->TitleButton()));
  // The click is reported to the delegate when the tap lands, before any animation runs.
  EXPECT_EQ(feed->clicks.back(), (std::pair<int, bool>{1, true}));
  EXPECT_FALSE(k->isCellOpen(0));
  EXPECT_FALSE(k->isCellOpen(1)) << "waits for the first to close";
  // There are two steps of 0.31 s: one lets the first section finish closing, and the second
  // covers the open that starts only after that close.
  h.advance(0.31);
  h.advance(0.31);
  EXPECT_TRUE(k->isCellOpen(1));
  // Only the row below the second moves, by its 50 of content plus 10, which is 60.
  EXPECT_EQ(rowTops(*k), (std::vector<double>{0, 46, 92 + 60}));
  EXPECT_EQ(k->dataArray()[1]->frame().height(), 36 + 50 + 10);
  EXPECT_EQ(k->last_open_collapseCellIndex(), 1);

  // The open section's title closes it; again opens it.
  ASSERT_TRUE(h.tap(k->dataArray()[1]->TitleButton()));
  h.advance(0.4);
  EXPECT_FALSE(k->isCellOpen(1));
  EXPECT_EQ(feed->clicks.back(), (std::pair<int, bool>{1, false}));
  EXPECT_EQ(rowTops(*k), (std::vector<double>{0, 46, 92}));
  ASSERT_TRUE(h.tap(k->dataArray()[1]->TitleButton()));
  h.advance(0.4);
  EXPECT_TRUE(k->isCellOpen(1));
  EXPECT_EQ(feed->clicks.back(), (std::pair<int, bool>{1, true}));

  // A rebuild closes everything.
  k->reloadKivrel();
  // A rebuild resets the open flags along with the rows, so no section stays open.
  EXPECT_EQ(k->isClickedArray(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(rowTops(*k), (std::vector<double>{0, 46, 92}));
}

// ---- the day list ----

// 2026-03-10 (the harness's today) 08:00 and 09:00, 2026-03-09 14:00, and 2025-12-30
// 15:20 (a day whose week belongs to 2026) in Beijing.
constexpr std::int64_t kLocusToday8 = static_cast<std::int64_t>(fstest::kDefaultStart) - 5400;
// Counting back from the harness start, 5400 s and 1800 s place today's entries 90 and 30 minutes
// before it. 70200 s, which is 19.5 hours, places the next one on the previous afternoon.
constexpr std::int64_t kLocusToday9 = static_cast<std::int64_t>(fstest::kDefaultStart) - 1800;
constexpr std::int64_t kLocusYesterday = static_cast<std::int64_t>(fstest::kDefaultStart) - 70200;
constexpr std::int64_t kLocusDecember = 1767079200;

// The host records each delegate call so the tests can check which day and index a tap handed
// over.
class LocusHost : public BaseViewController, public ZOVProductLogViewDelegate {
 public:
  // This must be set before the view loads, because viewDidLoad passes it to the day list; show()
  // sets it before showRoot.
  int logType = 0;
  std::shared_ptr<ZOVLocusView> locus;
  int addshorts = 0;
  std::vector<std::shared_ptr<Alllocus_log>> maps;
  std::vector<std::pair<std::shared_ptr<Alllocus_log>, int>> resources;

  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle("轨迹");
    // The day list fills the screen's bounds and reports back to this host through a weak
    // reference.
    locus = ZOVLocusView::initWithFrame(view()->bounds(), logType, weakAs<ZOVProductLogViewDelegate>());
    view()->addSubview(locus);
  }
  void addshort() override { ++addshorts; }
  void showMap(const std::shared_ptr<Alllocus_log>& day) override { maps.push_back(day); }
  void showResources(const std::shared_ptr<Alllocus_log>& day, int index) override { resources.emplace_back(day, index); }
};

class LocusDays : public ::testing::Test {
 protected:
  // The signed-in person's userId owns every seeded entry, and the day list loads days for that
  // person.
  void SetUp() override { who = fstest::signIn(h, s); }
  // Four entries fall on three days: two today, one yesterday and one in December. Yesterday's
  // long address tests that the city label's width is capped.
  void seed() {
    auto& db = s->db();
    using standin::instructions::addInstruction;
    addInstruction(db, {who.userId, "text", "到店", "到店", 3, 39.9, 116.4, "", "北京市", kLocusToday8});
    addInstruction(db, {who.userId, "image", "", "拍照", 3, 39.9, 116.4, "", "北京市", kLocusToday9});
    addInstruction(db, {who.userId, "voice", "", "录音", 3, 31.2, 121.5, "", "乌鲁木齐市天山区新华北路某某大街某号院", kLocusYesterday});
    addInstruction(db, {who.userId, "signin", "", "签到", 3, 39.9, 116.4, "", "北京市", kLocusDecember});
  }
  // The 0.1 s step lets the screen appear, waiting for idle lets the load answer, and the final
  // 0.4 s lets the first day's opening finish.
  std::shared_ptr<LocusHost> show(int logType) {
    auto host = std::make_shared<LocusHost>();
    host->logType = logType;
    h.showRoot(std::make_shared<ZOVNavigationController>(host));
    h.advance(0.1);
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 30));
    h.advance(0.4);
    return host;
  }
  // The texts of the labels in a section's content, top to bottom.
  static std::vector<std::string> entryTexts(const ZOVLocusView& v, int section) {
    std::vector<std::string> texts;
    auto content = v.myKivrel()->contentViewForCellAtIndex(section);
    if (!content || content->subviews().empty()) return texts;
    for (const auto& sub : content->subviews().front()->subviews())
      if (auto label = std::dynamic_pointer_cast<Label>(sub)) texts.push_back(label->text());
    return texts;
  }
  // The button tagged `tag` among a section's content (whose own tag the map button shares).
  static std::shared_ptr<Button> taggedButton(const ZOVLocusView& v, int section, int tag) {
    auto holder = v.myKivrel()->contentViewForCellAtIndex(section);
    if (!holder || holder->subviews().empty()) return nullptr;
    for (const auto& sub : holder->subviews().front()->subviews())
      if (auto button = std::dynamic_pointer_cast<Button>(sub); button && button->tag() == tag) return button;
    return nullptr;
  }

  fstest::Harness h;
  fstest::ServerFixture s;
  fstest::SignedIn who;
};

TEST_F(LocusDays, DaysLoadWithTheFirstOpenAndTheirEntriesInside) {
  seed();
  auto host = show(2);  // the day titles' cell type
  auto& v = *host->locus;
  // at(0) throws if no load was sent, so a missing request fails the test here.
  const auto asked = s->requests(kLocusGroups).at(0).data();
  EXPECT_EQ(asked.value("pageNow", ""), "1");
  EXPECT_EQ(asked.value("days", ""), "5");
  // The four seeded entries group into three days.
  ASSERT_EQ(v.messArray().size(), 3u);
  const auto& k = *v.myKivrel();
  EXPECT_EQ(k.frame(), (Rect{5, 0, 310, v.frame().height()}));
  EXPECT_EQ(k.celltype(), 2);
  EXPECT_TRUE(k.isCellOpen(0));
  EXPECT_FALSE(k.isCellOpen(1));

  // Two entries: 33 points each from 12 down, then the map button; 33 x 2 + 32 high.
  auto content = k.contentViewForCellAtIndex(0)->subviews().front();
  // The height of 98 is two entries of 33 plus the map button's 32.
  EXPECT_EQ(content->frame().size, (Size{320, 98}));
  EXPECT_EQ(content->tag(), 9);
  // Within a day the newest entry comes first.
  EXPECT_EQ(entryTexts(v, 0), (std::vector<std::string>{"09:00拍照", "08:00到店"}));
  EXPECT_EQ(entryTexts(v, 1), (std::vector<std::string>{"02:00录音"})) << "12-hour, no afternoon mark";
  std::vector<std::shared_ptr<ImageView>> icons;
  for (const auto& sub : content->subviews())
    if (auto icon = std::dynamic_pointer_cast<ImageView>(sub); icon && icon->frame().width() == 19) icons.push_back(icon);
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0]->image().data(), Image::named("pic1").data());
  EXPECT_EQ(icons[1]->image().data(), Image::named("text1").data());
  EXPECT_EQ(icons[0]->frame(), (Rect{17, 12 + 5, 19, 19}));
  auto map = taggedButton(v, 0, 9);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->titleForState(ControlState::Normal), "点击切换在地图模式");
  // The button is inset 17 on each side, so 320 - 34 wide, and it sits below the two entries at 12
  // + 33 × 2 = 78.
  EXPECT_EQ(map->frame(), (Rect{17, 12 + 66, 320 - 34, 29}));

  // Titles: the day with its own calendar year, the city capped at 130 points.
  const auto& rows = k.dataArray();
  for (const auto& row : rows) {
    EXPECT_EQ(row->TitleLabel()->frame(), (Rect{17, 14, 182, 16}));
    EXPECT_EQ(row->TitleLabel()->textColor(), Color::hex(0x474747));
    EXPECT_EQ(row->TitleArrow()->arrowColor(), Color::gray(0, 0.25));
  }
  EXPECT_EQ(rows[0]->TitleLabel()->text(), "2026年03月10日");
  EXPECT_EQ(rows[2]->TitleLabel()->text(), "2025年12月30日");
  EXPECT_EQ(rows[0]->productLabel()->text(), "北京市");
  EXPECT_LE(rows[0]->productLabel()->frame().width(), 87);
  // The city label ends at 199 + 87 = 286, before the arrow.
  EXPECT_EQ(rows[1]->productLabel()->frame(), (Rect{199, 14, 87, 16})) << "a long city ends before the arrow";
  EXPECT_EQ(rows[1]->productBtu()->frame(), (Rect{107, 14, 130, 16}));

  // The map button and an entry go to the embedding screen with their day.
  ASSERT_TRUE(h.tap(map));
  ASSERT_EQ(host->maps.size(), 1u);
  EXPECT_EQ(host->maps[0], v.messArray()[0]);
  // Entry buttons are tagged 9999 plus the entry's place, so tag 10000 reports entry index 1.
  ASSERT_TRUE(h.tap(taggedButton(v, 0, 9999 + 1)));
  ASSERT_EQ(host->resources.size(), 1u);
  EXPECT_EQ(host->resources[0], (std::pair{v.messArray()[0], 1}));

  // The third day: the first closes, then the third opens.
  ASSERT_TRUE(h.tap(rows[2]->TitleButton()));
  // The 0.7 s step covers the first day's close followed by the third day's open.
  h.advance(0.7);
  EXPECT_FALSE(k.isCellOpen(0));
  EXPECT_TRUE(k.isCellOpen(2));
  // The third day is the last row, so opening it moves no other row.
  EXPECT_EQ(rowTops(k), (std::vector<double>{0, 46, 92}));
  EXPECT_EQ(entryTexts(v, 2), (std::vector<std::string>{"03:20签到"}));
  ASSERT_TRUE(h.tap(rows[2]->TitleButton()));
  h.advance(0.4);
  ASSERT_TRUE(h.tap(rows[0]->TitleButton()));
  h.advance(0.7);
  EXPECT_FALSE(h.screenshot("trace-day-list").empty());
}

// For log type 1 the entries read "光顾过": today's with the time, other days' with month and day.
TEST_F(LocusDays, VisitWordingByLogType) {
  seed();
  auto host = show(1);
  ASSERT_EQ(host->locus->messArray().size(), 3u);
  EXPECT_EQ(host->locus->myKivrel()->celltype(), 1);
  EXPECT_TRUE(host->locus->myKivrel()->dataArray()[0]->TitleLabel()->text().empty()) << "only cell type 2 shows days";
  EXPECT_EQ(entryTexts(*host->locus, 0), (std::vector<std::string>{"09:00光顾过", "08:00光顾过"}));
  EXPECT_EQ(entryTexts(*host->locus, 1), (std::vector<std::string>{"03-09光顾过"}));
  EXPECT_EQ(entryTexts(*host->locus, 2), (std::vector<std::string>{"12-30光顾过"}));
}

// With nothing seeded the answer has no days, and the empty label and add button are shown.
TEST_F(LocusDays, NoDaysOffersTheAddButtonAndAFailureShowsNothing) {
  auto host = show(0);
  EXPECT_TRUE(host->locus->messArray().empty());
  auto label = host->locus->emptyLabel();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "暂时没有轨迹");
  EXPECT_EQ(label->frame(), (Rect{0, 50, 320, 20}));
  ASSERT_TRUE(host->locus->emptyButton());
  EXPECT_EQ(host->locus->emptyButton()->frame(), (Rect{30, 75, 260, 28}));
  ASSERT_TRUE(h.tap(host->locus->emptyButton()));
  EXPECT_EQ(host->addshorts, 1);

  // A refused load leaves the view as it was: no text, no prompt.
  seed();
  s->addFault(Fault::refuse(3, "无权查看", kLocusGroups));
  auto refused = show(0);
  EXPECT_TRUE(refused->locus->messArray().empty());
  EXPECT_FALSE(refused->locus->emptyLabel());
  EXPECT_FALSE(h.promptText());
}

}  // namespace
