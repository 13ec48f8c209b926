// Normalisation forms, full case mapping in a locale and simple case folding.
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"

namespace {

using Transform = bool (*)(const char16_t *, uint32_t, char16_t **, uint32_t *);

// Runs a transformation and hands back its result as a string, releasing the buffer.
std::u16string Apply(Transform transform, std::u16string_view input) {
  char16_t *chars = nullptr;
  uint32_t length = 0;
  EXPECT_TRUE(transform(input.data(), static_cast<uint32_t>(input.size()), &chars, &length));
  std::u16string result(chars, length);
  QdMemoryDeallocate(chars);
  return result;
}

QdLocaleRef MakeLocale(const char *name) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(name, &string));
  QdLocaleRef locale = nullptr;
  EXPECT_TRUE(QdLocaleCreateWithName(string, &locale));
  QdValueRelease(string);
  return locale;
}

TEST(UnicodeNormalise, Forms) {
  struct Case {
    Transform transform;
    std::u16string_view input, expected;
  };
  const Case cases[] = {
      {QdUnicodeNormaliseNFC, u"e\u0301", u"\u00E9"},
      {QdUnicodeNormaliseNFC, u"A\u030A", u"\u00C5"},
      {QdUnicodeNormaliseNFC, u"\uFB01", u"\uFB01"},
      {QdUnicodeNormaliseNFD, u"\u00E9", u"e\u0301"},
      {QdUnicodeNormaliseNFD, u"\uAC01", u"\u1100\u1161\u11A8"},
      {QdUnicodeNormaliseNFKC, u"\u2460x", u"1x"},
      {QdUnicodeNormaliseNFKD, u"\uFB01", u"fi"},
      {QdUnicodeNormaliseNFKD, u"\u00C5", u"A\u030A"},
      {QdUnicodeNormaliseNFC, u"", u""},
      // Canonical reordering of marks.
      {QdUnicodeNormaliseNFD, u"a\u0301\u0323", u"a\u0323\u0301"},
  };
  for (const Case &c : cases) EXPECT_EQ(Apply(c.transform, c.input), c.expected);
}

TEST(UnicodeCase, FullMappingsFollowTheLocale) {
  QdLocaleRef turkish = MakeLocale("tr_TR");
  char16_t *chars = nullptr;
  uint32_t length = 0;

  ASSERT_TRUE(QdUnicodeLowercase(nullptr, u"\u00C0BI", 3, &chars, &length));
  EXPECT_EQ(std::u16string(chars, length), u"\u00E0bi");
  EXPECT_EQ(chars[length], 0);  // the uncounted terminator
  QdMemoryDeallocate(chars);

  ASSERT_TRUE(QdUnicodeLowercase(turkish, u"I", 1, &chars, &length));
  EXPECT_EQ(std::u16string(chars, length), u"\u0131");
  QdMemoryDeallocate(chars);

  ASSERT_TRUE(QdUnicodeUppercase(kQdDefaultLocale, u"stra\u00DFe", 6, &chars, &length));
  EXPECT_EQ(std::u16string(chars, length), u"STRASSE");
  QdMemoryDeallocate(chars);

  ASSERT_TRUE(QdUnicodeUppercase(turkish, u"i", 1, &chars, &length));
  EXPECT_EQ(std::u16string(chars, length), u"\u0130");
  QdMemoryDeallocate(chars);

  ASSERT_TRUE(QdUnicodeLowercase(nullptr, u"", 0, &chars, &length));
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(chars[0], 0);
  QdMemoryDeallocate(chars);
  QdLocaleRelease(turkish);
}

TEST(UnicodeCase, FoldIsSimpleCaseFolding) {
  struct Case {
    std::u16string_view input, expected;
  };
  const Case cases[] = {
      {u"STRASSE", u"strasse"},
      {u"\u00B5", u"\u03BC"},              // micro sign folds to Greek mu
      {u"\u00DF", u"\u00DF"},              // simple folding keeps sharp s
      {u"\u0130", u"\u0130"},              // dotted capital I has no simple folding
      {u"\u01C4\u01C5", u"\u01C6\u01C6"},  // all three DZ caron forms fold alike
      {u"\u03A3\u03C2", u"\u03C3\u03C3"},
      {u"\U00010400", u"\U00010428"},  // Deseret, outside the basic plane
      {u"A\xD800"
       u"B",
       u"a\xD800"
       u"b"},  // a lone surrogate passes through
      {u"", u""},
  };
  for (const Case &c : cases) EXPECT_EQ(Apply(QdUnicodeFold, c.input), c.expected);
}

}  // namespace
