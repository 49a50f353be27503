/*
 * Reads nlohmann::json reply values without ever throwing. find and at look up a key, and
 * wholeText, integer, integer32, real and truth turn a value of any kind into the wanted one. Each
 * reader tests the json kind first and calls get only for that kind. integer32 narrows integer's
 * result. The float paths compare against 2^63 before any cast, so a cast never leaves the int64
 * range.
 */
#include "Core/ReplyValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/text.h"

namespace txt = platform::text;

namespace {
// 2^63: every double below it (and at or above its negative) converts to 64 bits.
constexpr double kTwo63 = 9223372036854775808.0;
}  // namespace

const nlohmann::json* ReplyValue::find(const nlohmann::json& dictionary, std::string_view key) {
  // A non-object is refused before the lookup, so arrays, numbers and null all give nullptr.
  if (!dictionary.is_object()) return nullptr;
  auto it = dictionary.find(key);
  return it == dictionary.end() ? nullptr : &*it;
}

const nlohmann::json& ReplyValue::at(const nlohmann::json& dictionary, std::string_view key) {
  // A function-local static null, so the reference returned for a missing key stays valid after
  // the call.
  static const nlohmann::json kNull;
  const auto* v = find(dictionary, key);
  return v ? *v : kNull;
}

std::optional<std::string> ReplyValue::wholeText(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
  if (value.is_number_integer()) return txt::formatInt(value.get<std::int64_t>());
  if (value.is_number_float()) {
    // Cutting happens before the range test: -3.7 becomes -3 and gives "-3".
    const double d = std::trunc(value.get<double>());
    if (!std::isfinite(d)) return std::nullopt;
    if (d >= -kTwo63 && d < kTwo63) return txt::formatInt(static_cast<std::int64_t>(d));
    // The largest finite double has 309 integer digits, so 400 characters hold any fixed output;
    // 1e19 gives "10000000000000000000".
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
  }
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  return std::nullopt;
}

std::int64_t ReplyValue::integer(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    // Unsigned values above INT64_MAX, such as 2^64-1, clamp to INT64_MAX instead of wrapping to a
    // negative.
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // A cast of NaN would be undefined, so NaN gives 0; infinities reach the clamps below.
    if (std::isnan(d)) return 0;
    if (d >= kTwo63) return std::numeric_limits<std::int64_t>::max();
    if (d < -kTwo63) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
  }
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return txt::longLongValue(value.get_ref<const std::string&>());
  return 0;
}

std::int32_t ReplyValue::integer32(const nlohmann::json& value) {
  // The clamp runs in 64 bits before the narrowing cast: 3000000000 gives 2147483647, not a
  // wrapped negative.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(integer(value), std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

double ReplyValue::real(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
  if (value.is_string()) return txt::doubleValue(value.get_ref<const std::string&>());
  return 0.0;
}

bool ReplyValue::truth(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>();
  // Numbers compare as doubles, so 0.5 is true and -0.0 is false.
  if (value.is_number()) return value.get<double>() != 0.0;
  if (value.is_string()) {
    const std::string t = txt::trim(value.get<std::string>());
    // One sign is skipped, then every leading zero: "-007" reaches '7' and is true, "000" runs off
    // the end and is false, and "0x" stops at 'x' and is false.
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    while (i < t.size() && t[i] == '0') ++i;
    return i < t.size() && (t[i] == 'Y' || t[i] == 'y' || t[i] == 'T' || t[i] == 't' || (t[i] >= '1' && t[i] <= '9'));
  }
  return false;
}
