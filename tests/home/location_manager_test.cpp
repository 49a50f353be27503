/*
 * Drives LocationManager through whole samples. Each test writes a one-fix NMEA track for the
 * position source and points the reverse geocoder at the test server. startLocation then adds a
 * hidden map view, and its user-location update plus the address answer fill ESettingManager and
 * UserDefaults. A sample ends when the manager lets go of its map view, which by then has left the
 * window. The tests cover a full sample, a city without districts, repeated starts, both failures,
 * an update with no position and a late answer from a replaced search.
 */
#include <gtest/gtest.h>

#include "Core/ESettingManager.h"
#include "Core/LocationManager.h"
#include "location/nmea_support.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/location/geocode_search.h"
#include "platform/location/map_view.h"
#include "platform/location/position_source.h"
#include "platform/ui/window.h"
#include "support/harness.h"
#include "support/server_fixture.h"

using namespace platform;
using namespace platform::location;

namespace {

// A track of one fix at a place (WGS-84).
std::string oneFixTrack(fstest::Harness& h, const std::string& name, const std::string& lat, const std::string& lng) {
  // GGA fields follow NMEA order: time, latitude as ddmm.mmmm with N, longitude as dddmm.mmmm with
  // E, fix quality 1, 8 satellites, then dilution and altitudes. So "3954.5736" is 39° 54.5736′,
  // about 39.9096°.
  return loctest::writeTrack(h.sandbox(), name,
                             loctest::sentence("GPGGA,093001.00," + lat + ",N," + lng + ",E,1,08,0.9,50.5,M,-8.0,M,,"));
}

// The geocode service URL is set before the shared manager is taken, so every address search in
// these tests goes to the test server.
struct Sampling {
  fstest::Harness& h;
  fstest::ServerFixture server;
  std::shared_ptr<LocationManager> lm;
  explicit Sampling(fstest::Harness& harness) : h(harness) {
    GeocodeSearch::setServiceUrl(server.url("geocode/reverse"));
    h.window();
    lm = LocationManager::shareLocation();
  }
  int mapViewsInWindow() {
    int n = 0;
    for (const auto& v : h.window()->subviews())
      if (std::dynamic_pointer_cast<MapView>(v)) ++n;
    return n;
  }
  // True once the manager has dropped its map view, the tests' sign that the sample has ended;
  // false if runUntil gives up first.
  bool sampleEnds() {
    return h.runUntil([&] { return !lm->mapView(); });
  }
};

}  // namespace

TEST(LocationManager, ASampleStoresThePositionAndAddressAndEnds) {
  fstest::Harness h;
  // Near Wangfujing, Beijing.
  PositionSource::setNmeaFile(oneFixTrack(h, "wfj.nmea", "3954.5736", "11624.6120"));
  Sampling s(h);
  s.lm->startLocation();
  ASSERT_TRUE(s.lm->mapView());
  EXPECT_TRUE(s.lm->mapView()->isHidden());
  EXPECT_EQ(s.lm->mapView()->frame(), (Rect{100, 100, 10, 10}));
  EXPECT_EQ(h.window()->subviews().front(), s.lm->mapView());  // at the back
  ASSERT_TRUE(s.sampleEnds());
  EXPECT_EQ(s.mapViewsInWindow(), 0);

  const auto c = s.lm->lastCoordinate();
  EXPECT_NEAR(c.latitude, 39.9096 + 0.0014, 0.002);  // in the map's system
  const auto stored = ESettingManager::manager()->lastestLocation();
  // The stored values are text from text::formatDouble, while UserDefaults holds the same
  // coordinate as doubles.
  EXPECT_EQ(stored["latitudeValue"], text::formatDouble(c.latitude));
  EXPECT_EQ(stored["longitudeValue"], text::formatDouble(c.longitude));
  EXPECT_EQ(stored["addressValue"], "北京市东城区王府井大街");
  EXPECT_EQ(stored["country"], "北京市");
  EXPECT_EQ(stored["province"], "北京市");
  EXPECT_EQ(stored["city"], "北京市");
  EXPECT_EQ(stored["district"], "东城区");
  auto& ud = UserDefaults::standard();
  EXPECT_DOUBLE_EQ(ud.doubleForKey("MMLastLatitude"), c.latitude);
  EXPECT_DOUBLE_EQ(ud.doubleForKey("MMLastLongitude"), c.longitude);
  EXPECT_EQ(ud.stringForKey("MMLastAddress"), "北京市东城区王府井大街");
  EXPECT_EQ(ud.stringForKey("MMLastCity"), "北京市");
  EXPECT_EQ(s.lm->lastAddress(), "北京市东城区王府井大街");
}

TEST(LocationManager, ACityWithoutDistrictsStoresAnEmptyDistrict) {
  fstest::Harness h;
  PositionSource::setNmeaFile(oneFixTrack(h, "dg.nmea", "2301.0000", "11344.8000"));  // Dongguan
  Sampling s(h);
  s.lm->startLocation();
  ASSERT_TRUE(s.sampleEnds());
  const auto stored = ESettingManager::manager()->lastestLocation();
  EXPECT_EQ(stored["city"], "东莞市");
  EXPECT_EQ(stored["district"], "");
}

// Starting again while a sample runs reuses its map view rather than adding another.
TEST(LocationManager, ManySamplesLeaveOneHiddenMapView) {
  fstest::Harness h;
  PositionSource::setNmeaFile(oneFixTrack(h, "wfj.nmea", "3954.5736", "11624.6120"));
  Sampling s(h);
  for (int i = 0; i < 6; ++i) s.lm->startLocation();
  EXPECT_EQ(s.mapViewsInWindow(), 1);
  ASSERT_TRUE(s.sampleEnds());
  EXPECT_EQ(s.mapViewsInWindow(), 0);
}

// Each case gets its own harness and stores a known location first. The sample must end without
// overwriting that location and without leaving its map view behind.
TEST(LocationManager, FailuresKeepTheStoredPosition) {
  const struct {
    const char* name;
    bool readableTrack;
  } cases[] = {{"no position", false}, {"no address", true}};
  for (const auto& c : cases) {
    fstest::Harness h;
    // The middle of the Pacific has no address; a missing track has no position.
    PositionSource::setNmeaFile(c.readableTrack ? oneFixTrack(h, "sea.nmea", "0030.0000", "16000.0000")
                                                : h.sandbox() + "/missing.nmea");
    Sampling s(h);
    const nlohmann::json before = {{"latitudeValue", "31.230000"}, {"longitudeValue", "121.480000"},
                                   {"addressValue", "上海市黄浦区南京东路"}, {"country", "上海市"},
                                   {"province", "上海市"}, {"city", "上海市"}, {"district", "黄浦区"}};
    ESettingManager::manager()->updateLocation(before);
    s.lm->startLocation();
    ASSERT_TRUE(s.sampleEnds()) << c.name;
    // One more second lets any late callback arrive before the check.
    h.advance(1);
    EXPECT_EQ(ESettingManager::manager()->lastestLocation(), before) << c.name;
    EXPECT_EQ(s.mapViewsInWindow(), 0) << c.name;
  }
}

TEST(LocationManager, AnUpdateWithoutAPositionStoresNothing) {
  fstest::Harness h;
  PositionSource::setNmeaFile(oneFixTrack(h, "wfj.nmea", "3954.5736", "11624.6120"));
  Sampling s(h);
  s.lm->startLocation();
  // The layer reports before any position is known.
  s.lm->mapViewDidUpdateUserLocation(*s.lm->mapView(), UserLocation{});
  // An empty UserLocation stores nothing and leaves lastCoordinate at 0,0, yet the sample keeps
  // waiting for the real fix.
  EXPECT_FALSE(UserDefaults::standard().hasKey("MMLastLatitude"));
  EXPECT_EQ(s.lm->lastCoordinate(), (Coordinate{0, 0}));
  ASSERT_TRUE(s.lm->mapView());  // the sample goes on
  ASSERT_TRUE(s.sampleEnds());
  EXPECT_GT(s.lm->lastCoordinate().latitude, 39);
  EXPECT_EQ(ESettingManager::manager()->lastestLocation()["district"], "东城区");
}

TEST(LocationManager, ALateAddressOfAnEarlierSampleDoesNotEndTheCurrentOne) {
  fstest::Harness h;
  PositionSource::setNmeaFile(oneFixTrack(h, "wfj.nmea", "3954.5736", "11624.6120"));
  Sampling s(h);
  s.lm->startLocation();
  const auto earlier = s.lm->search();
  s.lm->startLocation();
  ASSERT_NE(s.lm->search(), earlier);
  const auto current = s.lm->mapView();

  ReverseGeocodeResult late;
  late.location = {31.23, 121.48};
  late.address = "上海市黄浦区南京东路";
  late.addressDetail = {"上海市", "上海市", "黄浦区"};
  // The second start replaced the search, so an answer addressed to the earlier one must neither
  // end the current sample nor store its address. Nothing has been stored yet, hence the empty
  // addressValue.
  s.lm->onGetAddrResult(*earlier, late, kGeocodeNoError);
  EXPECT_EQ(s.lm->mapView(), current);
  EXPECT_EQ(ESettingManager::manager()->lastestLocation()["addressValue"], "");

  ASSERT_TRUE(s.sampleEnds());
  EXPECT_EQ(ESettingManager::manager()->lastestLocation()["addressValue"], "北京市东城区王府井大街");
}
