#pragma once
// NMEA 0183 tracks as written by GPS receivers: the position sentences GGA and RMC (any
// talker: GP, GN, GL, ...). Sentences of one moment (the same UTC time) make one epoch;
// an epoch without a valid fix contributes nothing, so a track never yields an invented
// position such as 0,0.
#include <string>
#include <string_view>
#include <vector>

#include "platform/location/position.h"

namespace platform::location {

struct NmeaTrackFix {
  PositionFix fix;  // timestamp left 0: the replay stamps it when it reports the fix
  double offset = 0;  // seconds after the track's first fix
};

// Parses a whole track. Lines that are not GGA or RMC, carry a wrong checksum, or are
// malformed are skipped. Fixes come in the track's order with their time offsets.
std::vector<NmeaTrackFix> parseNmeaTrack(std::string_view text);

}  // namespace platform::location
