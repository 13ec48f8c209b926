// binaryEncode and binaryDecode: the directive vectors, the errors, and the slots that decoding
// leaves alone.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/exec/value_text.h"
#include "tests/support/value_text.h"

namespace {

// Runs the two binary format routines on short vectors and compares plain text. Encode turns texts
// into argument values and shows the bytes through Hex, or "!" and the error number. Decode goes
// the other way, with a fixed number of slots that begin as null, so a slot the routine leaves
// alone can be told from one it filled with empty text.
std::string Hex(QdDataRef data) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (uint32_t i = 0; i < QdDataGetLength(data); i++) {
    if (i > 0) out += ' ';
    uint8_t b = QdDataGetByteAtIndex(data, i);
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

// Encodes the arguments (texts, or numbers when they parse as numbers is not needed: the
// routine reads texts as numbers itself); "!" + error number on failure.
std::string Encode(const char *format, std::vector<const char *> arguments) {
  QdAutoRef<QdStringRef> f = QdTestString(format);
  // Owns the strings while values carries bare references to them, so it must outlive the encode
  // call.
  std::vector<QdAutoRef<QdStringRef>> held;
  std::vector<QdValueRef> values;
  for (const char *a : arguments) {
    held.push_back(QdTestString(a));
    values.push_back(held.back().get());
  }
  QdAutoRef<QdDataRef> data;
  uint32_t error = 0;
  if (!QdExecFiltersEvalBinaryencode(f, values.data(), uint32_t(values.size()), &data, &error)) {
    return "!" + std::to_string(error);
  }
  return Hex(data);
}

TEST(BinaryEncodeTest, Vectors) {
  // Capital B and H fill a byte from its high end, small b and h from its low end: "1010" gives A0
  // under B4 but 05 under b4. A zero count still uses up an argument, so "a0a1" writes only "b".
  // Padding goes in whole characters of the encoding: U{utf16le}5 has one byte over, too short for
  // a two-byte space, and it becomes 00. Encoding names that fail report error 0.
  struct Case {
    const char *format;
    std::vector<const char *> arguments;
    const char *expected;
  } cases[] = {
      {"a3", {"abcdef"}, "61 62 63"},
      {"A5", {"ab"}, "61 62 20 20 20"},
      {"a5", {"ab"}, "61 62 00 00 00"},
      {"a*", {"abc"}, "61 62 63"},
      {"B8", {"10000001"}, "81"},
      {"b8", {"10000001"}, "81"},
      {"B4", {"1010"}, "A0"},
      {"b4", {"1010"}, "05"},
      {"H4", {"1aF0"}, "1A F0"},
      {"h4", {"1aF0"}, "A1 0F"},
      {"H3", {"abc"}, "AB C0"},
      {"N", {"1"}, "00 00 00 01"},
      {"n", {"-2"}, "FF FE"},
      {"I", {"4294967295"}, "FF FF FF FF"},
      {"i", {"4294967295"}, "00 00 00 80"},
      {"c", {"200"}, "C8"},
      {"i3", {"1", "2", "3"}, "01 00 00 00 02 00 00 00 03 00 00 00"},
      {"x2", {"anything"}, "00 00"},
      {"a0a1", {"skipped", "b"}, "62"},
      {"u{utf16le}6", {"ab"}, "61 00 62 00 00 00"},
      {"U{utf16le}6", {"ab"}, "61 00 62 00 20 00"},
      {"U{utf16le}5", {"ab"}, "61 00 62 00 00"},
      {"u{utf-8}*", {"ab"}, "61 62"},
      {"f", {"1"}, "00 00 80 3F"},
      {"d", {"-2"}, "00 00 00 00 00 00 00 C0"},
      {"i3", {"1", "2"}, "!50"},
      {"a", {}, "!50"},
      {"q", {"1"}, "!49"},
      {"B4", {"1020"}, "!49"},
      {"N", {"one"}, "!49"},
      {"u{latin1}", {"a"}, "!0"},
      {"u{utf8", {"a"}, "!0"},
  };
  for (const Case &c : cases) EXPECT_EQ(Encode(c.format, c.arguments), c.expected) << c.format;
}

struct Decoded {
  uint32_t produced = 0;
  std::vector<std::string> slots;  // "-" for a slot left alone
  uint32_t error = 0;
};

Decoded Decode(const char *format, std::vector<uint8_t> bytes, uint32_t slot_count) {
  QdAutoRef<QdStringRef> f = QdTestString(format);
  QdAutoRef<QdDataRef> data;
  EXPECT_TRUE(QdDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), &data));
  // The vector sets the slots to null, the mark of a slot left alone.
  std::vector<QdValueRef> slots(slot_count);
  Decoded out;
  if (!QdExecFiltersEvalBinarydecode(f, data, slots.data(), slot_count, &out.produced,
                                     &out.error)) {
    // On failure slots stays empty, which differs from a successful call that filled nothing and
    // gives "-" for each slot.
    return out;
  }
  for (QdValueRef slot : slots) {
    if (slot == nullptr) {
      out.slots.push_back("-");
      continue;
    }
    QdAutoRef<QdStringRef> text;
    EXPECT_TRUE(QdExecValueCopyString(slot, &text));
    out.slots.push_back(QdTestText(text));
    // A filled slot hands its reference to the caller, so it is released once its text is copied.
    QdValueRelease(slot);
  }
  return out;
}

TEST(BinaryDecodeTest, Vectors) {
  using S = std::vector<std::string>;
  EXPECT_EQ(Decode("a3", {'a', 'b', 'c'}, 1).slots, S{"abc"});
  EXPECT_EQ(Decode("N", {0, 0, 1, 0}, 1).slots, S{"256"});
  // The same two bytes read as signed under n, -2, and as unsigned under m, 65534.
  EXPECT_EQ(Decode("n", {0xFF, 0xFE}, 1).slots, S{"-2"});
  EXPECT_EQ(Decode("m", {0xFF, 0xFE}, 1).slots, S{"65534"});
  // x2 passes over two bytes and takes the first slot without filling it, so "z" lands in the
  // second and produced counts 1, not 2.
  Decoded skipped = Decode("x2a1", {1, 2, 'z'}, 2);
  EXPECT_EQ(skipped.slots, (S{"-", "z"}));
  EXPECT_EQ(skipped.produced, 1u);
  // Only trailing spaces go; the one between the letters stays.
  EXPECT_EQ(Decode("U4", {'a', ' ', 'b', ' '}, 1).slots, S{"a b"});
  // Trailing zeros are stripped along with spaces, even when mixed.
  EXPECT_EQ(Decode("A5", {'a', 'b', ' ', 0, ' '}, 1).slots, S{"ab"});
  EXPECT_EQ(Decode("U{utf16le}6", {'a', 0, 'b', 0, ' ', 0}, 1).slots, S{"ab"});
  EXPECT_EQ(Decode("B8b4H2h*", {0x81, 0x05, 0xAB, 0x1A}, 4).slots,
            (S{"10000001", "1010", "ab", "a1"}));
  EXPECT_EQ(Decode("a9", {'a'}, 1).slots, S{"-"});  // more than remains: nothing decoded
  // Five bytes hold one 4-byte number and a rest of one byte; running short ends decoding without
  // an error and keeps the first value.
  Decoded partial = Decode("i2", {1, 0, 0, 0, 2}, 2);
  EXPECT_EQ(partial.slots, (S{"1", "-"}));
  EXPECT_EQ(partial.produced, 1u);
  // Three distinct errors: no slot left for a directive, an unknown directive, and a count that
  // needs more slots than remain.
  EXPECT_EQ(Decode("a1a1", {'a', 'b'}, 1).error, 45u);
  EXPECT_EQ(Decode("q", {1}, 1).error, 46u);
  EXPECT_EQ(Decode("c2", {1, 2}, 1).error, 47u);
}

}  // namespace
