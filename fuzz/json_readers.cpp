// The null-safe readers of reply values (Manager::get*, Utility::legal*, valueForKey and
// the envelope readers) on every value of a parsed JSON text.
#include <cstdint>
#include <string>
#include <vector>

#include "Core/Manager.h"
#include "Core/Utility.h"
#include "support.h"

using fuzzsupport::require;

namespace {

bool isDecimal(const std::string& s) {
  std::size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

void readValue(const nlohmann::json& v) {
  const auto text = Manager::getString(v);
  if (v.is_string()) require(text && *text == v.get<std::string>(), "getString changed a text");
  if (v.is_null() || v.is_array() || v.is_object()) require(!text, "getString made a text of a null, list or dictionary");
  if (v.is_number()) {
    require(text && isDecimal(*text), "getString of a number is not a whole decimal number");
    // The sign survives: a positive number never reads as a negative one, nor the reverse.
    const double d = v.get<double>();
    if (d >= 1) require((*text)[0] != '-', "getString of a positive number reads negative");
    if (d <= -1) require((*text)[0] == '-', "getString of a negative number reads positive");
  }
  if (v.is_number_integer() && !v.is_number_unsigned())
    require(*text == v.dump(), "getString of a whole number is not its decimal text");

  const auto array = Manager::getArray(v);
  require(array.is_array() && (v.is_array() ? array.size() == v.size() : array.empty()), "getArray");
  const double d = Manager::getDouble(v);
  if (v.is_null()) require(d == -1000.0, "getDouble of null is not -1000");
  (void)Manager::getBoole(v);
  if (v.is_null()) require(!Manager::getBoole(v), "getBoole of null is true");

  const std::string legal = Utility::legalString(v);
  if (v.is_null()) require(legal.empty(), "legalString of null is not empty");
  if (v.is_string()) require(legal == v.get<std::string>(), "legalString changed a text");
  const std::int64_t n = Utility::legalInt(v);
  if (v.is_null()) require(n == 0, "legalInt of null is not 0");
  if (v.is_number_unsigned()) require(n >= 0, "legalInt of a positive number is negative");
  require(Utility::isLegalString(v) == (v.is_string() && !v.get<std::string>().empty()), "isLegalString");
}

void readKey(const nlohmann::json& dictionary, const std::string& key) {
  const nlohmann::json& v = Utility::valueForKey(dictionary, key);
  const bool present = dictionary.is_object() && dictionary.contains(key);
  require(present || v.is_null(), "valueForKey of a missing key is not null");
  const auto text = Manager::getString(dictionary, key);
  require(present ? text == Manager::getString(v) : !text, "getString(dictionary, key) disagrees with the value");
  require(Manager::getArray(dictionary, key) == Manager::getArray(v), "getArray(dictionary, key)");
  const double d = Manager::getDouble(dictionary, key);
  require(present ? (d == Manager::getDouble(v) || (d != d && Manager::getDouble(v) != Manager::getDouble(v)))
                  : d == 0.0,
          "getDouble(dictionary, key)");
  require(Manager::getBoole(dictionary, key) == (present && Manager::getBoole(v)), "getBoole(dictionary, key)");
  readValue(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::setUpOnce();
  const std::string body(fuzzsupport::asText(data, size));
  // Objects and arrays as replies are parsed (the readers never see a value the reply path
  // refused); a lone number or text as it stands, to reach every reader with every kind.
  auto parsed = Manager::parseJsonData(body);
  if (!parsed) {
    auto scalar = nlohmann::json::parse(body, nullptr, false);
    if (scalar.is_discarded() || scalar.is_structured()) return 0;
    parsed = std::move(scalar);
  }
  const nlohmann::json& root = *parsed;

  // The envelope readers on whatever came.
  const auto code = Manager::errorCodeOf(root);
  require(Manager::getloginFail(root) == (code == 1), "getloginFail disagrees with the error code");
  require(!Manager::messageOf(root, "fallback").empty(), "messageOf gave an empty text");
  if (!root.is_object() || !root.contains("errorcode")) require(code == 0, "a missing errorcode is not 0");

  // Every value at every depth (up to a bound, to keep inputs fast), with its own keys and
  // the envelope's keys whether present or not.
  std::vector<const nlohmann::json*> todo{&root};
  for (int visited = 0; !todo.empty() && visited < 512; ++visited) {
    const nlohmann::json& v = *todo.back();
    todo.pop_back();
    readValue(v);
    std::vector<std::string> keys = {"errorcode", "msg", "ret", "id", ""};
    if (v.is_object())
      for (auto it = v.begin(); it != v.end(); ++it) keys.push_back(it.key());
    for (const auto& key : keys) readKey(v, key);
    if (v.is_structured())
      for (const auto& child : v) todo.push_back(&child);
  }
  return 0;
}
