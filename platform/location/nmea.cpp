/*
 * Turns the text of an NMEA track into a list of fixes with time offsets. Each line is checked for
 * a "$" and an optional two-hex-digit XOR checksum, split at commas, and read as a GGA or RMC
 * Sentence; other sentence types are dropped. parseNmeaTrack groups adjacent sentences with the
 * same time field into epochs and keeps one merged fix per epoch. It then turns the epochs' times
 * of day into offsets from the first fix, carrying across midnight.
 */
#include "platform/location/nmea.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform::location {

namespace {

// A knot is 1852 metres an hour, so 10 knots gives about 5.14 metres per second.
constexpr double kKnotsToMetresPerSecond = 1852.0 / 3600.0;

struct Sentence {
  std::string time;  // as written, the key that groups sentences of one epoch
  std::optional<double> secondsOfDay;
  bool hasFix = false;
  Coordinate coordinate;
  std::optional<double> altitude, speed, course;
};

// The whole field must parse: "12.5x" fails because the parse stops short of the end. An empty
// field gives nothing, so an empty altitude or course field stays unset.
std::optional<double> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Empty fields are kept, so "a,,b" gives "a", "", "b". Each sentence's fields therefore keep fixed
// indices.
std::vector<std::string_view> fields(std::string_view body) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const auto comma = body.find(',', start);
    out.push_back(body.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text between "$" and "*" when the line is a well-formed sentence whose checksum (if
// it has one) matches.
std::optional<std::string_view> sentenceBody(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  // Anything before the first "$" is ignored.
  const auto dollar = line.find('$');
  if (dollar == std::string_view::npos) return std::nullopt;
  line.remove_prefix(dollar + 1);
  const auto star = line.find('*');
  // A sentence without "*" is accepted unchecked.
  if (star == std::string_view::npos) return line;
  const std::string_view body = line.substr(0, star), sum = line.substr(star + 1);
  if (sum.size() != 2 || hexDigit(sum[0]) < 0 || hexDigit(sum[1]) < 0) return std::nullopt;
  unsigned char x = 0;
  // XOR of every byte between "$" and "*"; for the body "AB", 0x41 ^ 0x42 = 0x03, so the sum must
  // read "03".
  for (char c : body) x ^= static_cast<unsigned char>(c);
  if (x != hexDigit(sum[0]) * 16 + hexDigit(sum[1])) return std::nullopt;
  return body;
}

// "hhmmss.sss" as seconds of the day.
std::optional<double> secondsOfDay(std::string_view t) {
  // Seconds take the rest of the field, fraction included. Up to 60.999 is allowed, which covers a
  // leap second.
  if (t.size() < 6) return std::nullopt;
  const auto h = number(t.substr(0, 2)), m = number(t.substr(2, 2)), s = number(t.substr(4));
  if (!h || !m || !s || *h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s >= 61) return std::nullopt;
  return *h * 3600 + *m * 60 + *s;
}

// "ddmm.mmmm" / "dddmm.mmmm" with its hemisphere letter.
std::optional<double> angle(std::string_view value, std::string_view hemisphere, char positive, char negative,
                            double limit) {
  const auto v = number(value);
  if (!v || *v < 0 || hemisphere.size() != 1) return std::nullopt;
  // For example, 4807.038 splits into 48 degrees and 7.038 minutes, giving 48.1173.
  const double degrees = std::floor(*v / 100);
  const double minutes = *v - degrees * 100;
  if (minutes >= 60) return std::nullopt;
  const double result = degrees + minutes / 60;
  if (result > limit) return std::nullopt;
  if (hemisphere[0] == positive) return result;
  if (hemisphere[0] == negative) return -result;
  return std::nullopt;
}

std::optional<Coordinate> position(const std::vector<std::string_view>& f, std::size_t at) {
  // Four fields are needed from `at`: latitude, its hemisphere, longitude, its hemisphere.
  if (f.size() < at + 4) return std::nullopt;
  const auto lat = angle(f[at], f[at + 1], 'N', 'S', 90);
  const auto lon = angle(f[at + 2], f[at + 3], 'E', 'W', 180);
  if (!lat || !lon) return std::nullopt;
  return Coordinate{*lat, *lon};
}

std::optional<Sentence> parseSentence(std::string_view line) {
  const auto body = sentenceBody(line);
  if (!body) return std::nullopt;
  const auto f = fields(*body);
  if (f.empty() || f[0].size() < 5) return std::nullopt;
  // Only the last three letters of the address are compared, so the talker prefix does not matter.
  const std::string_view type = f[0].substr(f[0].size() - 3);
  Sentence s;
  if (type == "GGA") {
    if (f.size() < 10) return std::nullopt;
    s.time = std::string(f[1]);
    const auto quality = number(f[6]);
    const auto where = position(f, 2);
    // GGA quality 0 means no fix. An unreadable position also leaves hasFix false.
    s.hasFix = quality && *quality > 0 && where;
    if (where) s.coordinate = *where;
    s.altitude = number(f[9]);
  } else if (type == "RMC") {
    if (f.size() < 9) return std::nullopt;
    s.time = std::string(f[1]);
    const auto where = position(f, 3);
    // From NMEA 2.3 on, a mode letter "N" also says the data are not valid.
    const bool modeInvalid = f.size() > 12 && f[12] == "N";
    // RMC status "A" marks valid data.
    s.hasFix = f[2] == "A" && !modeInvalid && where;
    if (where) s.coordinate = *where;
    if (const auto knots = number(f[7])) s.speed = *knots * kKnotsToMetresPerSecond;
    s.course = number(f[8]);
  } else {
    return std::nullopt;
  }
  // A time that cannot be read leaves secondsOfDay empty, and the offset step then falls back to
  // one second.
  s.secondsOfDay = secondsOfDay(s.time);
  return s;
}

}  // namespace

std::vector<NmeaTrackFix> parseNmeaTrack(std::string_view text) {
  // Collect epochs: runs of sentences with the same time.
  struct Epoch {
    std::optional<double> secondsOfDay;
    std::optional<PositionFix> fix;
  };
  std::vector<Epoch> epochs;
  std::string currentTime;
  bool open = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto nl = text.find('\n', start);
    const std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    const auto s = parseSentence(line);
    if (!s) continue;
    // A sentence with an empty time always starts its own epoch. The same time seen again after a
    // different one also starts a new epoch.
    if (!open || s->time.empty() || s->time != currentTime) {
      epochs.push_back({s->secondsOfDay, std::nullopt});
      currentTime = s->time;
      open = true;
    }
    // A sentence without a fix still opens or continues an epoch, but adds nothing to it.
    if (!s->hasFix) continue;
    auto& fix = epochs.back().fix;
    // The first valid sentence of the epoch sets the coordinate. Later ones only fill altitude,
    // speed or course still missing.
    if (!fix) {
      fix = PositionFix{};
      fix->coordinate = s->coordinate;
    }
    if (s->altitude && !fix->altitude) fix->altitude = s->altitude;
    if (s->speed && !fix->speed) fix->speed = s->speed;
    if (s->course && !fix->course) fix->course = s->course;
  }

  std::vector<NmeaTrackFix> out;
  std::optional<double> previousTime;
  double offset = 0;
  for (const auto& e : epochs) {
    if (!e.fix) continue;
    if (!out.empty()) {
      double step = 1;  // when the track gives no usable time, one fix a second
      if (e.secondsOfDay && previousTime) {
        // Across midnight, 23:59:59 followed by 00:00:01 gives 1 - 86399 = -86398. Adding a day
        // makes that 2 seconds.
        step = *e.secondsOfDay - *previousTime;
        if (step < -43200) step += 86400;  // past midnight
        if (step <= 0) step = 1;
      }
      offset += step;
    }
    // An epoch without a time leaves previousTime as it was, so the next timed epoch measures from
    // the last known time.
    if (e.secondsOfDay) previousTime = e.secondsOfDay;
    out.push_back({*e.fix, offset});
  }
  return out;
}

}  // namespace platform::location
