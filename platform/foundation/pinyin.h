#pragma once
// Pinyin of Chinese text, for grouping and ordering people by name: each Chinese character
// becomes its syllable without tone marks and with an upper-case first letter ("曾小明" gives
// "ZengXiaoMing"); every other character stays as it is ("3号" gives "3Hao"). Built on ICU's
// transliterators, which take about a third of a second to set up: prepare() does that on a
// queue of its own, and a conversion asked for earlier waits only for what remains of it.
// Each character's syllable is worked out once and remembered.
//
// Set-up is not started when the application starts: most sessions never show a list
// grouped by name, and a start-up that shares the processor with a third of a second of
// dictionary loading is a slower start. Screens that will convert names call prepare() when
// they open, so set-up runs while their list is on its way from the server.
#include <string>
#include <string_view>

namespace platform::pinyin {

// Starts setting up off the main thread; later calls do nothing.
void prepare();
// Whether set-up has finished.
bool isReady();
// Blocks until set-up has finished (starting it when needed).
void waitUntilReady();

// Every Chinese character in its common reading.
std::string fromText(std::string_view text);
// A person's name: the first character in its reading as a surname (曾 "Zeng", 单 "Shan"),
// the rest as fromText reads them.
std::string fromName(std::string_view name);

}  // namespace platform::pinyin
