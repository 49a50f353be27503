// The collapsible section list: cell geometry, taps (one open at a time, the remembered
// cell), opening and closing moving the cells below, the delegate's colours, and the
// picture of a list with a section open.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Toolkit/Kivrel.h"
#include "platform/foundation/clock.h"
#include "platform/qt/render.h"
#include "platform/ui/device.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/pixels.h"

using namespace platform;
using namespace platform::ui;

namespace {

// The arrow rotations are checked against multiples of this constant: 3π/2 while a cell is open
// and π once it is closed.
constexpr double kPi = 3.14159265358979323846;

// A delegate whose answers come from its public fields. contentHeights sets both the number of
// cells and each content view's height, and titleLabelColor is returned for every index. clicks
// and scrolls record the callbacks in the order they arrive.
class Supplier : public KivrelDelegate {
 public:
  std::vector<double> contentHeights{60, 60, 60};
  // Left empty, the list uses its own colours. The test below shows these are a white title and a
  // d8d8d8 time label.
  std::optional<Color> titleLabelColor;
  // Each pair is (index, isNowOpen), exactly as passed to didClickKivrelCellAtIndex.
  std::vector<std::pair<int, bool>> clicks;
  int scrolls = 0;

  int numberOfCellsForKivrel() override { return static_cast<int>(contentHeights.size()); }
  // Each index steps back 86400 seconds from the harness start. Even indexes get method 1 and odd
  // indexes get method 2, which pick telicon.png and msgicon.png in the title-bar test.
  locus_log titleForKivrelAtIndex(int index) override {
    locus_log r;
    r.addtime = static_cast<std::int64_t>(fstest::kDefaultStart) - index * 86400;
    r.method = index % 2 == 0 ? 1 : 2;
    return r;
  }
  // The content view is as wide as the list, 320. Its height is what an opening adds to the cell's
  // 40-point title bar: for example, 60 makes an open cell 100 tall.
  std::shared_ptr<View> viewForKivrelContentViewAtIndex(int index) override {
    return std::make_shared<View>(Rect{0, 0, 320, contentHeights[static_cast<std::size_t>(index)]});
  }
  std::optional<Color> colorForTitleLabelAtIndex(int) override { return titleLabelColor; }
  void didClickKivrelCellAtIndex(int index, bool isNowOpen) override { clicks.emplace_back(index, isNowOpen); }
  void scrollViewDidScroll(ScrollView&) override { ++scrolls; }
};

// A list at y 64, 320 by 504, with its own Supplier. The delegate is set before reloadKivrel,
// which builds the cells from the delegate's answers. The list is then added to the harness window
// so that taps can reach its buttons.
struct List {
  std::shared_ptr<Supplier> supplier = std::make_shared<Supplier>();
  std::shared_ptr<Kivrel> kivrel;

  explicit List(fstest::Harness& h, std::vector<double> heights = {60, 60, 60}) {
    supplier->contentHeights = std::move(heights);
    kivrel = Kivrel::initWithFrame({0, 64, 320, 504});
    kivrel->setKivrelDelegate(supplier);
    kivrel->reloadKivrel();
    h.window()->addSubview(kivrel);
  }
  // The open cells, read from isClickedArray, which holds one open flag per cell.
  std::set<int> openCells() const {
    std::set<int> open;
    for (int i = 0; i < static_cast<int>(kivrel->isClickedArray().size()); ++i)
      if (kivrel->isClickedArray()[static_cast<std::size_t>(i)]) open.insert(i);
    return open;
  }
  // The y of every cell's frame, in dataArray order, so the tests can see how the cells below an
  // opening moved.
  std::vector<double> cellTops() const {
    std::vector<double> tops;
    for (const auto& c : kivrel->dataArray()) tops.push_back(c->frame().y());
    return tops;
  }
  // This returns whether the harness tap landed. Callers assert it so that a missed tap fails at
  // once instead of looking like "nothing opened".
  bool tapTitle(fstest::Harness& h, int i) { return h.tap(kivrel->kivrelCellForIndex(i)->TitleButton()); }
};

}  // namespace

TEST(Kivrel, CellsStackFortyPointsApartAndTheContentGrowsOnlyPastTheScreen) {
  struct Case {
    int cells;
    Size contentSize;
  };
  // 568 - 107 = 461: three cells (120) leave the content as it was, twelve (480) set it.
  for (const Case c : {Case{3, {0, 0}}, Case{12, {320, 480}}}) {
    fstest::Harness h;
    List list(h, std::vector<double>(static_cast<std::size_t>(c.cells), 60));
    ASSERT_EQ(list.kivrel->dataArray().size(), static_cast<std::size_t>(c.cells));
    for (int i = 0; i < c.cells; ++i)
      EXPECT_EQ(list.kivrel->kivrelCellForIndex(i)->frame(), (Rect{0, 40.0 * i, 320, 40})) << i;
    EXPECT_EQ(list.kivrel->contentSize(), c.contentSize) << c.cells << " cells";
    EXPECT_EQ(list.openCells(), std::set<int>{});
    // An index equal to the cell count lies past the last cell and yields nullptr.
    EXPECT_EQ(list.kivrel->kivrelCellForIndex(c.cells), nullptr);
  }
}

// Taps on titles from a fresh list (remembered cell 0): what opens, when, and what the
// delegate hears.
TEST(Kivrel, TapsOpenOneCellAtATime) {
  // The two sets show how a switch is split: the old cell closes right away and the new one opens
  // only after the 0.3 s advance.
  struct Step {
    int tap;
    std::set<int> openAtOnce;    // right after the tap
    std::set<int> openLater;     // 0.3 s later
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::pair<int, bool>> heard;
    int remembered;
  };
  // Trace of the third case. Tapping 0 opens it and reports (0, true). Tapping 1 closes 0 at once,
  // leaving the set empty, then opens 1 after 0.3 s and reports (1, false). The remembered cell
  // ends as 1, the last cell tapped.
  const std::vector<Case> cases = {
      {"the remembered cell opens, then closes", {{0, {0}, {0}}, {0, {}, {}}}, {{0, true}, {0, false}}, 0},
      {"another cell while the remembered one is closed opens at once, told NO", {{2, {2}, {2}}}, {{2, false}}, 2},
      {"another cell while one is open: close, then open after 0.3 s, told NO",
       {{0, {0}, {0}}, {1, {}, {1}}},
       {{0, true}, {1, false}},
       1},
      {"back to the first: the second closes, the first opens", {{0, {0}, {0}}, {1, {}, {1}}, {0, {}, {0}}},
       {{0, true}, {1, false}, {0, false}}, 0},
  };
  for (const auto& c : cases) {
    fstest::Harness h;
    List list(h);
    for (const Step& s : c.steps) {
      ASSERT_TRUE(list.tapTitle(h, s.tap)) << c.name;
      EXPECT_EQ(list.openCells(), s.openAtOnce) << c.name << ", tap " << s.tap;
      // 0.3 s of virtual time is enough for the deferred second half of a switch to have run.
      h.advance(0.3);
      EXPECT_EQ(list.openCells(), s.openLater) << c.name << ", tap " << s.tap;
    }
    EXPECT_EQ(list.supplier->clicks, c.heard) << c.name;
    EXPECT_EQ(list.kivrel->last_open_collapseCellIndex(), c.remembered) << c.name;
    // Each tap logs "Debug:" followed by the tapped index; only the last tap of each case is
    // checked.
    EXPECT_TRUE(h.logContains("Debug:" + std::to_string(c.steps.back().tap))) << c.name;
  }
}

TEST(Kivrel, OpeningGrowsTheCellByItsContentAndMovesTheCellsBelow) {
  fstest::Harness h;
  List list(h, {50, 100, 30});
  list.kivrel->openKivrelCellAtIndex(1, false);
  auto cell = list.kivrel->kivrelCellForIndex(1);
  // The 40-point title plus 100 points of content gives 140.
  EXPECT_EQ(cell->frame(), (Rect{0, 40, 320, 140}));
  // Cell 2 moves down from 80 to 40 + 140 = 180.
  EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 180}));
  // The content view sits just under the title bar, at y 40 inside the cell, with the height the
  // delegate gave it.
  EXPECT_EQ(cell->ContentView()->frame(), (Rect{0, 40, 320, 100}));
  EXPECT_EQ(cell->TitleArrow()->transform(), AffineTransform::rotation(3 * kPi / 2));
  // Opening it again changes nothing.
  list.kivrel->openKivrelCellAtIndex(1, true);
  EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 180}));

  // Closing takes the cell back to 40 points and returns cell 2 to y 80.
  list.kivrel->closeKivrelCellAtIndex(1, true);
  EXPECT_EQ(cell->frame(), (Rect{0, 40, 320, 40}));
  EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(cell->TitleArrow()->transform(), AffineTransform::rotation(kPi));
  // A second close of a closed cell moves nothing.
  list.kivrel->closeKivrelCellAtIndex(1, true);
  EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 80}));
  EXPECT_EQ(list.kivrel->last_open_collapseCellIndex(), 0) << "only taps move the remembered cell";
}

TEST(Kivrel, MovingCellsGrowsTheContentOnlyPastTheScreenLessTwoHundredAndSeven) {
  fstest::Harness h;
  // 568 - 207 = 361. Three closed cells end at 120; cell 0 open with 250 ends at 370.
  List list(h, {200, 60, 60});
  // Cell 0 becomes 40 + 200 = 240 tall, so the three cells end at 240 + 80 = 320.
  list.kivrel->openKivrelCellAtIndex(0, false);
  EXPECT_EQ(list.kivrel->contentSize(), (Size{0, 0})) << "320 is not past 361";
  // The cell is closed before the reload so that the next opening uses the new 250 height: 40 +
  // 250 + 80 = 370, which is past 361, so the content becomes 320 by 370.
  list.kivrel->closeKivrelCellAtIndex(0, false);
  list.supplier->contentHeights = {250, 60, 60};
  list.kivrel->reloadKivrel();
  list.kivrel->openKivrelCellAtIndex(0, false);
  EXPECT_EQ(list.kivrel->contentSize(), (Size{320, 370}));
}

TEST(Kivrel, ListsOfIndexesSkipWhatIsNoNumber) {
  fstest::Harness h;
  List list(h);
  // 1 opens cell 1 and 2.0 opens cell 2. The string "2", 1e10 and -1e10 open nothing.
  list.kivrel->openKivrelCellsWithIndexes(nlohmann::json::array({1, "2", 2.0, 1e10, -1e10}), false);
  EXPECT_EQ(list.openCells(), (std::set<int>{1, 2}));
  // The string "1" and null are skipped, so only cell 2 closes. Cell 1 stays open at 100 tall,
  // which puts cell 2 at 140.
  list.kivrel->closeKivrelCellsWithIndexes(nlohmann::json::array({"1", 2, nullptr}), false);
  EXPECT_EQ(list.openCells(), (std::set<int>{1}));
  EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 140}));
}

// Switching onto a cell that is already open leaves it alone (it was opened again and the
// cells below moved twice); a remembered cell past the last one counts as closed.
TEST(Kivrel, SwitchingOntoAnOpenCellOrFromAVanishedOne) {
  {
    fstest::Harness h;
    List list(h);
    list.kivrel->openKivrelCellAtIndex(1, false);
    ASSERT_TRUE(list.tapTitle(h, 1));  // remembered 0, closed: a switch onto open cell 1
    h.advance(1);
    EXPECT_EQ(list.openCells(), (std::set<int>{1}));
    // Cell 2 at 140 and cell 1 at 100 tall show that the cell grew by its content only once.
    EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 140}));
    EXPECT_EQ(list.kivrel->kivrelCellForIndex(1)->frame().height(), 100);
  }
  {
    fstest::Harness h;
    List list(h);
    ASSERT_TRUE(list.tapTitle(h, 0));
    list.kivrel->openKivrelCellAtIndex(1, false);
    ASSERT_TRUE(list.tapTitle(h, 1));  // closes 0; 1 is open already
    h.advance(1);
    EXPECT_EQ(list.openCells(), (std::set<int>{1}));
    EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40, 140}));
    // Even though cell 1 was already open, the switch onto it still reports (1, false).
    EXPECT_EQ(list.supplier->clicks.back(), (std::pair<int, bool>{1, false}));
  }
  {
    fstest::Harness h;
    List list(h, {60, 60, 60, 60, 60});
    // Tapping cell 4 opens it and makes it the remembered cell. The reload then leaves only two
    // cells.
    ASSERT_TRUE(list.tapTitle(h, 4));
    list.supplier->contentHeights = {60, 60};
    list.kivrel->reloadKivrel();
    EXPECT_EQ(list.kivrel->last_open_collapseCellIndex(), 4) << "a reload keeps the remembered cell";
    // The remembered index 4 no longer names a cell, so it counts as closed and cell 1 opens at
    // once, before any time is advanced.
    ASSERT_TRUE(list.tapTitle(h, 1));
    EXPECT_EQ(list.openCells(), (std::set<int>{1}));
    EXPECT_EQ(list.cellTops(), (std::vector<double>{0, 40}));
    EXPECT_EQ(list.kivrel->last_open_collapseCellIndex(), 1);
  }
  {
    // A reload while a switch waits for its second half: the opening finds the new cells.
    fstest::Harness h;
    List list(h);
    ASSERT_TRUE(list.tapTitle(h, 0));
    // This tap closes cell 0 and defers the opening of cell 2.
    ASSERT_TRUE(list.tapTitle(h, 2));
    list.supplier->contentHeights = {60};
    list.kivrel->reloadKivrel();
    h.advance(1);
    // After the reload only one cell exists, so the deferred opening of index 2 opens nothing.
    EXPECT_EQ(list.openCells(), std::set<int>{});
  }
}

TEST(Kivrel, TitleBarsShowTheRecordAndTheDelegatesColours) {
  struct Case {
    std::optional<Color> asked;
    Color title, second;
  };
  const Color red = Color::hex(0xcc2222);
  const Color secondDefault = Color::hex(0xd8d8d8);
  // With no colour from the delegate, the title is white and the time label d8d8d8. With red, both
  // labels are red. The title bar and arrow colours below stay the same in both cases.
  for (const Case c : {Case{std::nullopt, Color::white(), secondDefault}, Case{red, red, red}}) {
    fstest::Harness h;
    auto supplier = std::make_shared<Supplier>();
    supplier->titleLabelColor = c.asked;
    // This list is never added to a window; reloadKivrel alone builds the cells that are
    // inspected.
    auto kivrel = Kivrel::initWithFrame({0, 64, 320, 504});
    kivrel->setKivrelDelegate(supplier);
    kivrel->reloadKivrel();
    auto cell = kivrel->kivrelCellForIndex(0);
    EXPECT_EQ(cell->TitleLabel()->textColor(), c.title);
    EXPECT_EQ(cell->timeLabel()->textColor(), c.second);
    EXPECT_EQ(cell->TitleView()->backgroundColor(), Color::gray(0.4));
    EXPECT_EQ(cell->TitleArrow()->arrowColor(), Color::gray(0, 0.35));
  }
  fstest::Harness h;
  List list(h);
  auto first = list.kivrel->kivrelCellForIndex(0), second = list.kivrel->kivrelCellForIndex(1);
  EXPECT_EQ(first->TitleLabel()->text(), "26年03月10日 9:30");
  EXPECT_EQ(second->TitleLabel()->text(), "26年03月09日 9:30");
  // The type icon follows the record's method: 1 gives telicon.png and 2 gives msgicon.png,
  // compared pixel by pixel.
  EXPECT_EQ(fstest::differingPixels(first->typeImage()->image(), Image::named("telicon.png")), 0);
  EXPECT_EQ(fstest::differingPixels(second->typeImage()->image(), Image::named("msgicon.png")), 0);
  // Each title button's tag equals its cell's index.
  EXPECT_EQ(first->TitleButton()->tag(), 0);
  EXPECT_EQ(second->TitleButton()->tag(), 1);
  // contentViewForCellAtIndex returns the very view the cell holds, not a new one.
  EXPECT_EQ(list.kivrel->contentViewForCellAtIndex(1), second->ContentView());
}

TEST(Kivrel, TheArrowLooksTheSameWhateverItsColour) {
  fstest::Harness h;
  auto arrow = std::make_shared<KivrelArrow>(Rect{0, 0, 11, 14});
  // The arrow is rendered at scale 2 with opaque red and again with translucent blue. Identical
  // pixels show that the colour is stored and reported by arrowColor but does not change the
  // picture.
  arrow->drawWithColor(Color::hex(0xff0000));
  const Image red = qt::renderView(*arrow, 2);
  arrow->drawWithColor(Color::hex(0x0000ff, 0.2));
  const Image blue = qt::renderView(*arrow, 2);
  EXPECT_EQ(fstest::differingPixels(red, blue), 0);
  EXPECT_EQ(arrow->arrowColor(), Color::hex(0x0000ff, 0.2));
  // At scale 2 the 11 by 14 arrow renders 22 by 28 pixels, and pixel (7, 14) falls on the drawn
  // shape.
  EXPECT_FALSE(red.pixelAt(7, 14).isClear()) << "the arrow draws its picture";
}

TEST(Kivrel, ScrollEventsReachTheDelegate) {
  fstest::Harness h;
  List list(h, std::vector<double>(20, 60));
  // Setting the offset fires scrollViewDidScroll once, and the list forwards it to its delegate.
  list.kivrel->setContentOffset({0, 40});
  EXPECT_EQ(list.supplier->scrolls, 1);
  list.kivrel->scrollToKivrelCellAtIndex(3, false);
  // Cell 3 is closed, so its top is 3 × 40 = 120.
  EXPECT_EQ(list.kivrel->contentOffset(), (Point{0, 120}));
}

// docs/screens/widgets/kivrel.png is a copy of this picture.
TEST(Kivrel, Screenshot) {
  fstest::Harness h;
  class Memos : public Supplier {
   public:
    // Index 0 gets a 96-point view with three lines at y 8, 36 and 64 (8 + 28k). The others get
    // 40-point views, where empty strings are skipped so only one line shows.
    std::shared_ptr<View> viewForKivrelContentViewAtIndex(int index) override {
      static const char* lines[][3] = {{"张伟来电，约周四上门看样品", "报价单已发，等回复", "需要带上新款目录"},
                                       {"短信提醒：合同明天到期", "", ""},
                                       {"回访：客户对安装满意", "", ""}};
      auto v = std::make_shared<View>(Rect{0, 0, 320, index == 0 ? 96.0 : 40.0});
      for (int k = 0; k < 3; ++k) {
        const char* text = lines[index % 3][k];
        if (!*text) continue;
        auto l = std::make_shared<Label>(Rect{43, 8.0 + 28 * k, 260, 24});
        l->setFont(Font::systemFont(14));
        l->setTextColor(Color::hex(0xeeeeee));
        l->setText(text);
        v->addSubview(l);
      }
      return v;
    }
  };
  auto supplier = std::make_shared<Memos>();
  // The cell count comes from these five heights; Memos builds the content views itself.
  supplier->contentHeights = {96, 40, 40, 40, 40};
  auto screen = std::make_shared<View>(Rect{0, 0, 320, 568});
  screen->setBackgroundColor(Color::hex(0xf2f2f2));
  h.window()->addSubview(screen);
  // The list starts 20 points down the screen and fills the rest of it.
  auto kivrel = Kivrel::initWithFrame({0, 20, 320, 548});
  kivrel->setKivrelDelegate(supplier);
  kivrel->reloadKivrel();
  screen->addSubview(kivrel);
  // On a fresh list the remembered cell is 0, so this tap opens cell 0 directly and reports (0,
  // true).
  ASSERT_TRUE(h.tap(kivrel->kivrelCellForIndex(0)->TitleButton()));
  ASSERT_EQ(supplier->clicks.back(), (std::pair<int, bool>{0, true}));
  const std::string path = h.screenshot("kivrel");
  // The screenshot is taken at twice the 320-point width.
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);
}
