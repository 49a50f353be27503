#pragma once
// People grouped into sections by a key read from the pinyin of their names (the staff
// picker, the address book), and the reading itself done so that the main thread never
// waits for the pinyin tables: at once when they are ready, else on a queue of the
// screen's own, the newest reading superseding one still under way.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Sections: `keyArray` in display order, each key's members in the order received.
template <class T>
struct NameSections {
  std::map<std::string, std::vector<std::shared_ptr<T>>> groups;
  std::vector<std::string> keyArray;

  // A section's key and rows, and the member at a row: nothing, 0 and null out of range.
  std::optional<std::string> keyAt(int section) const {
    if (section < 0 || section >= static_cast<int>(keyArray.size())) return std::nullopt;
    return keyArray[static_cast<std::size_t>(section)];
  }
  const std::vector<std::shared_ptr<T>>* rowsIn(int section) const {
    const auto key = keyAt(section);
    if (!key) return nullptr;
    const auto it = groups.find(*key);
    return it == groups.end() ? nullptr : &it->second;
  }
  int rowCount(int section) const {
    const auto* rows = rowsIn(section);
    return rows ? static_cast<int>(rows->size()) : 0;
  }
  std::shared_ptr<T> at(int section, int row) const {
    const auto* rows = rowsIn(section);
    return rows && row >= 0 && row < static_cast<int>(rows->size()) ? (*rows)[static_cast<std::size_t>(row)] : nullptr;
  }
};

namespace PinyinSections {

// The first character of a UTF-8 text, whole (a character outside the basic plane is
// never split into half a pair); empty for an empty text.
std::string firstCharacter(const std::string& text);
// Each text read as a person's name (surname readings first), or as plain text.
std::vector<std::string> namesToPinyin(const std::vector<std::string>& names);
std::vector<std::string> textsToPinyin(const std::vector<std::string>& texts);

// `items[i]` goes under `keys[i]` (none: left out), in the order given; the keys sorted by
// `less`.
template <class T, class Less = std::less<>>
NameSections<T> group(const std::vector<std::shared_ptr<T>>& items,
                      const std::vector<std::optional<std::string>>& keys, Less less = {}) {
  NameSections<T> out;
  const std::size_t n = std::min(items.size(), keys.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!keys[i]) continue;
    auto [it, made] = out.groups.try_emplace(*keys[i]);
    it->second.push_back(items[i]);
    if (made) out.keyArray.push_back(*keys[i]);
  }
  std::sort(out.keyArray.begin(), out.keyArray.end(), less);
  return out;
}

}  // namespace PinyinSections

// Reads texts as pinyin for one screen or view, which keeps it as a member (so the
// owner given to read() outlives it).
class PinyinReader {
 public:
  using Convert = std::vector<std::string> (*)(const std::vector<std::string>&);
  using Done = std::function<void(std::vector<std::string>)>;

  // `queueName`: the serial queue that reads while the tables are still being set up.
  explicit PinyinReader(std::string queueName) : queueName_(std::move(queueName)) {}

  // `done` gets convert(texts): at once when the tables are ready, else later on the main
  // thread, unless `owner` has died or a later read() came first.
  void read(std::vector<std::string> texts, Convert convert, std::weak_ptr<const void> owner, Done done);
  // True while a reading is under way off the main thread.
  bool isReading() const { return pending_ != 0; }

 private:
  std::string queueName_;
  std::uint64_t pending_ = 0;
  std::uint64_t reads_ = 0;
};
