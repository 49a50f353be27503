#pragma once
// Positions on the earth: latitude and longitude in degrees, spans and regions of a map.
#include <cmath>

namespace platform::location {

struct Coordinate {
  double latitude = 0;
  double longitude = 0;
  bool operator==(const Coordinate&) const = default;
};

// A finite latitude within -90..90 and a finite longitude within -180..180.
inline bool isValidCoordinate(const Coordinate& c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
         c.longitude >= -180 && c.longitude <= 180;
}

// Height and width of a region in degrees.
struct CoordinateSpan {
  double latitudeDelta = 0;
  double longitudeDelta = 0;
  bool operator==(const CoordinateSpan&) const = default;
};

struct CoordinateRegion {
  Coordinate center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;
};

// Great-circle distance in metres (spherical earth of mean radius).
double distanceMeters(const Coordinate& a, const Coordinate& b);

}  // namespace platform::location
