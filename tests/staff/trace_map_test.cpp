// The trace maps on virtual time: a day's pins, titles and lines as the map screen draws
// them (also when it is shown again), the screen without a day, and the pop-up over a
// screen with its pin, close button and the refusal of a position off the globe.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Home/ZOVNavigationController.h"
#include "Model/CLMessage.h"
#include "Staff/ZOVMapViewController.h"
#include "Staff/zovMapView.h"
#include "Toolkit/BaseViewController.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "support/harness.h"

using namespace platform;
using namespace platform::ui;
using namespace platform::location;

namespace {

// 30 December 2025 (its week is the first of 2026) at 09:05, 12:40 and 15:20 in Beijing.
constexpr std::int64_t kMapMorning = 1767056700;
// With the morning time, the three times are 3 h 35 min and then 2 h 40 min apart, which gives
// 09:05, 12:40 and 15:20.
constexpr std::int64_t kMapNoon = 1767069600;
constexpr std::int64_t kMapAfternoon = 1767079200;

// Single-precision coordinates, so the test checks pins against the float value widened to double,
// not against the decimal as written.
struct MapEntry {
  float latitude, longitude;
  std::int64_t addTime;
  std::string description;
};

// Builds one day whose addTime is the first entry's time, which is what the map screen's title is
// taken from. With no entries it falls back to the morning time, so the day still has a date.
std::shared_ptr<Alllocus_log> mapDay(const std::vector<MapEntry>& entries) {
  auto day = std::make_shared<Alllocus_log>();
  day->setAddTime(entries.empty() ? kMapMorning : entries.front().addTime);
  std::vector<std::shared_ptr<CLMessage>> children;
  for (const auto& e : entries) {
    auto m = std::make_shared<CLMessage>();
    m->setLatitude(e.latitude);
    m->setLongitude(e.longitude);
    m->setAddTime(e.addTime);
    m->setDescription(e.description);
    children.push_back(m);
  }
  // Children keep the order given, and the tests pass them newest first.
  day->setChildList(std::move(children));
  return day;
}

// A plain screen with the trace title, used as the navigation root and as a screen that covers the
// map.
class MapHost : public BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationTitle("个人轨迹");
  }
};

// The text of the screen's bar title.
std::string mapTitle(ViewController& screen) {
  // Gives an empty string when the title view is missing or is not a Label, so a wrong kind of
  // title shows up as a mismatch rather than a crash.
  auto label = std::dynamic_pointer_cast<Label>(screen.navigationItem()->titleView());
  return label ? label->text() : std::string();
}

// Each test starts with MapHost as the root of a ZOVNavigationController shown in the harness
// window.
class TraceMaps : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_shared<MapHost>();
    nav = std::make_shared<ZOVNavigationController>(host);
    h.showRoot(nav);
    // Lets the root finish appearing before any screen is pushed.
    h.advance(0.1);
  }
  // Pushes a map screen for the day (which may be null) with animation. It waits half a second so
  // the push completes, then checks the map is on top.
  std::shared_ptr<ZOVMapViewController> push(const std::shared_ptr<Alllocus_log>& day) {
    auto map = std::make_shared<ZOVMapViewController>();
    map->setLocus_log(day);
    nav->pushViewController(map, true);
    h.advance(0.5);
    EXPECT_EQ(h.topScreen(), map);
    return map;
  }

  fstest::Harness h;
  std::shared_ptr<MapHost> host;
  std::shared_ptr<ZOVNavigationController> nav;
};

TEST_F(TraceMaps, DayMapDrawsAPinPerEntryAndALineBetweenNeighbours) {
  const std::vector<MapEntry> all = {{39.9087f, 116.3975f, kMapAfternoon, "下午到店"},
                                     {39.9150f, 116.4040f, kMapNoon, "午饭"},
                                     {39.9300f, 116.4200f, kMapMorning, "签到"}};
  // Prefixes of one, two and three entries give n pins and n - 1 lines. For n = 3 the lines join
  // pins 0–1 and 1–2. Every prefix starts with the afternoon entry, so the title and centre come
  // from it each time.
  for (std::size_t n : {1u, 2u, 3u}) {
    SCOPED_TRACE(n);
    auto map = push(mapDay({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)}));
    ASSERT_TRUE(map->mapView());
    // The date uses the calendar year. 30 December lies in the first week of 2026, so a week-based
    // year would show 2026.
    EXPECT_EQ(mapTitle(*map), "2025-12-30") << "the calendar year, not the week's";
    const auto& pins = map->mapView()->annotations();
    ASSERT_EQ(pins.size(), n);
    ASSERT_EQ(map->mapView()->overlays().size(), n - 1);
    for (std::size_t i = 0; i < n; ++i) {
      // Where the entry is stored, widened from single precision.
      EXPECT_EQ(pins[i]->coordinate(), (Coordinate{static_cast<double>(all[i].latitude),
                                                   static_cast<double>(all[i].longitude)}));
      EXPECT_EQ(pins[i]->subtitle(), all[i].description);
      auto look = map->mapView()->viewForAnnotation(pins[i]);
      ASSERT_TRUE(look);
      EXPECT_EQ(look->pinColor, PinColor::Purple);
      EXPECT_TRUE(look->animatesDrop);
      EXPECT_EQ(look->imageName, "location1");
      EXPECT_EQ(look->reuseIdentifier, "myAnnotation");
    }
    for (std::size_t i = 1; i < n; ++i) {
      const auto& line = map->mapView()->overlays()[i - 1];
      EXPECT_EQ(line->coordinates(), (std::vector<Coordinate>{pins[i - 1]->coordinate(), pins[i]->coordinate()}));
      auto stroke = map->mapView()->rendererForOverlay(line);
      ASSERT_TRUE(stroke);
      EXPECT_EQ(stroke->strokeColor, Color::hex(0xf26464));
      EXPECT_EQ(stroke->lineWidth, 3);
    }
    // 15:20 is written as 03:20 with nothing to mark the afternoon, while 12:40 stays 12:40 and
    // 09:05 stays 09:05.
    EXPECT_EQ(pins[0]->title(), "12-30 03:20") << "12-hour clock, no afternoon mark";
    if (n > 1) EXPECT_EQ(pins[1]->title(), "12-30 12:40");
    if (n > 2) EXPECT_EQ(pins[2]->title(), "12-30 09:05");
    EXPECT_EQ(map->mapView()->centerCoordinate(), pins[0]->coordinate()) << "the first entry is centred";
    EXPECT_EQ(map->mapView()->zoomLevel(), 15);
    // The map keeps its delegate as a weak reference, so lock() is needed. The map screen itself
    // is the delegate while it is shown.
    EXPECT_EQ(map->mapView()->delegate().lock().get(), static_cast<MapViewDelegate*>(map.get()));
    nav->popViewControllerAnimated(true);
    h.advance(0.5);
    // After the pop the lock comes back empty: the screen has cleared it on leaving.
    EXPECT_FALSE(map->mapView()->delegate().lock()) << "the delegate goes when the screen leaves";
  }
}

TEST_F(TraceMaps, DayMapShownAgainDrawsTheDayOnceAndTakesNoSwipeBack) {
  // A morning's walk of a few hundred metres: every pin on the screen.
  auto map = push(mapDay({{39.9105f, 116.4010f, kMapAfternoon, "拜访客户"},
                          {39.9090f, 116.3990f, kMapNoon, "午饭"},
                          {39.9070f, 116.3985f, kMapMorning, "签到"}}));
  // A drag to the right moves the map instead of leaving.
  const auto centre = map->mapView()->centerCoordinate();
  // A pan from x 40 to x 280 would be a swipe-back on most screens. Here the map takes it, so the
  // screen stays and the centre moves.
  ASSERT_TRUE(h.pan(map->mapView(), {40, 300}, {280, 310}));
  h.advance(1);
  EXPECT_EQ(h.topScreen(), map);
  EXPECT_NE(map->mapView()->centerCoordinate(), centre);
  // Something covers the map and goes again.
  nav->pushViewController(std::make_shared<MapHost>(), true);
  h.advance(0.5);
  nav->popViewControllerAnimated(true);
  h.advance(0.5);
  EXPECT_EQ(map->mapView()->annotations().size(), 3u);
  EXPECT_EQ(map->mapView()->overlays().size(), 2u);
  // A callout tap leads nowhere.
  map->mapView()->selectAnnotation(map->mapView()->annotations()[0]);
  h.advance(0.5);
  EXPECT_EQ(h.topScreen(), map);
  EXPECT_FALSE(h.screenshot("day-map").empty());
}

// A null day gives the prompt "数据出错" and no map view at all. After 2.5 s the prompt has gone.
TEST_F(TraceMaps, DayMapWithoutADaySaysSoAndDrawsNothing) {
  auto map = push(nullptr);
  EXPECT_EQ(h.promptText(), "数据出错");
  EXPECT_FALSE(map->mapView());
  h.advance(2.5);
  EXPECT_FALSE(h.promptText());
}

TEST_F(TraceMaps, PopupCentresOnThePositionWithItsPinAndCloses) {
  auto root = host->view();
  auto below = root->subviews();
  // The alert delegate is passed as a weak reference. The second pop-up further down is made
  // without one.
  auto popup = zovMapView::showOver(root, 39.9087, 116.3975, host->weakAs<AlertViewDelegate>());
  ASSERT_TRUE(popup);
  h.advance(1);
  // The pop-up covers all of the root view with 80 % black. The map sits 15 points in from each
  // edge.
  EXPECT_EQ(popup->frame(), root->bounds());
  EXPECT_EQ(popup->backgroundColor(), Color::gray(0, 0.8));
  ASSERT_TRUE(popup->mapView());
  EXPECT_EQ(popup->mapView()->frame(), root->bounds().insetBy(15, 15));
  ASSERT_EQ(popup->mapView()->annotations().size(), 1u);
  const auto pin = popup->mapView()->annotations()[0];
  EXPECT_EQ(pin->coordinate(), (Coordinate{39.9087, 116.3975}));
  EXPECT_TRUE(pin->title().empty());
  EXPECT_EQ(popup->mapView()->viewForAnnotation(pin)->pinColor, PinColor::Red) << "the map's standard pin";
  EXPECT_NEAR(popup->mapView()->centerCoordinate().latitude, 39.9087, 1e-9) << "centred where the pin stands";
  EXPECT_NEAR(popup->mapView()->centerCoordinate().longitude, 116.3975, 1e-9);
  // The visible region is at least 0.05 degrees each way. The 1e-9 allows for floating-point
  // rounding.
  EXPECT_GE(popup->mapView()->region().span.latitudeDelta, 0.05 - 1e-9);
  EXPECT_GE(popup->mapView()->region().span.longitudeDelta, 0.05 - 1e-9);
  ASSERT_TRUE(popup->closeButton());
  // A 30 by 30 close button in the top-right corner. On a 320-wide root its frame is (290, 0, 30,
  // 30).
  EXPECT_EQ(popup->closeButton()->frame(), (Rect{root->bounds().width() - 30, 0, 30, 30}));
  EXPECT_FALSE(h.screenshot("popup-map").empty());

  // A second position lays a second pop-up over the first; each closes alone.
  auto second = zovMapView::showOver(root, 31.23, 121.47);
  // Closing the later pop-up leaves the earlier one in place; each removes only itself.
  ASSERT_TRUE(second);
  ASSERT_TRUE(h.tap(second->closeButton()));
  EXPECT_FALSE(second->superview());
  EXPECT_EQ(popup->superview(), root);
  ASSERT_TRUE(h.tap(popup->closeButton()));
  EXPECT_FALSE(popup->superview());
  // Once both are closed, the root's subviews equal the list taken before any pop-up, in the same
  // order.
  EXPECT_EQ(root->subviews(), below) << "the screen below as it was";
}

TEST_F(TraceMaps, PositionsOffTheGlobeGiveTheAlertAndNoMap) {
  struct Case {
    double latitude, longitude;
  };
  // Each case breaks exactly one bound: latitude above 90 or below -90, or longitude above 180 or
  // below -180.
  for (const Case c : {Case{91, 116}, Case{-90.5, 0}, Case{39.9, 180.5}, Case{39.9, -181}}) {
    SCOPED_TRACE(std::to_string(c.latitude) + "," + std::to_string(c.longitude));
    const auto before = host->view()->subviews().size();
    // showOver returns null for a bad position and shows the alert titled "无效的地址信息" instead.
    EXPECT_FALSE(zovMapView::showOver(host->view(), c.latitude, c.longitude, host->weakAs<AlertViewDelegate>()));
    auto alert = h.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "无效的地址信息");
    EXPECT_TRUE(alert->message().empty());
    EXPECT_EQ(alert->tag(), 90909);
    EXPECT_EQ(h.alertButtonTitles(), std::vector<std::string>{"确定"});
    ASSERT_TRUE(h.tapAlertButton("确定"));
    h.advance(0.5);
    // Dismissing the alert leaves no view added to the screen.
    EXPECT_EQ(host->view()->subviews().size(), before);
  }
  // The edges themselves are places.
  EXPECT_TRUE(zovMapView::showOver(host->view(), 90, -180));
  EXPECT_FALSE(h.visibleAlert());
}

}  // namespace
