// Bytes and binary data through the machine: byte positions, stores that change the length,
// searches, byte codes and the order of data values.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

// The tests bind a handler and compare the changed argument, which stands last in these calls,
// with its bytes written in hexadecimal. Ranges and positions count from 1.
class ByteTest : public StdlibTest {};

constexpr const char *kByte = "com.zortavel.byte";
constexpr const char *kBinary = "com.zortavel.binary";

// Lets the tables and calls below write data as a braced list; the new value it returns is passed
// straight on as an argument.
QdValueRef Bytes(std::vector<uint8_t> bytes) {
  return QdTestBytesValue(std::move(bytes));
}

// Position 0 names no byte and raises an error, while -1 counts from the end and finds the last
// one.
TEST_F(ByteTest, PositionsAndStores) {
  Bind(kByte, "QdByteFetchByteOf", "in in out");
  EXPECT_EQ(Outcome({QdTestInt(0), Bytes({1, 2, 3}), QdTestNothing()}),
            "error: chunk index out of range");
  EXPECT_EQ(Outcome({QdTestInt(-1), Bytes({1, 2, 3}), QdTestNothing()}), "0x03");
  // The stored value may be longer than the byte it replaces: 8 and 9 take the place of the 2, and
  // the data grows from three bytes to four.
  Bind(kByte, "QdByteStoreByteOf", "in in inout");
  EXPECT_EQ(Outcome({Bytes({8, 9}), QdTestInt(2), Bytes({1, 2, 3})}), "0x01 0x08 0x09 0x03");
  Bind(kByte, "QdByteExecDeleteByteRangeOf", "in in inout");
  EXPECT_EQ(Outcome({QdTestInt(1), QdTestInt(2), Bytes({1, 2, 3})}), "0x03");
  // The range 2 to 4 runs past three bytes. It is refused as a whole instead of being cut to fit,
  // and the next check sees the target unchanged.
  EXPECT_EQ(Outcome({QdTestInt(2), QdTestInt(4), Bytes({1, 2, 3})}),
            "error: chunk index out of range");
  EXPECT_EQ(Shown(2), "0x01 0x02 0x03");
  Bind(kByte, "QdDataExecReverseBytesOf", "inout");
  EXPECT_EQ(Outcome({Bytes({1, 2, 3})}), "0x03 0x02 0x01");
}

// Offsets count from the start of the target even when the search begins later: after position 1
// in 1 0 1 the match is at 3. The Before form walks backward from its position, so from 3 in 1 1 1
// the first match is at 2 and the last at 1. Position 0 there starts from the end and finds 3. An
// empty needle has offset 0.
TEST_F(ByteTest, Searches) {
  const struct {
    const char *handler;
    bool last;
    std::vector<uint8_t> needle;
    // The marker has to be a number that no row uses as a position, and 0 is already taken by the
    // last row.
    int32_t position;  // -99: no position
    std::vector<uint8_t> target;
    const char *expected;
  } cases[] = {
      {"QdByteEvalOffsetOfBytes", false, {}, -99, {0, 1, 2}, "0"},
      {"QdByteEvalOffsetOfBytes", false, {1, 2}, -99, {0, 1, 2}, "2"},
      {"QdByteEvalOffsetOfBytes", true, {1}, -99, {1, 0, 1}, "3"},
      {"QdByteEvalOffsetOfBytesAfter", false, {1}, 1, {1, 0, 1}, "3"},
      {"QdByteEvalOffsetOfBytesBefore", false, {1}, 3, {1, 1, 1}, "2"},
      {"QdByteEvalOffsetOfBytesBefore", true, {1}, 3, {1, 1, 1}, "1"},
      {"QdByteEvalOffsetOfBytesBefore", false, {1}, 0, {1, 1, 1}, "3"},
  };
  for (const auto &c : cases) {
    std::vector<QdValueRef> arguments = {QdValueRetain(c.last ? kQdTrue : kQdFalse),
                                         Bytes(c.needle)};
    // The position goes between needle and target, so it must be added before the target is.
    if (c.position != -99) arguments.push_back(QdTestInt(c.position));
    arguments.push_back(Bytes(c.target));
    arguments.push_back(QdTestNothing());
    Bind(kByte, c.handler, c.position != -99 ? "in in in in out" : "in in in out");
    EXPECT_EQ(Outcome(arguments), c.expected) << c.handler;
  }
  // Empty data counts as contained, although its offset above is 0.
  Bind(kByte, "QdByteEvalContainsBytes", "in in out");
  EXPECT_EQ(Outcome({Bytes({1}), Bytes({}), QdTestNothing()}), "true");
}

// A code must fit one byte, so 255 is the largest accepted, and only data of exactly one byte has
// a code.
TEST_F(ByteTest, CodesAndRandomBytes) {
  Bind(kByte, "QdByteEvalByteWithCode", "in out");
  EXPECT_EQ(Outcome({QdTestInt(255), QdTestNothing()}), "0xff");
  EXPECT_EQ(Outcome({QdTestInt(256), QdTestNothing()}), "error: overflow in byte operation");
  Bind(kByte, "QdByteEvalCodeOfByte", "in out");
  EXPECT_EQ(Outcome({Bytes({200}), QdTestNothing()}), "200");
  EXPECT_EQ(Outcome({Bytes({1, 2}), QdTestNothing()}), "error: not a single byte");
  Bind(kByte, "QdDataExecRandomBytes", "in out");
  ASSERT_TRUE(Run({QdTestInt(16), QdTestNothing()})) << QdTestCaughtMessage();
  // The contents differ from run to run, so only the length can be compared.
  EXPECT_EQ(QdDataGetLength(static_cast<QdDataRef>(arguments_[1].get())), 16u);
}

// Bytes are compared in turn as unsigned numbers, and length matters only when one value is the
// start of the other. So 1 comes before 1 0, 1 0 comes before 2, and 0xff comes after 1 0 although
// it is shorter.
TEST_F(ByteTest, OrderAndJoins) {
  const struct {
    const char *handler;
    std::vector<uint8_t> left, right;
    const char *expected;
  } cases[] = {
      {"QdBinaryEvalIsLessThan", {1}, {1, 0}, "true"},
      {"QdBinaryEvalIsLessThan", {1, 0}, {2}, "true"},
      {"QdBinaryEvalIsGreaterThan", {0xff}, {1, 0}, "true"},
      {"QdBinaryEvalIsEqualTo", {1, 2}, {1, 2}, "true"},
      {"QdBinaryEvalIsNotEqualTo", {1, 2}, {1, 2}, "false"},
      {"QdBinaryEvalConcatenateBytes", {1}, {2}, "0x01 0x02"},
  };
  for (const auto &c : cases) {
    Bind(kBinary, c.handler, "in in out");
    EXPECT_EQ(Outcome({Bytes(c.left), Bytes(c.right), QdTestNothing()}), c.expected) << c.handler;
  }
  // A target of nothing is taken as empty data, so the put leaves just the new byte.
  Bind(kBinary, "QdBinaryExecPutBytesBefore", "in inout");
  EXPECT_EQ(Outcome({Bytes({1}), QdTestNothing()}), "0x01");
  EXPECT_EQ(Outcome({Bytes({1}), Bytes({2})}), "0x01 0x02");
  Bind(kBinary, "QdBinaryExecPutBytesAfter", "in inout");
  EXPECT_EQ(Outcome({Bytes({1}), Bytes({2})}), "0x02 0x01");
}

}  // namespace
