/*
 * Each emoticon resource is read from the application package and parsed once, on first use, into
 * a function-local static. Every later call shares that value. The lookups work only from those
 * parsed values: a pad index becomes a code "(name)", a code becomes a picture name, and the code
 * list is built from the index lookup.
 */
#include "Toolkit/EmotionLib.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/json.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"

namespace {

// A resource of the application package read as JSON of the kind expected; anything else
// (missing, malformed, another kind) gives an empty value of that kind.
nlohmann::json readResource(const std::string& name, nlohmann::json::value_t kind) {
  const std::string path = platform::Sandbox::join(platform::Sandbox::resourcePath(), name);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  nlohmann::json value = platform::json::parse(body.str());
  // A parse failure or a value of another kind is logged and replaced by an empty array or object,
  // so callers can size, index and find without checking the type.
  if (value.is_discarded() || value.type() != kind) {
    platform::Log::error("emoticon resource unreadable: " + name);
    return nlohmann::json(kind);
  }
  return value;
}

}  // namespace

std::shared_ptr<EmotionLib> EmotionLib::lib() {
  // A function-local static is initialised once, even under concurrent first calls, and lives to
  // program exit.
  static const std::shared_ptr<EmotionLib> instance(new EmotionLib());
  return instance;
}

const nlohmann::json& EmotionLib::emotions() const {
  static const nlohmann::json list = readResource("emotion.json", nlohmann::json::value_t::array);
  return list;
}

const nlohmann::json& EmotionLib::emotionDic() const {
  static const nlohmann::json map = readResource("emotionDic.json", nlohmann::json::value_t::object);
  return map;
}

std::optional<std::string> EmotionLib::descForIndex(long long index) const {
  const nlohmann::json& list = emotions();
  // Negative indices are rejected before the cast to size_t, which would otherwise wrap them to
  // huge values.
  if (index < 0 || index >= static_cast<long long>(list.size())) return std::nullopt;
  const nlohmann::json& entry = list[static_cast<std::size_t>(index)];
  if (!entry.is_object()) return std::nullopt;
  const auto desc = entry.find("desc");
  if (desc == entry.end() || !desc->is_string()) return std::nullopt;
  // For example, an entry {"desc": "微笑"} gives "(微笑)".
  return "(" + desc->get<std::string>() + ")";
}

std::optional<std::string> EmotionLib::imageNameForEmotion(const std::string& code) const {
  const nlohmann::json& map = emotionDic();
  const auto it = map.find(code);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

const std::vector<std::string>& EmotionLib::codes() const {
  // Entries without a string "desc" are skipped, so this list can be shorter than count(), and its
  // positions then differ from pad indices.
  static const std::vector<std::string> all = [this] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < emotions().size(); ++i)
      if (auto code = descForIndex(static_cast<long long>(i))) out.push_back(*code);
    return out;
  }();
  return all;
}
