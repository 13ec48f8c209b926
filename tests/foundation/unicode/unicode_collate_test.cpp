// Collation and sort keys in a locale under the collation options.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace {

// Puts collation to work through two thin wrappers that pass string views on as pointer and
// length: one returns the comparison result, the other copies a sort key into a vector so that two
// keys can be compared. A null locale is passed where the language does not matter. Where it does,
// the test makes a locale by name and releases it at its end.
QdLocaleRef MakeLocale(const char *name) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(name, &string));
  QdLocaleRef locale = nullptr;
  EXPECT_TRUE(QdLocaleCreateWithName(string, &locale));
  QdValueRelease(string);
  return locale;
}

int32_t Collate(QdLocaleRef locale, uint32_t options, std::u16string_view a,
                std::u16string_view b) {
  return QdUnicodeCollate(locale, options, a.data(), static_cast<uint32_t>(a.size()), b.data(),
                          static_cast<uint32_t>(b.size()));
}

std::vector<uint8_t> SortKey(QdLocaleRef locale, uint32_t options, std::u16string_view text) {
  uint8_t *key = nullptr;
  uint32_t length = 0;
  EXPECT_TRUE(QdUnicodeCreateSortKey(locale, options, text.data(),
                                     static_cast<uint32_t>(text.size()), &key, &length));
  // The key arrives in a buffer that the caller must free, so its bytes are copied out before the
  // deallocation below.
  std::vector<uint8_t> result(key, key + length);
  QdMemoryDeallocate(key);
  return result;
}

TEST(UnicodeCollate, OptionsFromCompareOptions) {
  EXPECT_EQ(QdUnicodeCollateOptionsFromCompareOptions(0), 15u);
  EXPECT_EQ(QdUnicodeCollateOptionsFromCompareOptions(1), 31u);
  EXPECT_EQ(QdUnicodeCollateOptionsFromCompareOptions(2), 3u);
  // Compare options 3 turn into 16 | 2, the secondary strength of the next test with one more bit.
  // Adding 4 on the following line changes nothing.
  EXPECT_EQ(QdUnicodeCollateOptionsFromCompareOptions(3), 18u);
  EXPECT_EQ(QdUnicodeCollateOptionsFromCompareOptions(7), 18u);
}

TEST(UnicodeCollate, StrengthAndOptions) {
  // The strength sits in the low bits and the flags are or-ed on above it, as 0x20 and 0x40 are
  // below.
  const uint32_t kTertiary = 3, kPrimary = 1, kSecondary = 2, kIdentical = 15;
  // Letters sort alphabetically whatever their case, unlike code point order.
  EXPECT_EQ(Collate(nullptr, kTertiary, u"a", u"B"), -1);
  EXPECT_EQ(Collate(nullptr, kTertiary, u"a", u"A"), -1);
  EXPECT_EQ(Collate(nullptr, kPrimary, u"a", u"A"), 0);
  EXPECT_EQ(Collate(nullptr, kPrimary, u"e", u"\u00E9"), 0);
  EXPECT_EQ(Collate(nullptr, kSecondary, u"e", u"\u00E9"), -1);
  EXPECT_EQ(Collate(nullptr, kSecondary, u"E", u"e"), 0);
  // Even the identical strength treats canonically equivalent spellings as equal.
  EXPECT_EQ(Collate(nullptr, kIdentical, u"e\u0301", u"\u00E9"), 0);
  EXPECT_EQ(Collate(nullptr, kTertiary, u"b", u"a"), 1);
  // Numeric collation reads runs of digits as numbers.
  EXPECT_EQ(Collate(nullptr, kTertiary, u"a10", u"a2"), -1);
  EXPECT_EQ(Collate(nullptr, kTertiary | 0x20, u"a10", u"a2"), 1);
  // Shifted alternate handling ignores punctuation at the first levels.
  EXPECT_EQ(Collate(nullptr, kPrimary, u"co-op", u"coop"), -1);
  EXPECT_EQ(Collate(nullptr, kPrimary | 0x40, u"co-op", u"coop"), 0);
}

TEST(UnicodeCollate, OrderFollowsTheLocale) {
  QdLocaleRef swedish = MakeLocale("sv_SE");
  QdLocaleRef german = MakeLocale("de_DE");
  EXPECT_EQ(Collate(swedish, 3, u"\u00F6", u"z"), 1);  // ö after z in Swedish
  EXPECT_EQ(Collate(german, 3, u"\u00F6", u"z"), -1);  // and before it in German
  QdLocaleRelease(swedish);
  QdLocaleRelease(german);
}

TEST(UnicodeCollate, SortKeysOrderAsCollation) {
  QdLocaleRef swedish = MakeLocale("sv_SE");
  std::vector<uint8_t> z = SortKey(swedish, 3, u"z");
  std::vector<uint8_t> o = SortKey(swedish, 3, u"\u00F6");
  // Vectors compare byte by byte as unsigned values, a shorter prefix first, so this is plain
  // binary order of the keys.
  EXPECT_LT(z, o);
  EXPECT_EQ(SortKey(nullptr, 1, u"ABC"), SortKey(nullptr, 1, u"abc"));
  EXPECT_NE(SortKey(nullptr, 3, u"ABC"), SortKey(nullptr, 3, u"abc"));
  EXPECT_LT(SortKey(nullptr, 3, u"apple"), SortKey(nullptr, 3, u"Banana"));
  QdLocaleRelease(swedish);
}

}  // namespace
