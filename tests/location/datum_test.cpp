/*
 * Checks the conversion between satellite and map coordinates. Each case is converted one way and
 * compared with its expected pair, and the inside/outside test must agree with whether that pair
 * moved. A round trip must land within a centimetre of its start, and NaN input must come back as
 * NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/location/datum.h"
#include "support/harness.h"

using namespace platform::location;

TEST(Datum, SatellitePositionsMoveOntoTheMapInsideChinaOnly) {
  fstest::Harness h;
  struct Case {
    const char* name;
    Coordinate wgs;
    Coordinate gcj;  // expected, from the published formulas
  };
  const Case cases[] = {
      {"Beijing", {39.915, 116.404}, {39.91640428150164, 116.41024449916938}},
      {"Paris", {48.8566, 2.3522}, {48.8566, 2.3522}},
      {"Tokyo", {35.6812, 139.7671}, {35.6812, 139.7671}},
      {"south of the box", {0.5, 110.0}, {0.5, 110.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Coordinate got = wgs84ToGcj02(c.wgs);
    EXPECT_NEAR(got.latitude, c.gcj.latitude, 1e-9);
    EXPECT_NEAR(got.longitude, c.gcj.longitude, 1e-9);
    // A point counts as outside exactly when its expected map position equals its satellite
    // position. So Paris, Tokyo and the point at latitude 0.5 must test outside, and Beijing
    // inside.
    EXPECT_EQ(isOutsideChina(c.wgs), c.wgs == c.gcj);
  }
  // The offset in Beijing is a few hundred metres, as seen on the map.
  const double shift = distanceMeters({39.915, 116.404}, wgs84ToGcj02({39.915, 116.404}));
  // Bounds of 300 to 800 metres show a real offset was applied without pinning the exact distance.
  EXPECT_GT(shift, 300);
  EXPECT_LT(shift, 800);
}

TEST(Datum, MapPositionsGoBackToSatellitePositionsWithinCentimetres) {
  fstest::Harness h;
  const Coordinate points[] = {{39.915, 116.404}, {22.5333, 113.9304}, {30.6571, 104.0808}, {45.75, 126.65},
                               {48.8566, 2.3522}};
  for (const auto& wgs : points) {
    const Coordinate back = gcj02ToWgs84(wgs84ToGcj02(wgs));
    EXPECT_LT(distanceMeters(back, wgs), 0.01) << wgs.latitude << "," << wgs.longitude;
  }
  // Nonsense passes through untouched instead of turning into numbers.
  const Coordinate bad{NAN, 116.4};
  EXPECT_TRUE(std::isnan(wgs84ToGcj02(bad).latitude));
  EXPECT_TRUE(std::isnan(gcj02ToWgs84(bad).latitude));
}
