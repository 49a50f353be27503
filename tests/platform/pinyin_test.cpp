#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/pinyin.h"

namespace {

struct PinyinCase {
  const char* input;
  bool asName;
  const char* expected;
};

// Surnames with a reading of their own only as the first character of a name; what is not
// Chinese stays byte for byte (case, digits, punctuation, accents, broken UTF-8).
const PinyinCase kPinyinCases[] = {
    {"曾小明", true, "ZengXiaoMing"},
    {"曾", false, "Ceng"},
    {"单田芳", true, "ShanTianFang"},
    {"单", false, "Dan"},
    {"王曾", true, "WangCeng"},
    {"仇", true, "Qiu"},
    {"仇人", false, "ChouRen"},
    {"区小华", true, "OuXiaoHua"},
    {"解放", false, "JieFang"},
    {"查理", true, "ZhaLi"},
    {"张三", false, "ZhangSan"},
    {"", true, ""},
    {"", false, ""},
    {"tom李", true, "tomLi"},
    {"3号", true, "3Hao"},
    {"0点", true, "0Dian"},
    {"a-b, 李. 王!", false, "a-b, Li. Wang!"},
    {"José王１", true, "JoséWang１"},
    {"😀单", true, "😀Dan"},
    {"\xff单", true, "\xff" "Dan"},
};

TEST(Pinyin, NamesAndTextsByTable) {
  for (const auto& c : kPinyinCases) {
    const std::string got = c.asName ? platform::pinyin::fromName(c.input) : platform::pinyin::fromText(c.input);
    EXPECT_EQ(got, c.expected) << (c.asName ? "name " : "text ") << c.input;
  }
}

TEST(Pinyin, SetUpRunsOnceAndConversionsAfterItAgree) {
  platform::pinyin::prepare();
  platform::pinyin::prepare();
  platform::pinyin::waitUntilReady();
  EXPECT_TRUE(platform::pinyin::isReady());
  // A memoised character gives the same syllable the second time, in either reading.
  EXPECT_EQ(platform::pinyin::fromName("单单"), "ShanDan");
  EXPECT_EQ(platform::pinyin::fromName("单单"), "ShanDan");
  EXPECT_EQ(platform::pinyin::fromText("单单"), "DanDan");
}

}  // namespace
