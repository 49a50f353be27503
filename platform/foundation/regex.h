#pragma once
// Regular expressions (ICU syntax). Positions count UTF-16 units.
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct RegexMatch {
  std::size_t location = 0;  // UTF-16 units
  std::size_t length = 0;
  std::string text;
  std::vector<std::string> groups;  // capture groups 1..n ("" when a group did not take part)
};

class Regex {
 public:
  // All non-overlapping matches over the whole text; nothing when the pattern is invalid.
  static std::optional<std::vector<RegexMatch>> matches(const std::string& pattern, const std::string& text,
                                                        bool caseInsensitive = false);
  static std::string replace(const std::string& pattern, const std::string& text,
                             const std::string& replacement);
  // Sets up what the first pattern of the process would (the library's shared tables,
  // several milliseconds): called on a queue at start-up, so the first screen finds it done.
  static void prepare();
};

}  // namespace platform
