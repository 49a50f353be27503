#include "platform/foundation/json.h"

namespace platform::json {

std::size_t nestingDepth(std::string_view text, std::size_t limit) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the text
      else if (c == '"') inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) {
          deepest = depth;
          if (deepest > limit) return deepest;
        }
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

nlohmann::json parse(std::string_view text, std::size_t maxDepth) {
  const auto notJson = [] { return nlohmann::json(nlohmann::json::value_t::discarded); };
  // The parser takes a NUL byte for the end of the input, so "{...}" followed by a NUL and
  // anything would pass as the value alone. A NUL has no place anywhere in a JSON text
  // (inside a string it must be escaped), so a text holding one is not JSON.
  if (text.find('\0') != std::string_view::npos) return notJson();
  // The lexer reads texts exactly as nestingDepth skips them, so a text that passes here
  // cannot nest deeper once parsed.
  if (nestingDepth(text, maxDepth) > maxDepth) return notJson();
  return nlohmann::json::parse(text, nullptr, false);
}

}  // namespace platform::json
