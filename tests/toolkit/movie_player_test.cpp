// The landscape movie player and the screens that open it: which video addresses may be
// played, "PlayVideoStart" before the player is up and "PlayVideoFinished" after it closed,
// landscape only, and a clip from the cache played through the running client.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/LocalFileManager.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_contentController.h"
#include "Staff/ZOV_LocusViewController.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "platform/foundation/notification_center.h"
#include "platform/media/video.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

namespace fs = std::filesystem;
using namespace platform;
using Player = DirectionMPMoviePlayerViewController;

namespace {

// Every "PlayVideoStart" and "PlayVideoFinished"; a start marked when a player was up by then.
struct Heard {
  // The observers below are registered under this token.
  std::shared_ptr<int> owner = std::make_shared<int>(0);
  std::vector<std::string> seen;
  // This starts as false. The tests replace it with a check for a presented controller, so that a
  // start heard while a player is already shown gets marked.
  std::function<bool()> playerUp = [] { return false; };
  Heard() {
    for (const char* name : {Player::kStartNotification, Player::kFinishedNotification})
      NotificationCenter::defaultCenter().addObserver(owner, name, [this, name](const Notification& n) {
        // Only start notifications can carry the "(player up)" mark, and any notification carrying
        // an object gets "+object". A bare "PlayVideoStart" entry therefore means it came with no
        // object and before the player was presented.
        const bool early = name == std::string(Player::kStartNotification) && playerUp();
        seen.push_back(std::string(name) + (early ? " (player up)" : "") + (n.object.has_value() ? " +object" : ""));
      });
  }
};

// The file must really exist, because a cache path with no file behind it is refused. Parent
// folders are created first, and the full path is returned.
std::string cacheFile(const std::string& name) {
  const std::string path = LocalFileManager::manager()->libCachePath() + "/" + name;
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "movie";
  return path;
}

TEST(MoviePlayer, OnlyHttpAddressesAndFilesOfTheCachesArePlayed) {
  fstest::Harness h;
  const std::string caches = LocalFileManager::manager()->libCachePath();
  const std::string clip = cacheFile("thumbnails/1773106200");
  const std::string outside = h.sandbox() + "/outside.mov";
  std::ofstream(outside) << "movie";
  // The link lives inside the caches but points outside them; the rows below expect it to be
  // refused.
  fs::create_symlink(outside, caches + "/link.mov");

  struct Row {
    std::string address;
    // The source that playableSource returns for the address.
    std::optional<std::string> played;  // nothing: refused
  };
  const std::vector<Row> rows = {
      {"http://files.example.com/v/1.mp4", "http://files.example.com/v/1.mp4"},
      {"HTTPS://files.example.com:8443/v?id=1", "HTTPS://files.example.com:8443/v?id=1"},
      {"https://", std::nullopt},
      {"http:///etc/passwd", std::nullopt},
      {"http://@/v.mp4", std::nullopt},
      {"http://files.example.com/a b.mp4", std::nullopt},
      {"ftp://files.example.com/v.mp4", std::nullopt},
      {"rtsp://files.example.com/live", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"", std::nullopt},
      {"thumbnails/1773106200", std::nullopt},
      {clip, clip},
      {"file://" + clip, clip},
      {"file://localhost" + clip, clip},
      {caches + "/thumbnails/missing", std::nullopt},
      {caches + "/../Preferences/x.plist", std::nullopt},
      {caches + "/thumbnails/../../../outside.mov", std::nullopt},
      {"file://" + caches + "/%2e%2e/%2e%2e/outside.mov", std::nullopt},
      {caches + "/link.mov", std::nullopt},
      {outside, std::nullopt},
      {"/etc/passwd", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(Player::playableSource(row.address), row.played) << row.address;
}

TEST(MoviePlayer, EveryVideoEntryAnnouncesThePlayerBeforeItIsUp) {
  fstest::Harness h;
  const std::string clip = cacheFile("thumbnails/clip");
  struct Entry {
    const char* name;
    std::shared_ptr<ui::ViewController> screen;
    std::function<void(const std::string&)> play;
  };
  auto own = std::make_shared<ZOV_LocusViewController>();
  auto staff = std::make_shared<ZOVWorkReport_LocusViewController>();
  auto report = std::make_shared<ZOVWorkReport_contentController>();
  auto record = std::make_shared<ZOVWorkReport>();
  // The report plays whatever address its record's videoIndex holds, so each play call below sets
  // that field first.
  report->setWorkReport(record);
  const std::vector<Entry> entries = {
      {"own trace", own, [&](const std::string& a) { own->goVAViewController(a); }},
      {"staff trace", staff, [&](const std::string& a) { staff->goVAViewController(a); }},
      {"report", report,
       [&](const std::string& a) {
         record->videoIndex = a;
         report->videoAction(nullptr);
       }},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.name);
    // Each screen is shown as the root of a navigation controller, and the advance lets it appear
    // before anything is played.
    h.showRoot(std::make_shared<ui::NavigationController>(e.screen));
    h.advance(1);
    // Created after the screen is up, so only notifications caused by the play calls are recorded.
    Heard heard;
    heard.playerUp = [&] { return e.screen->presentedViewController() != nullptr; };

    // An address that may not be played: nothing announced, nothing presented.
    e.play("file:///etc/passwd");
    h.advance(1);
    EXPECT_TRUE(heard.seen.empty());
    EXPECT_EQ(e.screen->presentedViewController(), nullptr);

    e.play(clip);
    h.advance(1);
    EXPECT_EQ(heard.seen, std::vector<std::string>{"PlayVideoStart"}) << "no object, before the player";
    auto player = std::dynamic_pointer_cast<Player>(e.screen->presentedViewController());
    ASSERT_TRUE(player);
    // A plain cache path is passed to the player as is.
    EXPECT_EQ(player->contentPath(), clip);
    // Tapping Done dismisses the player, and "PlayVideoFinished" arrives once it has closed.
    ASSERT_TRUE(h.tap(player->doneButton()));
    h.advance(1);
    EXPECT_EQ(e.screen->presentedViewController(), nullptr);
    EXPECT_EQ(heard.seen, (std::vector<std::string>{"PlayVideoStart", "PlayVideoFinished"}));
  }
  // A report without a video plays nothing.
  Heard heard;
  // With videoIndex cleared, videoAction announces nothing.
  record->videoIndex = "";
  report->videoAction(nullptr);
  h.advance(1);
  EXPECT_TRUE(heard.seen.empty());
}

TEST(MoviePlayer, KeepsToLandscapeAndFillsTheScreenSideways) {
  fstest::Harness h;
  auto player = Player::initWithContentURL(cacheFile("thumbnails/clip"));
  const std::vector<bool> allowed = {player->shouldAutorotateToInterfaceOrientation(Player::kPortrait),
                                     player->shouldAutorotateToInterfaceOrientation(Player::kPortraitUpsideDown),
                                     player->shouldAutorotateToInterfaceOrientation(Player::kLandscapeRight),
                                     player->shouldAutorotateToInterfaceOrientation(Player::kLandscapeLeft)};
  // Autorotation is accepted only for the two landscape orientations.
  EXPECT_EQ(allowed, (std::vector<bool>{false, false, true, true}));
  EXPECT_TRUE(player->shouldAutorotate());
  EXPECT_EQ(player->supportedInterfaceOrientations(), 24);
  EXPECT_EQ(player->applicationSupportedInterfaceOrientationsForWindow(), 30);

  auto screen = std::make_shared<ui::ViewController>();
  h.showRoot(screen);
  screen->presentViewController(player, false);
  h.advance(1);
  auto v = player->view();
  const Rect window = h.window()->bounds();
  // The player's view is laid out with the window's width and height swapped.
  EXPECT_EQ(v->bounds().size, (Size{window.height(), window.width()})) << "laid out landscape";
  // Converted to window coordinates, the view covers exactly the portrait window, which shows that
  // it was turned rather than clipped.
  const Rect covered = v->convertRect(v->bounds(), nullptr);
  EXPECT_NEAR(covered.x(), 0, 1e-6);
  EXPECT_NEAR(covered.y(), 0, 1e-6);
  EXPECT_NEAR(covered.width(), window.width(), 1e-6) << "turned to cover the portrait screen";
  EXPECT_NEAR(covered.height(), window.height(), 1e-6);
  EXPECT_FALSE(v->backgroundPattern().isNull());
  // The status bar is hidden while the player is up and shown again once it is dismissed.
  EXPECT_TRUE(ui::Application::sharedApplication().isStatusBarHidden());
  screen->dismissViewControllerAnimated(false);
  h.advance(1);
  EXPECT_FALSE(ui::Application::sharedApplication().isStatusBarHidden());
}

TEST(MoviePlayer, AClipFromTheCachePlaysOverTheTraceAndClosesAtItsEnd) {
  fstest::Harness h;
  fstest::ServerFixture server(true);
  fstest::HomeClient c(h, server);
  c.signIn();
  // The clip is written where pathForImageFile points, which is where playableSource accepts
  // files.
  const std::string clip = LocalFileManager::manager()->pathForImageFile("1773106200");
  std::string error;
  // If writing the clip fails, the error text is reported.
  ASSERT_TRUE(platform::media::writeSampleClip(clip, 2, 320, 240, 15, true, &error)) << error;

  // goList opens the signed-in user's trace screen, which becomes the top screen.
  c.home()->goList();
  h.advance(1);
  auto trace = std::dynamic_pointer_cast<ZOV_LocusViewController>(h.topScreen());
  ASSERT_TRUE(trace);
  Heard heard;
  trace->goVAViewController("file://" + clip);
  h.advance(1);
  auto player = std::dynamic_pointer_cast<Player>(h.topScreen());
  ASSERT_TRUE(player);
  // This waits for either a decoded frame or an error text, then requires that no error was set.
  ASSERT_TRUE(h.runUntil([&] { return !player->currentFrame().isNull() || !player->errorText().empty(); }, 30));
  ASSERT_EQ(player->errorText(), "");
  h.screenshot("player");
  // The player stops at the end of the clip and dismisses itself, which brings the trace back to
  // the top and sends "PlayVideoFinished".
  ASSERT_TRUE(h.runUntil([&] { return !player->isPlaying(); }, 30)) << "the movie plays to its end";
  h.advance(1);
  EXPECT_EQ(trace->presentedViewController(), nullptr) << "the player leaves at the end of the movie";
  EXPECT_EQ(heard.seen, (std::vector<std::string>{"PlayVideoStart", "PlayVideoFinished"}));
  EXPECT_EQ(h.topScreen(), trace);
}

}  // namespace
