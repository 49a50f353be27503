/*
 * Tests IndexedCollation built for "zh-Hans". Section titles run from "A" to a final "#". Han
 * names go under the initial of their reading, Latin names under their letter, and everything else
 * under "#". Index-title lookups clamp out-of-range positions. arrange groups indices into names
 * by section, in collation order. hasPrefix matches from the start of a name, ignoring case and
 * accents.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/collation.h"

namespace {

using platform::IndexedCollation;

std::string collationTitleOf(const IndexedCollation& c, const std::string& name) {
  // sectionForName returns an int, cast to index the titles vector. This assumes the result is
  // never negative.
  return c.sectionTitles()[static_cast<std::size_t>(c.sectionForName(name))];
}

TEST(Collation, ChineseSectionsByInitialWithOtherLast) {
  const IndexedCollation zh("zh-Hans");
  const auto& titles = zh.sectionTitles();
  // At least 27 sections: the 26 letters plus "#".
  ASSERT_GE(titles.size(), 27u);
  EXPECT_EQ(titles.front(), "A");
  EXPECT_EQ(titles.back(), "#");
  EXPECT_EQ(zh.sectionIndexTitles(), titles);

  struct Case {
    const char* name;
    const char* title;
  };
  // Han names under the initial of their reading, Latin names under their letter whatever
  // its case or accent; digits, symbols and blanks in the last section.
  const Case cases[] = {{"张三", "Z"}, {"李四", "L"}, {"王五", "W"}, {"anna", "A"}, {"Émile", "E"},
                        {"zoe", "Z"},  {"123", "#"}, {"@home", "#"}, {"   ", "#"}, {"", "#"}};
  for (const auto& c : cases) EXPECT_EQ(collationTitleOf(zh, c.name), c.title) << c.name;

  EXPECT_EQ(zh.sectionForSectionIndexTitleAtIndex(0), 0);
  // Out-of-range positions clamp: 999 gives the last section and -3 gives the first.
  EXPECT_EQ(zh.sectionForSectionIndexTitleAtIndex(999), static_cast<int>(titles.size()) - 1);
  EXPECT_EQ(zh.sectionForSectionIndexTitleAtIndex(-3), 0);
}

TEST(Collation, ArrangeSortsEachSectionAndPlacesEveryName) {
  const IndexedCollation zh("zh-Hans");
  const std::vector<std::string> names = {"Zoe", "张三", "bob", "Anna", "赵六", "Ann", "#1", "ann", "Bob"};
  // One vector per section, holding indices into names rather than the strings.
  const auto sections = zh.arrange(names);
  ASSERT_EQ(sections.size(), zh.sectionTitles().size());
  std::size_t placed = 0;
  // Gathers the names from every section bearing the title, in arrange's order.
  auto namesIn = [&](const std::string& title) {
    std::vector<std::string> out;
    for (std::size_t s = 0; s < sections.size(); ++s)
      if (zh.sectionTitles()[s] == title)
        for (auto i : sections[s]) out.push_back(names[i]);
    return out;
  };
  for (const auto& s : sections) placed += s.size();
  // The nine names are each placed exactly once: none dropped, none repeated across sections.
  EXPECT_EQ(placed, names.size());
  // Lower case before upper case at equal letters; a shorter name before its longer form.
  EXPECT_EQ(namesIn("A"), (std::vector<std::string>{"ann", "Ann", "Anna"}));
  EXPECT_EQ(namesIn("B"), (std::vector<std::string>{"bob", "Bob"}));
  // "张" (zhang) before "赵" (zhao) before "Zoe".
  EXPECT_EQ(namesIn("Z"), (std::vector<std::string>{"张三", "赵六", "Zoe"}));
  EXPECT_EQ(namesIn("#"), (std::vector<std::string>{"#1"}));
  EXPECT_TRUE(zh.less("李", "王"));
  EXPECT_FALSE(zh.less("王", "李"));
}

TEST(Collation, PrefixBlindToCaseAndAccents) {
  struct Case {
    const char* name;
    const char* prefix;
    bool match;
  };
  // A prefix must start the name: "nna" fails for "Anna", and a prefix longer than the name fails.
  // An empty prefix matches everything, even "". Folding goes beyond accents: "ß" matches "SS" and
  // the ligature "ﬁ" matches "fi".
  const Case cases[] = {
      {"Émile Zola", "emi", true}, {"emile", "ÉMI", true},   {"ANNA", "an", true},    {"Anna", "nna", false},
      {"Ann", "Anna", false},      {"Ann", "", true},        {"", "", true},          {"", "a", false},
      {"Straße", "STRASS", true},  {"张三", "张", true},     {"张三", "三", false},   {"Zoë", "zoe", true},
      {"Ångström", "angs", true},  {"naïve", "nai", true},  {"ﬁsh", "fi", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IndexedCollation::hasPrefix(c.name, c.prefix), c.match) << c.name << " / " << c.prefix;
}

}  // namespace
