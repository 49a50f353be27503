/*
 * UTF-8 conversion and small string helpers that measure text in UTF-16 units. toUtf16 and toUtf8
 * convert by hand: invalid UTF-8 becomes U+FFFD one byte at a time, and an unpaired surrogate is
 * dropped on the way back. length counts UTF-16 units straight from the UTF-8 bytes, while
 * substring and unitAt convert the whole text on each call. The case helpers touch only ASCII
 * letters, and the number helpers use std::to_chars and std::from_chars, so no locale affects
 * their results.
 */
#include "platform/foundation/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace platform::text {

std::u16string toUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    // The lead byte sets the sequence length (0xxxxxxx, 110xxxxx, 1110xxxx, 11110xxx); a stray
    // continuation byte or a byte of 0xF8 or above falls to the last branch.
    if (c < 0x80) { cp = c; extra = 0; }
    else if ((c >> 5) == 0x6) { cp = c & 0x1F; extra = 1; }
    else if ((c >> 4) == 0xE) { cp = c & 0x0F; extra = 2; }
    else if ((c >> 3) == 0x1E) { cp = c & 0x07; extra = 3; }
    else { out.push_back(0xFFFD); ++i; continue; }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size()) { ok = false; break; }
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) { ok = false; break; }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // A cut or broken sequence gives one U+FFFD and restarts at the next byte, so the bytes E4 B8
    // followed by "a" give U+FFFD, U+FFFD, "a".
    if (!ok) { out.push_back(0xFFFD); ++i; continue; }
    i += extra + 1;
    // Above U+FFFF a surrogate pair is needed: U+1F600 minus 0x10000 is 0xF600, giving 0xD800+0x3D
    // = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string toUtf8(std::u16string_view s) {
  std::string out;
  // Three bytes per unit covers the worst case, because a surrogate pair takes two units and only
  // four bytes.
  out.reserve(s.size() * 3);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        ++i;
      } else {
        continue;  // a lone half of a pair is dropped
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      continue;
    }
    if (cp < 0x80) out.push_back(static_cast<char>(cp));
    else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::size_t length(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    // A lead byte of 0xF0 or above starts a four-byte sequence, which is two UTF-16 units; each
    // other non-continuation byte counts as one.
    n += (c >= 0xF0) ? 2 : 1;
  }
  return n;
}

std::string substring(std::string_view s, std::size_t start, std::size_t count) {
  // Each call converts the whole text, so looping over indexes with substring or unitAt costs time
  // quadratic in the length.
  auto u = toUtf16(s);
  if (start >= u.size()) return {};
  return toUtf8(std::u16string_view(u).substr(start, count));
}

char16_t unitAt(std::string_view s, std::size_t index) {
  auto u = toUtf16(s);
  return index < u.size() ? u[index] : 0;
}

namespace {
// Only ASCII whitespace counts, so trim keeps a no-break space or an ideographic space.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::string trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && isBlank(s[b])) ++b;
  while (e > b && isBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

std::string toUpperAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string toLowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool containsCaseInsensitive(std::string_view haystack, std::string_view needle) {
  // Only ASCII letters fold, so "É" does not match "é"; an empty needle always matches.
  return toLowerAscii(haystack).find(toLowerAscii(needle)) != std::string::npos;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  if (from.empty()) return s;
  std::size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again: replaceAll("aa", "a", "aa") gives "aaaa".
    pos += to.size();
  }
  return s;
}

std::vector<std::string> split(std::string_view s, std::string_view sep) {
  std::vector<std::string> out;
  // With a non-empty separator, n separators give n+1 parts: "" gives one empty part and ",a,"
  // gives "", "a", "".
  if (sep.empty()) {
    out.emplace_back(s);
    return out;
  }
  std::size_t start = 0;
  for (;;) {
    auto pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      out.emplace_back(s.substr(start));
      return out;
    }
    out.emplace_back(s.substr(start, pos - start));
    start = pos + sep.size();
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool endsWith(std::string_view s, std::string_view x) {
  return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

std::string formatInt(std::int64_t v) {
  char buf[32];
  // 32 bytes fit the longest int64, which is 20 characters with its sign.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string formatDouble(double v, int decimals) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The largest double has 309 integer digits; when the value and `decimals` do not fit in 400
  // bytes, to_chars fails and "0" is returned.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::int64_t longLongValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  std::int64_t v = 0;
  bool overflow = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Checked before multiplying so that v*10 + digit never passes INT64_MAX; later digits are
    // still consumed. "-9223372036854775808" reaches INT64_MIN through this overflow branch.
    if (v > (INT64_MAX - (s[i] - '0')) / 10) overflow = true;
    else v = v * 10 + (s[i] - '0');
  }
  if (overflow) return neg ? INT64_MIN : INT64_MAX;
  return neg ? -v : v;
}

std::int32_t intValue(std::string_view s) {
  auto v = longLongValue(s);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

double doubleValue(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  // from_chars accepts a leading minus but not a plus, hence the skip. A value out of double's
  // range, such as "1e999", fails and gives 0.
  if (i < s.size() && s[i] == '+') ++i;
  double v = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
  if (r.ec != std::errc()) return 0;
  return v;
}

bool isNumber(std::string_view s) {
  const std::string t = trim(s);
  if (t.empty()) return false;
  std::size_t i = (t[0] == '+') ? 1 : 0;
  double v = 0;
  auto r = std::from_chars(t.data() + i, t.data() + t.size(), v);
  // The number must end exactly at the end of the trimmed text, so "12abc" is false and " 1e3 " is
  // true.
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace platform::text
