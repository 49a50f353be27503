/*
 * Turns UTF-8 text into ASCII pinyin, replacing each Han character with its transliterated
 * syllable and keeping every other byte. The two ICU transliterators are created once on the
 * "pinyin" serial queue, started by prepare(). Conversion blocks on a shared future until that
 * set-up is done, but only once it meets a Han character. Syllables are memoized per character and
 * per mode, under the engine's mutex.
 */
#include "platform/foundation/pinyin.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "platform/foundation/log.h"
#include "platform/foundation/serial_queue.h"

namespace platform::pinyin {

namespace {

// The two transliterators and what they gave so far. ICU's transliterators are not safe
// to use from two threads at once, so everything after set-up goes through the mutex.
struct Engine {
  std::unique_ptr<icu::Transliterator> text, surname;
  std::mutex mutex;
  std::unordered_map<UChar32, std::string> textMemo, surnameMemo;
};

// Null on failure, and conversion then leaves each character as it is.
std::unique_ptr<icu::Transliterator> make(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString(id, -1, US_INV), UTRANS_FORWARD, status));
  if (U_FAILURE(status)) {
    Log::error(std::string("pinyin: no transliterator ") + id + ": " + u_errorName(status));
    return nullptr;
  }
  return t;
}

struct SetUp {
  std::once_flag started;
  std::promise<void> done;
  // Made together with the promise, so isReady() can poll it before prepare() has ever run.
  std::shared_future<void> ready = done.get_future().share();
  Engine engine;
};

SetUp& setUp() {
  static SetUp s;
  return s;
}

Engine& readyEngine() {
  waitUntilReady();
  return setUp().engine;
}

bool isHan(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  return uscript_getScript(c, &status) == USCRIPT_HAN && U_SUCCESS(status);
}

void appendCodePoint(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, c, error);
  if (!error) out.append(buffer, static_cast<std::size_t>(length));
}

// One character's syllable, upper-case first; a character with no reading stays itself.
const std::string& syllable(Engine& e, UChar32 c, bool asSurname) {
  auto& memo = asSurname ? e.surnameMemo : e.textMemo;
  if (auto it = memo.find(c); it != memo.end()) return it->second;
  std::string out;
  icu::Transliterator* t = asSurname ? e.surname.get() : e.text.get();
  if (t) {
    icu::UnicodeString s(c);
    t->transliterate(s);
    s.trim();
    s.toUTF8String(out);
  }
  // An empty result, or one with any non-ASCII byte, means no reading, and the character itself is
  // stored. Otherwise "zhang" becomes "Zhang".
  const bool ascii = !out.empty() && std::all_of(out.begin(), out.end(), [](char ch) {
    return static_cast<unsigned char>(ch) < 0x80;
  });
  if (!ascii) {
    out.clear();
    appendCodePoint(out, c);
  } else if (out[0] >= 'a' && out[0] <= 'z') {
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  }
  // The returned reference stays valid while the lock is held, since unordered_map references
  // survive rehashing.
  return memo.emplace(c, std::move(out)).first->second;
}

std::string convert(std::string_view utf8, bool firstAsSurname) {
  std::string out;
  if (utf8.empty()) return out;
  out.reserve(utf8.size() * 2);
  Engine* e = nullptr;
  std::unique_lock<std::mutex> lock;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  bool first = true;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    // U8_NEXT yields a negative c for an ill-formed sequence.
    if (c < 0 || !isHan(c)) {
      // Anything but a Chinese character is kept byte for byte, broken sequences included.
      out.append(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    } else {
      // Taken at the first Han character only, so text without one never waits for set-up; the
      // lock is then held until the whole string is converted.
      if (!e) {
        e = &readyEngine();
        lock = std::unique_lock<std::mutex>(e->mutex);
      }
      out += syllable(*e, c, firstAsSurname && first);
    }
    // Cleared after the first code point whatever it is, so the surname reading applies only when
    // the name starts with a Han character.
    first = false;
  }
  return out;
}

}  // namespace

void prepare() {
  SetUp& s = setUp();
  std::call_once(s.started, [&s] {
    SerialQueue::named("pinyin").async([&s] {
      s.engine.text = make("Han-Latin; Latin-ASCII");
      s.engine.surname = make("Han-Latin/Names; Latin-ASCII");
      s.done.set_value();
    });
  });
}

bool isReady() {
  return setUp().ready.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void waitUntilReady() {
  prepare();
  setUp().ready.wait();
}

std::string fromText(std::string_view text) { return convert(text, false); }

std::string fromName(std::string_view name) { return convert(name, true); }

}  // namespace platform::pinyin
