#pragma once
// Class-level helpers that every part of the client uses: the digest and escaping behind
// the request signature, colours from hex texts, null-safe readers of reply values,
// pattern checks, role names, date texts and the shared label styles. No state; every
// operation runs on any thread.
//
// Missing values. A reply value arrives as `nlohmann::json`. A key the reply lacks and a
// key holding JSON null are both represented by a null json (read keys with `valueForKey`,
// which never throws and gives null for a missing key or a value that is no object); the
// null-safe readers treat the two alike. Texts the client holds itself are `std::string`,
// where a missing text is the empty text; where "nothing" is a possible result, the
// result is a `std::optional`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/regex.h"
#include "platform/graphics/color.h"
#include "platform/graphics/image.h"

namespace platform::ui {
class Label;
}

class Utility {
 public:
  Utility() = delete;

  // ---- Digest and escaping
  // MD5 of the UTF-8 bytes as 32 lower-case hex digits; nothing for an empty text.
  static std::optional<std::string> stringFromMD5(const std::string& text);
  // The same digest; an empty text gives the digest of no bytes.
  static std::string md5(const std::string& text);
  // Percent-escapes every UTF-8 byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper case).
  static std::string encodeURL(const std::string& text);

  // ---- Colours
  static platform::Color colorWithHexString(const std::string& text);
  static platform::Color colorFromR(double red, double green, double blue);

  // ---- Null-safe reply values (ReplyValue's readers under the names the client uses)
  // The value under `key` of a reply dictionary; null when the key is missing or
  // `dictionary` is no object.
  static const nlohmann::json& valueForKey(const nlohmann::json& dictionary, const std::string& key);
  // The text itself; "" for missing or null; a number as its decimal text.
  static std::string legalString(const nlohmann::json& value);
  static std::string legalString(const std::string& value) { return value; }
  static std::string legalString(const char* value) { return value ? std::string(value) : std::string(); }
  static std::string legalString(const std::optional<std::string>& value) { return value.value_or(""); }
  // 0 for missing or null; the integer value of a number (cut, clamped to 64 bits) or of a
  // text's leading digits.
  static std::int64_t legalInt(const nlohmann::json& value);
  // True for a text of at least one character (blanks count); false for missing, null,
  // the empty text and anything that is not a text.
  static bool isLegalString(const nlohmann::json& value);
  static bool isLegalString(const std::string& value) { return !value.empty(); }
  static bool isLegalString(const char* value) { return value && *value; }
  static bool isLegalString(const std::optional<std::string>& value) { return value && !value->empty(); }

  // ---- Checks and numbers
  // Every match of the pattern (case-insensitive) over the whole text; none when the
  // pattern does not compile.
  static std::vector<platform::RegexMatch> runRegEx(const std::string& pattern, const std::string& text);
  // True when the pattern matches exactly once and that match covers the whole text.
  static bool verifyString(const std::string& text, const std::string& pattern);
  // A "1" followed by exactly ten decimal digits, nothing else.
  static bool isMobileNumber(const std::string& text);
  // a / b rounded up (page counts); 0 when b is 0.
  static std::int64_t ceilIntFromNumber(std::int64_t a, std::int64_t b);
  // One more than the non-zero bytes of the text's UTF-16 form.
  static int CountWord(const std::string& text);
  // True when the text contains "http" in any letter case; a missing (empty) text is not.
  static bool isValidURLString(const std::string& text);

  // ---- Roles: 1 "老板", 2 "管理层", anything else "员工".
  static std::string getRoleName(std::int64_t role);

  // ---- Time: seconds since 1970; formatting in the device time zone and locale. A date
  // is its seconds since 1970.
  static double curTimeinterval();
  static std::string curTimeintervalStr();
  static double dateFromTI(double t) { return t; }
  static double timeintervalForDate(double date) { return date; }
  static double timeintervalSinceTI(double t);
  static std::string timeStringFromFormatWithTI(const std::string& pattern, double t);
  // Every "T" of the pattern is formatted as a space, and every space of the result then
  // becomes "T".
  static std::string timeStringFromFormatWithDate(const std::string& pattern, double date);
  // Nothing when the text does not parse with the pattern (or either is empty).
  static std::optional<double> dateFromDateStr(const std::string& text, const std::string& pattern);
  // "刚刚", "今天", "昨天", "前天", "三天前" .. "六天前", else "MM-dd".
  static std::string DateStringTI(double t);
  // "HH:mm" when t lies on today's calendar day (device time zone), else "MM-dd".
  static std::string literalStringTI(double t);
  // "hh:mm:ss" when t lies on today's calendar day (device time zone), else "MM-dd hh:mm".
  static std::string MDHMliteralStringTI(double t);
  // For "yyyy-MM-ddTHH:mm...": "HH:mm" today, "昨天" yesterday, else "MM-dd HH:mm"; a text
  // too short to hold those positions comes back unchanged.
  static std::string dateFromDateStr(const std::string& text);
  // Year minus 1911, month and day run together ("yyyy-M-dd" pieces), e.g. "115310".
  static std::string getMTimeFromDate(double date);

  // ---- Device and package images.
  // YES on a tablet.
  static bool isIpad();
  // An image file of the application package, read afresh (no cache). An empty type means
  // "png"; on a 640 x 1136 display the "-568h@2x" variant of the name is read. A null image
  // when the file is missing.
  static platform::Image imageNamedWithiPhone5(const std::string& name, const std::string& type);

  // ---- Label styles: font and text colour of the shared looks.
  static void setWhite16ForUiLabel(platform::ui::Label& label);
  static void setWhite13ForUiLabel(platform::ui::Label& label);
  static void setRed13ForUiLabel(platform::ui::Label& label);
  static void setRed16ForUiLabel(platform::ui::Label& label);
  static void setTitle16ForUiLabel(platform::ui::Label& label);
  static void setGreend15ForUiLabel(platform::ui::Label& label);
  static void setBlack15ForUiLabel(platform::ui::Label& label);
  static void setGray15ForUiLabel(platform::ui::Label& label);
  static void setGray13ForUiLabel(platform::ui::Label& label);
  static void setGray12ForUiLabel(platform::ui::Label& label);
  static void setGray10ForUiLabel(platform::ui::Label& label);
  static void setGray9ForUiLabel(platform::ui::Label& label);
  static void setGrayTwo13ForUiLabel(platform::ui::Label& label);
  static void set6a_16ForUiLabel(platform::ui::Label& label);
  static void set6a_15ForUiLabel(platform::ui::Label& label);
  static void set6a_12ForUiLabel(platform::ui::Label& label);
  static void seta1_16ForUiLabel(platform::ui::Label& label);
  static void seta1_15ForUiLabel(platform::ui::Label& label);
  static void seta1_13ForUiLabel(platform::ui::Label& label);
  static void seta1_12ForUiLabel(platform::ui::Label& label);
  static void seta1_10ForUiLabel(platform::ui::Label& label);
  static void setc4_13ForUiLabel(platform::ui::Label& label);
  static void setc4_12ForUiLabel(platform::ui::Label& label);
  // Size 18, not 16: the look every screen was laid out with.
  static void set47_16ForUiLabel(platform::ui::Label& label);
  static void set47_15ForUiLabel(platform::ui::Label& label);
  static void set47_14ForUiLabel(platform::ui::Label& label);
  static void set47_13ForUiLabel(platform::ui::Label& label);
  static void set47_12ForUiLabel(platform::ui::Label& label);
  static void setBlack12ForUiLabel(platform::ui::Label& label);
};
