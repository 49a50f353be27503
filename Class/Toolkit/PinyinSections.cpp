/*
 * Takes the first character of a UTF-8 text and reads lists of texts as pinyin. PinyinReader runs
 * a conversion at once or on a queue, and delivers only the result of its newest request.
 */
#include "Toolkit/PinyinSections.h"

#include <utility>

#include "platform/foundation/pinyin.h"
#include "platform/foundation/serial_queue.h"

namespace PinyinSections {

std::string firstCharacter(const std::string& text) {
  if (text.empty()) return {};
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte gives the length: "张" starts with 0xE5, so it takes three bytes. A stray
  // continuation byte counts as one.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.substr(0, std::min(length, text.size()));
}

std::vector<std::string> namesToPinyin(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const auto& n : names) out.push_back(platform::pinyin::fromName(n));
  return out;
}

std::vector<std::string> textsToPinyin(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(platform::pinyin::fromText(t));
  return out;
}

}  // namespace PinyinSections

void PinyinReader::read(std::vector<std::string> texts, Convert convert, std::weak_ptr<const void> owner, Done done) {
  const std::uint64_t reading = ++reads_;
  if (platform::pinyin::isReady()) {
    // Clearing pending_ makes the completion of any earlier queued read drop its result.
    pending_ = 0;
    done(convert(texts));
    return;
  }
  // Only plain texts go to the queue; the records they came from stay on the main thread.
  pending_ = reading;
  platform::SerialQueue::named(queueName_)
      .async<std::vector<std::string>>([texts = std::move(texts), convert] { return convert(texts); }, std::move(owner),
                                       [this, reading, done = std::move(done)](std::vector<std::string> read) {
                                         // Each call takes a new number from reads_. A later
                                         // read() changes pending_, so this older result is
                                         // discarded.
                                         if (reading != pending_) return;
                                         pending_ = 0;
                                         done(std::move(read));
                                       });
}
