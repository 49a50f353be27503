#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/services/telephone.h"
#include "support/harness.h"

using platform::services::Telephone;

TEST(Telephone, NumbersFromTheServerBecomeCallsOnlyWhenPlainlyANumber) {
  fstest::Harness h;
  std::vector<std::string> opened;
  Telephone::shared().setOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  struct Case {
    std::string number;
    std::optional<std::string> url;  // nothing: no call
  };
  const Case cases[] = {
      {"13800138000", "tel:13800138000"},
      {"138 0013-8000", "tel:13800138000"},
      {"(010) 6552-9988", "tel:01065529988"},
      {"（010）\xE3\x80\x80" "6552\xC2\xA0" "9988", "tel:01065529988"},  // full-width brackets and blanks
      {"+86 138 0013 8000", "tel:+8613800138000"},
      {"*86#", "tel:%2A86%23"},
      {"10086,1", std::nullopt},         // a pause is not ours to dial
      {"10086;ext=2", std::nullopt},     // no parameters smuggled in
      {"12345/../etc", std::nullopt},
      {"tel:10086", std::nullopt},       // a scheme inside the number
      {"1008６", std::nullopt},          // a full-width digit
      {"", std::nullopt},
      {" - ( ) ", std::nullopt},
      {"+*#", std::nullopt},             // no digit at all
      {"10086\n", "tel:10086"},
  };
  for (const auto& c : cases) {
    opened.clear();
    EXPECT_EQ(Telephone::telURL(c.number), c.url) << c.number;
    EXPECT_EQ(Telephone::shared().call(c.number), c.url.has_value()) << c.number;
    EXPECT_EQ(opened, c.url ? std::vector<std::string>{*c.url} : std::vector<std::string>{}) << c.number;
  }
  // A handler that refuses the address is a call not made.
  Telephone::shared().setOpener([](const std::string&) { return false; });
  EXPECT_FALSE(Telephone::shared().call("10086"));
}
