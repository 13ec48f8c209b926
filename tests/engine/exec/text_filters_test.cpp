// The data filters: URL encoding of native text, the byte tables, gzip errors and base64.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include "tests/support/value_text.h"

namespace {

// Runs the data filters without a context: they return false on failure and put the code in an
// error variable passed by the caller. The filters that have an opposite are checked by sending
// bytes there and back, and by exact values where the trip is not expected to restore the input.
TEST(TextFiltersTest, UrlEncoding) {
  struct Case {
    // A space becomes a plus sign, a line feed is sent as the pair CR LF, and the accented letter
    // is escaped as its one native byte, not as UTF-8.
    const char *text, *encoded;
  } cases[] = {{"a b", "a+b"}, {"~", "%7E"}, {"x\ny", "x%0D%0Ay"}, {"\xe9", "%E9"}};
  uint32_t error = 0;
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text = QdTestString(c.text);
    QdAutoRef<QdStringRef> encoded;
    ASSERT_TRUE(QdExecFiltersEvalUrlencode(text, &encoded, &error));
    EXPECT_EQ(QdTestText(encoded), c.encoded);
  }
  struct Back {
    // Decoding turns both CR LF and a lone CR into a line feed, and accepts lower-case hexadecimal
    // digits.
    const char *text, *decoded;
  } backs[] = {{"%41+%0d", "A "}, {"a\r\nb\rc", "a\nb\nc"}, {"%e9", "\xe9"}, {"50%", "50\0"}};
  for (const Back &b : backs) {
    QdAutoRef<QdStringRef> text = QdTestString(b.text);
    QdAutoRef<QdStringRef> decoded;
    ASSERT_TRUE(QdExecFiltersEvalUrldecode(text, &decoded, &error));
    EXPECT_EQ(QdTestText(decoded), b.decoded) << b.text;
  }
}

TEST(TextFiltersTest, ByteTablesAndGzip) {
  const uint8_t in[] = {0x0E, 0x41, 0xE9, 0x80, 0x01};
  QdAutoRef<QdDataRef> data, mac, back;
  ASSERT_TRUE(QdDataCreateWithBytes(in, 5, &data));
  uint32_t error = 0;
  ASSERT_TRUE(QdExecFiltersEvalIsotomac(data, &mac, &error));
  EXPECT_EQ(QdDataGetByteAtIndex(mac, 0), 0xAD);
  EXPECT_EQ(QdDataGetByteAtIndex(mac, 2), 0x8E);
  ASSERT_TRUE(QdExecFiltersEvalMactoiso(mac, &back, &error));
  EXPECT_EQ(QdDataGetByteAtIndex(back, 0), 0x0E);
  EXPECT_EQ(QdDataGetByteAtIndex(back, 2), 0xE9);
  EXPECT_EQ(QdDataGetByteAtIndex(back, 4), 0x8A);  // the tables are not exact inverses

  QdAutoRef<QdDataRef> packed, unpacked;
  // Bytes that are not gzip data give 141; a stream that starts well but fails its checksum gives
  // 142 below.
  EXPECT_FALSE(QdExecFiltersEvalDecompress(data, &unpacked, &error));
  EXPECT_EQ(error, 141u);
  ASSERT_TRUE(QdExecFiltersEvalCompress(data, &packed, &error));
  ASSERT_TRUE(QdExecFiltersEvalDecompress(packed, &unpacked, &error));
  EXPECT_TRUE(QdDataIsEqualTo(unpacked, data));
  QdAutoRef<QdDataRef> damaged;
  ASSERT_TRUE(QdDataMutableCopy(packed, &damaged));
  // A gzip stream ends with four checksum bytes and four length bytes, so the fifth byte from the
  // end is the checksum's last. Flipping its bits is certain to change it and leaves the length
  // intact.
  QdDataGetBytePtr(damaged)[QdDataGetLength(damaged) - 5] ^= 0xFF;  // the CRC-32
  EXPECT_FALSE(QdExecFiltersEvalDecompress(damaged, &unpacked, &error));
  EXPECT_EQ(error, 142u);

  QdAutoRef<QdStringRef> text;
  QdAutoRef<QdDataRef> decoded;
  ASSERT_TRUE(QdExecFiltersEvalBase64encode(data, &text, &error));
  ASSERT_TRUE(QdExecFiltersEvalBase64decode(text, &decoded, &error));
  EXPECT_TRUE(QdDataIsEqualTo(decoded, data));
}

}  // namespace
