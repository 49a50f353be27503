// The people grid, the image-button grid, the process-wide operation queue and the round
// progress button (docs/screens/subcate.png is a copy of the people grid's picture).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <future>
#include <numbers>

#include "Model/PhotoObj.h"
#include "Toolkit/AudioButton.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/SEAOperationQueue.h"
#include "Toolkit/SubCateViewController.h"
#include "Toolkit/checkPepoleView.h"
#include "platform/foundation/serial_queue.h"
#include "platform/graphics/font.h"
#include "platform/qt/render.h"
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
using nlohmann::json;

namespace {

// Builds n people with userIds counting up from 100, a per-index avatar address and a name; n = 0
// gives an empty array.
json people(int n) {
  json out = json::array();
  for (int i = 0; i < n; ++i)
    out.push_back({{"userId", 100 + i}, {"avatar", "http://example.invalid/a" + std::to_string(i) + ".png"},
                   {"realname", "员工" + std::to_string(i)}});
  return out;
}

// Keeps the direct subviews that are of type T, in order, and skips the rest. It does not look
// into grandchildren.
template <class T>
std::vector<std::shared_ptr<T>> childrenOf(const View& v) {
  std::vector<std::shared_ptr<T>> out;
  for (const auto& s : v.subviews())
    if (auto t = std::dynamic_pointer_cast<T>(s)) out.push_back(t);
  return out;
}

// Lets the avatars' cache look-ups finish, so none of them outlives the test's sandbox.
void settleLookups(fstest::Harness& h) {
  // Waits until the serial queue named showPhoto has nothing pending, and fails the test if
  // runUntil returns false.
  ASSERT_TRUE(h.runUntil([] { return SerialQueue::named("showPhoto").pending() == 0; }));
}

// The tiles of a grid: its plain subviews, in order.
std::vector<std::shared_ptr<View>> tilesOf(const View& grid) {
  // Takes every direct subview with no type filter, so tile counts are right only when the grid
  // holds nothing but tiles.
  std::vector<std::shared_ptr<View>> out;
  for (const auto& s : grid.subviews()) out.push_back(s);
  return out;
}

}  // namespace

// ---- the people grid ----

TEST(SubCateViewController, FourPeopleToARowAndTheHeightFollowsTheRows) {
  fstest::Harness h;
  struct Case {
    int persons;
    double height;
  };
  // The height is 19 plus 70 for each started row of four: 0 people give 19, 1 to 4 give 89, 5
  // give 159, and 9 need three rows, giving 229.
  const Case cases[] = {{0, 19}, {1, 89}, {4, 89}, {5, 159}, {9, 229}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.persons);
    auto grid = std::make_shared<SubCateViewController>();
    grid->setSubCates(people(c.persons));
    auto v = grid->view();
    EXPECT_EQ(v->frame().height(), c.height);
    EXPECT_EQ(v->frame().width(), 320);
    EXPECT_FALSE(v->backgroundPattern().isNull());
    const auto tiles = tilesOf(*v);
    ASSERT_EQ(static_cast<int>(tiles.size()), c.persons);
    for (int j = 0; j < c.persons; ++j) {
      // Tile j sits at column j % 4 and row j / 4, each tile 80 x 70. For j = 5 that is (80, 70).
      EXPECT_EQ(tiles[static_cast<std::size_t>(j)]->frame(), (Rect{(j % 4) * 80.0, (j / 4) * 70.0, 80, 70})) << j;
      EXPECT_TRUE(tiles[static_cast<std::size_t>(j)]->backgroundColor().isClear());
    }
  }
  // Pending avatar look-ups are drained before the harness goes away.
  settleLookups(h);
}

TEST(SubCateViewController, APersonsTileHoldsTheAvatarAndTheName) {
  fstest::Harness h;
  struct Case {
    json userId;
    std::string poid;
  };
  // The poid is "Staff" plus the userId read as a whole number. Null gives 0, text gives its
  // leading digits, and 3.9 is cut to 3.
  const Case cases[] = {
      {json(), "Staff0"},        // null
      {json("12"), "Staff12"},   // text
      {json(34), "Staff34"},     // number
      {json(3.9), "Staff3"},     // cut to a whole number
      {json("7x"), "Staff7"},    // the text's leading digits
  };
  json list = json::array();
  for (const auto& c : cases) list.push_back({{"userId", c.userId}, {"avatar", "http://x.invalid/a.png"}, {"realname", "李娜"}});
  // This entry has no userId and no avatar, so its poid falls back to Staff0 and its imgURL is
  // empty.
  list.push_back({{"realname", "无编号"}});  // no "userId" at all
  auto grid = std::make_shared<SubCateViewController>();
  grid->setSubCates(list);
  auto v = grid->view();
  // There is one avatar per entry, including the one without a userId.
  ASSERT_EQ(grid->avatars().size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(grid->avatars()[i]->photoObj()->poid(), cases[i].poid) << i;
  EXPECT_EQ(grid->avatars().back()->photoObj()->poid(), "Staff0");
  EXPECT_EQ(grid->avatars().back()->photoObj()->imgURL(), "");

  const auto tile = tilesOf(*v).front();
  auto avatar = grid->avatars().front();
  EXPECT_EQ(avatar->superview(), tile);
  EXPECT_EQ(avatar->frame(), (Rect{25, 13, 29, 29}));
  EXPECT_EQ(avatar->notifyPrefix(), "userAvatar");
  // The avatar has no spinner but does have an action button.
  EXPECT_EQ(avatar->spinner(), nullptr);
  EXPECT_NE(avatar->actionButton(), nullptr);
  EXPECT_EQ(avatar->photoObj()->imgURL(), "http://x.invalid/a.png");
  const auto labels = childrenOf<Label>(*tile);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text(), "李娜");
  // The name label sits under the 29-point avatar at y 45 and spans the full tile width.
  EXPECT_EQ(labels[0]->frame(), (Rect{0, 45, 80, 14}));
  EXPECT_EQ(labels[0]->textAlignment(), TextAlignment::Center);
  EXPECT_EQ(labels[0]->textColor(), Color::gray(0.8));
  EXPECT_EQ(labels[0]->font().pointSize(), 12);
  settleLookups(h);
}

TEST(SubCateViewController, Screenshot) {
  fstest::Harness h;
  // PictureHost serves the stored bytes to the avatars, so the loads need no outside network.
  fstest::PictureHost host;
  auto center = PhotoDownloadCenter::userAvatarCenter();
  // The shared avatar centre is set up before any avatar starts loading.
  center->setUp();
  const char* names[] = {"张伟", "李娜", "王强", "赵敏", "陈杰", "刘洋"};
  // Everyone has the default face: the package's silhouette, served as their avatar.
  const std::vector<unsigned char> face = Image::named("48x48").pngData();
  json list = json::array();
  for (int i = 0; i < 6; ++i) {
    const std::string file = "face" + std::to_string(i) + ".png";
    // put stores the bytes under a file name, and url gives the address the avatar then loads
    // from.
    host.put(file, std::string(reinterpret_cast<const char*>(face.data()), face.size()));
    list.push_back({{"userId", 200 + i}, {"avatar", host.url(file)}, {"realname", names[i]}});
  }
  auto page = std::make_shared<View>(Rect{0, 0, 320, 568});
  page->setBackgroundColor(Color::white());
  auto title = std::make_shared<Label>(Rect{15, 70, 290, 24});
  title->setFont(Font::named("Verdana", 15));
  title->setTextColor(Color::rgb255(0x47, 0x47, 0x47));
  title->setText("参与人员");
  page->addSubview(title);
  h.window()->addSubview(page);
  auto grid = std::make_shared<SubCateViewController>();
  grid->setSubCates(list);
  // The grid keeps its computed height and moves down to y 100.
  grid->view()->setFrame({0, 100, 320, grid->view()->frame().height()});
  page->addSubview(grid->view());
  // Waits until every avatar shows a width above zero, meaning its picture has arrived.
  ASSERT_TRUE(h.runUntil([&] {
    for (const auto& a : grid->avatars())
      if (a->shownSize().width <= 0) return false;
    return true;
  }));
  const std::string path = h.screenshot("subcate");
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);
}

// ---- the image-button grid ----

namespace {
// ButtonTaps records each sender's tag in the order of the taps.
class ButtonTaps : public Object, public checkPepoleViewTarget {
 public:
  std::vector<int> tags;
  void subCateBtnAction(Button& sender) override { tags.push_back(sender.tag()); }
};
}  // namespace

TEST(checkPepoleView, ItsButtonsReachTheScreenWithTheirIndex) {
  fstest::Harness h;
  auto screen = std::make_shared<ButtonTaps>();
  // The height of 10 given here is replaced once the grid enters a superview: five items make two
  // rows, giving 19 + 2 * 70 = 159.
  auto grid = checkPepoleView::initWithFrame({0, 60, 320, 10});
  grid->setSubCates(json::array({{{"imageName", "48x48"}, {"name", "日报"}},
                                 {{"imageName", "deleteBtu"}, {"name", "客户"}},
                                 {{"imageName", "missing"}, {"name", "任务"}},
                                 {{"imageName", "play"}, {"name", "文件"}},
                                 {{"imageName", "loading"}, {"name", "通讯录"}}}));
  // The grid holds the screen weakly, so resetting the screen later stops delivery.
  grid->setCateVC(screen->weakAs<checkPepoleViewTarget>());
  EXPECT_TRUE(grid->buttons().empty()) << "built when it enters a superview";
  h.window()->addSubview(grid);
  EXPECT_EQ(grid->frame(), (Rect{0, 60, 320, 159}));
  EXPECT_FALSE(grid->backgroundPattern().isNull());
  ASSERT_EQ(grid->buttons().size(), 5u);
  const auto& fifth = grid->buttons()[4];
  // The fifth button sits at (15, 15) inside its tile, and that tile is at row 1, column 0, which
  // is (0, 70).
  EXPECT_EQ(fifth->frame(), (Rect{15, 15, 50, 50}));
  EXPECT_EQ(fifth->superview()->frame(), (Rect{0, 70, 80, 70}));
  EXPECT_FALSE(grid->buttons()[0]->backgroundImageForState(ControlState::Normal).isNull());
  // The entry named "missing" has no image to load, so its button gets no background image.
  EXPECT_TRUE(grid->buttons()[2]->backgroundImageForState(ControlState::Normal).isNull());
  const auto labels = childrenOf<Label>(*fifth->superview());
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text(), "通讯录");
  // The label sits under the 50-point button at y 65.
  EXPECT_EQ(labels[0]->frame(), (Rect{0, 65, 80, 14}));

  ASSERT_TRUE(h.tap(grid->buttons()[3]));
  ASSERT_TRUE(h.tap(fifth));
  // Tags are item indexes, so the fourth and fifth buttons report 3 and 4.
  EXPECT_EQ(screen->tags, (std::vector<int>{3, 4}));

  // Entering another superview builds nothing twice; a screen that has gone hears nothing.
  grid->removeFromSuperview();
  h.window()->addSubview(grid);
  // Re-adding the grid keeps the same five buttons and five tiles.
  EXPECT_EQ(grid->buttons().size(), 5u);
  EXPECT_EQ(grid->subviews().size(), 5u);
  screen.reset();
  // A tap after the screen is gone still succeeds, but nothing is recorded.
  ASSERT_TRUE(h.tap(fifth));
}

// ---- the operation queue ----

namespace {
// Waits for `gate` when it has one; records whether it ran and was told it finished.
class Job : public SEAOperation {
 public:
  // A default gate is invalid, so such a Job runs without waiting.
  explicit Job(std::shared_future<void> gate = {}) : gate_(std::move(gate)) {}
  // ran and started are atomics because the test thread reads them while main runs elsewhere. main
  // blocks on the gate, and the test can only open the gate because it is not blocked itself.
  std::atomic<bool> ran{false}, started{false};
  bool reported = false;

 protected:
  void main() override {
    // started is set before the gate wait, so the test can see the job is in progress while it is
    // held.
    started = true;
    if (gate_.valid()) gate_.wait();
    ran = true;
  }
  void completed() override { reported = true; }

 private:
  std::shared_future<void> gate_;
};
}  // namespace

TEST(SEAOperationQueue, OneInstanceAndCancellingByDelegateLeavesTheOthersRunning) {
  fstest::Harness h;
  auto& queue = SEAOperationQueue::mainQueue();
  // mainQueue returns the same instance on every call.
  EXPECT_EQ(&queue, &SEAOperationQueue::mainQueue());

  auto screenA = std::make_shared<Object>();
  auto screenB = std::make_shared<Object>();
  std::promise<void> open;
  auto gate = open.get_future().share();
  auto running = std::make_shared<Job>(gate);  // A's, running while A goes away
  auto other = std::make_shared<Job>();         // B's
  auto waiting = std::make_shared<Job>();       // A's, not started yet
  running->setDelegate(screenA);
  other->setDelegate(screenB);
  waiting->setDelegate(screenA);
  queue.addOperation(running);
  queue.addOperation(other);
  queue.addOperation(waiting);
  // The test waits until the first job is running, so the cancellation hits one running and one
  // waiting operation of A.
  ASSERT_TRUE(h.runUntil([&] { return running->started.load(); }));
  EXPECT_EQ(queue.operationCount(), 3);

  // Operations are matched by the raw delegate pointer; B's operation keeps its delegate.
  queue.removeOperationsWithDelegate(screenA.get());
  EXPECT_TRUE(running->isCancelled());
  EXPECT_TRUE(waiting->isCancelled());
  EXPECT_FALSE(other->isCancelled());
  EXPECT_EQ(running->delegate(), nullptr);
  EXPECT_EQ(waiting->delegate(), nullptr);
  EXPECT_EQ(other->delegate(), screenB);

  // Opening the gate lets the held job finish and the queue drain.
  open.set_value();
  ASSERT_TRUE(h.runUntil([&] { return queue.operationCount() == 0; }));
  EXPECT_TRUE(other->ran);
  EXPECT_TRUE(other->reported);
  EXPECT_TRUE(running->ran) << "a running operation finishes its work";
  EXPECT_FALSE(running->reported) << "but does not report back";
  EXPECT_FALSE(waiting->ran);
  EXPECT_FALSE(waiting->reported);
  // A cancelled operation that never started still counts as finished.
  EXPECT_TRUE(waiting->isFinished());
}

// ---- the round progress button ----

namespace {
// The colour drawn at a clock position (hours, 12 at the top) on the ring's middle.
Color ringAt(const Image& img, double hours) {
  // Subtracting pi/2 puts 12 at the top. Because screen y grows downward, rising hours go
  // clockwise: 3 gives angle 0 (right) and 6 gives pi/2 (bottom).
  const double angle = hours / 12 * 2 * std::numbers::pi - std::numbers::pi / 2;
  const double radius = 50.0 / 2 - 5;  // between 50/2 - 9 and 50/2 - 1
  // Coordinates are doubled to match rendering at scale 2. Three o'clock is at (45, 25) points,
  // which is pixel (90, 50).
  return img.pixelAt(static_cast<int>(std::lround((25 + radius * std::cos(angle)) * 2)),
                     static_cast<int>(std::lround((25 + radius * std::sin(angle)) * 2)));
}
// The threshold separates the default ring colour (0.1, 1, 0.1) from unfilled ring pixels.
bool greenish(const Color& c) { return c.green255() > 200 && c.red255() < 200; }
}  // namespace

TEST(AudioButton, TheRingFillsClockwiseFromTwelveWithTheProgress) {
  fstest::Harness h;
  auto button = AudioButton::initWithFrame({0, 0, 50, 50});
  // Without a picture nothing covers the sampled ring points.
  button->setImage(Image());  // the ring alone
  EXPECT_EQ(button->progress(), 0);
  EXPECT_EQ((std::array{button->r(), button->g(), button->b(), button->a()}), (std::array{0.1f, 1.0f, 0.1f, 1.0f}));
  EXPECT_FALSE(AudioButton::initWithFrame({0, 0, 50, 50})->image().isNull()) << "the play picture";

  struct Case {
    float progress;
    std::vector<double> filled, empty;  // clock positions
  };
  // At 0.25 the ring is filled from 12 to 3, so 0.5, 1.5 and 2.5 are green and 3.5 onward is not.
  // At 0.5 the fill stops at 6.
  const Case cases[] = {
      {0, {}, {1, 4, 7, 10}},
      {0.25f, {0.5, 1.5, 2.5}, {3.5, 6, 9, 11.5}},
      {0.5f, {1, 3, 5}, {7, 9, 11}},
      {1, {1, 4, 7, 10, 11.5}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.progress);
    button->setProgress(c.progress);
    const Image img = qt::renderView(*button, 2);
    for (double at : c.filled) EXPECT_TRUE(greenish(ringAt(img, at))) << "filled at " << at;
    for (double at : c.empty) EXPECT_FALSE(greenish(ringAt(img, at))) << "empty at " << at;
  }
  EXPECT_EQ(button->outerCircleRect(), (Rect{0, 0, 50, 50}));
  // The inner circle is inset by 3 on each side.
  EXPECT_EQ(button->innerCircleRect(), (Rect{3, 3, 44, 44}));

  // Not square: the square sits in the middle of the longer side (offset cut to whole points).
  auto wide = AudioButton::initWithFrame({0, 0, 71, 50});
  // The outer rect is read after a render, as it is for the square button.
  qt::renderView(*wide, 2);
  // (71 - 50) / 2 = 10.5 is cut to 10. The tall button gives (60 - 40) / 2 = 10.
  EXPECT_EQ(wide->outerCircleRect(), (Rect{10, 0, 50, 50}));
  auto tall = AudioButton::initWithFrame({0, 0, 40, 60});
  qt::renderView(*tall, 2);
  EXPECT_EQ(tall->outerCircleRect(), (Rect{0, 10, 40, 40}));
}

TEST(AudioButton, SpinningTurnsTheLoadingPictureUntilStopped) {
  fstest::Harness h;
  auto button = AudioButton::initWithFrame({0, 0, 50, 40});
  EXPECT_EQ(button->loadingView(), nullptr);
  button->startSpin();
  auto loading = button->loadingView();
  ASSERT_NE(loading, nullptr);
  // The loading picture is inset by 3 on each side of the 50 x 40 frame, giving 44 x 34.
  EXPECT_EQ(loading->frame(), (Rect{3, 3, 44, 34}));
  EXPECT_FALSE(loading->isHidden());
  EXPECT_FALSE(loading->image().isNull());
  EXPECT_EQ(button->a(), 0) << "the ring's colour is clear while spinning";

  h.advance(0.5);  // a quarter of a 2 s turn
  // For a rotation, b is the sine and a the cosine, so a quarter turn gives b near 1 and a near 0.
  EXPECT_NEAR(loading->transform().b, 1, 0.02);
  EXPECT_NEAR(loading->transform().a, 0, 0.12);  // within a frame of the quarter
  // After 2.1 s in total, one 2-second turn is done and the next has begun.
  h.advance(1.6);
  EXPECT_EQ(button->turnsFinished(), 1) << "a finished turn starts the next";
  EXPECT_TRUE(button->isSpinning());
  h.advance(2);
  EXPECT_EQ(button->turnsFinished(), 2);

  // stopSpin hides the picture, resets its transform and restores the ring's colour.
  button->stopSpin();
  EXPECT_TRUE(loading->isHidden());
  EXPECT_TRUE(loading->transform().isIdentity());
  EXPECT_EQ((std::array{button->r(), button->g(), button->b(), button->a()}), (std::array{0.1f, 1.0f, 0.1f, 1.0f}));
  // No further turns are counted after stopping.
  h.advance(5);
  EXPECT_EQ(button->turnsFinished(), 2);
  EXPECT_TRUE(loading->transform().isIdentity());

  button->startSpin();  // the same picture again
  EXPECT_EQ(button->loadingView(), loading);
  EXPECT_FALSE(loading->isHidden());
}

// The image-button grid and round buttons at a few states, for the docs
// (docs/screens/small-views.png is a copy of this picture).
TEST(SmallViews, Screenshot) {
  fstest::Harness h;
  auto page = std::make_shared<View>(Rect{0, 0, 320, 568});
  page->setBackgroundColor(Color::white());
  h.window()->addSubview(page);
  auto caption = [&](double y, const std::string& text) {
    auto label = std::make_shared<Label>(Rect{15, y, 290, 22});
    label->setFont(Font::named("Verdana", 15));
    label->setTextColor(Color::rgb255(0x47, 0x47, 0x47));
    label->setText(text);
    page->addSubview(label);
  };
  caption(40, "常用功能");
  auto grid = checkPepoleView::initWithFrame({0, 68, 320, 10});
  grid->setSubCates(json::array({{{"imageName", "1_1"}, {"name", "我的轨迹"}},
                                 {{"imageName", "1_2"}, {"name", "工作日报"}},
                                 {{"imageName", "1_3"}, {"name", "我的客户"}},
                                 {{"imageName", "2_1"}, {"name", "通讯录"}},
                                 {{"imageName", "2_2"}, {"name", "共享资源"}},
                                 {{"imageName", "3_3"}, {"name", "设置"}}}));
  page->addSubview(grid);
  caption(250, "语音进度");
  const float progress[] = {0, 0.25f, 0.6f, 1};
  std::shared_ptr<AudioButton> spinning;
  // Five buttons stand 60 points apart from x 15 to x 255. The first four show progress 0, 0.25,
  // 0.6 and 1, and the fifth spins.
  for (int i = 0; i < 5; ++i) {
    auto button = AudioButton::initWithFrame({15 + i * 60.0, 280, 50, 50});
    if (i < 4) button->setProgress(progress[i]);
    page->addSubview(button);
    if (i == 4) spinning = button;
  }
  spinning->startSpin();
  // After 0.3 s of a 2-second turn, the spinner is captured partly turned.
  h.advance(0.3);
  const std::string path = h.screenshot("small-views");
  EXPECT_EQ(Image::fromFile(path).pixelWidth(), 640);
  // The spin is stopped once the capture is taken.
  spinning->stopSpin();
}
