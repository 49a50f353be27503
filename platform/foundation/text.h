#pragma once
// Text helpers. Texts are UTF-8; lengths and indexes count UTF-16 units, as the system
// always has. Numbers are formatted and read locale-free.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Length in UTF-16 units.
std::size_t length(std::string_view utf8);
// Substring by UTF-16 units (clamped to the text). A split surrogate pair is dropped.
std::string substring(std::string_view utf8, std::size_t start, std::size_t count = std::string::npos);
// UTF-16 unit at `index` (0 when out of range).
char16_t unitAt(std::string_view utf8, std::size_t index);

std::string trim(std::string_view s);  // spaces, tabs and line breaks at both ends
std::string toUpperAscii(std::string_view s);
std::string toLowerAscii(std::string_view s);
bool containsCaseInsensitive(std::string_view haystack, std::string_view needle);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);
std::vector<std::string> split(std::string_view s, std::string_view sep);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);

// "%d"
std::string formatInt(std::int64_t v);
// "%f": six decimals, "." as the decimal mark.
std::string formatDouble(double v, int decimals = 6);
// Leading blanks, optional sign, digits; stops at the first other character; 0 when there
// are no digits; clamped to 32 bits (like the platform's intValue).
std::int32_t intValue(std::string_view s);
std::int64_t longLongValue(std::string_view s);
// Leading blanks, then the longest number prefix; 0 when there is none.
double doubleValue(std::string_view s);
// True when the whole text (blanks trimmed) is a number.
bool isNumber(std::string_view s);

}  // namespace platform::text
