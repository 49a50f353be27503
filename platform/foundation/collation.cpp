/*
 * Sections come from an ICU alphabetic index built once per language, with every bucket that is
 * not one of its letters folded into a final "#" section, and order comes from an ICU collator's
 * sort keys; arrange puts each name in its section, then sorts each section by key. When the index
 * cannot be built every name falls in "#", and without a collator keys are the plain UTF-8 text.
 * Prefix matching needs neither: it compares decomposed, accent-stripped, case-folded forms.
 */
#include "platform/foundation/collation.h"

#include <algorithm>
#include <mutex>
#include <numeric>

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/foundation/localization.h"
#include "platform/foundation/log.h"

namespace platform {

namespace {
constexpr const char* kOtherTitle = "#";

// An unreadable or bogus tag falls back to the root locale, so construction always has some locale
// to build from.
icu::Locale localeFor(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || locale.isBogus()) return icu::Locale::getRoot();
  return locale;
}

std::string utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}
}  // namespace

struct IndexedCollation::Impl {
  std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> index;  // immutable: safe on any thread
  std::vector<int> sectionOfBucket;                              // bucket -> section
  std::unique_ptr<icu::Collator> collator;
  mutable std::mutex collatorMutex;  // one sort key at a time, whatever ICU promises
};

IndexedCollation::IndexedCollation(const std::string& languageTag) : impl_(std::make_unique<Impl>()) {
  const icu::Locale locale = localeFor(languageTag);
  UErrorCode status = U_ZERO_ERROR;
  icu::AlphabeticIndex builder(locale, status);
  // A null index after this leaves sectionOfBucket empty, and sectionForName then sends every name
  // to "#".
  if (U_SUCCESS(status)) impl_->index.reset(builder.buildImmutableIndex(status));
  if (U_FAILURE(status) || !impl_->index) {
    Log::error(std::string("collation: no alphabetic index for ") + languageTag + ": " + u_errorName(status));
    impl_->index.reset();
  }
  // The language's own letters become sections; underflow, inflow and overflow (what
  // comes before, between and after them) all become the one last section "#".
  if (impl_->index) {
    for (int32_t b = 0; b < impl_->index->getBucketCount(); ++b) {
      const auto* bucket = impl_->index->getBucket(b);
      // With buckets [underflow, A, B, overflow], for instance, sectionOfBucket becomes [-1, 0, 1,
      // -1] and titles [A, B]; the loop below turns each -1 into 2, the position of "#".
      if (bucket && bucket->getLabelType() == U_ALPHAINDEX_NORMAL) {
        impl_->sectionOfBucket.push_back(static_cast<int>(titles_.size()));
        titles_.push_back(utf8(bucket->getLabel()));
      } else {
        impl_->sectionOfBucket.push_back(-1);
      }
    }
  }
  titles_.emplace_back(kOtherTitle);
  const int other = static_cast<int>(titles_.size()) - 1;
  for (int& s : impl_->sectionOfBucket)
    if (s < 0) s = other;

  // Reset, because the index build may have left a failure code that would make createInstance
  // return at once without a collator.
  status = U_ZERO_ERROR;
  impl_->collator.reset(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status)) {
    Log::error(std::string("collation: no collator for ") + languageTag + ": " + u_errorName(status));
    impl_->collator.reset();
  }
}

IndexedCollation::~IndexedCollation() = default;

const IndexedCollation& IndexedCollation::current() {
  // Built from the language at the first call and never rebuilt or freed, so a later change of
  // language does not reach it.
  static const IndexedCollation* collation = new IndexedCollation(Localization::language());
  return *collation;
}

int IndexedCollation::sectionForSectionIndexTitleAtIndex(int index) const {
  // With titles A to Z and "#", -3 gives 0 and 40 gives 26.
  return std::clamp(index, 0, static_cast<int>(titles_.size()) - 1);
}

int IndexedCollation::sectionForName(std::string_view name) const {
  const int other = static_cast<int>(titles_.size()) - 1;
  if (!impl_->index) return other;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t bucket = impl_->index->getBucketIndex(
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))), status);
  // A failed lookup or a bucket outside the table goes to "#" rather than reading past
  // sectionOfBucket.
  if (U_FAILURE(status) || bucket < 0 || bucket >= static_cast<int32_t>(impl_->sectionOfBucket.size())) return other;
  return impl_->sectionOfBucket[static_cast<std::size_t>(bucket)];
}

std::string IndexedCollation::sortKey(std::string_view name) const {
  const auto text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  if (!impl_->collator) return utf8(text);
  std::lock_guard lock(impl_->collatorMutex);
  uint8_t buffer[256];
  int32_t n = impl_->collator->getSortKey(text, buffer, sizeof buffer);
  // getSortKey returns the key's full length including its terminating zero, or 0 on failure; when
  // that fits the 256-byte buffer the zero is cut off, otherwise the key is fetched again at
  // exactly the returned size.
  if (n <= static_cast<int32_t>(sizeof buffer)) return std::string(reinterpret_cast<const char*>(buffer), n > 0 ? n - 1 : 0);
  std::string key(static_cast<std::size_t>(n), '\0');
  impl_->collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), n);
  key.pop_back();  // the terminating zero byte
  return key;
}

std::vector<std::vector<std::size_t>> IndexedCollation::arrange(const std::vector<std::string>& names) const {
  std::vector<std::vector<std::size_t>> sections(titles_.size());
  std::vector<std::string> keys(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    keys[i] = sortKey(names[i]);
    // Each position lands in exactly one section, so every name is placed once.
    sections[static_cast<std::size_t>(sectionForName(names[i]))].push_back(i);
  }
  for (auto& s : sections)
    std::stable_sort(s.begin(), s.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return sections;
}

std::u16string IndexedCollation::searchForm(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (nfd && U_SUCCESS(status)) s = nfd->normalize(s, status);
  icu::UnicodeString stripped;
  for (int32_t i = 0; i < s.length();) {
    const UChar32 c = s.char32At(i);
    // NFD splits "é" into "e" plus a combining accent, which this skips, leaving "e".
    if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
    i += U16_LENGTH(c);
  }
  stripped.foldCase(U_FOLD_CASE_DEFAULT);
  return std::u16string(reinterpret_cast<const char16_t*>(stripped.getBuffer()), static_cast<std::size_t>(stripped.length()));
}

bool IndexedCollation::hasPrefix(std::string_view name, std::string_view prefix) {
  const std::u16string p = searchForm(prefix);
  const std::u16string n = searchForm(name);
  // Both sides in search form: "Ann" (3 units) against "Anna" (4) fails on size before any
  // comparison.
  return n.size() >= p.size() && n.compare(0, p.size(), p) == 0;
}

}  // namespace platform
