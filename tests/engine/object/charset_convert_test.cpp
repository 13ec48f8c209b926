// Language names to character sets, and UTF-16 data to and from bytes in those sets: single-
// and double-byte sets, UTF-8, UTF-16 passed through, and characters a set lacks.
#include "engine/object/charset_convert.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/value_text.h"

namespace {

// Checks the mapping from language names to character set numbers and the conversion of bytes to
// UTF-16 data and back. Bytes and Units wrap test text as data objects for the converters, and Of
// turns a result back into a std::string for comparing. The converters hand the caller an owned
// reference, which a test either puts in a QdAutoRef or releases by hand.
QdAutoRef<QdDataRef> Bytes(const std::string &bytes) {
  QdDataRef data = nullptr;
  EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), &data));
  return QdAutoRef<QdDataRef>(data);
}

QdAutoRef<QdDataRef> Units(const std::u16string &units) {
  // Copies the units as they lie in memory, two bytes each, so the data has the machine's own byte
  // order.
  return Bytes(std::string(reinterpret_cast<const char *>(units.data()), units.size() * 2));
}

std::string Of(QdDataRef data) {
  return std::string(reinterpret_cast<const char *>(QdDataGetBytePtr(data)), QdDataGetLength(data));
}

// Case does not matter, and an unknown name such as klingon falls back to set 0 rather than
// failing.
TEST(CharsetConvert, LanguageNamesGiveTheirCharacterSets) {
  const struct {
    const char *name;
    uint8_t charset;
  } cases[] = {{"Japanese", 2}, {"RUSSIAN", 7}, {"simplechinese", 13}, {"w", 17},
               {"utf8", 18},    {"*", 0},       {"klingon", 0},        {"", 0}};
  for (const auto &c : cases)
    EXPECT_EQ(QdLanguageToCharset(QdTestString(c.name)), c.charset) << c.name;
}

TEST(CharsetConvert, BytesRoundTripThroughUtf16) {
  const struct {
    uint8_t charset;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {0, "caf\xE9", u"caf\u00E9"},      {7, "\xC0\xC6", u"\u0410\u0416"},
      {2, "a\x82\xA0", u"a\u3042"},      {13, "\xC4\xE3", u"\u4F60"},
      {12, "\xE1", u"\u03B1"},           {18, "\xE2\x82\xAC", u"\u20AC"},
      {17, std::string("A\0", 2), u"A"},
  };
  for (const auto &c : cases) {
    QdDataRef units = nullptr, bytes = nullptr;
    ASSERT_TRUE(QdDataConvertCharsetToUnicode(Bytes(c.bytes), c.charset, &units));
    QdAutoRef<QdDataRef> held_units(units);
    EXPECT_EQ(Of(units), Of(Units(c.units))) << int(c.charset);
    ASSERT_TRUE(QdDataConvertUnicodeToCharset(units, c.charset, &bytes));
    QdAutoRef<QdDataRef> held_bytes(bytes);
    EXPECT_EQ(Of(bytes), c.bytes) << int(c.charset);
  }
}

TEST(CharsetConvert, EmptyDataAndMissingCharacters) {
  QdDataRef out = nullptr;
  ASSERT_TRUE(QdDataConvertCharsetToUnicode(Bytes(""), 2, &out));
  EXPECT_EQ(QdDataGetLength(out), 0u);
  QdValueRelease(out);
  // A character the set lacks becomes its substitute byte; an odd last byte is dropped.
  ASSERT_TRUE(QdDataConvertUnicodeToCharset(Bytes(std::string("\x42\x30Z", 3)), 0, &out));
  // 0x42 0x30 is U+3042 in little-endian order, which set 0 cannot hold, and Z is only half a
  // unit, so three bytes in give one byte out.
  EXPECT_EQ(Of(out), "\x1A");
  QdValueRelease(out);
}

}  // namespace
