#include "platform/foundation/regex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {

std::optional<std::vector<RegexMatch>> Regex::matches(const std::string& pattern, const std::string& text,
                                                      bool caseInsensitive) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  icu::RegexMatcher m(icu::UnicodeString::fromUTF8(pattern), input, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0,
                      status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<RegexMatch> out;
  while (m.find(status) && U_SUCCESS(status)) {
    RegexMatch r;
    const int32_t start = m.start(status);
    const int32_t end = m.end(status);
    r.location = static_cast<std::size_t>(start);
    r.length = static_cast<std::size_t>(end - start);
    input.tempSubStringBetween(start, end).toUTF8String(r.text);
    for (int32_t g = 1; g <= m.groupCount(); ++g) {
      std::string gs;
      if (m.start(g, status) >= 0) m.group(g, status).toUTF8String(gs);
      r.groups.push_back(std::move(gs));
    }
    out.push_back(std::move(r));
    if (end == start && end >= input.length()) break;
  }
  return out;
}

std::string Regex::replace(const std::string& pattern, const std::string& text, const std::string& replacement) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexMatcher m(icu::UnicodeString::fromUTF8(pattern), icu::UnicodeString::fromUTF8(text), 0, status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString out = m.replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
  std::string s;
  out.toUTF8String(s);
  return s;
}

}  // namespace platform
