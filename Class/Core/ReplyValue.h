#pragma once
// The one set of null-safe readers of reply values. A value may be missing, JSON null, or
// of another kind than expected (a number sent as text, a flag as a number); each reader
// says what it gives then, never throws and never converts out of range. `Manager::get*`
// and `Utility::legal*` / `valueForKey` are these readers under the names the rest of the
// client calls them by.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class ReplyValue {
 public:
  ReplyValue() = delete;

  // The value under `key`; nullptr when the key is missing or `dictionary` is no object.
  static const nlohmann::json* find(const nlohmann::json& dictionary, std::string_view key);
  // The same, with null standing for a missing key.
  static const nlohmann::json& at(const nlohmann::json& dictionary, std::string_view key);

  // A whole number as decimal text: fractions are cut; a number beyond 64 bits keeps its
  // own digits. A text as itself, a truth value as "1" or "0"; nothing for the rest.
  static std::optional<std::string> wholeText(const nlohmann::json& value);
  // A number cut to a whole one and clamped to 64 bits, a text's leading number, a truth
  // value as 1 or 0; 0 for the rest.
  static std::int64_t integer(const nlohmann::json& value);
  // The same clamped to 32 bits (record fields of that size).
  static std::int32_t integer32(const nlohmann::json& value);
  // A number's value, a text's leading number, a truth value as 1 or 0; 0 for the rest.
  static double real(const nlohmann::json& value);
  // A truth value, a non-zero number, a text starting (after blanks, a sign and zeros)
  // with Y, y, T, t or a digit 1-9; false for the rest.
  static bool truth(const nlohmann::json& value);
};
