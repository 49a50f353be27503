#pragma once
// What a position source reports: fixes and errors.
#include <optional>
#include <string>

#include "platform/location/coordinate.h"

namespace platform::location {

// One position of the device as the satellites give it (WGS-84, not yet in the map's system).
struct PositionFix {
  Coordinate coordinate;
  std::optional<double> altitude;  // metres above sea level
  std::optional<double> speed;     // metres per second
  std::optional<double> course;    // degrees from true north
  double timestamp = 0;            // seconds since 1970 when the fix was reported
};

enum class LocationErrorCode {
  LocationUnknown = 0,  // no position could be found (no source, no fix, unreadable track)
  Denied = 1,           // the user or the system refused access to the position
};

struct LocationError {
  LocationErrorCode code = LocationErrorCode::LocationUnknown;
  std::string message;
};

}  // namespace platform::location
