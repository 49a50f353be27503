/*
 * Implements the Utility helpers on top of the platform layer: crypto digests, the network
 * client's percent-encoding, regex, date formatting and parsing, fonts, the device and the
 * sandbox. The reply readers forward to ReplyValue, so Utility and ReplyValue give the same answer
 * for the same json. The time helpers take seconds since 1970 and find calendar days by formatting
 * times as "yyyy-MM-dd" in the device zone. Every label style goes through one private helper that
 * sets a font and a colour parsed by colorWithHexString. No member keeps state between calls.
 */
#include "Core/Utility.h"

#include <cmath>

#include "Core/ReplyValue.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/text.h"
#include "platform/graphics/font.h"
#include "platform/net/form_request.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"

namespace txt = platform::text;

// ---- Digest and escaping

std::optional<std::string> Utility::stringFromMD5(const std::string& text) {
  // An empty text gives nothing here, while md5 below returns the digest of no bytes.
  if (text.empty()) return std::nullopt;
  return platform::crypto::md5Hex(text);
}

std::string Utility::md5(const std::string& text) { return platform::crypto::md5Hex(text); }

// The HTTP client's own escaping, so that the signature and the posted body can never
// disagree.
std::string Utility::encodeURL(const std::string& text) { return platform::net::percentEncode(text); }

// ---- Colours

namespace {
// Upper and lower case are both accepted; -1 marks a non-digit so that readHexPair can stop.
int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads hex digits up to the first other character; no digit at all gives 0.
int readHexPair(std::u16string_view pair) {
  int value = 0;
  for (char16_t c : pair) {
    const int d = hexDigit(c);
    if (d < 0) break;
    // "3G" reads 3 and then stops at G, giving 3; "G3" stops at once and gives 0.
    value = value * 16 + d;
  }
  return value;
}
}  // namespace

platform::Color Utility::colorWithHexString(const std::string& text) {
  // The text is trimmed and upper-cased first, so " 0xab12cd " and "AB12CD" read alike.
  std::u16string s = txt::toUtf16(txt::toUpperAscii(txt::trim(text)));
  // Exactly six digits must remain once a 0X prefix is removed: "0XABC" fails here, "ABCDEFF"
  // fails at the size check below, and both give black.
  if (s.size() < 6) return platform::Color::black();
  if (s.rfind(u"0X", 0) == 0) s.erase(0, 2);
  if (s.size() != 6) return platform::Color::black();
  const std::u16string_view v(s);
  // Each pair reads as 0 to 255: "0A0B0C" gives 10, 11 and 12. A pair with no hex digit reads as
  // 0, so "ZZ0000" gives black.
  return colorFromR(readHexPair(v.substr(0, 2)), readHexPair(v.substr(2, 2)), readHexPair(v.substr(4, 2)));
}

platform::Color Utility::colorFromR(double red, double green, double blue) {
  // The components are on the 0-255 scale, and alpha is always 1.
  return platform::Color::rgb255(red, green, blue, 1.0);
}

// ---- Null-safe reply values

const nlohmann::json& Utility::valueForKey(const nlohmann::json& dictionary, const std::string& key) {
  return ReplyValue::at(dictionary, key);
}

std::string Utility::legalString(const nlohmann::json& value) {
  // Null and discarded values both give the empty text.
  if (value.is_null() || value.is_discarded()) return "";
  // A real number, list or dictionary passes as its own description.
  if (value.is_number_float() || value.is_structured()) return value.dump();
  // Strings, integers and booleans go through wholeText: 7 gives "7" and true gives "1"; a kind
  // that wholeText refuses gives "".
  return ReplyValue::wholeText(value).value_or("");
}

std::int64_t Utility::legalInt(const nlohmann::json& value) { return ReplyValue::integer(value); }

bool Utility::isLegalString(const nlohmann::json& value) {
  // A blank text such as " " passes; only the empty text is refused.
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// ---- Checks and numbers

std::vector<platform::RegexMatch> Utility::runRegEx(const std::string& pattern, const std::string& text) {
  // A pattern that fails to compile gives no matches rather than an error.
  return platform::Regex::matches(pattern, text, true).value_or(std::vector<platform::RegexMatch>{});
}

bool Utility::verifyString(const std::string& text, const std::string& pattern) {
  const auto found = runRegEx(pattern, text);
  // The single match must be as long as the whole text: with "1[0-9]{10}", the text "12345678901x"
  // matches 11 characters out of 12, so the check is false.
  return found.size() == 1 && found[0].length == txt::length(text);
}

bool Utility::isMobileNumber(const std::string& text) { return verifyString(text, "1[0-9]{10}"); }

std::int64_t Utility::ceilIntFromNumber(std::int64_t a, std::int64_t b) {
  // A page count over nothing is no pages, not a division fault.
  if (b == 0) return 0;
  // Division truncates toward zero, so one is added only when there is a remainder and the signs
  // agree: 7/2 gives 3 and then 4; -7/2 gives -3, which is already the ceiling, and stays.
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) == (b < 0))) ++q;
  return q;
}

int Utility::CountWord(const std::string& text) {
  int count = 1;
  // Each UTF-16 unit adds one for each of its non-zero bytes: 'a' (0x0061) adds 1, and a unit with
  // both bytes set adds 2. "ab" gives 3.
  for (char16_t u : txt::toUtf16(text)) count += ((u & 0xFF) != 0) + ((u >> 8) != 0);
  return count;
}

// The test is plain containment, so "xhttpy" passes.
bool Utility::isValidURLString(const std::string& text) { return txt::containsCaseInsensitive(text, "http"); }

std::string Utility::getRoleName(std::int64_t role) {
  if (role == 1) return "老板";
  if (role == 2) return "管理层";
  return "员工";
}

// ---- Time

double Utility::curTimeinterval() { return platform::Clock::now(); }

std::string Utility::curTimeintervalStr() { return txt::formatDouble(curTimeinterval()); }

double Utility::timeintervalSinceTI(double t) { return curTimeinterval() - t; }

std::string Utility::timeStringFromFormatWithTI(const std::string& pattern, double t) {
  return platform::dates::format(pattern, t);
}

std::string Utility::timeStringFromFormatWithDate(const std::string& pattern, double date) {
  const std::string formatted = platform::dates::format(txt::replaceAll(pattern, "T", " "), date);
  return txt::replaceAll(formatted, " ", "T");
}

std::optional<double> Utility::dateFromDateStr(const std::string& text, const std::string& pattern) {
  if (text.empty() || pattern.empty()) return std::nullopt;
  return platform::dates::parse(pattern, text);
}

std::string Utility::DateStringTI(double t) {
  const double now = curTimeinterval();
  const std::string today = platform::dates::format("yyyy-MM-dd", now);
  // Formatting now as a day and parsing it back gives the start of today in the device zone; if
  // the parse fails, now is used in its place.
  const double midnight = platform::dates::parse("yyyy-MM-dd", today).value_or(now);
  // Times after the start of today count as today, and those within the last hour give "刚刚".
  if (midnight < t) return now < t + 3600 ? "刚刚" : "今天";
  // Each 86400 seconds before the start of today is one calendar day back: 23:00 yesterday is
  // midnight minus 3600, which passes this test.
  if (midnight < t + 86400) return "昨天";
  if (midnight < t + 172800) return "前天";
  // From here on the steps are counted from now, not from midnight. At noon, a time 2.5 days back
  // fails the 前天 test, since midnight equals t + 172800, and gives "三天前".
  if (now < t + 259200) return "三天前";
  if (now < t + 345600) return "四天前";
  if (now < t + 432000) return "五天前";
  if (now < t + 518400) return "六天前";
  // Six days or more before now shows month and day only.
  return platform::dates::format("MM-dd", t);
}

namespace {
// The calendar day is the device's: a day test in UTC put times between midnight and
// the zone's offset on the wrong day.
bool isToday(double t) {
  return platform::dates::format("yyyy-MM-dd", t) == platform::dates::format("yyyy-MM-dd", Utility::curTimeinterval());
}
}  // namespace

std::string Utility::literalStringTI(double t) {
  return platform::dates::format(isToday(t) ? "HH:mm" : "MM-dd", t);
}

std::string Utility::MDHMliteralStringTI(double t) {
  // The hh field here is the 12-hour clock, where literalStringTI uses HH.
  return platform::dates::format(isToday(t) ? "hh:mm:ss" : "MM-dd hh:mm", t);
}

std::string Utility::dateFromDateStr(const std::string& text) {
  // Both answers read up to position 16 ("yyyy-MM-dd HH:mm"); anything shorter is not a
  // server time and is shown as it came.
  if (txt::length(text) < 16) return text;
  const std::string s = txt::replaceAll(text, "T", " ");
  // Positions start at 0: 0-9 hold the day, 11-15 the time, and 5-15 "MM-dd HH:mm".
  const std::string day = txt::substring(s, 0, 10);
  const double now = curTimeinterval();
  if (day == platform::dates::format("yyyy-MM-dd", now)) return txt::substring(s, 11, 5);
  // Yesterday is taken as the day that now minus 86400 seconds falls on.
  if (day == platform::dates::format("yyyy-MM-dd", now - 86400)) return "昨天";
  return txt::substring(s, 5, 11);
}

std::string Utility::getMTimeFromDate(double date) {
  const auto parts = txt::split(platform::dates::format("yyyy-M-dd", date), "-");
  // Fewer than three pieces means the formatted text was unusable, and the result is empty.
  if (parts.size() < 3) return "";
  // The M field is unpadded and dd is not: a year Y, month 3 and day 7 give Y-1911, "3" and "07"
  // joined together.
  return txt::formatInt(txt::intValue(parts[0]) - 1911) + parts[1] + parts[2];
}

// ---- Label styles

namespace {
// The font is set by family name and point size, and the colour comes from the six-digit hex text.
void style(platform::ui::Label& label, const char* font, double size, const char* hex) {
  label.setFont(platform::Font(font, size));
  label.setTextColor(Utility::colorWithHexString(hex));
}
}  // namespace

void Utility::setWhite16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 16, "ffffff"); }
void Utility::setWhite13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "ffffff"); }
void Utility::setRed13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "f26464"); }
void Utility::setRed16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 16, "f26464"); }
void Utility::setTitle16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 16, "474747"); }
void Utility::setGreend15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 15, "8b9da9"); }
void Utility::setBlack15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana-Bold", 15, "474747"); }
void Utility::setGray15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 15, "7c7c7c"); }
void Utility::setGray13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "7c7c7c"); }
void Utility::setGray12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 12, "7c7c7c"); }
void Utility::setGray10ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 10, "7c7c7c"); }
void Utility::setGray9ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 9, "7c7c7c"); }
void Utility::setGrayTwo13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "a1a1a1"); }
void Utility::set6a_16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 16, "6a6a6a"); }
void Utility::set6a_15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 15, "6a6a6a"); }
void Utility::set6a_12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 12, "6a6a6a"); }
void Utility::seta1_16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 16, "a1a1a1"); }
void Utility::seta1_15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 15, "a1a1a1"); }
void Utility::seta1_13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "a1a1a1"); }
void Utility::seta1_12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 12, "a1a1a1"); }
void Utility::seta1_10ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 10, "a1a1a1"); }
void Utility::setc4_13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "7c7c7c"); }
void Utility::setc4_12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 12, "7c7c7c"); }
void Utility::set47_16ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 18, "474747"); }
void Utility::set47_15ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 15, "474747"); }
void Utility::set47_14ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 14, "474747"); }
void Utility::set47_13ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 13, "474747"); }
void Utility::set47_12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana", 12, "474747"); }
void Utility::setBlack12ForUiLabel(platform::ui::Label& l) { style(l, "Verdana-Bold", 12, "474747"); }

bool Utility::isIpad() {
  return platform::ui::Device::current().userInterfaceIdiom() == platform::ui::UserInterfaceIdiom::Pad;
}

platform::Image Utility::imageNamedWithiPhone5(const std::string& name, const std::string& type) {
  const auto mode = platform::ui::Device::current().currentModeSize();
  // The test is on the mode size in pixels; any other size reads the plain name.
  const bool tallPhone = mode.width == 640 && mode.height == 1136;
  const std::string file = (tallPhone ? name + "-568h@2x" : name) + "." + (type.empty() ? "png" : type);
  // The file is read from the images folder under the resource path on each call.
  return platform::Image::fromFile(platform::Sandbox::resourcePath() + "/images/" + file);
}
