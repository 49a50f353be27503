// The trace screens end to end on virtual time against the stand-in server, opened as the
// client opens them: the own trace from the home's menu, a staff member's trace as the
// staff list and the reports do. Days five a page, load-more and pull-down, the cache
// written and read offline, pictures full screen, videos, the position check, binding,
// the titles, the clients' lives, and the failures of a page.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Core/ESettingManager.h"
#include "Home/ZOVViewController.h"
#include "Model/BaseDao/TaskDao.h"
#include "Reports/ZOVWorkReport_LocusViewController.h"
#include "Reports/ZOVWorkReport_bindCustomerViewController.h"
#include "Staff/ZOVMapViewController.h"
#include "Staff/ZOV_LocusViewController.h"
#include "Staff/zovMapView.h"
#include "Toolkit/DirectionMPMoviePlayerViewController.h"
#include "Toolkit/PhotoView.h"
#include "Toolkit/UlvRefreshTableBottomView.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/serial_queue.h"
#include "platform/foundation/text.h"
#include "platform/graphics/image.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "server/customers.h"
#include "server/instructions.h"
#include "server/pictures.h"
#include "server/server.h"
#include "support/client_fixture.h"
#include "support/harness.h"
#include "support/home_client.h"
#include "support/server_fixture.h"

using nlohmann::json;
using namespace platform;
using namespace platform::ui;
using standin::Fault;

namespace {

// The request path for a page of trace days. Tests read its form data and count how often it was
// sent.
constexpr const char* kTraceGroups = "API/spot/instruction/group/list.do";
// One day in seconds, used to step entries back day by day.
constexpr std::int64_t kTraceDay = 86400;
// Every seeded time is counted back from the harness's starting virtual time.
const auto kTraceNow = static_cast<std::int64_t>(fstest::kDefaultStart);

// Each day's entries, newest first as the server sends them: 09:00, 08:30, ... of the day.
const std::vector<std::string> kTraceKinds = {"signin", "text", "image", "voice", "video"};

class TraceScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<fstest::HomeClient>(h, server);
    client->signIn();
    // Only the days each test puts there.
    server->db().run("DELETE FROM instructions", {});
    server->db().run("DELETE FROM instruction_media", {});
  }

  // The signed-in user's id, read from the settings as text and turned into an integer.
  std::int64_t me() { return text::intValue(ESettingManager::manager()->UserInforid()); }
  // Returns 0 when no user has that mobile number.
  std::int64_t userWithMobile(const std::string& mobile) {
    auto row = server->db().queryOne("SELECT id FROM users WHERE mobile = ?", {mobile});
    return row ? (*row)["id"].get<std::int64_t>() : 0;
  }

  // `days` days of the person's entries, every kind each day; today's text lies outside the
  // valid latitudes.
  void seedDays(std::int64_t person, int days, const std::string& city = "杭州市") {
    auto& db = server->db();
    for (int d = 0; d < days; ++d) {
      for (std::size_t k = 0; k < kTraceKinds.size(); ++k) {
        const std::string& kind = kTraceKinds[k];
        // Day 0's text entry gets latitude 91, which is off the globe, for the position checks.
        // Every other entry stands at 30.27 + 0.01 × k, so the picture (k = 2) is at 30.29.
        const double lat = (d == 0 && kind == "text") ? 91 : 30.27 + 0.01 * static_cast<double>(k);
        // Each day's kinds are 30 minutes apart, the check-in newest. On day 1, the check-in is
        // one day and 30 minutes before now and the video one day and 150 minutes before. Rows
        // therefore follow the kinds list, with the picture in row 2.
        const std::int64_t at = kTraceNow - d * kTraceDay - 1800 * static_cast<std::int64_t>(k + 1);
        const auto id = standin::instructions::addInstruction(
            db, {person, kind, kind == "text" ? "第" + std::to_string(d) + "天的记录" : "", kind, 3, lat, 120.15,
                 "文三路 " + std::to_string(d) + " 号", city, at});
        // Picture entries get a 200 by 150 PNG attached, and video entries a small clip, so these
        // rows have media to fetch.
        if (kind == "image")
          standin::instructions::attachMedia(db, id, "image", "image.jpg",
                                             standin::pictures::png(200, 150, static_cast<std::uint32_t>(id)));
        if (kind == "video") standin::instructions::attachMedia(db, id, "video", "video.mp4", "clip");
      }
    }
  }

  // Waits until the harness is idle (limit 60), lets half a second of animation pass, then drains
  // the "processImg" serial queue so work queued there has finished before anything is checked.
  void settle() {
    EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }, 60));
    h.advance(0.5);
    SerialQueue::named("processImg").waitUntilIdle();
  }
  std::shared_ptr<NavigationController> nav() { return client->app->navigationController(); }

  // Opens the user's own trace the way the home screen does, and expects it to be the top screen.
  std::shared_ptr<ZOV_LocusViewController> openOwn() {
    client->home()->goList();
    settle();
    auto trace = std::dynamic_pointer_cast<ZOV_LocusViewController>(h.topScreen());
    EXPECT_TRUE(trace);
    return trace;
  }
  // A date of 0 sends no date field. With wait false the test only lets the push animate, for
  // pages it holds back on purpose.
  std::shared_ptr<ZOVWorkReport_LocusViewController> openStaff(std::int64_t staffId, std::int64_t date = 0,
                                                               bool wait = true) {
    auto trace = std::make_shared<ZOVWorkReport_LocusViewController>();
    trace->setStaffId(static_cast<std::int32_t>(staffId));
    trace->setDate(date);
    trace->setHidesBottomBarWhenPushed(true);
    nav()->pushViewController(trace, true);
    if (wait) settle();
    else h.advance(0.5);
    return trace;
  }

  // The row of an entry kind in a section, scrolled into view.
  std::shared_ptr<LocusCell> rowOf(LocusScreen& s, int section, const std::string& kind) {
    const auto& entries = s.messArray().at(static_cast<std::size_t>(section))->childList();
    for (std::size_t r = 0; r < entries.size(); ++r) {
      if (entries[r]->type() != kind) continue;
      const IndexPath path = IndexPath::forRow(static_cast<int>(r), section);
      s.tableView()->scrollToRowAtIndexPath(path, TableViewScrollPosition::Middle, false);
      h.pump();
      return std::dynamic_pointer_cast<LocusCell>(s.tableView()->cellForRowAtIndexPath(path));
    }
    return nullptr;
  }
  // A drag that begins, moves the offset and ends, as a finger would, so the table's end-of-drag
  // handling (load-more or refresh) runs.
  static void dragTo(ScrollView& table, double y) {
    table.beginDragging();
    table.setContentOffset({0, y});
    table.endDragging();
  }
  // Ends the drag 70 points past the bottom. With content 2000 high and bounds 500, that is offset
  // 1570.
  void loadMore(LocusScreen& s) {
    auto& t = *s.tableView();
    dragTo(t, t.contentSize().height - t.bounds().height() + 70);
    settle();
  }
  // Ends the drag 70 points above the top, which triggers a reload of page 1.
  void pullDown(LocusScreen& s) {
    dragTo(*s.tableView(), -70);
    settle();
  }
  // Full-screen pictures in the key window.
  std::vector<std::shared_ptr<PhotoView>> fullScreenPictures() {
    std::vector<std::shared_ptr<PhotoView>> out;
    for (const auto& v : Application::sharedApplication().keyWindow()->subviews())
      if (auto p = std::dynamic_pointer_cast<PhotoView>(v)) out.push_back(p);
    return out;
  }
  // A touch on the row's bubble: down, `moves` small drags, up.
  void touchBubble(const std::shared_ptr<LocusCell>& cell, int moves = 0) {
    auto area = cell->messageView()->touchAreas().at(0);
    const Rect r = area->convertRect(area->bounds(), nullptr);
    h.touchDown({r.minX() + 4, r.minY() + 4});
    for (int i = 1; i <= moves; ++i) h.touchMove({r.minX() + 4 + i, r.minY() + 4 + i});
    h.touchUp({r.minX() + 4 + moves, r.minY() + 4 + moves});
    h.pump();
  }
  // The number of entries the local cache holds for that person.
  std::size_t cachedRows(std::int64_t person) { return TaskDao().getQalProduct(static_cast<std::int32_t>(person)).size(); }

  fstest::Harness h;
  fstest::ServerFixture server{true};
  std::unique_ptr<fstest::HomeClient> client;
};

}  // namespace

// Seven days are seeded and a page holds five, so page 2 brings the last two days.
TEST_F(TraceScreens, OwnTraceShowsFiveDaysAPageLoadsMoreAndPullsDown) {
  seedDays(me(), 7);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  EXPECT_EQ(trace->title(), "个人轨迹");
  auto sent = server->requests(kTraceGroups).back().data();
  EXPECT_EQ(sent["pageNow"], "1");
  EXPECT_EQ(sent["days"], "5");
  EXPECT_FALSE(sent.contains("staffId"));
  EXPECT_FALSE(sent.contains("date"));
  ASSERT_EQ(trace->messArray().size(), 5u);
  EXPECT_EQ(trace->tableView()->numberOfSections(), 5);
  EXPECT_EQ(trace->tableView()->numberOfRowsInSection(0), 5);
  EXPECT_FALSE(trace->spinner()->isAnimating());
  // The footer stays visible after a full page of five days, because more may follow.
  EXPECT_FALSE(trace->days()->refreshBottomView()->isHidden()) << "a full page: more may come";
  // The header is the day's date, two spaces and the city.
  EXPECT_EQ(LocusScreen::headerText(*trace->messArray()[0]), "2026-03-10  杭州市");
  EXPECT_EQ(trace->tableView()->rectForHeaderInSection(1).height(), 32);
  // Every fetched entry is in the cache, written off the main thread.
  EXPECT_EQ(cachedRows(me()), 25u);
  auto pictureRow = std::dynamic_pointer_cast<LocusCell>(trace->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
  ASSERT_TRUE(pictureRow);
  auto thumbnail = std::dynamic_pointer_cast<PhotoView>(pictureRow->messageView()->partViews().at(0));
  ASSERT_TRUE(thumbnail);
  EXPECT_TRUE(h.runUntil([&] { return thumbnail->shownSize().width > 0; })) << "the picture downloads and shows";
  h.advance(0.5);
  h.screenshot("own-trace");

  loadMore(*trace);
  EXPECT_EQ(server->requests(kTraceGroups).back().data()["pageNow"], "2");
  ASSERT_EQ(trace->messArray().size(), 7u);
  EXPECT_TRUE(trace->days()->refreshBottomView()->isHidden()) << "a short page ends the list";
  // 35 is 7 days times 5 kinds.
  EXPECT_EQ(cachedRows(me()), 35u);
  const auto asked = server->requestCount(kTraceGroups);
  // Page 2 brought only 2 days, fewer than 5, so another load-more sends no request.
  loadMore(*trace);
  EXPECT_EQ(server->requestCount(kTraceGroups), asked) << "nothing more to ask";

  // A pull-down replaces the list with page 1 again, 5 days, and load-more still works after it.
  pullDown(*trace);
  EXPECT_EQ(server->requests(kTraceGroups).back().data()["pageNow"], "1");
  EXPECT_EQ(trace->messArray().size(), 5u);
  loadMore(*trace);
  EXPECT_EQ(trace->messArray().size(), 7u) << "load-more works after a pull-down";

  // The map button maps the day of the row 100 points below the top of the screen.
  trace->tableView()->setContentOffset({0, 0});
  h.pump();
  trace->showMap();
  EXPECT_EQ(trace->curLocus(), trace->messArray()[0]);
  h.advance(0.5);
  ASSERT_TRUE(std::dynamic_pointer_cast<ZOVMapViewController>(h.topScreen()));
  nav()->popViewControllerAnimated(true);
  h.advance(0.5);
  trace->tableView()->setContentOffset({0, trace->tableView()->rectForSection(2).minY() + 40});
  h.pump();
  EXPECT_EQ(trace->curLocus(), trace->messArray()[2]);

  // No swipe-back: a swipe to the right leaves the trace where it is.
  ASSERT_TRUE(h.pan(trace->tableView(), {20, 300}, {300, 305}));
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), trace);
}

// Sixty texts a minute apart within the last hour make today's entries arrive as more than one
// group. Sections 0 and 1 share a date on page 1, and page 2 adds one more section instead of
// merging it into a shown day.
TEST_F(TraceScreens, ALaterPageOfADayAlreadyShownGetsASecondSection) {
  // 60 entries on one day come as two groups of that day.
  for (int i = 0; i < 60; ++i)
    standin::instructions::addInstruction(server->db(), {me(), "text", "记录" + std::to_string(i), "", 3, 30.2, 120.1,
                                                         "文三路", "杭州市", kTraceNow - 60 - i * 60});
  seedDays(me(), 5);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  ASSERT_EQ(trace->messArray().size(), 5u);
  EXPECT_EQ(trace->messArray()[0]->addTime(), trace->messArray()[1]->addTime());
  loadMore(*trace);
  ASSERT_EQ(trace->messArray().size(), 6u);
  EXPECT_EQ(trace->tableView()->numberOfSections(), 6);
}

TEST_F(TraceScreens, APictureOpensFullScreenOncePerTouchAndCloses) {
  seedDays(me(), 1);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  auto picture = rowOf(*trace, 0, "image");
  ASSERT_TRUE(picture);
  // One touch puts one picture full screen over the key window. It is the entry's own first
  // content object, not a copy made for display.
  touchBubble(picture);
  auto shown = fullScreenPictures();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->frame(), Application::sharedApplication().keyWindow()->bounds());
  EXPECT_TRUE(shown[0]->isZip());
  EXPECT_EQ(shown[0]->photoObj(), picture->curMessage()->messageContent()[0]);
  EXPECT_TRUE(h.runUntil([&] { return shown[0]->shownSize().width > 0; })) << "the picture downloads and shows";
  h.advance(0.6);
  h.screenshot("trace-picture");
  // A tap on it shrinks it away.
  ASSERT_TRUE(h.tap(shown[0]));
  h.advance(0.6);
  EXPECT_TRUE(fullScreenPictures().empty());
  // A finger dragged about on the picture opens it once.
  touchBubble(picture, 12);
  EXPECT_EQ(fullScreenPictures().size(), 1u);
  ASSERT_TRUE(h.tap(fullScreenPictures()[0]));
  h.advance(0.6);
  EXPECT_TRUE(fullScreenPictures().empty());
  EXPECT_EQ(h.topScreen(), trace);
}

TEST_F(TraceScreens, AVideoAnnouncesThePlayerAndPlays) {
  seedDays(me(), 1);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  int starts = 0;
  // The observer is registered against this owner object and counts starts of the player.
  auto owner = std::make_shared<int>(0);
  NotificationCenter::defaultCenter().addObserver(owner, DirectionMPMoviePlayerViewController::kStartNotification,
                                                  [&](const Notification&) { ++starts; });
  auto video = rowOf(*trace, 0, "video");
  ASSERT_TRUE(video);
  // Six moves, then the count shows the start notification came once and the player is on top,
  // scaled to fill.
  touchBubble(video, 6);
  h.advance(0.5);
  EXPECT_EQ(starts, 1);
  auto player = std::dynamic_pointer_cast<DirectionMPMoviePlayerViewController>(h.topScreen());
  ASSERT_TRUE(player);
  EXPECT_EQ(player->scalingMode(), media::MovieScalingMode::AspectFill);
}

TEST_F(TraceScreens, PositionsOutsideTheRangesAreRefused) {
  seedDays(me(), 1);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  // Day 0's text row carries latitude 91, so its location button brings the invalid-position alert
  // instead of a map.
  auto text = rowOf(*trace, 0, "text");
  ASSERT_TRUE(text);
  ASSERT_TRUE(h.tap(text->locButton()));
  auto alert = h.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "无效的地址信息");
  EXPECT_EQ(alert->message(), "");
  EXPECT_EQ(alert->tag(), 90909);
  EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  // The longitude is checked too; the trace is unchanged.
  trace->showBigMapWithLatitudeWithLongitude(30, 181);
  ASSERT_TRUE(h.visibleAlert());
  ASSERT_TRUE(h.tapAlertButton("确定"));
  h.advance(0.5);
  trace->showBigMapWithLatitudeWithLongitude(-90, -180);
  EXPECT_FALSE(h.visibleAlert()) << "the ends of the ranges are positions";
  EXPECT_EQ(trace->messArray().size(), 1u);
}

TEST_F(TraceScreens, AnEntryBoundThroughTheBindingScreenShowsTheCustomer) {
  seedDays(me(), 1);
  auto& db = server->db();
  const auto company = db.queryOne("SELECT company_id FROM users WHERE id = ?", {me()});
  // Empties the customers and adds one in the user's company, so the binding screen lists exactly
  // one row.
  db.run("DELETE FROM customers", {});
  standin::customers::addCustomer(
      db, {(*company)["company_id"].get<std::int64_t>(), me(), "百货商店", 1, "", 0, 0, kTraceNow - 3600});
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  auto row = rowOf(*trace, 0, "image");
  ASSERT_TRUE(row);
  const auto entry = row->curMessage();
  ASSERT_TRUE(h.tap(row->BindingBtu()));
  settle();
  auto bind = std::dynamic_pointer_cast<ZOVWorkReport_bindCustomerViewController>(h.topScreen());
  ASSERT_TRUE(bind);
  EXPECT_EQ(bind->massage(), entry);
  EXPECT_EQ(bind->delegate(), trace);
  // While covered by the binding screen, the own trace has released its manager. Compare the staff
  // trace, which keeps its manager.
  EXPECT_FALSE(trace->manager()) << "the own trace lets its client go when covered";
  ASSERT_EQ(bind->messArray().size(), 1u);
  // Picks the only customer and saves. The binding screen returns to the trace about 1 s after
  // success, so the test advances 1.2 s.
  ASSERT_TRUE(h.tap(bind->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0))));
  bind->save();
  EXPECT_TRUE(h.runUntil([] { return fstest::idle(); }));
  h.advance(1.2);
  settle();
  ASSERT_EQ(h.topScreen(), trace) << "back 1 s after the binding";
  auto bound = rowOf(*trace, 0, "image");
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->BindingBtu()->imageForState(ControlState::Normal) == Image::named("Binding"));
  EXPECT_FALSE(bound->BindingBtu()->isEnabled());
  EXPECT_EQ(bound->bindingLabel()->text(), "百货商店");
  EXPECT_FALSE(bound->bindingLabel()->isHidden());
  // The server row for that entry is now bound. The binding screen asked for customers exactly
  // once.
  const auto stored = standin::instructions::instructionRow(db, entry->instructionId());
  EXPECT_EQ((*stored)["is_bind"], 1);
  EXPECT_EQ(server->requestCount("API/spot/instruction/group/list/customer.do"), 1u);
}

TEST_F(TraceScreens, TheMapButtonAndACheckInOpenTheMaps) {
  seedDays(me(), 2);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  // A check-in's bubble: the pop-up map over the trace, its pin on the position.
  auto checkIn = rowOf(*trace, 0, "signin");
  ASSERT_TRUE(checkIn);
  // Tapping a check-in's bubble with small moves adds one pop-up map to the trace's view, with its
  // pin on the entry's latitude.
  touchBubble(checkIn, 5);
  std::shared_ptr<zovMapView> popup;
  for (const auto& v : trace->view()->subviews())
    if (auto p = std::dynamic_pointer_cast<zovMapView>(v)) popup = p;
  ASSERT_TRUE(popup) << "one pop-up map";
  ASSERT_EQ(popup->mapView()->annotations().size(), 1u);
  EXPECT_NEAR(popup->mapView()->annotations()[0]->coordinate().latitude, checkIn->curMessage()->latitude(), 1e-6);
  popup->closeMe();
  EXPECT_FALSE(popup->superview());
  // The map button: the day under the top of the list, its entries as pins.
  trace->tableView()->setContentOffset({0, 0});
  h.pump();
  // With the list at the top, the map button opens day 0, whose five entries give 5 pins and 4
  // lines.
  ASSERT_TRUE(h.tap(trace->mapButton()));
  h.advance(0.5);
  auto map = std::dynamic_pointer_cast<ZOVMapViewController>(h.topScreen());
  ASSERT_TRUE(map);
  EXPECT_EQ(map->locus_log(), trace->messArray()[0]);
  EXPECT_EQ(map->title(), "2026-03-10");
  EXPECT_EQ(map->mapView()->annotations().size(), 5u);
  EXPECT_EQ(map->mapView()->overlays().size(), 4u);
}

TEST_F(TraceScreens, StaffTraceTitlesKeepsItsClientAndShowsRefusals) {
  const auto staff = userWithMobile("13800000003");
  seedDays(staff, 3, "宁波市");
  struct TitleCase {
    std::int64_t date;
    std::string title;
  };
  // Date 0 gives the plain title. Ten minutes before now adds that time ("09:20"). Two days back
  // adds month and day ("03-08").
  const std::vector<TitleCase> titles = {
      {0, "个人轨迹"}, {kTraceNow - 600, "09:20个人轨迹"}, {kTraceNow - 2 * kTraceDay, "03-08个人轨迹"}};
  // Every picture entry is marked bound on the server, so the staff rows show a customer in the
  // screenshot.
  server->db().run("UPDATE instructions SET is_bind = 1, customer_name = '百货商店' WHERE type = 'image'", {});
  for (const auto& t : titles) {
    auto trace = openStaff(staff, t.date);
    EXPECT_EQ(trace->title(), t.title);
    if (t.date == kTraceNow - 2 * kTraceDay) {
      // The picture taken once the picture row's thumbnail has come.
      auto pictureRow =
          std::dynamic_pointer_cast<LocusCell>(trace->tableView()->cellForRowAtIndexPath(IndexPath::forRow(2, 0)));
      ASSERT_TRUE(pictureRow);
      ASSERT_EQ(pictureRow->curMessage()->type(), "image");
      auto thumbnail = std::dynamic_pointer_cast<PhotoView>(pictureRow->messageView()->partViews().at(0));
      ASSERT_TRUE(thumbnail);
      EXPECT_TRUE(h.runUntil([&] { return thumbnail->shownSize().width > 0; }));
      h.advance(0.5);
      h.screenshot("staff-trace");
    }
    const auto sent = server->requests(kTraceGroups).back().data();
    EXPECT_EQ(sent["staffId"], std::to_string(staff));
    EXPECT_EQ(sent.contains("date"), t.date > 0);
    // Asking for the date two days back returns that day alone. The other two cases return all 3
    // seeded days.
    EXPECT_EQ(trace->messArray().size(), t.date == kTraceNow - 2 * kTraceDay ? 1u : 3u);
    nav()->popViewControllerAnimated(true);
    h.advance(0.5);
  }

  // A page that arrives while another screen is on top is shown on return.
  server->addFault(Fault::stall(kTraceGroups));
  const auto asked = server->requestCount(kTraceGroups);
  auto trace = openStaff(staff, 0, false);
  ASSERT_TRUE(h.runUntil([&] { return server->requestCount(kTraceGroups) == asked + 1; }));
  auto over = std::make_shared<ZOVWorkReport_bindCustomerViewController>();
  nav()->pushViewController(over, true);
  h.advance(0.5);
  // The staff trace keeps its manager while covered, so the late page fills it and its 3 sections
  // show on return.
  ASSERT_TRUE(trace->manager()) << "the staff trace keeps its client";
  server->releaseStalls();
  settle();
  EXPECT_EQ(trace->messArray().size(), 3u);
  nav()->popViewControllerAnimated(true);
  h.advance(0.5);
  EXPECT_EQ(trace->tableView()->numberOfSections(), 3);
  nav()->popViewControllerAnimated(true);
  h.advance(0.5);

  // A manager opening someone not below them: the refusal, the spinner stopped.
  const auto outsider = server.addUser("13911112222", "pw123456", "|3|", "外人");
  seedDays(outsider, 1);
  auto refused = openStaff(outsider);
  // For a person outside the manager's reach, the page answers with the prompt "无权查看". The spinner
  // stops, the list stays empty and the screen still takes taps.
  EXPECT_EQ(h.promptText(), "无权查看");
  EXPECT_FALSE(refused->spinner()->isAnimating());
  EXPECT_TRUE(refused->messArray().empty());
  h.advance(2.5);
  EXPECT_TRUE(h.tap(refused->mapButton())) << "the screen takes touches";
}

TEST_F(TraceScreens, OfflineTheCachedDaysOfThePersonShownUnboundAndWithoutAWord) {
  const auto staff = userWithMobile("13800000003");
  seedDays(staff, 2);
  // Marks every entry on the server as bound, so the cached copies can be compared with what the
  // screen shows offline.
  server->db().run("UPDATE instructions SET is_bind = 1, customer_name = '银行'", {});
  seedDays(me(), 3);
  // Seen online once: both persons' days are in the cache.
  auto mine = openOwn();
  nav()->popViewControllerAnimated(true);
  h.advance(0.5);
  auto theirs = openStaff(staff);
  ASSERT_EQ(theirs->messArray().size(), 2u);
  EXPECT_NE(theirs->messArray()[0]->childList()[0]->isBind(), 0);
  nav()->popViewControllerAnimated(true);
  h.advance(0.5);

  // With the page request dropped, the screen falls back to the cache. It shows the staff member's
  // 2 days, not the viewer's 3, and every entry unbound, with no prompt or alert.
  server->addFault(Fault::drop(kTraceGroups));
  auto offline = openStaff(staff, kTraceNow);
  ASSERT_EQ(offline->messArray().size(), 2u) << "the staff member's days, not the viewer's three";
  for (const auto& day : offline->messArray())
    for (const auto& entry : day->childList()) {
      EXPECT_EQ(entry->userId(), staff);
      EXPECT_EQ(entry->isBind(), 0);
    }
  EXPECT_FALSE(h.promptText());
  EXPECT_FALSE(h.visibleAlert());
  EXPECT_FALSE(offline->spinner()->isAnimating());
  EXPECT_TRUE(offline->days()->refreshBottomView()->isHidden()) << "two windows of five held entries";
  (void)mine;
}

TEST_F(TraceScreens, APageThatFailsKeepsTheRowsAndTheScreenUsable) {
  seedDays(me(), 7);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  // Loads page 2 first, so all 7 days are in the cache before any failure.
  loadMore(*trace);  // every day seen once, so the cache holds them
  ASSERT_EQ(trace->messArray().size(), 7u);
  struct Case {
    const char* name;
    std::optional<Fault> fault;  // none: the sessions expire first
    std::optional<std::string> shown;
    std::size_t rows;     // after the page
    std::size_t sent;     // page requests that reached the server
  };
  // Refusals and non-JSON answers show the message (or the general failure text) and leave the 5
  // days of page 1. A dropped page is answered from the cache with all 7. An expired session
  // reaches the server twice, the second time replayed after sign-in.
  const std::vector<Case> cases = {
      {"refused with msg", Fault::refuse(3, "暂时无法查看", kTraceGroups), "暂时无法查看", 5, 1},
      {"refused without msg", Fault::refuse(3, "", kTraceGroups), "操作失败，请稍后再试", 5, 1},
      {"not JSON", Fault::notJson(kTraceGroups), "操作失败，请稍后再试", 5, 1},
      // The dropped page stays with its client for a replay after a sign-in; the expired
      // session that follows must not bring it back.
      {"dropped: the cache answers", Fault::drop(kTraceGroups), std::nullopt, 7, 1},
      {"session expired, replayed", std::nullopt, std::nullopt, 7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh page 1 and waits out any prompt, then fails the load-more.
    pullDown(*trace);
    h.advance(2.5);
    ASSERT_EQ(trace->messArray().size(), 5u);
    if (c.fault) server->addFault(*c.fault);
    else server->expireSessions();
    const auto before = server->requestCount(kTraceGroups);
    loadMore(*trace);
    EXPECT_EQ(server->requestCount(kTraceGroups) - before, c.sent);
    EXPECT_EQ(h.promptText(), c.shown);
    EXPECT_EQ(trace->messArray().size(), c.rows);
    h.advance(2.5);
    EXPECT_TRUE(h.visibleOverlays().empty());
    // Faults are cleared so the next case, and the final check, run against a working server.
    server->clearFaults();
  }
  // Still usable: a pull-down brings page 1, the footer loads page 2.
  pullDown(*trace);
  loadMore(*trace);
  EXPECT_EQ(trace->messArray().size(), 7u);
}

TEST_F(TraceScreens, APageDroppedBeforeASignInAgainIsNotTakenForTheFirstPage) {
  seedDays(me(), 7);
  auto trace = openOwn();
  ASSERT_TRUE(trace);
  ASSERT_EQ(trace->messArray().size(), 5u);
  std::vector<std::int64_t> newest;
  for (const auto& day : trace->messArray()) newest.push_back(day->addTime());

  // Page 2 is dropped, then the sessions expire before the pull-down. The dropped page must not be
  // replayed as page 1's answer.
  server->addFault(Fault::drop(kTraceGroups));
  loadMore(*trace);
  server->clearFaults();
  server->expireSessions();
  pullDown(*trace);
  h.advance(2.5);

  std::vector<std::string> pages;
  for (const auto& request : server->requests(kTraceGroups)) pages.push_back(request.data().value("pageNow", ""));
  // The form data of every page request, in order. An empty string is used where pageNow is
  // missing.
  EXPECT_EQ(pages, (std::vector<std::string>{"1", "2", "1", "1"}))
      << "page 1, page 2 dropped, page 1 met the expired session and went again alone";
  std::vector<std::int64_t> shown;
  for (const auto& day : trace->messArray()) shown.push_back(day->addTime());
  // The days shown are the same newest five as before, by addTime, so page 2 was not mixed into
  // the list.
  EXPECT_EQ(shown, newest);
  EXPECT_TRUE(h.visibleOverlays().empty());
}
