/*
 * Converts positions between the satellite datum and the map's offset datum. The forward shift
 * comes from two series in the position's offsets from fixed values. These are turned into degrees
 * with the ellipsoid's radii of curvature at that latitude. The reverse has no closed form, so it
 * repeats the forward conversion and corrects its guess each time. Invalid positions and ones
 * outside the box are returned as given.
 */
#include "platform/location/datum.h"

#include <cmath>
#include <numbers>

namespace platform::location {

namespace {
constexpr double kPi = std::numbers::pi;
// The offset is defined on the Krasovsky 1940 ellipsoid.
constexpr double kSemiMajorAxis = 6378245.0;
constexpr double kEccentricitySquared = 0.00669342162296594323;

double offsetLatitude(double x, double y) {
  double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
  r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
  return r;
}

double offsetLongitude(double x, double y) {
  double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
  r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
  r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
  r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
  return r;
}

// The shift (in degrees) that the offset datum applies at a WGS-84 position.
Coordinate shiftAt(const Coordinate& wgs) {
  const double x = wgs.longitude - 105.0, y = wgs.latitude - 35.0;
  const double radLat = wgs.latitude / 180.0 * kPi;
  double magic = std::sin(radLat);
  magic = 1 - kEccentricitySquared * magic * magic;
  const double sqrtMagic = std::sqrt(magic);
  // Dividing the series value by the meridian radius of curvature a(1−e²)/(1−e² sin²φ)^1.5 gives
  // degrees of latitude; magic·sqrtMagic is that 1.5 power.
  const double dLat = (offsetLatitude(x, y) * 180.0) /
                      ((kSemiMajorAxis * (1 - kEccentricitySquared)) / (magic * sqrtMagic) * kPi);
  // Longitude uses the radius of the parallel, a/√(1−e² sin²φ)·cos φ.
  const double dLon = (offsetLongitude(x, y) * 180.0) / (kSemiMajorAxis / sqrtMagic * std::cos(radLat) * kPi);
  return {dLat, dLon};
}
}  // namespace

bool isOutsideChina(const Coordinate& c) {
  // Points exactly on the box edges count as inside.
  return !(c.longitude >= 72.004 && c.longitude <= 137.8347 && c.latitude >= 0.8293 && c.latitude <= 55.8271);
}

Coordinate wgs84ToGcj02(const Coordinate& wgs) {
  if (!isValidCoordinate(wgs) || isOutsideChina(wgs)) return wgs;
  const Coordinate d = shiftAt(wgs);
  return {wgs.latitude + d.latitude, wgs.longitude + d.longitude};
}

Coordinate gcj02ToWgs84(const Coordinate& gcj) {
  if (!isValidCoordinate(gcj) || isOutsideChina(gcj)) return gcj;
  // The shift changes slowly with position, so a few fixed-point steps converge quickly.
  Coordinate wgs = gcj;
  // Each pass subtracts how far the guess's forward image misses gcj. It stops once both misses
  // are under 1e-9 degrees, and otherwise after ten passes, keeping the last guess.
  for (int i = 0; i < 10; ++i) {
    const Coordinate there = wgs84ToGcj02(wgs);
    const double eLat = there.latitude - gcj.latitude, eLon = there.longitude - gcj.longitude;
    wgs.latitude -= eLat;
    wgs.longitude -= eLon;
    if (std::fabs(eLat) < 1e-9 && std::fabs(eLon) < 1e-9) break;
  }
  return wgs;
}

}  // namespace platform::location
