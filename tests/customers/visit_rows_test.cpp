// The rows of a customer's visit list on their own: the layout of text, photos, voice and
// replies as one table of visits, the photo grid of a reused row, the voice note's cache
// name and a finger dragged over the voice bubble.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Customers/ZOVCustomer_traceCell.h"
#include "Customers/customer_imageView.h"
#include "Home/AudioView.h"
#include "Home/ZOVComment.h"
#include "Model/SubMessage.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/notification_center.h"
#include "platform/graphics/font.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;

namespace {

// Returns n distinct ids of the form img/visit-i.jpg for i from 0 to n-1, and an empty list for n
// of 0 or less. Two calls with the same n give equal lists, which the grid test uses to match each
// picture to its id.
std::vector<std::string> visitPhotoIds(int n) {
  std::vector<std::string> ids;
  for (int i = 0; i < n; ++i) ids.push_back("img/visit-" + std::to_string(i) + ".jpg");
  return ids;
}

// Builds a reply with only its author and text set; a reply label shows the two joined as "author
// : text".
std::shared_ptr<ZOVComment> visitReply(const std::string& who, const std::string& text) {
  auto c = std::make_shared<ZOVComment>();
  c->userName = who;
  c->content = text;
  return c;
}

struct VisitRowCase {
  const char* name;
  std::string content;
  // Number of photos passed to visitPhotoIds; 0 leaves the visit's photo list as it was made.
  int photos;
  // Voice id; an empty string means the row has no voice note.
  std::string voice;
  // msgNum is the reply count the visit reports, replies the number actually attached; they differ
  // in the "open before its replies came" case.
  int msgNum;
  // Passed to setInfo; decides whether reply labels are built.
  bool open;
  int replies;
  // Tops under a text-less row (a text moves everything down by its height + 14): the
  // grid's and the voice's (−1 hidden) and the replies' block; then the replies button's
  // title ("" hidden), which lies under the block, and 5 more when it shows replies.
  double gridY, voiceY, repliesY;
  const char* buttonTitle;
};

// A row's height with the text's own height taken out, so that the table states the
// blocks under it (the text's height is the font's business).
double visitTextHeight(const ZOVCustomer_traceCell& cell) {
  // Measures the visit's own text with the content label's font at width 290, word-wrapped; it
  // reads trace(), so it only means something after setInfo.
  return cell.contentLabel()->font().measure(cell.trace()->content, 290, LineBreakMode::WordWrap).height;
}

}  // namespace

// The tops in this table are traced through the layout below. A grid is 19 tall plus 50 for each
// started row of four, so two photos take 69. The next block starts right under the grid, so the
// last case's voice is at 53 + 69 = 122. The bubble is 26 tall and the replies block starts 5
// below it: 53 + 26 + 5 = 84 and 122 + 26 + 5 = 153.
TEST(ZOVCustomer_traceCell, LaysOutTextPhotosVoiceAndRepliesTopToBottom) {
  fstest::Harness h;
  // Texts of one line; t = the text's height + 14 under a text, 0 without one.
  const VisitRowCase cases[] = {
      {"text only", "拜访了采购部", 0, "", 0, false, 0, -1, -1, 53, ""},
      {"photos at 53 without text", "", 5, "", 0, false, 0, 53, -1, 172, ""},
      {"voice without text", "", 0, "voice/1.amr", 0, false, 0, -1, 53, 84, ""},
      {"closed replies", "", 0, "", 3, false, 0, -1, -1, 53, "3条回复"},
      {"open before its replies came", "", 0, "", 3, true, 0, -1, -1, 53, "隐藏回复"},
      {"text, photos, voice, open replies", "报价已发", 2, "voice/2.amr", 2, true, 2, 53, 122, 153, "隐藏回复"},
  };
  // Each case gets a fresh visit and cell, so nothing laid out by one case carries into the next;
  // reuse of one cell is tested separately.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto visit = std::make_shared<ZOVCustomer_trace>();
    visit->traceID = 8;
    visit->userId = 31;
    visit->userName = "王芳";
    visit->content = c.content;
    // Only a positive count sets photos, so rows without pictures keep the default photo list and
    // a hidden grid.
    if (c.photos > 0) visit->imageIndex = visitPhotoIds(c.photos);
    visit->voiceIndex = c.voice;
    visit->msgNum = c.msgNum;
    for (int i = 0; i < c.replies; ++i) visit->commentList.push_back(visitReply("李", "好"));
    auto cell = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
    // The third argument is the row's index, read back below through index().
    cell->setInfo(visit, c.open, 4);

    // With a one-line text of height h, t = h + 14, so in the last case the grid's top is 53 + h +
    // 14 and every later top moves by the same amount.
    const double t = c.content.empty() ? 0 : visitTextHeight(*cell) + 14;
    EXPECT_EQ(cell->index(), 4);
    EXPECT_EQ(cell->nameLabel()->text(), "王芳");
    EXPECT_EQ(cell->avatarView()->photoObj()->poid(), "Staff31");
    // The text label keeps its origin at (9, 53) even without text, which is why 53 is also the
    // first block's top in text-less rows.
    EXPECT_EQ(cell->contentLabel()->frame().origin, (Point{9, 53}));
    double bottom;
    // A negative expected top means the block must be hidden; any other value is checked after
    // shifting it by t.
    if (c.gridY < 0) {
      EXPECT_TRUE(cell->imageGrid()->isHidden());
    } else {
      EXPECT_FALSE(cell->imageGrid()->isHidden());
      EXPECT_EQ(cell->imageGrid()->frame().y(), c.gridY + t);
    }
    if (c.voiceY < 0) {
      EXPECT_TRUE(cell->voiceBubble()->isHidden());
      EXPECT_TRUE(cell->voiceButton()->isHidden());
    } else {
      EXPECT_FALSE(cell->voiceBubble()->isHidden());
      // The bubble has a fixed 59 by 26 size at x 9, and the voice button covers exactly that
      // frame, so touches on the bubble reach the button.
      EXPECT_EQ(cell->voiceBubble()->frame(), (Rect{9, c.voiceY + t, 59, 26}));
      EXPECT_EQ(cell->voiceButton()->frame(), cell->voiceBubble()->frame());
    }
    // The block's top is checked in every case, even with no replies shown, because the row's
    // bottom is counted from it.
    EXPECT_EQ(cell->repliesBlock()->frame().y(), c.repliesY + t);
    bottom = c.repliesY + t;
    if (std::string(c.buttonTitle).empty()) {
      EXPECT_TRUE(cell->repliesButton()->isHidden());
    } else {
      // With replies closed, or open before any arrived, the button sits on the block's top; only
      // open rows with replies push it down by the block's height plus 5.
      const double block = c.replies > 0 && c.open ? cell->repliesBlock()->frame().height() + 5 : 0;
      EXPECT_FALSE(cell->repliesButton()->isHidden());
      EXPECT_EQ(cell->repliesButton()->currentTitle(), c.buttonTitle);
      EXPECT_EQ(cell->repliesButton()->frame(), (Rect{210, bottom + block, 100, 20}));
      bottom += block + 20;
    }
    // Labels exist only for open rows and only for replies actually attached; msgNum alone builds
    // none.
    EXPECT_EQ(cell->replyLabels().size(), static_cast<std::size_t>(c.open ? c.replies : 0));
    // The row ends at the block's top when no button shows, otherwise at the button's bottom; a
    // text-only row is 53 + t tall.
    EXPECT_EQ(cell->frame().height(), bottom);
  }
}

TEST(ZOVCustomer_traceCell, AReplyGetsAsManyLinesAsItsOwnTextNeeds) {
  fstest::Harness h;
  auto visit = std::make_shared<ZOVCustomer_trace>();
  visit->content = "短";
  visit->msgNum = 2;
  // Ninety unbroken characters wrap to at least three lines at width 290, so the label's height
  // must come from measuring its own text.
  const std::string longReply(90, 'w');
  visit->commentList = {visitReply("李", "好"), visitReply("赵", longReply)};
  auto cell = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
  cell->setInfo(visit, true, 0);
  ASSERT_EQ(cell->replyLabels().size(), 2u);
  const auto& font = cell->replyLabels()[0]->font();
  const double line = font.measure("好").height;
  // The label joins author and reply with " : ".
  EXPECT_EQ(cell->replyLabels()[0]->text(), "李 : 好");
  // The first label sits 5 into the block, at x 9 and 290 wide, one line tall for a one-character
  // reply.
  EXPECT_EQ(cell->replyLabels()[0]->frame(), (Rect{9, 5, 290, line}));
  const double three = font.measure("赵 : " + longReply, 290, LineBreakMode::WordWrap).height;
  EXPECT_GE(three, 3 * line - 1) << "the reply's own text takes three lines";
  // Each later label starts 5 below the one before and is as tall as its own measured text.
  EXPECT_EQ(cell->replyLabels()[1]->frame(), (Rect{9, 5 + line + 5, 290, three}));
  // The block adds 5 above the first label, 5 between labels and 5 under the last: with a line of
  // 17 and three of 51 it is 5 + 17 + 5 + 51 + 5 = 83.
  EXPECT_EQ(cell->repliesBlock()->frame().height(), 5 + line + 5 + three + 5);
}

TEST(customer_imageView, FourToARowAndAReusedRowShowsOnlyItsOwnPhotos) {
  fstest::Harness h;
  auto cell = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
  auto eight = std::make_shared<ZOVCustomer_trace>();
  eight->imageIndex = visitPhotoIds(8);
  // Eight photos first, then five on the same cell, so the second layout must drop the tiles of
  // the first.
  cell->setInfo(eight, false, 0);
  EXPECT_EQ(cell->imageGrid()->pictures().size(), 8u);
  // Eight photos are two rows of four: 19 + 2 × 50 = 119.
  EXPECT_EQ(cell->imageGrid()->frame().height(), 119);

  auto five = std::make_shared<ZOVCustomer_trace>();
  five->imageIndex = visitPhotoIds(5);
  cell->setInfo(five, false, 1);
  const auto& grid = *cell->imageGrid();
  ASSERT_EQ(grid.pictures().size(), 5u) << "none of the eight left";
  // Five photos also need two rows, so the height stays 119; without text the grid starts at the
  // content label's top of 53.
  EXPECT_EQ(grid.frame(), (Rect{0, 53, 300, 119}));
  // Tiles step 75 across, four to a row, and 50 down; each tile is 80 wide, so neighbours overlap
  // by 5.
  const Point tiles[] = {{0, 0}, {75, 0}, {150, 0}, {225, 0}, {0, 50}};
  for (int i = 0; i < 5; ++i) {
    const auto& picture = grid.pictures()[i];
    EXPECT_EQ(picture->superview()->frame(), (Rect{tiles[i], {80, 50}})) << i;
    // Each picture sits at (12, 5) in its tile and is 50 tall, so it reaches 5 below the tile's
    // 50-point height.
    EXPECT_EQ(picture->frame(), (Rect{12, 5, 50, 50}));
    // The thumbnail is keyed by the id with a "smallImg" prefix, and the picture loads from the
    // bare id.
    EXPECT_EQ(picture->photoObj()->poid(), "smallImg" + visitPhotoIds(5)[i]);
    EXPECT_EQ(picture->photoObj()->imgURL(), visitPhotoIds(5)[i]);
  }
  // One subview per tile, exactly five, so none of the eight earlier tiles remain.
  EXPECT_EQ(grid.subviews().size(), 5u);
  // Four photos fill one row (69); no photos still leave the 19-point base.
  EXPECT_EQ(customer_imageView::heightFor(4), 69);
  EXPECT_EQ(customer_imageView::heightFor(0), 19);
}

TEST(customer_imageView, ATapOpensThePictureFullScreenAndATapOnItClosesIt) {
  fstest::Harness h;
  auto screen = std::make_shared<ViewController>();
  h.showRoot(screen);
  // The grid starts with zero height and is filled by setSubCates directly, without a cell.
  auto grid = std::make_shared<customer_imageView>(Rect{0, 100, 300, 0});
  screen->view()->addSubview(grid);
  grid->setSubCates(visitPhotoIds(2));
  ASSERT_TRUE(h.tap(grid->pictures()[1]));
  // 0.6 s of virtual time lets the opening animation finish before the window is inspected.
  h.advance(0.6);
  // The full-screen view is added to the window itself, as its last subview, not to the screen's
  // view.
  auto full = std::dynamic_pointer_cast<PhotoView>(h.window()->subviews().back());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->frame(), h.window()->bounds());
  // It shows the same photo object the tapped picture holds.
  EXPECT_EQ(full->photoObj(), grid->pictures()[1]->photoObj());
  ASSERT_TRUE(h.tap(full));
  h.advance(0.6);
  // A tap on the full-screen view, plus the closing animation, takes it off the window.
  EXPECT_FALSE(full->superview());
}

TEST(ZOVCustomer_traceCell, TheVoiceNoteIsCachedByItsOwnIdAndAFingerPlaysItOnce) {
  fstest::Harness h;
  auto screen = std::make_shared<ViewController>();
  h.showRoot(screen);
  auto visit = std::make_shared<ZOVCustomer_trace>();
  visit->traceID = 57;
  visit->voiceIndex = "voice/2026/visit-57.amr";
  auto cell = ZOVCustomer_traceCell::initWithStyle(TableViewCellStyle::Default, ZOVCustomer_traceCell::kReuseIdentifier);
  // A frame and a place on the shown screen let touches hit-test the voice button.
  cell->setFrame({0, 0, 320, 100});
  screen->view()->addSubview(cell);
  cell->setInfo(visit, false, 0);

  const auto& part = cell->voiceBubble()->audioMess();
  ASSERT_TRUE(part);
  // The note's id is the visit's traceID as text, and its file URL is the visit's voice id.
  EXPECT_EQ(part->aid(), "57");
  EXPECT_EQ(part->fileURL(), visit->voiceIndex);
  AudioMessage instruction57;
  instruction57.setAid("57");
  // A standalone message with the same id gets another cache path, so the cell's part puts more
  // than its id into the file name and cannot land on that message's cached file.
  EXPECT_NE(part->audioPath(), instruction57.audioPath()) << "instruction 57's voice is not visit 57's";

  // The same note laid out again (a reload) keeps its part and with it its playing state.
  cell->setInfo(visit, false, 0);
  // Pointer equality: the second setInfo keeps the existing part instead of making a new one.
  EXPECT_EQ(cell->voiceBubble()->audioMess(), part);

  int plays = 0;
  // Serves only as the observer's identity, used again to remove it.
  auto counter = std::make_shared<int>(0);
  // Each focus notification counts as a play; the lambda captures plays by reference, so the
  // observer is removed before the test returns.
  NotificationCenter::defaultCenter().addObserver(counter, VoiceBubble::kFocusNotification,
                                                  [&](const Notification&) { ++plays; });
  const auto& b = cell->voiceButton();
  // Points are converted to window coordinates, which the harness's touches use.
  const Point inside = b->convertPoint({b->bounds().midX(), b->bounds().midY()}, nullptr);
  // 40 points past the button's right edge lies outside it, so the drag leaves and comes back.
  const Point outside = b->convertPoint({b->bounds().maxX() + 40, b->bounds().midY()}, nullptr);
  h.touchDown(inside);
  for (const Point p : {Point{inside.x + 5, inside.y}, outside, inside, Point{inside.x - 5, inside.y}}) h.touchMove(p);
  h.touchUp(inside);
  // Pumping delivers anything still queued before plays is read.
  h.pump();
  EXPECT_EQ(plays, 1) << "down, drags inside, out and back in: one touch plays once";
  NotificationCenter::defaultCenter().removeObserver(counter.get());
}
