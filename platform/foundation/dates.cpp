#include "platform/foundation/dates.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace platform::dates {
namespace {
std::mutex g_mutex;
std::string g_tz;
std::string g_locale = "zh_CN";

std::unique_ptr<icu::TimeZone> zone(bool utc) {
  if (utc) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone("UTC"));
  if (g_tz.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(g_tz)));
}

std::unique_ptr<icu::SimpleDateFormat> formatter(const std::string& pattern, bool utc) {
  UErrorCode status = U_ZERO_ERROR;
  auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                   icu::Locale(g_locale.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  f->adoptTimeZone(zone(utc).release());
  f->setLenient(false);
  return f;
}

// Formatters kept by pattern and zone: making one loads the locale's calendar data and
// costs tens of microseconds, and a screen may format hundreds of times in a row (a day's
// pins on the map). Forgotten when the zone or the locale changes; a handful of patterns
// is all the client uses, the bound only keeps a stray caller from growing it.
constexpr std::size_t kFormattersKept = 64;
std::map<std::pair<std::string, bool>, std::unique_ptr<icu::SimpleDateFormat>> g_formatters;

icu::SimpleDateFormat* cachedFormatter(const std::string& pattern, bool utc) {
  auto key = std::make_pair(pattern, utc);
  auto it = g_formatters.find(key);
  if (it == g_formatters.end()) {
    if (g_formatters.size() >= kFormattersKept) g_formatters.clear();
    it = g_formatters.emplace(std::move(key), formatter(pattern, utc)).first;
  }
  return it->second.get();
}

std::string formatWith(const std::string& pattern, double seconds, bool utc) {
  std::lock_guard lock(g_mutex);
  auto* f = cachedFormatter(pattern, utc);
  if (!f) return {};
  icu::UnicodeString out;
  f->format(static_cast<UDate>(seconds * 1000.0), out);
  std::string s;
  out.toUTF8String(s);
  return s;
}
}  // namespace

std::string format(const std::string& pattern, double seconds) { return formatWith(pattern, seconds, false); }
std::string formatUtc(const std::string& pattern, double seconds) { return formatWith(pattern, seconds, true); }

std::optional<double> parse(const std::string& pattern, const std::string& text) {
  std::lock_guard lock(g_mutex);
  auto* f = cachedFormatter(pattern, false);
  if (!f) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate d = f->parse(in, pos);
  (void)status;
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != in.length()) return std::nullopt;
  return d / 1000.0;
}

void setTimeZone(const std::string& olsonId) {
  std::lock_guard lock(g_mutex);
  g_tz = olsonId;
  g_formatters.clear();
}

std::string timeZone() {
  std::lock_guard lock(g_mutex);
  if (!g_tz.empty()) return g_tz;
  auto z = zone(false);
  icu::UnicodeString id;
  z->getID(id);
  std::string s;
  id.toUTF8String(s);
  return s;
}

void setLocale(const std::string& localeId) {
  std::lock_guard lock(g_mutex);
  g_locale = localeId;
  g_formatters.clear();
}

void prepare() {
  timeZone();
  format("HH:mm", 0);
}

}  // namespace platform::dates
