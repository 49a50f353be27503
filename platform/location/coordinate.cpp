/*
 * Computes the haversine great-circle distance between two positions given in degrees.
 */
#include "platform/location/coordinate.h"

#include <algorithm>
#include <numbers>

namespace platform::location {

double distanceMeters(const Coordinate& a, const Coordinate& b) {
  constexpr double kEarthRadius = 6371008.8;
  constexpr double kRad = std::numbers::pi / 180.0;
  const double dLat = (b.latitude - a.latitude) * kRad;
  const double dLon = (b.longitude - a.longitude) * kRad;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.latitude * kRad) * std::cos(b.latitude * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
  // Clamping sqrt(h) at 1 keeps asin defined when rounding pushes it just past 1 for nearly
  // opposite points.
  return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

}  // namespace platform::location
