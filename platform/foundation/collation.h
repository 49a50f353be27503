#pragma once
// Names in sections by their initial, sorted the way the language in use sorts them, and
// found by what they begin with. Built on ICU: the index's sections come from its
// alphabetic index (for Chinese, Han names fall under the initial of their reading, so
// "张" sits under "Z" beside "Zoe"), the order from its collator. Letters that belong to no
// section of the language (digits, symbols, other scripts) go to the last section, "#".
//
// One collation is made per language and kept; its operations may be called from any
// thread (reading the contacts sorts them off the main thread).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IndexedCollation {
 public:
  // The collation of the language in use (Localization::language()), made on first use.
  static const IndexedCollation& current();
  // A collation for a language tag such as "zh-Hans" or "en".
  explicit IndexedCollation(const std::string& languageTag);
  ~IndexedCollation();
  IndexedCollation(const IndexedCollation&) = delete;
  IndexedCollation& operator=(const IndexedCollation&) = delete;

  // One title per section, in order; the last is "#".
  const std::vector<std::string>& sectionTitles() const { return titles_; }
  // The titles of the side index: the section titles.
  const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
  // The section of the index title at `index` (clamped to the sections).
  int sectionForSectionIndexTitleAtIndex(int index) const;
  // The section a name falls into.
  int sectionForName(std::string_view name) const;

  // The language's order: a key per name whose byte order is the names' order.
  std::string sortKey(std::string_view name) const;
  bool less(std::string_view a, std::string_view b) const { return sortKey(a) < sortKey(b); }

  // The items in sections: section s of the result holds the positions (into `names`) of
  // the names of that section, sorted; equal names keep their order. Every name is placed.
  std::vector<std::vector<std::size_t>> arrange(const std::vector<std::string>& names) const;

  // Whether `name` begins with `prefix`, blind to case and accents ("émile" begins with
  // "EM"; "Ann" does not begin with "Anna"). An empty prefix begins every name.
  static bool hasPrefix(std::string_view name, std::string_view prefix);
  // The form both sides are compared in: decomposed, accents dropped, case folded.
  static std::u16string searchForm(std::string_view text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> titles_;
};

}  // namespace platform
