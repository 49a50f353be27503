#pragma once
// Date patterns (ICU) in the device's time zone and locale.
#include <optional>
#include <string>

namespace platform::dates {

// Formats seconds since 1970 with an ICU/Unicode date pattern ("yyyy-MM-dd HH:mm").
std::string format(const std::string& pattern, double seconds);
// Parses a text with a pattern; nothing when it does not parse.
std::optional<double> parse(const std::string& pattern, const std::string& text);
// Same in UTC (the "standard description" day of a date).
std::string formatUtc(const std::string& pattern, double seconds);

// The device time zone (an Olson id such as "Asia/Shanghai"); empty = the machine's.
void setTimeZone(const std::string& olsonId);
std::string timeZone();
// The device locale (default "zh_CN").
void setLocale(const std::string& localeId);
// Loads what the first date formatted would (the locale's calendar data, the machine's time
// zone: several milliseconds the first time in a process): called on a queue at start-up,
// so the first frame's clock finds it loaded.
void prepare();

}  // namespace platform::dates
