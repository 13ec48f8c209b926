// The engine's value utilities: emptiness, values as strings, array indexes and sequences, the
// two stored forms of arrays (with the nesting cap), C strings, UTF conversions, linked lists
// and the byte buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/byte_buffer.h"
#include "engine/object/c_string.h"
#include "engine/object/linked_list.h"
#include "engine/object/object.h"
#include "engine/object/unicode_convert.h"
#include "foundation/foundation.h"
#include "tests/support/memory_handle.h"
#include "tests/support/value_text.h"

namespace {

// Goes through strlen, so the text ends at its first zero; a key that holds a zero has to be
// created with an explicit length. A failure is recorded with EXPECT because the ASSERT macros
// cannot be used in a function that returns a value.
QdAutoRef<QdNameRef> Name(const char *text) {
  QdAutoRef<QdNameRef> name;
  EXPECT_TRUE(QdNameCreateWithNativeChars(text, uint32_t(strlen(text)), &name));
  return name;
}

// The entries carry bare references. A temporary such as Number(1) in the caller's braces lives
// until the end of the full expression, and the array takes its own reference when the value is
// stored, so nothing dangles afterwards.
QdAutoRef<QdArrayRef> ArrayOf(std::vector<std::pair<const char *, QdValueRef>> entries) {
  QdAutoRef<QdArrayRef> array;
  EXPECT_TRUE(QdArrayCreateMutable(&array));
  for (auto &[key, value] : entries) EXPECT_TRUE(QdArrayStoreValue(array, true, Name(key), value));
  return array;
}

QdAutoRef<QdNumberRef> Number(double value) {
  QdAutoRef<QdNumberRef> number;
  EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
  return number;
}

TEST(ValueUtilitiesTest, EmptinessAndText) {
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreateMutable(&list));
  // A list counts as non-empty even without elements, unlike the empty array, string and name
  // below.
  EXPECT_FALSE(QdValueIsEmpty(list));
  EXPECT_TRUE(QdValueIsEmpty(kQdNull));
  EXPECT_TRUE(QdValueIsEmpty(kQdEmptyString));
  EXPECT_TRUE(QdValueIsEmpty(kQdEmptyArray));
  EXPECT_TRUE(QdValueIsEmpty(kQdEmptyName));
  // Zero is a value like any other number; emptiness does not mean falsehood.
  EXPECT_FALSE(QdValueIsEmpty(kQdZero));
  EXPECT_TRUE(QdValueIsArray(kQdEmptyArray));

  struct {
    QdValueRef value;
    const char *text;
  } cases[] = {{Number(3.5), "3.5"},
               {Number(2), "2"},
               {kQdTrue, "true"},
               {kQdNull, ""},
               {kQdEmptyArray, ""}};
  for (auto &c : cases) {
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(QdValueCopyAsString(c.value, &text));
    EXPECT_EQ(QdTestText(text), c.text);
  }
  // A list has no text form. The conversion answers false even for one without elements, rather
  // than falling back on empty text as it does for null and the empty array.
  QdAutoRef<QdStringRef> none;
  EXPECT_FALSE(QdValueCopyAsString(list, &none));
  EXPECT_FALSE(QdErrorCatch(nullptr));
}

TEST(ValueUtilitiesTest, StrictConversions) {
  int32_t i;
  double d;
  EXPECT_TRUE(QdStringToIntegerStrict(QdTestString("-12"), &i));
  EXPECT_EQ(i, -12);
  // The whole text has to be the number: one trailing space is enough to refuse it, as is the
  // trailing letter in "2.5x" below.
  EXPECT_FALSE(QdStringToIntegerStrict(QdTestString("12 "), &i));
  // Empty text succeeds and stores 0, so a caller that must tell "" from "0" has to check for it
  // beforehand.
  EXPECT_TRUE(QdStringToIntegerStrict(QdTestString(""), &i));
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(QdStringToDoubleStrict(QdTestString("2.5e1"), &d));
  EXPECT_EQ(d, 25);
  EXPECT_FALSE(QdStringToDoubleStrict(QdTestString("2.5x"), &d));
}

TEST(ValueUtilitiesTest, ArrayIndexesAndSequences) {
  struct {
    const char *key;
    bool index;
    int32_t value;
  } keys[] = {
      {"007", false, 0}, {"0", true, 0}, {"12", true, 12}, {"1a", false, 0}, {"-3", true, -3}};
  for (auto &k : keys) {
    // A start value that no row expects, so a call that answers true without storing an index
    // would show up. "007" is refused although its digits make a number; for refused keys the
    // stored value is not looked at.
    int32_t index = -99;
    EXPECT_EQ(QdNameToArrayIndex(Name(k.key), &index), k.index) << k.key;
    if (k.index) {
      EXPECT_EQ(index, k.value) << k.key;
    }
  }
  // A sequence has exactly the keys 1 to n. Starting at 0, leaving a gap (1, 3) or having no
  // entries at all each disqualifies the array.
  EXPECT_TRUE(QdArrayIsSequence(ArrayOf({{"1", kQdTrue}, {"2", kQdTrue}, {"3", kQdTrue}})));
  EXPECT_FALSE(QdArrayIsSequence(ArrayOf({{"0", kQdTrue}, {"1", kQdTrue}, {"2", kQdTrue}})));
  EXPECT_FALSE(QdArrayIsSequence(ArrayOf({{"1", kQdTrue}, {"3", kQdTrue}})));
  EXPECT_FALSE(QdArrayIsSequence(kQdEmptyArray));
  int32_t first;
  // A dense range may start anywhere and the order of insertion does not matter: keys 5 and 4 give
  // 4 as the first. A single key that is no integer, such as "x", refuses the whole array.
  ASSERT_TRUE(QdArrayIsDenseIntegerRange(ArrayOf({{"5", kQdTrue}, {"4", kQdTrue}}), &first));
  EXPECT_EQ(first, 4);
  EXPECT_FALSE(QdArrayIsDenseIntegerRange(ArrayOf({{"5", kQdTrue}, {"x", kQdTrue}}), &first));

  QdAutoRef<QdArrayRef> ab = ArrayOf({{"a", kQdTrue}, {"b", kQdFalse}});
  QdAutoRef<QdStringRef> keysText;
  ASSERT_TRUE(QdArrayKeysToList(ab, ',', &keysText));
  std::string text = QdTestText(keysText);
  // The order in which an array hands out its keys is not part of the contract, so both orders
  // pass.
  EXPECT_TRUE(text == "a,b" || text == "b,a") << text;
  EXPECT_FALSE(QdArrayHasNestedArray(ab));
  EXPECT_TRUE(QdArrayHasNestedArray(ArrayOf({{"x", ab.get()}})));
}

TEST(ArrayStoredFormTest, LegacyFormLeavesArraysOutAndMarksLongValues) {
  QdAutoRef<QdArrayRef> nested = ArrayOf({{"x", Number(1)}});
  QdAutoRef<QdArrayRef> array = ArrayOf({{"a", Number(1)}, {"b", nested.get()}});
  QdTestMemoryHandle out;
  ASSERT_EQ(QdArrayWriteToFile(array, out), kQdIoStatusNormal);
  // Four bytes of count, then the key length with its closing zero included (2 for "a"), the key
  // and its zero, a two-byte value length and the text of the number. The count is 1, not 2: the
  // nested array under "b" is left out of it too.
  const uint8_t expected[] = {0, 0, 0, 1, 2, 'a', 0, 0, 1, '1'};
  EXPECT_EQ(out.bytes(), std::vector<uint8_t>(expected, expected + sizeof(expected)));

  // 70000 does not fit in a two-byte length (at most 65535), which forces the form with wide
  // lengths.
  std::string longText(70000, 'q');
  QdAutoRef<QdArrayRef> withLong =
      ArrayOf({{"", QdTestString("v").get()}, {"big", QdTestString(longText.c_str()).get()}});
  QdTestMemoryHandle longOut;
  ASSERT_EQ(QdArrayWriteToFile(withLong, longOut), kQdIoStatusNormal);
  std::vector<uint8_t> longBytes = longOut.bytes();
  // The top byte of the count carries the mark for four-byte value lengths. It holds for the whole
  // array, so the one-character value is written with a wide length as well.
  EXPECT_EQ(longBytes[0], 0x40);
  // The count takes 4. The empty key takes a length byte and a zero, then 4 for the value length
  // and 1 for "v". "big" takes 1 + 3 + 1, then 4 and the 70000 characters.
  EXPECT_EQ(longBytes.size(), 4u + (2 + 4 + 1) + (5 + 4 + 70000));

  QdTestMemoryHandle in(longBytes.data(), longBytes.size());
  QdAutoRef<QdArrayRef> read;
  ASSERT_TRUE(QdArrayCreateMutable(&read));
  ASSERT_EQ(QdArrayReadFromFile(read, false, in), kQdIoStatusNormal);
  QdValueRef value;
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("big"), &value));
  EXPECT_EQ(QdStringGetLength(QdStringRef(value)), 70000u);
  ASSERT_TRUE(QdArrayFetchValue(read, true, kQdEmptyName, &value));
  EXPECT_EQ(QdTestText(QdStringRef(value)), "v");

  // Truncated input fails, keeping what was read.
  QdTestMemoryHandle cut(longBytes.data(), longBytes.size() - 1);
  QdAutoRef<QdArrayRef> partial;
  ASSERT_TRUE(QdArrayCreateMutable(&partial));
  EXPECT_EQ(QdArrayReadFromFile(partial, false, cut), kQdIoStatusError);
  // The missing byte belongs to whichever entry was written last, so the one before it is complete
  // and stays in the array.
  EXPECT_EQ(QdArrayGetCount(partial), 1u);
}

// Writes the array in the object-stream form and reads it back; the measure must be what was
// written, and the reader must take all of it. Null when any step fails.
QdAutoRef<QdArrayRef> ObjectStreamRoundTrip(QdArrayRef array) {
  // Measured apart from the writing, so the comparison below checks two separate computations
  // against each other.
  uint32_t measured = QdArrayMeasureForObjectStream(array, false);
  QdTestMemoryHandle out;
  QdObjectOutputStream writer(out);
  QdAutoRef<QdArrayRef> read;
  // The flush has to come before the size and bytes of the output are looked at, since the writer
  // may still hold data back. On failure `read` is returned while it is still null.
  if (QdArrayWriteToObjectStream(array, false, &writer) != kQdIoStatusNormal ||
      writer.flush() != kQdIoStatusNormal)
    return read;
  EXPECT_EQ(measured, out.size());
  std::vector<uint8_t> written = out.bytes();
  QdTestMemoryHandle in(written.data(), written.size());
  QdObjectInputStream reader(in, uint32_t(written.size()));
  if (!QdArrayCreateMutable(&read)) return read;
  // By now `read` holds an array, perhaps a partly filled one, so a failed read has to answer an
  // explicit null instead.
  if (QdArrayReadFromObjectStream(read, &reader) != kQdIoStatusNormal) return {};
  EXPECT_EQ(reader.available(), 0u);
  return read;
}

TEST(ArrayStoredFormTest, ObjectStreamFormRoundTrips) {
  QdAutoRef<QdArrayRef> inner = ArrayOf({{"deep", QdTestString("yes").get()}});
  QdAutoRef<QdArrayRef> array = ArrayOf({{"n", Number(2.5)},
                                         {"t", kQdTrue},
                                         {"z", kQdNull},
                                         {"e", kQdEmptyArray},
                                         {"in", inner.get()}});
  // The empty array is written as an empty text and its stored size counts one byte more, yet
  // the measure is what was written: it feeds the lengths of the records around the array.
  QdAutoRef<QdArrayRef> read = ObjectStreamRoundTrip(array);
  ASSERT_TRUE(read);
  EXPECT_EQ(QdArrayEntryStoredSize(Name("e"), kQdEmptyArray), 1u + 11);
  // One type byte, then 14: four bytes of size, "t" and its zero, four bytes of text length and
  // the four characters of "true". By the same sum an empty text would be 1 + 10, which is why the
  // empty array above stands out with 1 + 11.
  EXPECT_EQ(QdArrayEntryStoredSize(Name("t"), kQdTrue), 1u + 14);
  // With the flag set, an array that holds no nested array measures 0, whatever else is in it.
  EXPECT_EQ(QdArrayMeasureForObjectStream(ArrayOf({{"n", Number(1)}}), true), 0u);

  QdValueRef value;
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("n"), &value));
  EXPECT_EQ(QdNumberFetchAsReal(QdNumberRef(value)), 2.5);
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("z"), &value));
  // The form does not keep every type: null comes back as the empty string and, below, a boolean
  // as its text. Numbers stay numbers.
  EXPECT_EQ(value, kQdEmptyString);
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("t"), &value));
  EXPECT_EQ(QdTestText(QdStringRef(value)), "true");
  QdAutoRef<QdNameRef> path[] = {Name("in"), Name("deep")};
  // The path lookup takes bare names; `path` owns them and has to outlive the call.
  QdNameRef keys[] = {path[0], path[1]};
  ASSERT_TRUE(QdArrayFetchValueOnPath(read, true, keys, 2, &value));
  EXPECT_EQ(QdTestText(QdStringRef(value)), "yes");
}

// Keys are zero-terminated on the stream and keep the text before a zero inside them; values
// are counted and come back whole. Either way the entries after them stay in step.
TEST(ArrayStoredFormTest, ObjectStreamTextsHoldingAZeroStayInStep) {
  QdAutoRef<QdNameRef> key;
  // The explicit length 3 carries the zero into the name. On the stream the key ends there, so the
  // entry is found under "a" after reading.
  ASSERT_TRUE(QdNameCreateWithNativeChars("a\0b", 3, &key));
  QdAutoRef<QdStringRef> text;
  ASSERT_TRUE(QdStringCreateWithNativeChars("v\0w", 3, &text));
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, true, key, text));
  ASSERT_TRUE(QdArrayStoreValue(array, true, Name("next"), QdTestString("x").get()));
  QdAutoRef<QdArrayRef> read = ObjectStreamRoundTrip(array);
  ASSERT_TRUE(read);
  QdValueRef value;
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("a"), &value));
  EXPECT_EQ(QdStringGetLength(QdStringRef(value)), 3u);
  ASSERT_TRUE(QdArrayFetchValue(read, true, Name("next"), &value));
  EXPECT_EQ(QdTestText(QdStringRef(value)), "x");
}

// The object-stream bytes of `depth` arrays, each holding the next under the key "k".
std::vector<uint8_t> NestedBytes(uint32_t depth) {
  // Depth 2 gives 0 0 0 1, 5 0 0 0 0 'k' 0, 0 0 0 1, 0 0. The innermost array claims one entry but
  // is followed directly by its end byte, which the reader accepts, and the size field of each
  // nested entry is left at 0.
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < depth; i++) {
    bytes.insert(bytes.end(), {0, 0, 0, 1});  // count
    if (i + 1 < depth) bytes.insert(bytes.end(), {5, 0, 0, 0, 0, 'k', 0});
  }
  bytes.insert(bytes.end(), depth, 0);  // the end bytes
  return bytes;
}

TEST(ArrayStoredFormTest, NestingPastTheCapFailsCleanly) {
  // The cap itself, the first depth beyond it, and one so deep that a reader recursing without a
  // limit would be likely to exhaust the call stack before it could report an error.
  for (uint32_t depth : {kQdIoArrayMaxDepth, kQdIoArrayMaxDepth + 1, 200000u}) {
    std::vector<uint8_t> bytes = NestedBytes(depth);
    QdTestMemoryHandle in(bytes.data(), bytes.size());
    QdObjectInputStream reader(in, uint32_t(bytes.size()));
    QdAutoRef<QdArrayRef> read;
    ASSERT_TRUE(QdArrayCreateMutable(&read));
    QdIoStatus status = QdArrayReadFromObjectStream(read, &reader);
    EXPECT_EQ(status, depth <= kQdIoArrayMaxDepth ? kQdIoStatusNormal : kQdIoStatusError) << depth;
  }
}

// Arrays nested `depth` deep under the key "k", built and taken apart one level at a time so
// that neither step recurses.
class DeepArray {
 public:
  // Works from the inside out. The innermost array exists before the loop, so the loop adds depth
  // - 1 levels around it; a depth of 1 adds none.
  explicit DeepArray(uint32_t depth) {
    EXPECT_TRUE(QdArrayCreateMutable(&top_));
    for (uint32_t i = 1; i < depth; i++) {
      QdArrayRef outer;
      EXPECT_TRUE(QdArrayCreateMutable(&outer));
      EXPECT_TRUE(QdArrayStoreValue(outer, true, QdNAME("k"), top_));
      // Storing gave `outer` its own reference, so this one is dropped. Each array is then held
      // only by the one around it, which the destructor relies on.
      QdValueRelease(top_);
      top_ = outer;
    }
    // Without an entry the innermost array would be empty, and the object stream writes an empty
    // nested array as an empty text. The stored nesting would then be one level short and cap + 1
    // would fit.
    EXPECT_TRUE(QdArrayStoreValue(Innermost(), true, QdNAME("v"), QdSTR("x")));
  }
  // The inner array is retained before the outer one is released. In the other order, the release
  // would free the inner array too and set off a recursive release through all the levels. The
  // innermost has no "k", so `inner` stays null there and the loop ends.
  ~DeepArray() {
    while (top_ != nullptr) {
      QdValueRef inner = nullptr;
      if (QdArrayFetchValue(top_, true, QdNAME("k"), &inner)) QdValueRetain(inner);
      QdValueRelease(top_);
      top_ = static_cast<QdArrayRef>(inner);
    }
  }
  QdArrayRef get() const { return top_; }

 private:
  // Follows "k" until a level does not have it. The result is borrowed and stays owned by the
  // chain under top_.
  QdArrayRef Innermost() const {
    QdValueRef array = top_, inner;
    while (QdArrayFetchValue(QdArrayRef(array), true, QdNAME("k"), &inner)) array = inner;
    return QdArrayRef(array);
  }
  QdArrayRef top_ = nullptr;
};

TEST(ArrayStoredFormTest, WritersRefuseWhatTheReaderWould) {
  for (uint32_t depth : {kQdIoArrayMaxDepth, kQdIoArrayMaxDepth + 1, 200000u}) {
    DeepArray array(depth);
    bool fits = depth <= kQdIoArrayMaxDepth;
    // The round trip answers null whether the writing or the reading fails, so the writer is also
    // asked directly below, this time with the flag set, and then the tagged form is tried.
    EXPECT_EQ(bool(ObjectStreamRoundTrip(array.get())), fits) << depth;
    QdTestMemoryHandle out;
    QdObjectOutputStream writer(out);
    EXPECT_EQ(QdArrayWriteToObjectStream(array.get(), true, &writer) == kQdIoStatusNormal, fits);
    QdTestMemoryHandle tagged;
    EXPECT_EQ(QdIoWriteArray(array.get(), tagged) == kQdIoStatusNormal, fits) << depth;
  }
}

TEST(ArrayStoredFormTest, StoredCountsAreCheckedAgainstTheInput) {
  // A text entry claiming four gigabytes, and an unknown entry type.
  const uint8_t huge[] = {0, 0, 0, 1, 2, 0, 0, 0, 0, 'k', 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x'};
  const uint8_t unknown[] = {0, 0, 0, 1, 9, 0, 0, 0, 0, 'k', 0, 0};
  // The arrays decay to pointers inside the pairs, so the size has to travel beside each one.
  for (auto [bytes, size] : {std::pair{huge, sizeof(huge)}, std::pair{unknown, sizeof(unknown)}}) {
    QdTestMemoryHandle in(bytes, size);
    QdObjectInputStream reader(in, uint32_t(size));
    QdAutoRef<QdArrayRef> read;
    ASSERT_TRUE(QdArrayCreateMutable(&read));
    EXPECT_EQ(QdArrayReadFromObjectStream(read, &reader), kQdIoStatusError);
  }
  // One entry whose key length says 255 while a single byte follows; this goes to the legacy
  // reader rather than the object-stream one.
  const uint8_t longKey[] = {0, 0, 0, 1, 0xFF, 'a'};
  QdTestMemoryHandle in(longKey, sizeof(longKey));
  QdAutoRef<QdArrayRef> read;
  ASSERT_TRUE(QdArrayCreateMutable(&read));
  EXPECT_EQ(QdArrayReadFromFile(read, false, in), kQdIoStatusError);
}

TEST(StackFileValueTest, TaggedValuesRoundTrip) {
  QdAutoRef<QdProperListRef> list;
  QdValueRef listElements[] = {kQdTrue, kQdNull};
  ASSERT_TRUE(QdProperListCreate(listElements, 2, &list));
  QdAutoRef<QdDataRef> data;
  ASSERT_TRUE(QdDataCreateWithBytes((const uint8_t *)"\x01\x02", 2, &data));
  // The keys 1 and 2 make this a sequence, while the array around it has named keys, so both kinds
  // pass through the writer.
  QdAutoRef<QdArrayRef> sequence = ArrayOf({{"1", Number(7)}, {"2", kQdFalse}});
  QdAutoRef<QdArrayRef> array = ArrayOf({{"text", QdTestString(u"d\u00e9j\u00e0").get()},
                                         {"n", Number(2.5)},
                                         {"seq", sequence.get()},
                                         {"list", list.get()},
                                         {"data", data.get()},
                                         {"empty", kQdEmptyArray},
                                         {"name", Name("Word").get()}});
  QdTestMemoryHandle out;
  ASSERT_EQ(QdIoWriteArray(array, out), kQdIoStatusNormal);
  std::vector<uint8_t> written = out.bytes();
  QdTestMemoryHandle in(written.data(), written.size());
  // Held as a plain value because the tag in the input decides the type; the same calls also store
  // values that are no arrays, like the string below.
  QdAutoRef<QdValueRef> read;
  ASSERT_EQ(QdIoReadArray(&read, in), kQdIoStatusNormal);
  EXPECT_EQ(in.remaining(), 0u);
  // Compares the whole tree, so types have to survive here: the null in the list must come back as
  // null, not as the empty string the object stream would give.
  EXPECT_TRUE(QdValueIsEqualTo(read, array)) << QdTestDescription(read);

  // A string's compact length, and the two-word form from 0x4000 on.
  QdTestMemoryHandle small;
  ASSERT_EQ(QdIoWriteArray(QdTestString("hi"), small), kQdIoStatusNormal);
  // The tag 8 for a string, the length 2 in two bytes, then the characters.
  const uint8_t expected[] = {8, 0, 2, 'h', 'i'};
  EXPECT_EQ(small.bytes(), std::vector<uint8_t>(expected, expected + sizeof(expected)));
  QdTestMemoryHandle lengths;
  ASSERT_EQ(QdIoWriteCompactLength(0x4000, lengths), kQdIoStatusNormal);
  std::vector<uint8_t> lengthBytes = lengths.bytes();
  ASSERT_EQ(lengthBytes.size(), 4u);
  // The high bits of the first byte tell the reader that the long form follows; it strips them
  // again, so the length reads back as plain 0x4000.
  EXPECT_EQ(lengthBytes[0], 0xC0);
  QdTestMemoryHandle lengthsIn(lengthBytes.data(), lengthBytes.size());
  uint32_t length;
  ASSERT_EQ(QdIoReadCompactLength(&length, lengthsIn), kQdIoStatusNormal);
  EXPECT_EQ(length, 0x4000u);
}

TEST(StackFileValueTest, MalformedTaggedValuesFailCleanly) {
  // Sequences nested past the cap, a count far past the input, and an unknown tag.
  std::vector<uint8_t> deep;
  // Each level takes five bytes, the tag 12 and a count of one element, and the single 0 pushed
  // afterwards is the innermost element.
  for (uint32_t i = 0; i < kQdIoArrayMaxDepth + 1; i++) deep.insert(deep.end(), {12, 0, 0, 0, 1});
  deep.push_back(0);
  const uint8_t huge[] = {15, 0xFF, 0xFF, 0xFF, 0xFF, 0};
  const uint8_t unknown[] = {16};
  std::vector<std::vector<uint8_t>> inputs = {
      deep, {huge, huge + sizeof(huge)}, {unknown, unknown + 1}};
  for (auto &bytes : inputs) {
    QdTestMemoryHandle in(bytes.data(), bytes.size());
    QdAutoRef<QdValueRef> read;
    EXPECT_EQ(QdIoReadArray(&read, in), kQdIoStatusError);
  }
  // Within the cap the same shape reads.
  std::vector<uint8_t> shallow(deep.begin() + 5, deep.end());
  // Dropping the first five bytes removed one level and left exactly kQdIoArrayMaxDepth, so it was
  // the depth that was refused above and not the shape of the bytes.
  QdTestMemoryHandle in(shallow.data(), shallow.size());
  QdAutoRef<QdValueRef> read;
  EXPECT_EQ(QdIoReadArray(&read, in), kQdIoStatusNormal);
}

// Takes over the split result: the pieces are copied first and the C array is freed, so the
// caller's pointer must not be used again until the next split fills it.
std::vector<std::string> Pieces(char **array, uint32_t count) {
  std::vector<std::string> pieces(array, array + count);
  QdCStringArrayFree(array, count);
  return pieces;
}

TEST(CStringTest, SplitJoinAndSearch) {
  char **array;
  uint32_t count;
  // Splitting at a delimiter keeps empty pieces, and empty input still gives one empty piece,
  // never a count of zero.
  ASSERT_TRUE(QdCStringSplit("a,,b", ',', &array, &count));
  EXPECT_EQ(Pieces(array, count), (std::vector<std::string>{"a", "", "b"}));
  ASSERT_TRUE(QdCStringSplit("", ',', &array, &count));
  EXPECT_EQ(Pieces(array, count), (std::vector<std::string>{""}));
  // Splitting into words skips runs of spaces and keeps the quotes as part of the word. A quote
  // left open runs to the end of the text.
  ASSERT_TRUE(QdCStringSplitWords("one \"two three\"", &array, &count));
  EXPECT_EQ(Pieces(array, count), (std::vector<std::string>{"one", "\"two three\""}));
  ASSERT_TRUE(QdCStringSplitWords("  x \"open", &array, &count));
  EXPECT_EQ(Pieces(array, count), (std::vector<std::string>{"x", "\"open"}));

  char *parts[] = {(char *)"a", nullptr, (char *)"c"};
  char *joined;
  // A null piece joins as an empty one and keeps its delimiters, hence "a||c".
  ASSERT_TRUE(QdCStringJoin(parts, 3, '|', &joined));
  EXPECT_STREQ(joined, "a||c");
  QdCStringFree(joined);

  EXPECT_FALSE(QdCStringIsAllDigits("12a"));
  EXPECT_TRUE(QdCStringIsAllDigits("123"));
  // Empty text passes as all digits, having none that fails, but null does not.
  EXPECT_TRUE(QdCStringIsAllDigits(""));
  EXPECT_FALSE(QdCStringIsAllDigits(nullptr));
  uint32_t offset;
  // Matches may overlap the earlier ones: in "aaaa" the last "aa" starts at 2.
  ASSERT_TRUE(QdCStringFindLast("aaaa", "aa", &offset));
  EXPECT_EQ(offset, 2u);
  EXPECT_FALSE(QdCStringFind(nullptr, "a", &offset));
  EXPECT_TRUE(QdCStringEndsWithCaseless("Stack.REV", ".rev"));
  EXPECT_FALSE(QdCStringEndsWith("a", "ab"));

  // Has to start as null: the first append allocates the string, and later ones extend it through
  // the same pointer.
  char *built = nullptr;
  ASSERT_TRUE(QdCStringAppend(&built, "x="));
  ASSERT_TRUE(QdCStringAppendFormat(&built, "%d,%s", 42, "y"));
  EXPECT_STREQ(built, "x=42,y");
  QdCStringFree(built);
}

TEST(UnicodeConvertTest, DecodeAndEncode) {
  const uint8_t smile[] = {0xF0, 0x9F, 0x98, 0x80};
  char16_t units[4];
  // Sizes are in bytes on both sides. Without a buffer the call only measures: a surrogate pair is
  // two units, so 4.
  EXPECT_EQ(QdUtf8DecodeToUtf16(smile, 4, nullptr, 0), 4u);
  ASSERT_EQ(QdUtf8DecodeToUtf16(smile, 4, units, sizeof(units)), 4u);
  EXPECT_EQ(units[0], 0xD83D);
  EXPECT_EQ(units[1], 0xDE00);
  const uint8_t stray[] = {0x80, 'a', 0xE2, 0x82};
  EXPECT_EQ(QdUtf8DecodeToUtf16(stray, 1, nullptr, 0), 0u);
  // The stray continuation byte and the cut-off sequence at the end are dropped without a
  // replacement character, leaving only 'a', one unit of two bytes.
  ASSERT_EQ(QdUtf8DecodeToUtf16(stray, 4, units, sizeof(units)), 2u);
  EXPECT_EQ(units[0], u'a');
  // Output stops at the first unit that does not fit.
  EXPECT_EQ(QdUtf8DecodeToUtf16(smile, 4, units, 3), 0u);

  const char16_t lone[] = {0xD800, u'b'};
  uint8_t bytes[8];
  // An unpaired surrogate is not refused but encoded on its own in three bytes beginning with
  // 0xED; 'b' makes the fourth.
  ASSERT_EQ(QdUtf16EncodeToUtf8(lone, 5, bytes, sizeof(bytes)), 4u);
  EXPECT_EQ(bytes[0], 0xED);
  EXPECT_EQ(bytes[3], 'b');
  // units[0] is still 'a' from the stray input, because the attempt with room for three bytes
  // stored no half of the pair.
  EXPECT_EQ(QdUtf16EncodeToUtf8(units, 3, nullptr, 0), 1u);  // the odd byte is ignored

  char *native;
  // The accented letter and the euro sign each have a single native byte; the last character has
  // none and becomes '?'. The loss is permanent: converting back leaves the '?' in place.
  ASSERT_TRUE(QdCStringUtf8ToNative("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80", &native));
  EXPECT_STREQ(native, "caf\xE9 \x80 ?");
  char *utf8;
  ASSERT_TRUE(QdCStringNativeToUtf8(native, &utf8));
  EXPECT_STREQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC ?");
  QdCStringFree(native);
  QdCStringFree(utf8);
}

TEST(LinkedListTest, AppendPushPopRemove) {
  QdLinkedListNode a = {nullptr}, b = {nullptr}, c = {nullptr}, stranger = {nullptr};
  QdLinkedListNode *head = nullptr;
  QdLinkedListAppend(&head, &a);
  QdLinkedListAppend(&head, &b);
  QdLinkedListPushFront(&head, &c);
  EXPECT_EQ(head, &c);
  EXPECT_EQ(c.next, &a);
  // The list is c, a, b here. Removing the tail answers the node before it, while removing the
  // head further down answers the node that follows, the new head. A node not in the list answers
  // null.
  EXPECT_EQ(QdLinkedListRemove(&head, &b), &a);
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(QdLinkedListRemove(&head, &stranger), nullptr);
  EXPECT_EQ(QdLinkedListRemove(&head, &c), &a);
  EXPECT_EQ(QdLinkedListPopFront(&head), &a);
  EXPECT_EQ(head, nullptr);
}

TEST(ByteBufferTest, GrowsGeometricallyAndReadsBack) {
  uint8_t *buffer = nullptr;
  uint32_t capacity = 0, used = 0, grows = 0;
  for (uint32_t i = 0; i < 10000; i++) {
    uint32_t before = capacity;
    ASSERT_TRUE(QdBufferWriteUInt32(&buffer, &capacity, &used, i));
    if (capacity != before) grows++;
  }
  EXPECT_EQ(used, 40000u);
  // 40000 bytes arrive four at a time, so growing by a small fixed step would change the capacity
  // far more often than this.
  EXPECT_LT(grows, 16u);
  ASSERT_TRUE(QdBufferWriteBlock(&buffer, &capacity, &used, "abc", 3));
  ASSERT_TRUE(QdBufferWriteBlock(&buffer, &capacity, &used, nullptr, 0));

  // The last of the 10000 integers starts at 9999 * 4 = 39996. Reading it moves the offset to
  // 40000, where the first block begins.
  uint32_t offset = 39996, value;
  ASSERT_TRUE(QdBufferReadUInt32(buffer, used, &offset, &value));
  EXPECT_EQ(value, 9999u);
  // A null block asks the reader to allocate one, which the caller then frees.
  void *block = nullptr;
  uint32_t blockSize = 0;
  ASSERT_TRUE(QdBufferReadBlock(buffer, used, &offset, &block, &blockSize));
  EXPECT_EQ(blockSize, 3u);
  EXPECT_EQ(memcmp(block, "abc", 3), 0);
  QdMemoryDeallocate(block);
  char small[8];
  // With a block supplied, blockSize goes in as the room available and comes back as the stored
  // count, 0 for the empty block.
  block = small;
  blockSize = sizeof(small);
  ASSERT_TRUE(QdBufferReadBlock(buffer, used, &offset, &block, &blockSize));
  EXPECT_EQ(blockSize, 0u);
  EXPECT_EQ(offset, used);
  EXPECT_FALSE(QdBufferReadUInt32(buffer, used, &offset, &value));

  // A caller block too small for the stored count, and a count past the end.
  uint32_t again = 40000;
  // `block` still points at `small`; only the stated room of 2 makes the stored 3 bytes too many.
  blockSize = 2;
  EXPECT_FALSE(QdBufferReadBlock(buffer, used, &again, &block, &blockSize));
  uint8_t claim[] = {0xFF, 0xFF, 0xFF, 0x7F, 1};
  uint32_t start = 0;
  block = nullptr;
  EXPECT_FALSE(QdBufferReadBlock(claim, sizeof(claim), &start, &block, &blockSize));
  QdMemoryDeallocate(buffer);
}

}  // namespace
