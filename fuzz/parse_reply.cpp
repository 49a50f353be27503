// A reply body through Manager::parseJsonData: parsed once, written to the debug log with
// its secrets masked. Checks that no secret value reaches the log line.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Core/Manager.h"
#include "platform/foundation/log.h"
#include "platform/foundation/text.h"
#include "support.h"

using fuzzsupport::require;

namespace {

bool isSecretKey(const std::string& key) {
  const std::string k = platform::text::toLowerAscii(key);
  for (const char* word : {"sessioncode", "password", "token", "index"})
    if (k.find(word) != std::string::npos) return true;
  return false;
}

// Every text of the value (keys included), each marked secret when it sits under a secret
// key; walked without recursion, as the value may be deep.
void collectTexts(const nlohmann::json& root, std::vector<std::string>& secret, std::vector<std::string>& plain) {
  std::vector<std::pair<const nlohmann::json*, bool>> todo{{&root, false}};
  while (!todo.empty()) {
    auto [value, underSecret] = todo.back();
    todo.pop_back();
    if (value->is_string()) {
      (underSecret ? secret : plain).push_back(value->get<std::string>());
    } else if (value->is_object()) {
      for (auto it = value->begin(); it != value->end(); ++it) {
        (underSecret ? secret : plain).push_back(it.key());
        todo.emplace_back(&it.value(), underSecret || (isSecretKey(it.key()) && !it.value().is_null()));
      }
    } else if (value->is_array()) {
      for (const auto& v : *value) todo.emplace_back(&v, underSecret);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::setUpOnce();
  const std::string body(fuzzsupport::asText(data, size));
  std::string logged;
  auto previous = platform::Log::setSink([&](const std::string& line) { logged += line; });
  const auto parsed = Manager::parseJsonData(body);
  platform::Log::setSink(std::move(previous));

  require(!parsed || parsed->is_object() || parsed->is_array(), "a reply that is no object or array was accepted");
  if (!parsed) return 0;

  std::vector<std::string> secret, plain;
  collectTexts(*parsed, secret, plain);
  for (const auto& s : secret) {
    // A secret shown as "***", or equal to some text that may be shown, proves nothing.
    if (s.size() < 4 || s == "***" || std::find(plain.begin(), plain.end(), s) != plain.end()) continue;
    const std::string quoted = nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    require(logged.find(quoted) == std::string::npos, "a secret value reached the log");
  }
  return 0;
}
