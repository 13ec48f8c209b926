// Stream values: typed big-endian reads and writes, the memory streams, the generic
// operations over missing callbacks, the value readers and reads of hostile counts.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <vector>

#include "foundation/foundation.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the writes on a new memory output stream and hands back what it wrote.
Bytes Written(const std::function<bool(QdStreamRef)> &writes) {
  // Finishing hands the buffer to the caller, so the bytes are copied into the vector before the
  // buffer is freed. The stream is a separate object and still needs its own release.
  QdStreamRef stream = nullptr;
  EXPECT_TRUE(QdMemoryOutputStreamCreate(&stream));
  EXPECT_TRUE(writes(stream));
  void *buffer = nullptr;
  size_t size = 0;
  EXPECT_TRUE(QdMemoryOutputStreamFinish(stream, &buffer, &size));
  Bytes bytes(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + size);
  QdMemoryDeallocate(buffer);
  QdValueRelease(stream);
  return bytes;
}

// A memory input stream over bytes the caller keeps alive.
QdStreamRef Input(const Bytes &bytes) {
  QdStreamRef stream = nullptr;
  EXPECT_TRUE(QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
  return stream;
}

// Calls the callback straight from the table without checking that it is there, so it suits the
// memory streams but not a stream with missing callbacks.
bool IsFinished(QdStreamRef stream) {
  bool finished = false;
  EXPECT_TRUE(QdStreamGetCallbacks(stream)->is_finished(stream, &finished));
  return finished;
}

TEST(StreamTest, TypedWritesAreBigEndianAndReadBack) {
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteUInt16(s, 0x1234); }),
            (Bytes{0x12, 0x34}));
  // Negative numbers are written in two's complement at the width of the type: -2 is FE in one
  // byte and FF FE in two.
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteInt8(s, -2); }), (Bytes{0xFE}));
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteInt16(s, -2); }), (Bytes{0xFF, 0xFE}));
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteInt32(s, -2); }),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteUInt32(s, 0x01020304); }),
            (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteInt64(s, -2); }),
            (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteUInt64(s, 0x0102030405060708); }),
            (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  // As an IEEE 754 double, 1.0 has sign 0, the biased exponent 1023 = 0x3FF and a zero fraction,
  // hence 3F F0 and six zero bytes.
  EXPECT_EQ(Written([](QdStreamRef s) { return QdStreamWriteDouble(s, 1.0); }),
            (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));

  // The chain stops at the first write that fails. Values such as INT32_MIN, INT64_MIN and
  // UINT64_MAX - 1 use the top bits, so a lost sign or a truncated half would show on reading
  // back.
  Bytes all = Written([](QdStreamRef s) {
    return QdStreamWriteUInt8(s, 0xAB) && QdStreamWriteInt8(s, -3) &&
           QdStreamWriteUInt16(s, 0x1234) && QdStreamWriteInt16(s, -300) &&
           QdStreamWriteUInt32(s, 0xDEADBEEF) && QdStreamWriteInt32(s, INT32_MIN) &&
           QdStreamWriteUInt64(s, UINT64_MAX - 1) && QdStreamWriteInt64(s, INT64_MIN) &&
           QdStreamWriteDouble(s, -2.5);
  });
  // The sum is 38 bytes: the values lie next to each other with no padding or type marks. The
  // reads below therefore have to follow the order of the writes exactly.
  ASSERT_EQ(all.size(), 1u + 1 + 2 + 2 + 4 + 4 + 8 + 8 + 8);
  QdStreamRef in = Input(all);
  uint8_t u8;
  int8_t i8;
  uint16_t u16;
  int16_t i16;
  uint32_t u32;
  int32_t i32;
  uint64_t u64;
  int64_t i64;
  double real;
  ASSERT_TRUE(
      QdStreamReadUInt8(in, &u8) && QdStreamReadInt8(in, &i8) && QdStreamReadUInt16(in, &u16) &&
      QdStreamReadInt16(in, &i16) && QdStreamReadUInt32(in, &u32) && QdStreamReadInt32(in, &i32) &&
      QdStreamReadUInt64(in, &u64) && QdStreamReadInt64(in, &i64) && QdStreamReadDouble(in, &real));
  EXPECT_EQ(u8, 0xAB);
  EXPECT_EQ(i8, -3);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i16, -300);
  EXPECT_EQ(u32, 0xDEADBEEFu);
  EXPECT_EQ(i32, INT32_MIN);
  EXPECT_EQ(u64, UINT64_MAX - 1);
  EXPECT_EQ(i64, INT64_MIN);
  EXPECT_EQ(real, -2.5);
  EXPECT_TRUE(IsFinished(in));
  EXPECT_FALSE(QdStreamReadUInt8(in, &u8));
  QdValueRelease(in);
}

TEST(StreamTest, MemoryInputReadsExactlyWhatRemains) {
  Bytes bytes{1, 2, 3, 4};
  QdStreamRef in = Input(bytes);
  EXPECT_TRUE(QdStreamIsReadable(in));
  EXPECT_FALSE(QdStreamIsWritable(in));
  EXPECT_TRUE(QdStreamIsMarkable(in));
  EXPECT_TRUE(QdStreamIsSeekable(in));
  uint8_t buffer[5] = {};
  // A read is all or nothing. Asking for five of four bytes fails and consumes none of them, as
  // the count of 4 below confirms.
  EXPECT_FALSE(QdStreamRead(in, buffer, 5));
  uint64_t available = 0;
  ASSERT_TRUE(QdStreamGetAvailableForRead(in, &available));
  EXPECT_EQ(available, 4u);
  EXPECT_FALSE(IsFinished(in));
  ASSERT_TRUE(QdStreamRead(in, buffer, 4));
  EXPECT_EQ(memcmp(buffer, bytes.data(), 4), 0);
  EXPECT_TRUE(IsFinished(in));
  EXPECT_FALSE(QdStreamWrite(in, buffer, 1));
  uint64_t none;
  EXPECT_FALSE(QdStreamGetAvailableForWrite(in, &none));
  QdValueRelease(in);
}

TEST(StreamTest, MemoryInputMarksSkipsAndSeeks) {
  Bytes bytes{10, 20, 30, 40, 50};
  QdStreamRef in = Input(bytes);
  uint64_t position = 0;
  // The mark is set at 2, the read moves the position to 4, and the reset brings it back to 2.
  ASSERT_TRUE(QdStreamSeek(in, 2));
  ASSERT_TRUE(QdStreamMark(in, 0));
  uint8_t pair[2];
  ASSERT_TRUE(QdStreamRead(in, pair, 2));
  ASSERT_TRUE(QdStreamReset(in));
  ASSERT_TRUE(QdStreamTell(in, &position));
  EXPECT_EQ(position, 2u);

  // From position 2 a skip of 4 would end at 6, past the 5 bytes, and is refused without moving.
  // The skip of 3 then lands on 5, the end itself, which is a valid position; seeking to 6 is not.
  EXPECT_FALSE(QdStreamSkip(in, 4));
  ASSERT_TRUE(QdStreamSkip(in, 3));
  ASSERT_TRUE(QdStreamTell(in, &position));
  EXPECT_EQ(position, 5u);
  EXPECT_FALSE(QdStreamSeek(in, 6));
  ASSERT_TRUE(QdStreamSeek(in, 0));
  uint8_t first;
  ASSERT_TRUE(QdStreamReadUInt8(in, &first));
  EXPECT_EQ(first, 10);
  QdValueRelease(in);
}

// A stream of callbacks the test chooses, whose state is a position and a counter.
struct ProbeState {
  uint64_t position;
  uint32_t destroyed;
};

// The cast is valid just for streams created with sizeof(ProbeState) as their state size.
ProbeState *Probe(QdStreamRef stream) {
  return static_cast<ProbeState *>(QdStreamGetState(stream));
}

TEST(StreamTest, MissingCallbacksFailAndSkipFallsBackOnTellAndSeek) {
  // The stream keeps the pointer to the table, not a copy, as the comparison below shows. The
  // table is static so that it outlives the stream.
  static const QdStreamCallbacks kNothing = {};
  QdStreamRef bare;
  ASSERT_TRUE(QdStreamCreate(&kNothing, sizeof(ProbeState), &bare));
  EXPECT_EQ(QdStreamGetCallbacks(bare), &kNothing);
  EXPECT_FALSE(QdStreamIsReadable(bare));
  EXPECT_FALSE(QdStreamIsSeekable(bare));
  uint8_t byte;
  uint64_t count;
  // With neither skip nor tell and seek there is nothing to fall back on. A missing callback makes
  // the call return false and raises no error.
  EXPECT_FALSE(QdStreamSkip(bare, 1));
  EXPECT_FALSE(QdStreamRead(bare, &byte, 1));
  EXPECT_FALSE(QdStreamTell(bare, &count));
  EXPECT_FALSE(QdStreamMark(bare, 0));
  EXPECT_FALSE(QdStreamReset(bare));
  EXPECT_FALSE(QdErrorIsPending());
  // The state starts zero-filled.
  EXPECT_EQ(Probe(bare)->position, 0u);
  QdValueRelease(bare);

  // Skip has no callback of its own here, so it has to be made of tell and seek: 0 + 7 = 7, then 7
  // + 5 = 12.
  static const QdStreamCallbacks kTellSeek = {
      .destroy = [](QdStreamRef s) { Probe(s)->destroyed++; },
      .tell =
          [](QdStreamRef s, uint64_t *r) {
            *r = Probe(s)->position;
            return true;
          },
      .seek =
          [](QdStreamRef s, uint64_t p) {
            Probe(s)->position = p;
            return true;
          },
  };
  QdStreamRef seeker;
  ASSERT_TRUE(QdStreamCreate(&kTellSeek, sizeof(ProbeState), &seeker));
  ASSERT_TRUE(QdStreamSkip(seeker, 7));
  ASSERT_TRUE(QdStreamSkip(seeker, 5));
  EXPECT_EQ(Probe(seeker)->position, 12u);
  // 12 + UINT64_MAX would wrap round to 11 and move the stream backwards, so the skip has to
  // notice the overflow and fail.
  EXPECT_FALSE(QdStreamSkip(seeker, UINT64_MAX));
  QdValueRef copy;
  ASSERT_TRUE(QdValueCopy(seeker, &copy));
  // Copying a stream yields the same object with another reference. Releasing that one must not
  // run destroy, which is checked while seeker still keeps the state alive.
  EXPECT_EQ(copy, seeker);
  QdValueRelease(copy);
  EXPECT_EQ(Probe(seeker)->destroyed, 0u);
  QdValueRelease(seeker);
}

TEST(StreamTest, StreamsAreUniqueValuesWithoutDescription) {
  Bytes bytes{1};
  QdStreamRef a = Input(bytes);
  QdStreamRef b = Input(bytes);
  EXPECT_EQ(QdStreamTypeInfo(), kQdStreamTypeInfo);
  EXPECT_EQ(QdValueGetTypeCode(a), kQdValueTypeCodeCustom);
  EXPECT_EQ(QdValueGetTypeInfo(a), kQdStreamTypeInfo);
  EXPECT_EQ(QdNamedTypeInfoGetName(kQdStreamTypeInfo), QdNAME("zortavel.lang.Stream"));
  EXPECT_TRUE(QdValueIsUnique(a));
  EXPECT_TRUE(QdValueIsEqualTo(a, a));
  // Two streams over the same bytes are still different values: equality goes by identity, not by
  // content or position.
  EXPECT_FALSE(QdValueIsEqualTo(a, b));
  QdStringRef description = nullptr;
  EXPECT_FALSE(QdValueCopyDescription(a, &description));
  EXPECT_EQ(description, nullptr);
  QdValueRelease(a);
  QdValueRelease(b);
}

TEST(StreamTest, MemoryOutputFinishHandsOverTheBytes) {
  QdStreamRef out;
  ASSERT_TRUE(QdMemoryOutputStreamCreate(&out));
  EXPECT_TRUE(QdStreamIsWritable(out));
  EXPECT_FALSE(QdStreamIsReadable(out));
  uint64_t available = 0;
  ASSERT_TRUE(QdStreamGetAvailableForWrite(out, &available));
  // UINT64_MAX stands for no limit, since the output grows as needed.
  EXPECT_EQ(available, UINT64_MAX);
  EXPECT_FALSE(IsFinished(out));
  ASSERT_TRUE(QdStreamWrite(out, "abc", 3));
  void *buffer;
  size_t size;
  ASSERT_TRUE(QdMemoryOutputStreamFinish(out, &buffer, &size));
  ASSERT_EQ(size, 3u);
  EXPECT_EQ(memcmp(buffer, "abc", 3), 0);
  QdMemoryDeallocate(buffer);
  // The first finish gave the buffer away, so the second has nothing to hand over and returns null
  // with size 0. Returning the old pointer again would lead to a double free.
  ASSERT_TRUE(QdMemoryOutputStreamFinish(out, &buffer, &size));
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(buffer, nullptr);
  // The stream stays usable after it was emptied.
  ASSERT_TRUE(QdStreamWrite(out, "z", 1));
  QdValueRelease(out);

  // Only a memory output stream can be finished.
  Bytes bytes{1};
  QdStreamRef in = Input(bytes);
  EXPECT_FALSE(QdMemoryOutputStreamFinish(in, &buffer, &size));
  QdValueRelease(in);
}

TEST(StreamTest, MemoryOutputGrowsAcrossLargeWrites) {
  Bytes big(70000);
  // Since 7 is odd, the pattern takes all 256 byte values before it repeats, so bytes lost or
  // shifted while the buffer grows are likely to show.
  for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i * 7);
  Bytes written = Written([&](QdStreamRef s) {
    return QdStreamWrite(s, big.data(), big.size()) && QdStreamWrite(s, big.data(), 100) &&
           QdStreamWrite(s, big.data(), big.size());
  });
  ASSERT_EQ(written.size(), 2 * big.size() + 100);
  EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin()));
  // The third write begins after the 70000 bytes of the first and the 100 of the second, at 70100.
  EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin() + 70100));
}

TEST(StreamTest, ValueReaderTags) {
  // Each value is a tag byte followed by its payload, and counts and integers are four bytes with
  // the high byte first: FF FF FF FB is -5. The limb of the set is the exception, as its low byte
  // comes first: 05 00 00 00 is 5, binary 101, so indices 0 and 2.
  Bytes bytes{0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFB,     // null, true, false, -5
              4, 0, 0, 0, 2,    'h',  0xE9,           // string "h\xE9" (native)
              5, 0, 0, 0, 1,    'k',                  // name "k"
              6, 0, 0, 0, 1,    0x05, 0,    0,    0,  // set {0, 2}
              6, 0, 0, 0, 0,                          // empty set
              4, 0, 0, 0, 0,                          // empty string
              7};
  QdStreamRef in = Input(bytes);
  QdValueRef value;
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, kQdNull);
  // Each successful read gives the caller a reference, which is released even when the value is a
  // shared constant such as null.
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, kQdTrue);
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, kQdFalse);
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeNumber);
  EXPECT_TRUE(QdNumberIsInteger(static_cast<QdNumberRef>(value)));
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(value)), -5);
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeString);
  ASSERT_EQ(QdStringGetLength(static_cast<QdStringRef>(value)), 2u);
  // The byte E9 in the native string becomes the single character U+00E9, so the length is 2.
  EXPECT_EQ(QdStringGetCharAtIndex(static_cast<QdStringRef>(value), 1), u'\u00E9');
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, QdNAME("k"));
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeSet);
  EXPECT_TRUE(QdSetContainsIndex(static_cast<QdSetRef>(value), 0));
  EXPECT_FALSE(QdSetContainsIndex(static_cast<QdSetRef>(value), 1));
  EXPECT_TRUE(QdSetContainsIndex(static_cast<QdSetRef>(value), 2));
  EXPECT_FALSE(QdSetIsMutable(static_cast<QdSetRef>(value)));
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, kQdEmptySet);
  QdValueRelease(value);
  ASSERT_TRUE(QdStreamReadValue(in, &value));
  EXPECT_EQ(value, kQdEmptyString);
  QdValueRelease(value);
  // 7 is not a tag the reader knows. It fails like a truncated read, without a pending error.
  EXPECT_FALSE(QdStreamReadValue(in, &value));
  EXPECT_FALSE(QdErrorIsPending());
  QdValueRelease(in);
}

TEST(StreamTest, BooleanNumberAndArrayReaders) {
  // These readers know what they expect, so no tag comes first. A boolean is true for a non-zero
  // byte, here 7. A number starts with a byte for its kind, 0 for integer and 1 for real. 40 04
  // followed by zeros is 1.25 * 2 = 2.5. An array is a count, then for each entry an untagged name
  // and a tagged value.
  Bytes bytes{0x00, 0x07,                                   // false, true
              0x00, 0x00, 0x00, 0x01, 0x00,                 // integer 256
              0x01, 0x40, 0x04, 0,    0,    0, 0, 0, 0,     // real 2.5
              0,    0,    0,    3,                          // three entries
              0,    0,    0,    1,    'a',  3, 0, 0, 0, 1,  // a = 1
              0,    0,    0,    1,    'A',  1,              // A = true (exact keys)
              0,    0,    0,    1,    'a',  3, 0, 0, 0, 2,  // a = 2 overwrites
              0,    0,    0,    0};                         // empty array
  QdStreamRef in = Input(bytes);
  QdBooleanRef boolean;
  ASSERT_TRUE(QdStreamReadBoolean(in, &boolean));
  EXPECT_EQ(boolean, kQdFalse);
  QdValueRelease(boolean);
  ASSERT_TRUE(QdStreamReadBoolean(in, &boolean));
  EXPECT_EQ(boolean, kQdTrue);
  QdValueRelease(boolean);
  QdNumberRef number;
  ASSERT_TRUE(QdStreamReadNumber(in, &number));
  EXPECT_TRUE(QdNumberIsInteger(number));
  EXPECT_EQ(QdNumberFetchAsInteger(number), 256);
  QdValueRelease(number);
  ASSERT_TRUE(QdStreamReadNumber(in, &number));
  EXPECT_TRUE(QdNumberIsReal(number));
  EXPECT_EQ(QdNumberFetchAsReal(number), 2.5);
  QdValueRelease(number);

  QdArrayRef array;
  ASSERT_TRUE(QdStreamReadArray(in, &array));
  EXPECT_FALSE(QdArrayIsMutable(array));
  // Three entries make two keys: the second a replaces the first, while A stays apart because keys
  // are compared exactly.
  EXPECT_EQ(QdArrayGetCount(array), 2u);
  QdValueRef value;
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("a"), &value));
  // The value is borrowed from the array, so it has to be read before the array is released.
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(value)), 2);
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("A"), &value));
  EXPECT_EQ(value, kQdTrue);
  QdValueRelease(array);
  ASSERT_TRUE(QdStreamReadArray(in, &array));
  EXPECT_EQ(array, kQdEmptyArray);
  QdValueRelease(array);
  QdValueRelease(in);
}

TEST(StreamTest, TruncatedAndMalformedValueReadsFailCleanly) {
  const Bytes cases[] = {
      {},                                 // nothing at all
      {3, 0, 0},                          // integer cut short
      {4, 0, 0, 0, 5, 'a', 'b'},          // string shorter than its count
      {4, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},   // string count of 4 GiB
      {6, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2},  // set of 4G limbs
      {6, 0, 0, 0, 2, 1, 0, 0, 0, 2},     // second limb cut short
  };
  for (const Bytes &bytes : cases) {
    QdStreamRef in = Input(bytes);
    QdValueRef value = nullptr;
    EXPECT_FALSE(QdStreamReadValue(in, &value));
    // A failed read must not hand out a partly built value; the null set above has to survive.
    EXPECT_EQ(value, nullptr);
    QdValueRelease(in);
  }
  // An array whose second entry is cut short releases the first.
  Bytes array_bytes{0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 0, 1, 'b'};
  // The first entry is complete: key a with the tag for null. The second stops after its key b,
  // where the tag of its value should come.
  QdStreamRef in = Input(array_bytes);
  QdArrayRef array;
  EXPECT_FALSE(QdStreamReadArray(in, &array));
  QdValueRelease(in);
  EXPECT_FALSE(QdErrorIsPending());
}

// Serves bytes without telling how many remain, remembering the largest read asked of it.
struct TrickleState {
  // Borrowed from the vector given to Trickle, which has to outlive the stream.
  const uint8_t *bytes;
  uint64_t size;
  uint64_t position;
  uint64_t largest_read;
};

// With just a read callback, the reader cannot ask how much is left and has to find out by
// reading.
const QdStreamCallbacks kTrickle = {
    .read =
        [](QdStreamRef s, void *buffer, uint64_t count) {
          TrickleState *state = static_cast<TrickleState *>(QdStreamGetState(s));
          // Noted before the bounds check, so that a huge request counts even when it is refused.
          if (count > state->largest_read) state->largest_read = count;
          // position stays at or below size, so the subtraction cannot wrap. Adding count to
          // position instead could overflow for a huge count.
          if (count > state->size - state->position) return false;
          memcpy(buffer, state->bytes + state->position, count);
          state->position += count;
          return true;
        },
};

QdStreamRef Trickle(const Bytes &bytes) {
  QdStreamRef stream = nullptr;
  EXPECT_TRUE(QdStreamCreate(&kTrickle, sizeof(TrickleState), &stream));
  // The state starts zero-filled, so position and largest_read already have their starting values
  // and only the source has to be set.
  TrickleState *state = static_cast<TrickleState *>(QdStreamGetState(stream));
  state->bytes = bytes.data();
  state->size = bytes.size();
  return stream;
}

uint64_t LargestRead(QdStreamRef stream) {
  return static_cast<TrickleState *>(QdStreamGetState(stream))->largest_read;
}

TEST(StreamTest, CountsFromAStreamOfUnknownLengthAreNotAllocatedAhead) {
  // Counts of 0xFFFFFFFF with only 200000 bytes behind them: the bytes are asked for a chunk
  // at a time, so the count is never allocated up front.
  Bytes hostile(4 + 200000, 0xFF);
  // Both readers take the first four FF bytes as their count. For the string that means about 4
  // GiB of characters, for the set as many limbs of four bytes each.
  for (bool set : {false, true}) {
    QdStreamRef stream = Trickle(hostile);
    QdValueRef value = nullptr;
    EXPECT_FALSE(set ? QdStreamReadSet(stream, reinterpret_cast<QdSetRef *>(&value))
                     : QdStreamReadString(stream, reinterpret_cast<QdStringRef *>(&value)));
    EXPECT_EQ(value, nullptr);
    // The limit applies to each single read, not to their sum. 128 KiB is less than the 200000
    // bytes on offer, so the data cannot be taken in one go.
    EXPECT_LE(LargestRead(stream), 128u * 1024);
    QdValueRelease(stream);
  }

  // A long string that does arrive is read whole across the chunks.
  Bytes text{0x00, 0x03, 0x0D, 0x40};  // 200000 characters
  // The count 0x00030D40 is 3 * 65536 + 3392 = 200000. The alphabet repeats every 26 characters,
  // which does not divide a power of two, so chunks joined wrongly would break the sequence.
  for (uint32_t i = 0; i < 200000; i++) text.push_back(static_cast<uint8_t>('a' + i % 26));
  QdStreamRef stream = Trickle(text);
  QdStringRef string;
  ASSERT_TRUE(QdStreamReadString(stream, &string));
  ASSERT_EQ(QdStringGetLength(string), 200000u);
  // 199999 % 26 is 7, so the last character is h. Checking the last one shows that the final,
  // partial chunk arrived in its place.
  EXPECT_EQ(QdStringGetCharAtIndex(string, 199999), u'a' + 199999 % 26);
  QdValueRelease(string);
  QdValueRelease(stream);
}

}  // namespace
