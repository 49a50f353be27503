#pragma once
// The one emoticon table of the client: the pad's emoticons in pad order (resource
// "emotion.json", an array of {"desc": name}) and the picture of each code "(name)"
// (resource "emotionDic.json"). The rich text draws codes with the pictures named here and
// the emoticon pad inserts the codes made here, so both always agree. Each resource is
// read on first use; the table is read-only afterwards and safe from any thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class EmotionLib {
 public:
  // The single table (made on first use).
  static std::shared_ptr<EmotionLib> lib();

  // The code "(name)" of the emoticon at `index` in pad order; nothing outside the table.
  std::optional<std::string> descForIndex(long long index) const;
  // The picture name of a code such as "(微笑)"; nothing for a code of no emoticon.
  std::optional<std::string> imageNameForEmotion(const std::string& code) const;
  // Every code in pad order.
  const std::vector<std::string>& codes() const;
  std::size_t count() const { return emotions().size(); }

  // The two resources as read (an empty array or object when missing or malformed).
  const nlohmann::json& emotions() const;
  const nlohmann::json& emotionDic() const;

 private:
  EmotionLib() = default;
};
