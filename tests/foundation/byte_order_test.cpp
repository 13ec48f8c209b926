// The byte-order reads and writes: each width and order against known bytes, at an odd address,
// and the width-generic forms with signed types.
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/foundation.h"

namespace {

// Eight known bytes behind one byte of padding, so every access is unaligned.
struct Unaligned {
  // Every second value byte has its top bit set (0x82, 0x84, 0x86, 0x88), so a byte widened with
  // its sign would spoil the expected results.
  uint8_t storage[9] = {0xEE, 0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88};
  uint8_t *bytes() { return storage + 1; }
};

TEST(ByteOrder, ReadsEachWidthAndOrder) {
  Unaligned in;
  EXPECT_EQ(QdReadBE16(in.bytes()), 0x0182u);
  // Little endian puts the first byte lowest: 0x01 + (0x82 << 8) = 0x8201.
  EXPECT_EQ(QdReadLE16(in.bytes()), 0x8201u);
  EXPECT_EQ(QdReadBE32(in.bytes()), 0x01820384u);
  EXPECT_EQ(QdReadLE32(in.bytes()), 0x84038201u);
  EXPECT_EQ(QdReadBE64(in.bytes()), 0x0182038405860788ull);
  EXPECT_EQ(QdReadLE64(in.bytes()), 0x8807860584038201ull);
}

TEST(ByteOrder, WritesGiveBackTheBytesRead) {
  Unaligned in;
  struct Case {
    // Each case reads and writes in the same order, so the original bytes must come back. This
    // alone would not notice both directions being swapped; the fixed values in the read test
    // settle the order.
    void (*write)(Unaligned &, const uint8_t *);
    size_t width;
  };
  const Case cases[] = {
      {[](Unaligned &out, const uint8_t *p) { QdWriteBE16(out.bytes(), QdReadBE16(p)); }, 2},
      {[](Unaligned &out, const uint8_t *p) { QdWriteLE16(out.bytes(), QdReadLE16(p)); }, 2},
      {[](Unaligned &out, const uint8_t *p) { QdWriteBE32(out.bytes(), QdReadBE32(p)); }, 4},
      {[](Unaligned &out, const uint8_t *p) { QdWriteLE32(out.bytes(), QdReadLE32(p)); }, 4},
      {[](Unaligned &out, const uint8_t *p) { QdWriteBE64(out.bytes(), QdReadBE64(p)); }, 8},
      {[](Unaligned &out, const uint8_t *p) { QdWriteLE64(out.bytes(), QdReadLE64(p)); }, 8},
  };
  for (const Case &c : cases) {
    Unaligned out;
    // Clears the 0xEE padding too, so that a stray write on either side of the value shows as a
    // nonzero byte.
    memset(out.storage, 0, sizeof out.storage);
    c.write(out, in.bytes());
    EXPECT_EQ(memcmp(out.bytes(), in.bytes(), c.width), 0) << c.width;
    // Nothing before or after the value is touched.
    EXPECT_EQ(out.storage[0], 0);
    for (size_t i = c.width; i < 8; ++i) EXPECT_EQ(out.bytes()[i], 0) << c.width;
  }
}

TEST(ByteOrder, GenericFormsFollowTheTypesWidthAndSign) {
  // Big-endian -2 in 64 bits. Its last 1, 2 or 4 bytes are also -2 in that width, so each read
  // starts at 8 minus the width.
  const uint8_t minus_two[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(QdReadBigEndian<int8_t>(minus_two + 7), -2);
  EXPECT_EQ(QdReadBigEndian<int16_t>(minus_two + 6), -2);
  EXPECT_EQ(QdReadBigEndian<int32_t>(minus_two + 4), -2);
  EXPECT_EQ(QdReadBigEndian<int64_t>(minus_two), -2);
  // The same two bytes read as unsigned give 65534: the sign comes from the type alone.
  EXPECT_EQ(QdReadBigEndian<uint16_t>(minus_two + 6), 0xFFFEu);

  uint8_t out[8] = {};
  QdWriteBigEndian<int32_t>(out, -2);
  EXPECT_EQ(memcmp(out, minus_two + 4, 4), 0);
  QdWriteBigEndian<uint8_t>(out + 4, 0xAB);
  EXPECT_EQ(out[4], 0xAB);
  // Overwrites all eight bytes, including those of the two writes before.
  QdWriteBigEndian<uint64_t>(out, 0x0102030405060708ull);
  EXPECT_EQ(QdReadBE64(out), 0x0102030405060708ull);
}

}  // namespace
