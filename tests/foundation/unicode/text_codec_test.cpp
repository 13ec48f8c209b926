// The native code page tables and the UTF-8 converters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/api/text_codec.h"

namespace {

TEST(TextCodec, EveryByteRoundTripsThroughItsCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    char16_t unit = QdUnicodeMapFromNative(char(byte));
    char back = 0;
    ASSERT_TRUE(QdUnicodeCharMapToNative(unit, &back)) << byte;
    EXPECT_EQ(uint8_t(back), byte);
  }
  EXPECT_EQ(QdUnicodeMapFromNative(char(0x80)), u'\u20AC');
  EXPECT_EQ(QdUnicodeMapFromNative(char(0x9F)), u'\u0178');
  EXPECT_EQ(QdUnicodeMapFromNative(char(0x81)), u'\u0081');
  EXPECT_EQ(QdUnicodeMapFromNative(char(0xE9)), u'\u00E9');
}

TEST(TextCodec, UnitsWithoutANativeByte) {
  char native = 0;
  EXPECT_FALSE(QdUnicodeCharMapToNative(u'\u0100', &native));
  EXPECT_EQ(QdUnicodeCharMapToNativeLossy(u'\u0100'), '?');
  // U+0080 is not the byte 0x80, which stands for the euro sign.
  EXPECT_FALSE(QdUnicodeCharMapToNative(u'\u0080', &native));
  EXPECT_EQ(QdUnicodeCharMapToNativeLossy(u'\u20AC'), char(0x80));
  EXPECT_EQ(QdUnicodeCharMapToNativeLossy(u'\u0081'), char(0x81));
}

TEST(TextCodec, RunToNativeReplacesAndReports) {
  const char16_t units[] = {u'a', 0xD83D, 0xDE00, u'\u2122'};
  char out[4];
  uint32_t count = 0;
  EXPECT_FALSE(QdUnicodeMapRunToNative(units, 4, out, &count, '#'));
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::string(out, 4), "a##\x99");
  EXPECT_TRUE(QdUnicodeMapRunToNative(units, 1, out, &count, '#'));

  char16_t wide[3];
  QdUnicodeMapRunFromNative("\x80z\x9c", 3, wide);
  EXPECT_EQ(std::u16string(wide, 3), u"\u20ACz\u0153");
}

TEST(TextCodec, DifferingTableAndComposition) {
  char native = 0;
  EXPECT_TRUE(QdUnicodeMapToNative(0x2122, &native));
  EXPECT_EQ(uint8_t(native), 0x99);
  EXPECT_TRUE(QdUnicodeMapToNative(0x0152, &native));
  EXPECT_EQ(uint8_t(native), 0x8C);
  // Identity code points and the C1 controls are the callers' to handle.
  EXPECT_FALSE(QdUnicodeMapToNative(0x0041, &native));
  EXPECT_FALSE(QdUnicodeMapToNative(0x0081, &native));
  EXPECT_FALSE(QdUnicodeMapToNative(0x1002122, &native));

  struct Case {
    uint32_t base, mark;
    uint8_t byte;
  } cases[] = {{'A', 0x300, 0xC0}, {'y', 0x308, 0xFF}, {'Y', 0x308, 0x9F}, {'S', 0x30C, 0x8A},
               {'z', 0x30C, 0x9E}, {'c', 0x327, 0xE7}, {'n', 0x303, 0xF1}, {'e', 0x301, 0xE9}};
  for (const Case &c : cases) {
    ASSERT_TRUE(QdUnicodeComposeToNative(c.base, c.mark, &native)) << c.base << " " << c.mark;
    EXPECT_EQ(uint8_t(native), c.byte);
  }
  EXPECT_FALSE(QdUnicodeComposeToNative('B', 0x301, &native));
  EXPECT_FALSE(QdUnicodeComposeToNative('A', 0x30C, &native));
  EXPECT_FALSE(QdUnicodeComposeToNative(0x141, 0x301, &native));
}

std::u16string Decode(const std::vector<uint8_t> &bytes) {
  uint32_t size = QdUnicodeConvertFromUtf8(bytes.data(), uint32_t(bytes.size()), nullptr, 0);
  std::u16string units(size / 2, u'\0');
  uint32_t written =
      QdUnicodeConvertFromUtf8(bytes.data(), uint32_t(bytes.size()), units.data(), size);
  EXPECT_EQ(written, size);
  return units;
}

// Each maximal ill-formed subpart becomes one U+FFFD; the byte that ends one is read afresh.
TEST(TextCodec, Utf8DecodingReplacesEachIllFormedSubpart) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::u16string units;
  } cases[] = {
      {{'a', 'b'}, u"ab"},
      {{0xC3, 0xA9}, u"\u00E9"},
      {{0xC3, 0x28}, u"\uFFFD("},             // a lead without its trail
      {{0x80, 'x', 0xBF}, u"\uFFFDx\uFFFD"},  // stray continuation bytes
      {{0xF8, 0xFF, 'y'}, u"\uFFFD\uFFFDy"},  // impossible leads
      {{'z', 0xE4, 0xB8}, u"z\uFFFD"},        // cut by the end: one subpart
      {{0xE4, 0xB8, 0xAD}, u"\u4E2D"},
      {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},       // becomes a surrogate pair
      {{0xC0, 0xAF}, u"\uFFFD\uFFFD"},                // an overlong "/"
      {{0xE0, 0x80, 0xAF}, u"\uFFFD\uFFFD\uFFFD"},    // overlong in three bytes
      {{0xED, 0xA0, 0x80}, u"\uFFFD\uFFFD\uFFFD"},    // an encoded surrogate
      {{0xF4, 0x90, 0x80, 0x80}, u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {{0xF0, 0x9F, 0x98, 'q'}, u"\uFFFDq"},          // a cut four-byte form
      {{0xF4, 0x8F, 0xBF, 0xBF}, u"\U0010FFFF"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.units);
  }
}

TEST(TextCodec, Utf8DecodingStopsBeforeAUnitThatDoesNotFit) {
  const uint8_t bytes[] = {'a', 0xF0, 0x9F, 0x98, 0x80, 'b'};
  char16_t units[4] = {};
  // Room for "a" and half of the pair: the pair is not started.
  EXPECT_EQ(QdUnicodeConvertFromUtf8(bytes, 6, units, 4), 2u);
  EXPECT_EQ(units[0], u'a');
  EXPECT_EQ(QdUnicodeConvertFromUtf8(bytes, 6, units, 8), 8u);
  EXPECT_EQ(units[3], u'b');
}

TEST(TextCodec, Utf8Encoding) {
  struct Case {
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u4E2D", "\xE4\xB8\xAD"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::u16string(1, 0xD800), "\xEF\xBF\xBD"},      // a lone lead surrogate
      {std::u16string{0xDC00, u'x'}, "\xEF\xBF\xBDx"},  // a lone trail surrogate
      {std::u16string{0xD800, u'x'}, "\xEF\xBF\xBDx"},
  };
  for (const Case &c : cases) {
    uint32_t count = uint32_t(c.units.size());
    uint32_t size = QdUnicodeConvertToUtf8(c.units.data(), count, nullptr, 0);
    std::string out(size + 8, '\0');
    EXPECT_EQ(QdUnicodeConvertToUtf8(c.units.data(), count, out.data(), uint32_t(out.size())),
              size);
    out.resize(size);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(TextCodec, Utf8EncodingWritesNoPartialSequence) {
  const char16_t units[] = {u'a', u'\u4E2D'};
  char out[3] = {0, 0x55, 0x55};
  EXPECT_EQ(QdUnicodeConvertToUtf8(units, 2, out, 3), 1u);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0x55);
}

}  // namespace
