/*
 * Pins the behaviour of the Utility helpers: digests and URL escaping, hex colours, null-tolerant
 * JSON readers, pattern and mobile-number checks, arithmetic, word counts, relative and formatted
 * date texts, label styles, and the tablet and tall-screen image lookups. Each test first builds a
 * fstest::Harness, which fixes the virtual clock, the device time zone and the sandbox. The date
 * expectations therefore hold only for that start instant and zone. Most tests are table driven
 * and stream the input on failure so the failing row is named.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <functional>

#include "Core/Utility.h"
#include "platform/foundation/clock.h"
#include "platform/foundation/dates.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/device.h"
#include "platform/ui/label.h"
#include "support/harness.h"

namespace {

// A wall time in the device time zone the harness set.
double at(const std::string& localTime) {
  // Parsing happens in the device zone, so the same wall text maps to different instants under
  // different zones. A parse failure is reported as a test failure and yields 0.
  auto t = platform::dates::parse("yyyy-MM-dd HH:mm:ss", localTime);
  EXPECT_TRUE(t.has_value()) << localTime;
  return t.value_or(0);
}

// stringFromMD5 and md5 agree on every non-empty text. For an empty text stringFromMD5 gives
// nullopt, while md5 still digests it.
TEST(UtilityDigest, Md5AndItsEmptyTextRule) {
  fstest::Harness h;
  const std::pair<std::string, std::string> table[] = {
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"天", "249aba763258bbe488af3e79a381d265"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
  };
  for (const auto& [text, digest] : table) {
    EXPECT_EQ(Utility::stringFromMD5(text), digest) << text;
    EXPECT_EQ(Utility::md5(text), digest) << text;
  }
  EXPECT_EQ(Utility::stringFromMD5(""), std::nullopt);
  EXPECT_EQ(Utility::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(UtilityDigest, EncodeUrlEscapesEverythingButTheUnreservedSet) {
  fstest::Harness h;
  const std::string unreserved = "ABCXYZabcxyz0189-._~";
  // The unreserved set must pass through unchanged.
  EXPECT_EQ(Utility::encodeURL(unreserved), unreserved);
  // Reserved marks, blanks, control characters and quotes become percent escapes in upper-case
  // hex. Multi-byte UTF-8 is escaped byte by byte, three escapes for one character.
  const std::pair<std::string, std::string> table[] = {
      {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
      {"a b", "a%20b"},
      {"line\nbreak\r", "line%0Abreak%0D"},
      {"\"q\"", "%22q%22"},
      {"天", "%E5%A4%A9"},
      {"{\"k\":1}", "%7B%22k%22%3A1%7D"},
  };
  for (const auto& [text, escaped] : table) EXPECT_EQ(Utility::encodeURL(text), escaped) << text;
}

TEST(UtilityColours, HexTextsAndComponents) {
  fstest::Harness h;
  struct Case {
    std::string text;
    int r, g, b;
  };
  // Surrounding whitespace and one leading 0X or 0x are stripped, and exactly six characters must
  // remain, else the colour is black. A '#' is not stripped, so "#474747" is black. Each pair is
  // read by its leading hex digits, so "4G" gives 4 and "GG" gives 0.
  const Case table[] = {
      {" 7c7c7c\n", 124, 124, 124}, {"0X474747", 71, 71, 71}, {"0x474747", 71, 71, 71},
      {"#474747", 0, 0, 0},         {"47474", 0, 0, 0},       {"GG0000", 0, 0, 0},
      {"f26464", 242, 100, 100},    {"4G8B9D", 4, 139, 157},  {"1234567", 0, 0, 0},
      {"", 0, 0, 0},                {"ffffff", 255, 255, 255}};
  for (const auto& c : table) {
    const auto colour = Utility::colorWithHexString(c.text);
    EXPECT_EQ(colour.red255(), c.r) << c.text;
    EXPECT_EQ(colour.green255(), c.g) << c.text;
    EXPECT_EQ(colour.blue255(), c.b) << c.text;
    // Alpha is 1 for every row, including those that fall back to black.
    EXPECT_EQ(colour.a, 1.0) << c.text;
  }
  // colorFromR takes components on the 0 to 255 scale and sets full alpha.
  const auto grey = Utility::colorFromR(235, 235, 235);
  EXPECT_EQ(grey.red255(), 235);
  EXPECT_EQ(grey.a, 1.0);
}

TEST(UtilityValues, NullSafeReadersTreatMissingAndNullAlike) {
  fstest::Harness h;
  const auto reply = nlohmann::json::parse(R"({"name":"王","empty":"","none":null,"n":42,"big":3000000000,
      "neg":-7,"real":2.75,"digits":"12abc","flag":true,"list":[1]})");
  // valueForKey returns a null value both for a missing key and for a receiver that is not an
  // object. Every reader below therefore treats those cases like an explicit null.
  auto v = [&](const char* key) -> const nlohmann::json& { return Utility::valueForKey(reply, key); };

  EXPECT_TRUE(v("missing").is_null());
  EXPECT_TRUE(Utility::valueForKey(nlohmann::json::array({1}), "x").is_null());  // not a dictionary

  EXPECT_EQ(Utility::legalString(v("name")), "王");
  EXPECT_EQ(Utility::legalString(v("none")), "");
  EXPECT_EQ(Utility::legalString(v("missing")), "");
  // legalString renders numbers as text, keeping the sign and the fraction.
  EXPECT_EQ(Utility::legalString(v("n")), "42");
  EXPECT_EQ(Utility::legalString(v("neg")), "-7");
  EXPECT_EQ(Utility::legalString(v("real")), "2.75");

  // legalInt keeps 64 bits, so 3000000000 survives. It drops the fraction of 2.75, reads the
  // leading digits of "12abc", maps true to 1, and gives 0 for null, missing or a list.
  EXPECT_EQ(Utility::legalInt(v("n")), 42);
  EXPECT_EQ(Utility::legalInt(v("big")), 3000000000LL);
  EXPECT_EQ(Utility::legalInt(v("real")), 2);
  EXPECT_EQ(Utility::legalInt(v("digits")), 12);
  EXPECT_EQ(Utility::legalInt(v("none")), 0);
  EXPECT_EQ(Utility::legalInt(v("missing")), 0);
  EXPECT_EQ(Utility::legalInt(v("flag")), 1);
  EXPECT_EQ(Utility::legalInt(v("list")), 0);

  // isLegalString accepts any non-empty text, even a single blank. Empty text, null, a missing
  // key, a number and an empty optional all fail.
  EXPECT_TRUE(Utility::isLegalString(v("name")));
  EXPECT_TRUE(Utility::isLegalString(std::string(" ")));
  EXPECT_FALSE(Utility::isLegalString(v("empty")));
  EXPECT_FALSE(Utility::isLegalString(v("none")));
  EXPECT_FALSE(Utility::isLegalString(v("missing")));
  EXPECT_FALSE(Utility::isLegalString(v("n")));  // a number is no text
  EXPECT_FALSE(Utility::isLegalString(std::optional<std::string>()));
}

TEST(UtilityChecks, PatternsMobileNumbersAndRoles) {
  fstest::Harness h;
  const std::pair<std::string, bool> required[] = {
      {"abc", true}, {"a", true}, {"", false}, {"ab\ncd", false}, {"abc\n", false}, {"中文", true}};
  // The pattern must match the whole text. A text containing a line break fails, because '.' does
  // not match it.
  for (const auto& [text, ok] : required) EXPECT_EQ(Utility::verifyString(text, "(.)+"), ok) << text;

  // runRegEx returns every match, ignoring case, each with its start offset; "xABxab" matches at
  // offsets 1 and 4.
  const auto found = Utility::runRegEx("ab", "xABxab");
  ASSERT_EQ(found.size(), 2u);  // case-insensitive
  EXPECT_EQ(found[0].location, 1u);
  EXPECT_TRUE(Utility::runRegEx("(", "abc").empty());  // pattern that does not compile

  // A mobile number is exactly eleven digits starting with 1. Any other character, including a
  // leading blank or a trailing newline, rejects it.
  const std::pair<std::string, bool> mobiles[] = {
      {"13800138000", true}, {"1380013800", false}, {"138001380001", false}, {"23800138000", false},
      {"1380013800a", false}, {" 13800138000", false}, {"13800138000\n", false}, {"", false}};
  for (const auto& [text, ok] : mobiles) EXPECT_EQ(Utility::isMobileNumber(text), ok) << text;

  // Roles 1 and 2 have names of their own, while role 3 and unknown roles such as 0 share the
  // default name.
  EXPECT_EQ(Utility::getRoleName(1), "老板");
  EXPECT_EQ(Utility::getRoleName(2), "管理层");
  EXPECT_EQ(Utility::getRoleName(3), "员工");
  EXPECT_EQ(Utility::getRoleName(0), "员工");
}

TEST(UtilityChecks, NumbersWordCountsAndAddresses) {
  fstest::Harness h;
  // The result is the quotient rounded up: 41/20 gives 3 and 40/20 gives 2, and a zero divisor
  // answers 0.
  EXPECT_EQ(Utility::ceilIntFromNumber(41, 20), 3);
  EXPECT_EQ(Utility::ceilIntFromNumber(40, 20), 2);
  EXPECT_EQ(Utility::ceilIntFromNumber(0, 20), 0);
  EXPECT_EQ(Utility::ceilIntFromNumber(5, 0), 0);  // no division by zero

  // The expected counts equal the non-zero bytes of the text's two-byte code units plus one. "ab"
  // has two such bytes and gives 3, "一" has one and gives 2, and empty text gives 1.
  EXPECT_EQ(Utility::CountWord(""), 1);
  EXPECT_EQ(Utility::CountWord("ab"), 3);
  EXPECT_EQ(Utility::CountWord("天"), 3);   // U+5929: two non-zero bytes
  EXPECT_EQ(Utility::CountWord("一"), 2);   // U+4E00: one of its bytes is zero

  // An http or https scheme anywhere in the text, in any case, makes it valid; ftp and empty text
  // do not.
  EXPECT_TRUE(Utility::isValidURLString("HTTP://X"));
  EXPECT_TRUE(Utility::isValidURLString("see https://x"));
  EXPECT_FALSE(Utility::isValidURLString("ftp://x"));
  EXPECT_FALSE(Utility::isValidURLString(""));  // a missing address is no address
}

// Relative day texts, with "now" at 08:00 in a fixed zone.
TEST(UtilityDates, RelativeDayTextsAcrossDayBoundaries) {
  fstest::Harness h(1773100800.0, "Asia/Shanghai");  // 2026-03-10 08:00 local
  // Parsing the wall time back must give the harness start, which confirms that at() works in the
  // same zone.
  const double now = at("2026-03-10 08:00:00");
  ASSERT_EQ(now, 1773100800.0);
  // Less than an hour before now, or any future time, gives the just-now text. Anything else after
  // local midnight is today, and from midnight back to the previous midnight is yesterday. Further
  // back the count is whole 86400-second spans from now plus one, so now-4*86400+1 gives the
  // four-days text and now-4*86400 gives five. Eight days back falls to a month-day text.
  const std::pair<double, std::string> table[] = {
      {now - 1800, "刚刚"},
      {now + 600, "刚刚"},  // the future
      {at("2026-03-10 07:00:01"), "刚刚"},
      {at("2026-03-10 00:00:01"), "今天"},
      {at("2026-03-10 00:00:00"), "昨天"},  // the start of today itself is not after it
      {at("2026-03-09 23:00:00"), "昨天"},
      {at("2026-03-09 00:00:01"), "昨天"},
      {at("2026-03-08 12:00:00"), "前天"},
      {at("2026-03-07 12:00:00"), "三天前"},
      {now - 4 * 86400 + 1, "四天前"},
      {now - 4 * 86400, "五天前"},  // counted from now, strictly
      {now - 6 * 86400 + 1, "六天前"},
      {now - 8 * 86400, "03-02"},
  };
  for (const auto& [t, text] : table) EXPECT_EQ(Utility::DateStringTI(t), text) << platform::dates::format("MM-dd HH:mm:ss", t);
}

// literalStringTI shows hour and minute for an instant on the device's current day, and month-day
// otherwise. MDHMliteralStringTI adds seconds on the same day and otherwise shows month-day and
// time. Both use a 12-hour hour field, so 13:05 appears as 01:05.
TEST(UtilityDates, SameDayTestUsesTheDeviceDayNotTheUtcDay) {
  fstest::Harness h;  // 2026-03-10 09:30 in Asia/Shanghai, 01:30 UTC
  // 07:00 local is still 03-09 in UTC; it is today on the device.
  EXPECT_EQ(Utility::literalStringTI(at("2026-03-10 07:00:00")), "07:00");
  EXPECT_EQ(Utility::MDHMliteralStringTI(at("2026-03-10 07:00:05")), "07:00:05");
  EXPECT_EQ(Utility::literalStringTI(at("2026-03-10 00:10:00")), "00:10");
  EXPECT_EQ(Utility::literalStringTI(at("2026-03-09 23:00:00")), "03-09");
  EXPECT_EQ(Utility::MDHMliteralStringTI(at("2026-03-09 13:05:00")), "03-09 01:05");
  // Five hours later, an instant from earlier the same local day still counts as today.
  h.advance(5 * 3600);  // 14:30
  EXPECT_EQ(Utility::MDHMliteralStringTI(at("2026-03-10 13:05:09")), "01:05:09");

  // Early morning: 07:00 local is 23:00 UTC of the day before, so both instants share a
  // UTC day but not a device day.
  platform::Clock::useVirtualTime(1773097200.0);  // 2026-03-10 07:00 local
  EXPECT_EQ(Utility::literalStringTI(at("2026-03-09 23:00:00")), "03-09");
}

// With one argument, dateFromDateStr accepts a date and time joined by 'T' or a blank. Today's
// times give hour and minute, yesterday's give the yesterday word, and older ones give month-day
// and time. Texts shorter than sixteen characters, the length of a date plus hour and minute, come
// back unchanged.
TEST(UtilityDates, ServerDateTextsAndPatterns) {
  fstest::Harness h;  // 2026-03-10 09:30
  const std::pair<std::string, std::string> table[] = {
      {"2026-03-10T08:15:00", "08:15"},
      {"2026-03-10 08:15", "08:15"},
      {"2026-03-09T23:59:00", "昨天"},
      {"2026-02-01T10:20:30", "02-01 10:20"},
      {"2026-03-10", "2026-03-10"},  // too short: shown as it came
      {"2026-03-10T08:1", "2026-03-10T08:1"},
      {"", ""},
  };
  for (const auto& [text, shown] : table) EXPECT_EQ(Utility::dateFromDateStr(text), shown) << text;

  const double now = fstest::kDefaultStart;
  EXPECT_EQ(Utility::curTimeinterval(), now);
  // curTimeintervalStr prints the clock's seconds with six decimals.
  EXPECT_EQ(Utility::curTimeintervalStr(), "1773106200.000000");
  EXPECT_EQ(Utility::timeintervalSinceTI(now - 90), 90);
  EXPECT_EQ(Utility::timeStringFromFormatWithTI("yyyy-MM-dd HH:mm", now), "2026-03-10 09:30");
  EXPECT_EQ(Utility::timeStringFromFormatWithDate("yyyy-MM-dd HH:mm", now), "2026-03-10T09:30");
  EXPECT_EQ(Utility::timeStringFromFormatWithDate("yyyy-MM-dd'T'HH:mm:ss", now), "2026-03-10T09:30:00");
  // The two-argument overload parses with the given pattern into seconds. It returns nullopt for a
  // text that does not match and for an empty text or pattern.
  EXPECT_EQ(Utility::dateFromDateStr("2026-03-10 09:30", "yyyy-MM-dd HH:mm"), now);
  EXPECT_EQ(Utility::dateFromDateStr("yesterday", "yyyy-MM-dd HH:mm"), std::nullopt);
  EXPECT_EQ(Utility::dateFromDateStr("", "yyyy-MM-dd"), std::nullopt);
  EXPECT_EQ(Utility::dateFromDateStr("2026-03-10", ""), std::nullopt);
  EXPECT_EQ(Utility::getMTimeFromDate(now), "115310");
}

// Every label style sets exactly one font, size and hex colour. The row index is streamed because
// a function pointer cannot name the failing style.
TEST(UtilityLabels, StylesSetFontAndColour) {
  fstest::Harness h;
  using Style = void (*)(platform::ui::Label&);
  struct Case {
    Style style;
    const char* font;
    double size;
    const char* hex;
  };
  const Case table[] = {
      {Utility::setWhite16ForUiLabel, "Verdana", 16, "ffffff"},
      {Utility::setWhite13ForUiLabel, "Verdana", 13, "ffffff"},
      {Utility::setRed13ForUiLabel, "Verdana", 13, "f26464"},
      {Utility::setRed16ForUiLabel, "Verdana", 16, "f26464"},
      {Utility::setTitle16ForUiLabel, "Verdana", 16, "474747"},
      {Utility::setGreend15ForUiLabel, "Verdana", 15, "8b9da9"},
      {Utility::setBlack15ForUiLabel, "Verdana-Bold", 15, "474747"},
      {Utility::setGray15ForUiLabel, "Verdana", 15, "7c7c7c"},
      {Utility::setGray13ForUiLabel, "Verdana", 13, "7c7c7c"},
      {Utility::setGray12ForUiLabel, "Verdana", 12, "7c7c7c"},
      {Utility::setGray10ForUiLabel, "Verdana", 10, "7c7c7c"},
      {Utility::setGray9ForUiLabel, "Verdana", 9, "7c7c7c"},
      {Utility::setGrayTwo13ForUiLabel, "Verdana", 13, "a1a1a1"},
      {Utility::set6a_16ForUiLabel, "Verdana", 16, "6a6a6a"},
      {Utility::set6a_15ForUiLabel, "Verdana", 15, "6a6a6a"},
      {Utility::set6a_12ForUiLabel, "Verdana", 12, "6a6a6a"},
      {Utility::seta1_16ForUiLabel, "Verdana", 16, "a1a1a1"},
      {Utility::seta1_15ForUiLabel, "Verdana", 15, "a1a1a1"},
      {Utility::seta1_13ForUiLabel, "Verdana", 13, "a1a1a1"},
      {Utility::seta1_12ForUiLabel, "Verdana", 12, "a1a1a1"},
      {Utility::seta1_10ForUiLabel, "Verdana", 10, "a1a1a1"},
      {Utility::setc4_13ForUiLabel, "Verdana", 13, "7c7c7c"},
      {Utility::setc4_12ForUiLabel, "Verdana", 12, "7c7c7c"},
      {Utility::set47_16ForUiLabel, "Verdana", 18, "474747"},
      {Utility::set47_15ForUiLabel, "Verdana", 15, "474747"},
      {Utility::set47_14ForUiLabel, "Verdana", 14, "474747"},
      {Utility::set47_13ForUiLabel, "Verdana", 13, "474747"},
      {Utility::set47_12ForUiLabel, "Verdana", 12, "474747"},
      {Utility::setBlack12ForUiLabel, "Verdana-Bold", 12, "474747"},
  };
  for (std::size_t i = 0; i < std::size(table); ++i) {
    platform::ui::Label label;
    table[i].style(label);
    EXPECT_EQ(label.font(), platform::Font(table[i].font, table[i].size)) << "style #" << i;
    EXPECT_EQ(label.textColor(), Utility::colorWithHexString(table[i].hex)) << "style #" << i;
  }
}

}  // namespace

// isIpad follows the device's interface idiom. imageNamedWithiPhone5 picks the -568h@2x variant on
// the default screen and the plain file once the screen is 320 x 480. An empty type still finds
// the PNG, and a name with no file gives a null image.
TEST(UtilityDevice, TabletIdiomAndTallScreenImageVariant) {
  fstest::Harness h;
  auto& device = platform::ui::Device::current();
  EXPECT_FALSE(Utility::isIpad());
  device.setUserInterfaceIdiom(platform::ui::UserInterfaceIdiom::Pad);
  EXPECT_TRUE(Utility::isIpad());

  // A package with a plain and a tall-screen variant of different sizes.
  const std::string pkg = h.sandbox() + "/package";
  platform::Sandbox::makeFolders(pkg + "/images");
  const auto write = [&](const std::string& file, int w, int hgt) {
    // Different sizes per variant let the test tell which file was loaded.
    QImage img(w, hgt, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(pkg + "/images/" + file), "PNG"));
  };
  write("splash.png", 10, 20);
  write("splash-568h@2x.png", 30, 40);
  platform::Sandbox::setResourcePath(pkg);

  const auto tall = Utility::imageNamedWithiPhone5("splash", "");
  device.setScreenSize({320, 480});
  const auto shortScreen = Utility::imageNamedWithiPhone5("splash", "png");
  const auto missing = Utility::imageNamedWithiPhone5("nothing", "png");
  // The resource path is restored before the assertions, so a failing assertion cannot leave it
  // pointing into the sandbox.
  platform::Sandbox::setResourcePath("");

  ASSERT_FALSE(tall.isNull());
  ASSERT_FALSE(shortScreen.isNull());
  EXPECT_NE(tall.size(), shortScreen.size());
  EXPECT_TRUE(missing.isNull());
}
