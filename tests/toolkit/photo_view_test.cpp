/*
 * Tests PhotoView against a local picture host and the on-disk image cache. Each test places a
 * view from a factory in a 320x568 parent, hands it a PhotoObj through setPhoto11, and checks the
 * shown size, the spinner and the observers left behind. A picture can come from three sources: a
 * packaged image named by imgName, a cached file keyed by imgURL or imgFileName, or a download
 * through the user-avatar PhotoDownloadCenter, whose finish notification carries the picture id.
 * Cache look-ups run on the "showPhoto" serial queue, so tests call settle before reading any
 * result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "Core/LocalFileManager.h"
#include "Model/PhotoObj.h"
#include "Toolkit/PhotoDownloadCenter.h"
#include "Toolkit/PhotoView.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/resettable.h"
#include "platform/foundation/sandbox.h"
#include "platform/foundation/serial_queue.h"
#include "platform/ui/activity_indicator.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "server/pictures.h"
#include "support/harness.h"
#include "support/picture_host.h"
#include "support/printers.h"

using namespace platform;
using namespace platform::ui;
using fstest::pictureRef;
using standin::pictures::png;

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  // Truncates, so writing the same key twice replaces the earlier bytes rather than appending to
  // them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void cache(const std::string& key, const std::string& bytes) {
  // Puts the bytes where LocalFileManager looks for the cached image of key, so a view can find
  // them without asking the host; tests key them by imgURL or imgFileName.
  writeFile(LocalFileManager::manager()->pathForImageFile(key), bytes);
}

// Counts only direct subviews whose dynamic type is T or derives from it; used to show that
// re-adding a view does not duplicate its children.
template <class T>
int countOf(const View& v) {
  int n = 0;
  for (const auto& s : v.subviews())
    if (std::dynamic_pointer_cast<T>(s)) ++n;
  return n;
}

// Tests post this name themselves, with a picture id as payload, to act as a finished download at
// a moment they choose.
std::string finishName() { return PhotoDownloadCenter::finishPhotoDownloadName("userAvatar"); }

class Recorder : public uploadPhotoViewDelegate {
 public:
  // Records each value the view passes, in order; the full-screen test expects exactly one.
  void uploaView(double change) override { changes.push_back(change); }
  std::vector<double> changes;
};

class PhotoViewTest : public ::testing::Test {
 protected:
  fstest::Harness h;
  fstest::PictureHost host;
  std::shared_ptr<PhotoDownloadCenter> center = PhotoDownloadCenter::userAvatarCenter();
  std::shared_ptr<View> parent = std::make_shared<View>(Rect{0, 0, 320, 568});

  // Runs before every test; later tests read the center's working and minionsDic to see whether
  // any download is pending.
  void SetUp() override { center->setUp(); }

  // The default 48x48 frame matches the packaged "48x48" image, so a packaged picture shows at
  // exactly that size.
  std::shared_ptr<PhotoView> placed(Rect frame = {0, 0, 48, 48}) {
    auto v = PhotoView::userAvatarView();
    v->setFrame(frame);
    parent->addSubview(v);
    return v;
  }
  // Lets every look-up on "showPhoto" finish and hand its result back.
  void settle() {
    // runUntil returns false on timeout, so a queue that never drains ends the test here; pump
    // then delivers results handed back to the main loop.
    ASSERT_TRUE(h.runUntil([] { return SerialQueue::named("showPhoto").pending() == 0; }));
    h.pump();
  }
};

}  // namespace

TEST(PhotoViewMade, FactoriesGiveTheirPrefixAndPlaceholder) {
  fstest::Harness h;
  // Every factory leaves a zero frame and wants a spinner, so callers must size the view before it
  // shows anything.
  const std::vector<std::tuple<std::shared_ptr<PhotoView>, std::string, std::string>> made = {
      {PhotoView::userAvatarView(), "userAvatar", "48x48"},
      {PhotoView::episodePreviewView(), "episode", ""},
      {PhotoView::coverView(), "cover", "userbj.png"},
      {PhotoView::photoView(), "photo", ""},
      {PhotoView::giftView(), "gift", ""},
      {PhotoView::viewForChatImgageAvatar(true), "chat_", ""}};
  for (const auto& [view, prefix, placeholder] : made) {
    EXPECT_EQ(view->notifyPrefix(), prefix);
    EXPECT_EQ(view->imgPlaceHolder(), placeholder);
    EXPECT_TRUE(view->needSpinner());
    EXPECT_EQ(view->frame(), (Rect{0, 0, 0, 0}));
  }
}

TEST_F(PhotoViewTest, PackageImageIsShownWithoutCacheOrNetwork) {
  host.put("a.png", png(30, 30, 1));
  auto p = pictureRef("P", host.url("a.png"));
  p->setImgName("48x48");
  auto view = placed();
  // A packaged name is shown at once, with no settle and no request, and the spinner is already
  // stopped.
  view->setPhoto11(p);
  EXPECT_EQ(view->shownSize(), (Size{48, 48}));
  EXPECT_FALSE(view->imageView()->image().isNull());
  EXPECT_FALSE(view->spinner()->isAnimating());

  // The same object again is not looked at, even with a field changed.
  p->setImgName("");
  view->setPhoto11(p);
  // Lets the loop run for 0.2 s so any stray work has time to happen; the predicate never holds
  // and its false result is not checked.
  h.runUntil([] { return false; }, 0.2);
  EXPECT_EQ(view->shownSize(), (Size{48, 48}));
  // Zero requests shows that neither setPhoto11 call went to the network.
  EXPECT_EQ(host.requests("a.png"), 0);
}

TEST_F(PhotoViewTest, LocalPictureUntilItHasAnAddress) {
  // The cached 30x20 file and the hosted 40x10 picture differ in size, so shownSize tells which
  // source won.
  cache("local-17", png(30, 20, 2));
  host.put("a.png", png(40, 10, 3));
  auto local = std::make_shared<PhotoObj>();
  local->setPoid("L");
  local->setImgFileName("local-17");
  auto view = placed();
  view->setPhoto11(local);
  settle();
  EXPECT_EQ(view->shownSize(), (Size{30, 20}));

  auto uploaded = pictureRef("L", host.url("a.png"));
  uploaded->setImgFileName("local-17");
  view->setPhoto11(uploaded);
  // The file "local-17" is still cached, yet the view moves to the downloaded 40x10 and asks once,
  // so an address outranks the local file name.
  ASSERT_TRUE(h.runUntil([&] { return view->shownSize() == Size{40, 10}; }));
  EXPECT_EQ(host.requests("a.png"), 1);
}

TEST_F(PhotoViewTest, EveryViewShowingAPictureReloadsWhenItArrives) {
  host.put("a.png", png(64, 32, 4));
  auto p = pictureRef("P", host.url("a.png"));
  // Bytes that are no picture sit under the URL, so the cache read cannot give an image and every
  // view has to download.
  cache(p->imgURL(), "<html>an error page kept by an older version</html>");
  std::vector<std::shared_ptr<PhotoView>> views;
  for (int i = 0; i < 20; ++i) {
    views.push_back(placed({0, 0, 40, 40}));
    // Half show the one object, half copies with the same id and address.
    views.back()->setPhoto11(i % 2 ? p : pictureRef("P", p->imgURL()));
    EXPECT_TRUE(views.back()->spinner()->isAnimating());
  }
  ASSERT_TRUE(h.runUntil([&] {
    return std::all_of(views.begin(), views.end(), [](auto& v) { return v->shownSize() == Size{64, 32}; });
  }));
  // Twenty views and two kinds of object, yet the host was asked once: the center merges requests
  // for one picture.
  EXPECT_EQ(host.requests("a.png"), 1);
  for (auto& v : views) EXPECT_FALSE(v->spinner()->isAnimating());
  // After every view has loaded, none is left observing the finish notification.
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(finishName()), 0);
}

TEST_F(PhotoViewTest, AReusedViewShowsOnlyItsCurrentPicture) {
  auto packaged = std::make_shared<PhotoObj>();
  packaged->setPoid("Q");
  packaged->setImgName("48x48");

  // A look-up of the cache that finishes after the view moved on.
  auto first = pictureRef("P", "http://127.0.0.1:9/first.png");
  cache(first->imgURL(), png(10, 10, 5));
  auto view = placed();
  view->setPhoto11(first);
  // The cache look-up for first is still queued when the packaged picture replaces it; its late
  // result must be dropped, so the view stays at 48x48.
  view->setPhoto11(packaged);
  settle();
  EXPECT_EQ(view->shownSize(), (Size{48, 48}));

  // A read after the announcement that finishes after the view moved on.
  host.put("slow.png", png(12, 12, 6));
  host.stall("slow.png");
  auto waited = pictureRef("W", host.url("slow.png"));
  auto other = placed();
  other->setPhoto11(waited);
  // stalledCount reaching 1 means the view's request is held open at the host.
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 1; }));
  cache(waited->imgURL(), png(12, 12, 6));
  // The cache write and the hand-posted finish start the view's read after the announcement; the
  // switch on the next line happens before that read completes.
  NotificationCenter::defaultCenter().post(finishName(), std::string("W"));
  other->setPhoto11(packaged);
  settle();
  EXPECT_EQ(other->shownSize(), (Size{48, 48}));

  // The real announcement, later, changes nothing either.
  host.release();
  // An empty minionsDic means the released download has finished and its real announcement has
  // gone out.
  ASSERT_TRUE(h.runUntil([&] { return center->minionsDic().empty(); }));
  settle();
  EXPECT_EQ(other->shownSize(), (Size{48, 48}));
}

TEST_F(PhotoViewTest, AnotherPicturesAnnouncementIsIgnored) {
  host.put("mine.png", png(20, 20, 7));
  host.stall("mine.png");
  auto view = placed();
  view->setPhoto11(pictureRef("MINE", host.url("mine.png")));
  ASSERT_TRUE(h.runUntil([&] { return host.stalledCount() == 1; }));
  // The payload "OTHER" is not this view's id, so the view keeps waiting at 0x0 with the spinner
  // running.
  NotificationCenter::defaultCenter().post(finishName(), std::string("OTHER"));
  settle();
  EXPECT_EQ(view->shownSize(), (Size{0, 0}));
  EXPECT_TRUE(view->spinner()->isAnimating());
  host.release();
  ASSERT_TRUE(h.runUntil([&] { return view->shownSize() == Size{20, 20}; }));
}

TEST_F(PhotoViewTest, MovingToAnotherParentKeepsOneButtonAndOneSpinner) {
  auto view = PhotoView::userAvatarView();
  view->setNeedButton(true);
  view->setFrame({10, 10, 48, 48});
  parent->addSubview(view);
  // The 20x20 spinner is centred in the view's own 48x48 bounds, (48-20)/2 = 14 on both axes; the
  // 10,10 origin does not shift it.
  EXPECT_EQ(view->spinner()->frame(), (Rect{14, 14, 20, 20}));
  auto other = std::make_shared<View>(Rect{0, 0, 100, 100});
  // Moving to other and back runs the adding path twice more; the counts show each child exists
  // once.
  other->addSubview(view);
  parent->addSubview(view);
  EXPECT_EQ(countOf<ImageView>(*view), 1);
  EXPECT_EQ(countOf<Button>(*view), 1);
  EXPECT_EQ(countOf<ActivityIndicatorView>(*view), 1);

  // A zero-sized view centres its spinner on the screen.
  auto unsized = PhotoView::userAvatarView();
  parent->addSubview(unsized);
  // (320-20)/2 = 150 and (568-20)/2 = 274.
  EXPECT_EQ(unsized->spinner()->frame(), (Rect{150, 274, 20, 20}));
}

TEST_F(PhotoViewTest, TapsReachTheTargetWhileItLives) {
  auto view = PhotoView::userAvatarView();
  view->setNeedButton(true);
  view->setFrame({0, 0, 48, 48});
  parent->addSubview(view);
  auto target = std::make_shared<Object>();
  std::vector<PhotoView*> tapped;
  // The action fires only while target lives: after target.reset, the second touch adds nothing.
  view->addTarget(target, [&](const std::shared_ptr<PhotoView>& v) { tapped.push_back(v.get()); });
  view->actionButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0], view.get());
  target.reset();
  view->actionButton()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
  EXPECT_EQ(tapped.size(), 1u);
}

TEST_F(PhotoViewTest, FullScreenFitsTheImageToTheWidthAndTellsTheDelegate) {
  auto p = pictureRef("Z", "http://127.0.0.1:9/wide.png");
  cache(p->imgURL(), png(200, 100, 8));
  auto recorder = std::make_shared<Recorder>();
  auto view = PhotoView::photoView();
  view->setIsZip(true);
  view->setDelegate(recorder);
  view->setFrame({0, 0, 320, 480});
  parent->addSubview(view);
  view->setPhoto11(p);
  settle();
  EXPECT_EQ(view->shownSize(), (Size{200, 100}));
  // Width fit: 200x100 scaled to 320 wide is 320x160, and y 204 is (568-160)/2, not centred in the
  // 480-tall frame.
  EXPECT_EQ(view->imageView()->frame(), (Rect{0, 204, 320, 160}));
  // The single value -320 is the image height minus the view height, 160-480, matching the two
  // logged numbers.
  EXPECT_EQ(recorder->changes, (std::vector<double>{-320}));
  EXPECT_TRUE(h.logContains("Debug:480.000000"));
  EXPECT_TRUE(h.logContains("Debug:160.000000"));
}

// A look-up, the first one and the one after an announcement, reads the file of the folders
// as they were when it was asked: one that runs only after the process state was reset
// (the end of a test) still finds the picture, and makes no app folders in another home.
TEST_F(PhotoViewTest, ALookUpRunningAfterAResetReadsWhereItWasAsked) {
  auto p = pictureRef("P", "http://127.0.0.1:9/p.png");
  cache(p->imgURL(), png(16, 8, 9));
  std::promise<void> release;
  // This task blocks the queue until the promise is set, so the view's look-up and the one after
  // the announcement both run only after the reset and the new home.
  SerialQueue::named("showPhoto").async([held = release.get_future().share()] { held.wait(); });
  auto view = placed();
  view->setPhoto11(p);
  NotificationCenter::defaultCenter().post(finishName(), std::string("P"));
  Resettable::resetAll();
  const std::string later = h.sandbox() + "/later";
  Sandbox::setHome(later);
  release.set_value();
  settle();
  EXPECT_EQ(view->shownSize(), (Size{16, 8}));
  // The look-ups read the paths taken when they were asked, so nothing builds the cache folder
  // under the new home.
  EXPECT_FALSE(std::filesystem::exists(later + "/Library/Caches/thumbnails")) << "a look-up made the app's folders again";
}

TEST_F(PhotoViewTest, NothingToShowLeavesThePlaceholder) {
  auto view = placed();
  auto packaged = std::make_shared<PhotoObj>();
  packaged->setImgName("48x48");
  view->setPhoto11(packaged);
  // nullptr clears what was shown but keeps the 48x48 "48x48" placeholder image in the image view.
  view->setPhoto11(nullptr);
  settle();
  EXPECT_EQ(view->shownSize(), (Size{0, 0}));
  EXPECT_EQ(view->imageView()->image().size(), (Size{48, 48}));
  EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(finishName()), 0);

  // A person who never set an avatar: the placeholder stays and nothing is fetched.
  auto noAddress = std::make_shared<PhotoObj>();
  // An id with no address and no file name: the center must stay idle and log no failure.
  noAddress->setPoid("17");
  view->setPhoto11(noAddress);
  settle();
  EXPECT_EQ(view->shownSize(), (Size{0, 0}));
  EXPECT_EQ(view->imageView()->image().size(), (Size{48, 48}));
  EXPECT_FALSE(center->working());
  EXPECT_TRUE(center->minionsDic().empty());
  EXPECT_FALSE(h.logContains("failed download"));

  // A picture set before the view is placed shows once it is.
  auto early = PhotoView::userAvatarView();
  auto p = std::make_shared<PhotoObj>();
  p->setImgName("48x48");
  // Set before any frame or parent; the picture shows as soon as the view is added.
  early->setPhoto11(p);
  early->setFrame({0, 0, 48, 48});
  parent->addSubview(early);
  EXPECT_FALSE(early->imageView()->image().isNull());
  EXPECT_FALSE(early->spinner()->isAnimating());
}
