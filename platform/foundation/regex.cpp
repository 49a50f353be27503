/*
 * Runs ICU regular expressions over UTF-8 text. Both matches and replace first get a compiled
 * pattern from compiled(), a per-thread cache keyed by pattern and flags, then convert the text to
 * an ICU UnicodeString, so match positions and lengths are UTF-16 offsets. An invalid pattern
 * gives no result from matches and the unchanged text from replace. prepare runs one trivial match
 * so the library's first-use cost is paid ahead of real callers.
 */
#include "platform/foundation/regex.h"

#include <map>
#include <memory>
#include <utility>

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

// Compiling a pattern costs far more than matching a short text, and callers use a handful
// of fixed patterns, so each thread keeps what it compiled. An invalid pattern is kept as
// null so it is not compiled again either.
const icu::RegexPattern* compiled(const std::string& pattern, uint32_t flags) {
  thread_local std::map<std::pair<std::string, uint32_t>, std::unique_ptr<icu::RegexPattern>> cache;
  auto key = std::make_pair(pattern, flags);
  auto it = cache.find(key);
  if (it == cache.end()) {
    // Clearing frees every cached pattern; a pointer handed out earlier stays usable only because
    // each caller finishes with it before the same thread calls compiled again.
    if (cache.size() >= 64) cache.clear();  // callers pass fixed patterns; stay bounded anyway
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> p(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), flags, status));
    if (U_FAILURE(status)) p.reset();
    it = cache.emplace(std::move(key), std::move(p)).first;
  }
  return it->second.get();
}

}  // namespace

std::optional<std::vector<RegexMatch>> Regex::matches(const std::string& pattern, const std::string& text,
                                                      bool caseInsensitive) {
  const icu::RegexPattern* compiledPattern = compiled(pattern, caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0);
  if (!compiledPattern) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::RegexMatcher> matcher(compiledPattern->matcher(input, status));
  if (U_FAILURE(status) || !matcher) return std::nullopt;
  icu::RegexMatcher& m = *matcher;
  std::vector<RegexMatch> out;
  while (m.find(status) && U_SUCCESS(status)) {
    RegexMatch r;
    const int32_t start = m.start(status);
    const int32_t end = m.end(status);
    r.location = static_cast<std::size_t>(start);
    r.length = static_cast<std::size_t>(end - start);
    input.tempSubStringBetween(start, end).toUTF8String(r.text);
    // start(g) is negative for a group that took no part, which leaves its entry empty, so groups
    // always holds one entry per capture group.
    for (int32_t g = 1; g <= m.groupCount(); ++g) {
      std::string gs;
      if (m.start(g, status) >= 0) m.group(g, status).toUTF8String(gs);
      r.groups.push_back(std::move(gs));
    }
    out.push_back(std::move(r));
    // An empty match at the very end of the input ends the loop: "x*" on "ab" gives empty matches
    // at 0, 1 and 2, and stops at 2.
    if (end == start && end >= input.length()) break;
  }
  return out;
}

std::string Regex::replace(const std::string& pattern, const std::string& text, const std::string& replacement) {
  // No flags here, so replace is always case-sensitive.
  const icu::RegexPattern* compiledPattern = compiled(pattern, 0);
  if (!compiledPattern) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
  std::unique_ptr<icu::RegexMatcher> m(compiledPattern->matcher(input, status));
  if (U_FAILURE(status) || !m) return text;
  // The replacement uses ICU's replacement syntax, so "$1" inserts group 1 and a literal dollar
  // sign must be escaped.
  icu::UnicodeString out = m->replaceAll(icu::UnicodeString::fromUTF8(replacement), status);
  std::string s;
  out.toUTF8String(s);
  return s;
}

void Regex::prepare() { matches("(.)+", "a"); }

}  // namespace platform
