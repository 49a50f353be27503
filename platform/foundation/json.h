#pragma once
// Reading JSON from outside the program (server replies, stored files) safely: nesting
// deeper than kMaxDepth is not accepted, so no later copy, walk or print of a parsed value
// can run out of stack however the text was made.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform::json {

// Far deeper than any reply or file of this client nests.
constexpr std::size_t kMaxDepth = 256;

// The parsed value, or a discarded value (`is_discarded()`) when the text is not JSON (one
// value, nothing after it but whitespace) or nests arrays and objects deeper than
// `maxDepth`. Never throws.
nlohmann::json parse(std::string_view text, std::size_t maxDepth = kMaxDepth);

// How deep arrays and objects nest in the text, counted without recursion and stopping
// once past `limit` (texts are skipped, escapes included). Not a validity check.
std::size_t nestingDepth(std::string_view text, std::size_t limit);

}  // namespace platform::json
