// Known values and agreements of the foundation's hash functions.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include "foundation/foundation.h"

namespace {

// Expected hashes are written as a magnitude times this factor, modulo 2^32. For 5 the product
// wraps to 0x17156075.
constexpr uint32_t kMultiplier = 0x9E3779B1u;

TEST(HashTest, BoolAndIntegers) {
  EXPECT_EQ(QdHashBool(true), 1u);
  EXPECT_EQ(QdHashBool(false), 0u);
  EXPECT_EQ(QdHashInteger(5), 0x17156075u);
  EXPECT_EQ(QdHashInteger(-5), QdHashInteger(5));
  EXPECT_EQ(QdHashUInteger(5), QdHashInteger(5));
  // The most negative integer has no signed magnitude; it hashes as 2^31.
  EXPECT_EQ(QdHashInteger(INT32_MIN), 0x80000000u * kMultiplier);
}

TEST(HashTest, SixtyFourBitValuesAddTheirHalves) {
  // The halves 1 and 2 are added before the multiplication, hence the 3. The signed variant takes
  // the magnitude first, so the negative value gives the same hash.
  EXPECT_EQ(QdHashUSize(0x0000000100000002ull), 3u * kMultiplier);
  EXPECT_EQ(QdHashSize(-0x0000000100000002ll), 3u * kMultiplier);
  // The magnitude is 2^63, whose halves are 0x80000000 and 0.
  EXPECT_EQ(QdHashInt64(INT64_MIN), 0x80000000u * kMultiplier);
  EXPECT_EQ(QdHashUInt64(7), QdHashUSize(7));
  int local = 0;
  EXPECT_EQ(QdHashPointer(&local), QdHashUSize(reinterpret_cast<uintptr_t>(&local)));
}

TEST(HashTest, IntegralRealsHashLikeIntegers) {
  // Stops at INT32_MIN + 1, the lowest value whose magnitude still fits in int32_t.
  const int32_t cases[] = {0, 1, -1, 5, -5, 123456, -98765, INT32_MAX, INT32_MIN + 1};
  for (int32_t n : cases) EXPECT_EQ(QdHashDouble(static_cast<double>(n)), QdHashInteger(n)) << n;
  EXPECT_NE(QdHashDouble(5.25), QdHashInteger(5));
  EXPECT_NE(QdHashDouble(5.25), QdHashDouble(5.0));
  EXPECT_EQ(QdHashDouble(-5.25), QdHashDouble(5.25));
}

TEST(HashTest, NonFiniteRealsHashByMagnitude) {
  EXPECT_EQ(QdHashDouble(INFINITY), QdHashDouble(-INFINITY));
  // NaN does not compare equal to itself, but its hash must still be repeatable.
  EXPECT_EQ(QdHashDouble(NAN), QdHashDouble(NAN));
  EXPECT_EQ(QdHashDouble(1e300), QdHashDouble(-1e300));
}

TEST(HashTest, ByteStream) {
  // Each step shifts by four bits and adds a byte: 0x61, then 0x672, then 0x6783.
  EXPECT_EQ(QdHashBytes("abc", 3), 0x6783u);
  EXPECT_EQ(QdHashBytes("", 0), 0u);
  const char *text = "The quick brown fox";
  EXPECT_EQ(QdHashBytes(text, strlen(text)), 0x3BA7E18u);
  // Chained pieces give the hash of the whole, also past the point where high bits fold.
  for (size_t split = 0; split <= strlen(text); split++) {
    uint32_t first = QdHashBytes(text, split);
    EXPECT_EQ(QdHashBytesStream(first, text + split, strlen(text) - split), 0x3BA7E18u) << split;
  }
  const uint8_t bytes[] = {'a', 'b', 'c'};
  EXPECT_EQ(QdHashBytes(QdSpan<uint8_t>{bytes, 3}), 0x6783u);
  // 0x61 is the hash of "a" alone, so continuing with "bc" completes "abc".
  EXPECT_EQ(QdHashBytesStream(0x61, QdSpan<uint8_t>{bytes + 1, 2}), 0x6783u);
}

TEST(HashTest, CharacterHashes) {
  EXPECT_EQ(QdHashChars(u"a", 1), 0x2B24D044u);
  EXPECT_EQ(QdHashChars(u"h\u00E9", 2), 0x8F56487Cu);
  EXPECT_EQ(QdHashChars(u"\u20AC", 1), 0x8892CC71u);
  EXPECT_EQ(QdHashNativeChars("A", 1), QdHashChars(u"A", 1));
  // Native characters above 0x7F are widened without sign extension.
  EXPECT_EQ(QdHashNativeChars("\xE9", 1), 0x59FB6F0Cu);
  EXPECT_EQ(QdHashNativeChars("h\xE9", 2), QdHashChars(u"h\u00E9", 2));
  EXPECT_EQ(QdHashNativeChars("", 0), QdHashChars(u"", 0));
  EXPECT_EQ(QdHashNativeChars(QdSpan<char>{"A", 1}), QdHashNativeChars("A", 1));
  EXPECT_EQ(QdHashChars(QdSpan<char16_t>{u"a", 1}), 0x2B24D044u);
}

}  // namespace
