#pragma once
// The map's coordinate system. Street maps of mainland China use an offset datum (GCJ-02):
// a satellite position (WGS-84) lands a few hundred metres off on them unless it is moved
// by the published offset formulas first. Outside mainland China both systems agree.
#include "platform/location/coordinate.h"

namespace platform::location {

// True outside the rough box around mainland China where the offset applies.
bool isOutsideChina(const Coordinate& c);

// A raw satellite position (WGS-84) in the map's system. Unchanged outside China.
Coordinate wgs84ToGcj02(const Coordinate& wgs);

// The way back, found by iteration (within about a centimetre). Unchanged outside China.
Coordinate gcj02ToWgs84(const Coordinate& gcj);

}  // namespace platform::location
