// The turned horizontal list, its picture cells and the photo strip, touched through the
// window as a finger would (docs/screens/photo-strip.png and photo-strip-full.png are copies
// of the strip's pictures).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "Model/PhotoObj.h"
#include "Toolkit/HorizontalTableView.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/UserAvatarView.h"
#include "Toolkit/ZOVPhotoList.h"
#include "platform/graphics/font.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"
#include "server/pictures.h"
#include "support/harness.h"
#include "support/picture_host.h"
#include "support/printers.h"

using namespace platform;
using namespace platform::ui;
using fstest::pictureRef;
using standin::pictures::png;

namespace {

// Turned views get their frames through the table's turn, which can leave tiny floating-point
// differences, so each edge is compared within 1e-9.
void expectNear(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.x(), b.x(), 1e-9);
  EXPECT_NEAR(a.y(), b.y(), 1e-9);
  EXPECT_NEAR(a.width(), b.width(), 1e-9);
  EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

// A picture of the package: shown at once, with no look-up in the cache left running
// after the test.
std::shared_ptr<PhotoObj> packaged(const std::string& poid) {
  // With an empty address the download centre takes no request (as the download centre tests
  // check), so nothing is left running.
  auto p = pictureRef(poid, "");
  p->setImgName("48x48");
  return p;
}

// Columns of given widths (none: the delegate gives no width), with a record of what the
// list told it.
class Columns : public Object, public HorizontalTableViewDataSource, public HorizontalTableViewDelegate {
 public:
  std::vector<double> widths;
  bool answersWidth = true;
  // Set when the list asks for the width of a column that does not exist.
  bool askedPastTheEnd = false;
  std::vector<int> selected;
  std::vector<std::string> events;

  // One column per width given.
  int tableViewNumberOfColumnsInSection(HorizontalTableView&, int) override { return static_cast<int>(widths.size()); }
  std::shared_ptr<TableViewCell> tableViewCellForColumnAtIndexPath(HorizontalTableView& table, IndexPath path) override {
    const std::string id = "Column";
    auto cell = std::dynamic_pointer_cast<HorizontalTVCell>(table.dequeueReusableCellWithIdentifier(id));
    if (!cell) cell = std::make_shared<HorizontalTVCell>(TableViewCellStyle::Default, id);
    // The tag 100 plus the column lets a test tell from any cell which column it shows.
    cell->setTag(100 + path.row);
    return cell;
  }
  std::optional<double> tableViewWidthForColumnAtIndexPath(HorizontalTableView&, IndexPath path) override {
    if (static_cast<std::size_t>(path.row) >= widths.size()) {
      askedPastTheEnd = true;
      return std::nullopt;
    }
    // Without an answer the list falls back to 44 per column, as the second row-height case shows.
    if (!answersWidth) return std::nullopt;
    return widths[static_cast<std::size_t>(path.row)];
  }
  void tableViewDidSelectColumnAtIndexPath(HorizontalTableView&, IndexPath path) override {
    selected.push_back(path.row);
  }
  void reachTheLeftEnd() override { events.push_back("left"); }
  void reachTheRightEnd() override { events.push_back("right"); }
  // leftEnd is recorded as "middle": the scrolling test expects it for offsets between the two
  // ends.
  void leftEnd() override { events.push_back("middle"); }
  void scrollViewDidScroll(ScrollView&) override { events.push_back("scroll"); }
};

// A horizontal list of `frame` in the key window, fed by `columns`.
struct ListOnScreen {
  std::shared_ptr<Columns> columns = std::make_shared<Columns>();
  std::shared_ptr<HorizontalTableView> list;
  // The inner table exists only once the list is in a superview, so padding and reload come after
  // addSubview and layout comes last.
  ListOnScreen(fstest::Harness& h, const Rect& frame, std::vector<double> widths, double padding = 0) {
    columns->widths = std::move(widths);
    list = std::make_shared<HorizontalTableView>(frame);
    list->setDataSource(columns->weakAs<HorizontalTableViewDataSource>());
    list->setDelegate(columns->weakAs<HorizontalTableViewDelegate>());
    h.window()->addSubview(list);
    list->setPadding(padding);
    list->reloadData();
    h.window()->layoutIfNeeded();
  }
  // Columns are the rows of this inner table.
  TableView& table() { return *list->contentTV(); }
  std::shared_ptr<TableViewCell> cell(int row) { return table().cellForRowAtIndexPath({0, row}); }
};

// Row heights of the inner table are the column widths after the turn.
std::vector<double> rowHeights(TableView& t) {
  std::vector<double> out;
  for (int r = 0; r < t.numberOfRowsInSection(0); ++r) out.push_back(t.rectForRowAtIndexPath({0, r}).height());
  return out;
}

// The full-screen picture view in the key window, if one is open.
std::shared_ptr<PhotoView> fullScreenPicture(fstest::Harness& h) {
  // Only direct subviews of the key window are searched, and only a PhotoView with isZip set
  // counts.
  for (const auto& v : h.window()->subviews())
    if (auto p = std::dynamic_pointer_cast<PhotoView>(v); p && p->isZip()) return p;
  return nullptr;
}

}  // namespace

TEST(HorizontalTableView, TheInnerTableIsMadeInTheViewAndTurnedToCoverItExactly) {
  fstest::Harness h;
  struct Case {
    Rect frame;
    Rect unturned;  // the inner table's frame before its turn
  };
  // The unturned frame is in the list's own coordinates, centred on its middle: for 320 x 75 the
  // centre is (160, 37.5), so a 75 x 320 table starts at x 160 - 37.5 = 122.5 and y 37.5 - 160 =
  // -122.5; a square list needs no shift.
  const Case cases[] = {
      {{0, 0, 320, 75}, {122.5, -122.5, 75, 320}},
      {{10, 40, 272, 75}, {98.5, -98.5, 75, 272}},
      {{0, 0, 100, 100}, {0, 0, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame.width());
    auto list = std::make_shared<HorizontalTableView>(c.frame);
    list->setScrollEnabled(false);
    EXPECT_EQ(list->contentTV(), nullptr) << "made when the view enters a superview";
    h.window()->addSubview(list);
    auto& t = *list->contentTV();
    EXPECT_EQ(t.bounds().size, c.unturned.size);
    EXPECT_EQ(t.center(), (Point{c.unturned.midX(), c.unturned.midY()}));
    expectNear(t.frame(), {0, 0, c.frame.width(), c.frame.height()});
    EXPECT_EQ(t.separatorStyle(), TableViewSeparatorStyle::None);
    EXPECT_FALSE(t.scrollsToTop());
    EXPECT_FALSE(t.showsVerticalScrollIndicator());
    EXPECT_FALSE(t.showsHorizontalScrollIndicator());
    // A scroll setting made before the table existed is carried over to it.
    EXPECT_FALSE(t.isScrollEnabled()) << "the setting made before the table";
    EXPECT_TRUE(t.backgroundColor().isClear());
    list->setScrollEnabled(true);
    EXPECT_TRUE(t.isScrollEnabled());
    list->removeFromSuperview();
  }
}

TEST(HorizontalTableView, RowsAreColumnsWithOptionalGapsAroundThem) {
  fstest::Harness h;
  struct Case {
    double padding;
    bool answersWidth;
    std::vector<double> heights;
  };
  // With padding p there is a gap row of p before, between and after the columns, so three columns
  // give seven rows.
  const Case cases[] = {
      {0, true, {30, 40, 50}},
      {0, false, {44, 44, 44}},
      {5, true, {5, 30, 5, 40, 5, 50, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.padding);
    auto columns = std::make_shared<Columns>();
    columns->widths = {30, 40, 50};
    columns->answersWidth = c.answersWidth;
    auto list = std::make_shared<HorizontalTableView>(Rect{0, 0, 320, 75});
    list->setDataSource(columns->weakAs<HorizontalTableViewDataSource>());
    list->setDelegate(columns->weakAs<HorizontalTableViewDelegate>());
    h.window()->addSubview(list);
    list->setPadding(c.padding);
    list->reloadData();
    h.window()->layoutIfNeeded();
    auto& t = *list->contentTV();
    EXPECT_EQ(rowHeights(t), c.heights);
    // Gap rows hold plain gap cells; the others the data source's cell of their column.
    for (int r = 0; r < t.numberOfRowsInSection(0); ++r) {
      auto cell = t.cellForRowAtIndexPath({0, r});
      ASSERT_NE(cell, nullptr) << r;
      // With padding the even rows are gaps and row r holds column (r - 1) / 2, so row 3 holds
      // column 1.
      const bool gap = c.padding > 0 && r % 2 == 0;
      EXPECT_EQ(cell->reuseIdentifier(), gap ? "Celll" : "Column") << r;
      if (!gap) EXPECT_EQ(cell->tag(), 100 + (c.padding > 0 ? (r - 1) / 2 : r)) << r;
    }
    list->removeFromSuperview();
  }
}

TEST(HorizontalTableView, ATurnedCellStandsUprightOverItsColumn) {
  fstest::Harness h;
  ListOnScreen s(h, {0, 100, 320, 75}, {60, 80});
  auto second = s.cell(1);
  ASSERT_NE(second, nullptr);
  // Upright the cell is as wide as its column and as high as the list.
  EXPECT_EQ(second->bounds().size, (Size{80, 75}));
  // The second column starts where the first, 60 wide, ends, and the list sits at y 100.
  expectNear(second->convertRect(second->bounds(), nullptr), {60, 100, 80, 75});
  // Its own top-left corner is the column's top-left corner on screen.
  const Point corner = second->convertPoint({0, 0}, nullptr);
  EXPECT_NEAR(corner.x, 60, 1e-9);
  EXPECT_NEAR(corner.y, 100, 1e-9);
}

TEST(HorizontalTableView, ATapOnAColumnOrGapReportsItsColumn) {
  fstest::Harness h;
  struct Case {
    double padding;
    int row;     // tapped through the window
    int column;  // reported
  };
  // A tap on a gap reports the column before it, except that the first gap reports column 0 and
  // the last gap after the third column reports column 2.
  const Case cases[] = {
      {0, 0, 0}, {0, 2, 2},
      {5, 0, 0},  // the first gap: column 0
      {5, 1, 0}, {5, 2, 0}, {5, 3, 1},
      {5, 4, 1},  // a gap reports the column to its left
      {5, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "padding " << c.padding << " row " << c.row);
    ListOnScreen s(h, {0, 0, 320, 75}, {60, 60, 60}, c.padding);
    ASSERT_TRUE(h.tap(s.cell(c.row)));
    EXPECT_EQ(s.columns->selected, std::vector<int>{c.column});
    s.list->removeFromSuperview();
  }
}

TEST(HorizontalTableView, ScrollingTellsWhichEndIsReached) {
  fstest::Harness h;
  // Ten columns of 76: 760 long, 320 visible; the right end starts past 760 - 76 - 320.
  ListOnScreen s(h, {0, 0, 320, 75}, std::vector<double>(10, 76));
  // Columns run along the inner table's height because it is turned.
  EXPECT_EQ(s.table().contentSize().height, 760);
  struct Case {
    double offset;
    const char* event;
  };
  // Offsets below 76, one column width, count as the left end; 364 is still the middle and 365 the
  // right end.
  const Case cases[] = {{30, "left"}, {75, "left"}, {76, "middle"}, {364, "middle"}, {365, "right"}, {440, "right"}};
  for (const auto& c : cases) {
    s.columns->events.clear();
    // The y offset of the turned table is the list's horizontal position.
    s.table().setContentOffset({0, c.offset});
    EXPECT_EQ(s.columns->events, (std::vector<std::string>{"scroll", c.event})) << c.offset;
  }
}

TEST(HorizontalTableView, AFingerDraggedLeftScrollsTheColumnsLeft) {
  fstest::Harness h;
  ListOnScreen s(h, {0, 200, 320, 75}, std::vector<double>(10, 76));
  // The drag moves 200 points leftward at mid-height in the list's coordinates; deceleration then
  // carries the offset further.
  ASSERT_TRUE(h.pan(s.list, {300, 37}, {100, 37}));
  h.advance(2);  // deceleration
  const double moved = s.table().contentOffset().y;
  EXPECT_GT(moved, 150);
  EXPECT_FALSE(s.list->isScrolling());
  // The column under the finger's end is the one the offset brought there.
  auto hit = h.window()->hitTest({10, 237});
  auto cell = hit;
  while (cell && !std::dynamic_pointer_cast<HorizontalTVCell>(cell)) cell = cell->superview();
  ASSERT_NE(cell, nullptr);
  // Window point (10, 237) lies 37 points into the list at y 200, and at offset moved the column
  // under x 10 is (moved + 10) / 76, truncated.
  EXPECT_EQ(cell->tag(), 100 + static_cast<int>((moved + 10) / 76));
}

TEST(HorizontalTableView, ContentSizeIsGivenAcrossAndReportedAsTheTableHasIt) {
  fstest::Harness h;
  ListOnScreen s(h, {0, 0, 320, 75}, {});
  // The size is given as the list sees it, 500 along and 75 high; the inner table stores it
  // swapped, and the list reports the table's value as it stands.
  s.list->setContentSize({500, 75});
  EXPECT_EQ(s.table().contentSize(), (Size{75, 500}));
  EXPECT_EQ(s.list->contentSize(), (Size{75, 500}));
  // Scrolled without a single column, the list asks nothing about a first column.
  s.table().setContentOffset({0, 10});
  EXPECT_EQ(s.columns->events, (std::vector<std::string>{"scroll", "left"}));
  EXPECT_FALSE(s.columns->askedPastTheEnd);
}

TEST(HorizontalTableView, ScrollToRowCentresTheColumn) {
  fstest::Harness h;
  struct Case {
    double padding;
    int column;
    double offset;
  };
  // To centre column 5: its start 5 * 76 = 380, plus half its width 38, minus half the 320 visible
  // gives 258. Column 0 would need -122 and stays at 0; column 9 would need 562 and stops at 760 -
  // 320 = 440. With padding 4 six gaps come before column 5's centre, adding 24.
  const Case cases[] = {
      {0, 5, 5 * 76 + 38 - 160},
      {0, 0, 0},             // cannot go before the start
      {0, 9, 760 - 320},     // nor past the end
      {4, 5, 6 * 4 + 5 * 76 + 38 - 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "padding " << c.padding << " column " << c.column);
    ListOnScreen s(h, {0, 0, 320, 75}, std::vector<double>(10, 76), c.padding);
    s.list->scrollToRow(c.column);
    // Gives the scroll a second to settle before the offset is read.
    h.advance(1);
    EXPECT_NEAR(s.table().contentOffset().y, c.offset, 1e-6);
    s.list->removeFromSuperview();
  }
}

// ---- the picture cell ----

TEST(UserAvatarView, ThePhotoTypeShowsOneMarkOrNone) {
  fstest::Harness h;
  struct Case {
    int type;
    bool deleteShown, thumbnailShown;
  };
  // Type 0 shows only the delete mark, 2 only the thumbnail mark and 1 neither.
  const Case cases[] = {{0, true, false}, {1, false, false}, {2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, "Cell0");
    cell->setPhotoType(c.type);
    cell->setPhoto1(packaged("A"));
    EXPECT_EQ(cell->pictureView()->frame(), (Rect{0, 9, 50, 50}));
    EXPECT_EQ(cell->deleteMark()->frame(), (Rect{40, 0, 18, 18}));
    EXPECT_EQ(cell->thumbnailMark()->frame(), (Rect{0, 20, 48, 48}));
    EXPECT_FALSE(cell->deleteMark()->image().isNull());
    EXPECT_FALSE(cell->thumbnailMark()->image().isNull());
    EXPECT_EQ(!cell->deleteMark()->isHidden(), c.deleteShown);
    EXPECT_EQ(!cell->thumbnailMark()->isHidden(), c.thumbnailShown);
    EXPECT_EQ(cell->selectionStyle(), TableViewCellSelectionStyle::None);
    EXPECT_TRUE(cell->backgroundColor().isClear());
    // Another type leaves the marks as they were.
    cell->setPhotoType(9);
    cell->setPhoto1(packaged("B"));
    EXPECT_EQ(!cell->deleteMark()->isHidden(), c.deleteShown);
    EXPECT_EQ(!cell->thumbnailMark()->isHidden(), c.thumbnailShown);
    EXPECT_EQ(cell->pictureView()->photoObj()->poid(), "B");
  }
}

TEST(UserAvatarView, ThePictureSpinnerIsCentredOnThePicture) {
  fstest::Harness h;
  auto cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, "Cell0");
  cell->setPhoto1(packaged("A"));
  ASSERT_NE(cell->pictureView()->spinner(), nullptr);
  // A 20 x 20 spinner centred in the 50 x 50 picture starts at (50 - 20) / 2 = 15.
  EXPECT_EQ(cell->pictureView()->spinner()->frame(), (Rect{15, 15, 20, 20}));
}

TEST(UserAvatarView, AFullScreenPictureStillClosesAfterItsCellHasGone) {
  fstest::Harness h;
  h.window();
  auto cell = UserAvatarView::initWithStyle(TableViewCellStyle::Default, "Cell0");
  cell->setPhoto1(packaged("A"));
  // Opens the full-screen view directly, as a tap on the picture would.
  cell->imageTapped(cell->pictureView());
  auto full = fullScreenPicture(h);
  ASSERT_NE(full, nullptr);
  cell.reset();
  ASSERT_TRUE(h.tap(full->actionButton()));
  // 0.6 s lets the close finish; the strip test shows removal within 0.5 s.
  h.advance(0.6);
  EXPECT_EQ(full->superview(), nullptr);
}

// ---- the photo strip ----

TEST(ZOVPhotoList, AnOwnerIdOfZeroOrLessBuildsNothing) {
  fstest::Harness h;
  for (int uid : {0, -4}) {
    auto strip = ZOVPhotoList::initUid(uid);
    EXPECT_EQ(strip->uid(), uid);
    EXPECT_EQ(strip->tableView(), nullptr);
    EXPECT_TRUE(strip->subviews().empty());
    EXPECT_FALSE(strip->commentArray().has_value());
    // With no owner id a reload leaves the picture list unset.
    strip->reloadTableview(packaged("A"));
    EXPECT_FALSE(strip->commentArray().has_value());
  }
}

TEST(ZOVPhotoList, PicturesAreAddedAtTheEndAndAnEmptyListHidesTheStrip) {
  fstest::Harness h;
  auto strip = ZOVPhotoList::initUid(7);
  // The frame is set before the strip enters the window, and the table it builds there takes the
  // same 272 x 75 frame.
  strip->setFrame({0, 0, 272, 75});
  h.window()->addSubview(strip);
  ASSERT_NE(strip->tableView(), nullptr);
  EXPECT_EQ(strip->tableView()->frame(), (Rect{0, 0, 272, 75}));
  auto& t = *strip->tableView()->contentTV();
  EXPECT_FALSE(t.allowsSelection());
  ASSERT_TRUE(strip->commentArray().has_value());
  EXPECT_TRUE(strip->commentArray()->empty());

  strip->reloadTableview(packaged("A"));
  strip->reloadTableview(nullptr);  // reloads only
  strip->reloadTableview(packaged("B"));
  h.window()->layoutIfNeeded();
  // Each picture column is 76 wide.
  EXPECT_EQ(rowHeights(t), (std::vector<double>{76, 76}));
  auto last = std::dynamic_pointer_cast<UserAvatarView>(t.cellForRowAtIndexPath({0, 1}));
  ASSERT_NE(last, nullptr);
  // The reuse identifier carries the row index.
  EXPECT_EQ(last->reuseIdentifier(), "Cell1");
  EXPECT_EQ(last->photoType(), UserAvatarView::WithDeleteMark);
  EXPECT_EQ(last->photo()->poid(), "B");

  // An empty list hides the strip and keeps its pictures; a non-empty one replaces them and shows
  // the strip again.
  strip->finishGetPhotoList({});
  EXPECT_TRUE(strip->tableView()->isHidden());
  EXPECT_EQ(strip->commentArray()->size(), 2u) << "an empty list only hides";
  strip->finishGetPhotoList({packaged("C"), packaged("D"), packaged("E")});
  EXPECT_FALSE(strip->tableView()->isHidden());
  h.window()->layoutIfNeeded();
  EXPECT_EQ(t.numberOfRowsInSection(0), 3);
  auto first = std::dynamic_pointer_cast<UserAvatarView>(t.cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->photo()->poid(), "C");
}

class PhotoStripOnScreen : public ::testing::Test {
 protected:
  fstest::Harness h;
  fstest::PictureHost host;
  std::shared_ptr<PhotoDownloadCenter> center = PhotoDownloadCenter::userAvatarCenter();
  std::shared_ptr<View> page = std::make_shared<View>(Rect{0, 0, 320, 568});
  std::shared_ptr<ZOVPhotoList> strip;
  std::vector<std::shared_ptr<PhotoObj>> pictures;

  void SetUp() override {
    center->setUp();
    page->setBackgroundColor(Color::white());
    h.window()->addSubview(page);
  }

  // `count` pictures served by the stand-in server: small landscapes of a few sizes and
  // colours (the fifth is 2 : 1), drawn from SVG and served as PNG.
  void serve(int count) {
    // The five sizes repeat, so picture i has size sizes[i % 5].
    const Size sizes[] = {{400, 300}, {300, 400}, {360, 360}, {240, 320}, {200, 100}};
    const char* skies[] = {"#7fb8e6", "#f2b880", "#a9c7a0", "#c9b3e0", "#8fd0d8"};
    const char* hills[] = {"#4f8a3c", "#8a5a3c", "#3c6e8a", "#6a3c8a", "#3c8a6e"};
    for (int i = 0; i < count; ++i) {
      const Size sz = sizes[i % 5];
      const double w = sz.width, hgt = sz.height;
      std::ostringstream svg;
      svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << hgt << "'>"
          << "<rect width='" << w << "' height='" << hgt << "' fill='" << skies[i % 5] << "'/>"
          << "<circle cx='" << w * (0.25 + 0.1 * i) << "' cy='" << hgt * 0.3 << "' r='" << std::min(w, hgt) * 0.12
          << "' fill='#fff6c8'/>"
          << "<path d='M0 " << hgt * 0.75 << " Q" << w * 0.3 << " " << hgt * 0.45 << " " << w * 0.6 << " " << hgt * 0.7
          << " T" << w << " " << hgt * 0.6 << " V" << hgt << " H0 Z' fill='" << hills[i % 5] << "'/></svg>";
      const std::string file = h.sandbox() + "/scene" + std::to_string(i) + ".svg";
      std::ofstream(file) << svg.str();
      // Renders the SVG and re-encodes it as PNG; empty bytes mean rendering failed and the test
      // stops there.
      const std::vector<unsigned char> bytes = Image::fromFile(file).pngData();
      ASSERT_FALSE(bytes.empty());
      const std::string name = "p" + std::to_string(i) + ".png";
      host.put(name, std::string(bytes.begin(), bytes.end()));
      pictures.push_back(pictureRef("P" + std::to_string(i), host.url(name)));
    }
  }

  void showStrip(Point at) {
    // A positive owner id, so the strip builds its table.
    strip = ZOVPhotoList::initUid(12);
    strip->setFrame({at.x, at.y, 272, 75});
    page->addSubview(strip);
    strip->finishGetPhotoList(pictures);
    h.window()->layoutIfNeeded();
  }

  std::shared_ptr<UserAvatarView> column(int i) {
    // Null for a column that has not been made yet, such as one off the strip's right edge.
    return std::dynamic_pointer_cast<UserAvatarView>(strip->tableView()->contentTV()->cellForRowAtIndexPath({0, i}));
  }

  bool allShown() {
    for (auto& cell : strip->tableView()->contentTV()->visibleCells()) {
      auto c = std::dynamic_pointer_cast<UserAvatarView>(cell);
      // A width of 0 means the picture has not been drawn yet; only visible cells are checked.
      if (!c || c->pictureView()->shownSize().width <= 0) return false;
    }
    return true;
  }
};

TEST_F(PhotoStripOnScreen, ATapOnAPictureOpensItFullScreenAndATapThereClosesIt) {
  serve(6);
  showStrip({24, 120});
  ASSERT_TRUE(h.runUntil([&] { return allShown(); }));

  // The fifth picture is off the strip's right edge until a finger drags the strip left.
  EXPECT_EQ(column(4), nullptr);
  ASSERT_TRUE(h.pan(strip, {250, 37}, {80, 37}));
  h.advance(2);
  ASSERT_NE(column(4), nullptr);
  ASSERT_TRUE(h.tap(column(4)->pictureView()->actionButton()));

  auto full = fullScreenPicture(h);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->photoObj(), pictures[4]);
  EXPECT_EQ(full->frame(), (Rect{0, 0, 320, 568}));
  EXPECT_EQ(full->backgroundColor(), (Color{0, 0, 0, 0.7}));
  EXPECT_EQ(full->imgPlaceHolder(), "defaultPhotoThum.png");
  // Fitted to the screen's width and centred: 200 x 100 becomes 320 x 160.
  ASSERT_TRUE(h.runUntil([&] { return full->shownSize().width > 0; }));
  // The 200 x 100 picture scaled to 320 wide is 160 high, and centred in 568 it starts at (568 -
  // 160) / 2 = 204.
  EXPECT_EQ(full->imageView()->frame(), (Rect{0, 204, 320, 160}));

  ASSERT_TRUE(h.tap(full->actionButton()));
  // The tap shrinks the view at once to a point at the screen's centre (160, 284).
  EXPECT_EQ(full->frame(), (Rect{160, 284, 0, 0}));
  EXPECT_NE(full->superview(), nullptr) << "removed once it has shrunk";
  h.advance(0.5);
  EXPECT_EQ(full->superview(), nullptr);
  EXPECT_EQ(fullScreenPicture(h), nullptr);
}

// The strip with its pictures under a title, as a report screen shows it.
TEST_F(PhotoStripOnScreen, Screenshot) {
  serve(5);
  auto title = std::make_shared<Label>(Rect{24, 84, 272, 24});
  title->setFont(Font::named("Verdana", 15));
  title->setTextColor(Color::rgb255(0x47, 0x47, 0x47));
  title->setText("现场照片（5）");
  page->addSubview(title);
  showStrip({24, 112});
  ASSERT_TRUE(h.runUntil([&] { return allShown(); }));
  const std::string path = h.screenshot("photo-strip");
  // The shot is twice the page's 320 points wide.
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);

  ASSERT_TRUE(h.tap(column(1)->pictureView()->actionButton()));
  ASSERT_TRUE(h.runUntil([&] { return fullScreenPicture(h) && fullScreenPicture(h)->shownSize().width > 0; }));
  h.screenshot("photo-strip-full");
}

namespace {
// Records what an editing strip asks, and the strip's pictures at each removal.
class StripEditor : public Object, public showChoosePictureMenuDelegate {
 public:
  // Weak, so the editor does not keep the strip alive; once the strip is gone deleteImage lists no
  // pictures.
  std::weak_ptr<ZOVPhotoList> strip;
  std::vector<std::string> events;
  bool showChoosePictureMenu() override {
    events.push_back("add");
    return true;
  }
  void deleteImage(int index) override {
    // The pictures still in the strip at the moment of the call show whether the removal came
    // first.
    std::string left;
    if (auto s = strip.lock())
      for (const auto& p : *s->commentArray()) left += p->poid();
    events.push_back("delete " + std::to_string(index) + " leaving " + left);
  }
};
}  // namespace

TEST_F(PhotoStripOnScreen, EditingAddsATileThatAsksForAPictureAndATapRemovesThePicture) {
  pictures = {packaged("A"), packaged("B"), packaged("C")};
  showStrip({24, 120});
  auto editor = std::make_shared<StripEditor>();
  editor->strip = strip;
  strip->setDelegate(editor->weakAs<showChoosePictureMenuDelegate>());
  auto& t = *strip->tableView()->contentTV();
  // The first three assertions show the strip's state before editing is turned on.
  EXPECT_FALSE(strip->isEditing()) << "off unless turned on";
  EXPECT_EQ(t.numberOfRowsInSection(0), 3);
  EXPECT_EQ(strip->addButton(), nullptr);

  strip->setEditing(true);
  h.window()->layoutIfNeeded();
  EXPECT_EQ(rowHeights(t), (std::vector<double>{76, 76, 76, 76}));
  ASSERT_NE(strip->addButton(), nullptr);
  // The add tile sits in the fourth column, 24 + 3 * 76 across, and 9 below the strip's y 120,
  // like the picture in a cell.
  EXPECT_EQ(strip->addButton()->convertRect(strip->addButton()->bounds(), nullptr), (Rect{24 + 3 * 76, 129, 50, 50}));
  EXPECT_FALSE(strip->addButton()->imageForState(ControlState::Normal).isNull());
  ASSERT_TRUE(h.tap(strip->addButton()));
  EXPECT_EQ(editor->events, std::vector<std::string>{"add"});

  // The second picture goes from the strip before the delegate hears of it; nothing opens.
  ASSERT_TRUE(h.tap(column(1)->pictureView()->actionButton()));
  EXPECT_EQ(editor->events, (std::vector<std::string>{"add", "delete 1 leaving AC"}));
  EXPECT_EQ(fullScreenPicture(h), nullptr);
  h.window()->layoutIfNeeded();
  // Two pictures plus the add tile.
  EXPECT_EQ(t.numberOfRowsInSection(0), 3);
  EXPECT_EQ(column(1)->photo()->poid(), "C");
  ASSERT_TRUE(h.tap(column(0)->pictureView()->actionButton()));
  EXPECT_EQ(editor->events.back(), "delete 0 leaving C");

  // Out of editing the tile goes and a tap opens the picture again.
  strip->setEditing(false);
  h.window()->layoutIfNeeded();
  // One picture is left and, out of editing, there is no add tile.
  EXPECT_EQ(t.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(h.tap(column(0)->pictureView()->actionButton()));
  ASSERT_NE(fullScreenPicture(h), nullptr);
  EXPECT_EQ(strip->commentArray()->size(), 1u);
}
