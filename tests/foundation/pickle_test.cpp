// Pickles: the bytes of varints and value encodings, round trips of every field kind, value
// kind and type information, and the failures of truncated and hostile input.
#include <gtest/gtest.h>

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <vector>

#include "foundation/foundation.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Finishes and copies the stream even when the write fails, so a test can look at the bytes
// written before the failure. The result of the write is returned rather than asserted, since some
// callers expect false.
bool Pickle(const QdPickleInfo *info, const void *record, Bytes *r_bytes) {
  QdStreamRef stream;
  EXPECT_TRUE(QdMemoryOutputStreamCreate(&stream));
  bool ok = QdPickleWrite(stream, info, record);
  void *buffer;
  size_t size;
  // Finishing hands the buffer to the caller, so it is freed here with the matching allocator call
  // after the copy. The stream object is a separate reference and is released on its own.
  EXPECT_TRUE(QdMemoryOutputStreamFinish(stream, &buffer, &size));
  r_bytes->assign(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + size);
  QdMemoryDeallocate(buffer);
  QdValueRelease(stream);
  return ok;
}

// Reads the bytes into the record; also reports whether every byte was consumed.
bool Unpickle(const QdPickleInfo *info, const Bytes &bytes, void *record,
              bool *r_consumed = nullptr) {
  QdStreamRef stream;
  EXPECT_TRUE(QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
  bool ok = QdPickleRead(stream, info, record);
  uint64_t position = 0;
  // The position is taken after failed reads too, which is harmless because it is handed back only
  // when the caller asks for it.
  EXPECT_TRUE(QdStreamTell(stream, &position));
  if (r_consumed != nullptr) *r_consumed = position == bytes.size();
  QdValueRelease(stream);
  return ok;
}

// A record with one varint field. Its pickle is exactly that varint, with no header before it and
// no end mark after it, so the tests can compare raw bytes.
struct UIntRecord {
  uint32_t value;
};
// A field list ends with an empty entry, and leaving it out would let the walk run past the array.
// The fourth member is the offset of an element count; it stays 0 for kinds that hold a single
// item.
const QdPickleField kUIntFields[] = {
    {kQdPickleFieldKindUInt, "value", offsetof(UIntRecord, value), 0, nullptr},
    {},
};
const QdPickleInfo kUIntInfo = {sizeof(UIntRecord), kUIntFields};

// A record with one value field, used to write and read a lone value encoding.
struct ValueRecord {
  QdValueRef value;
};
const QdPickleField kValueFields[] = {
    {kQdPickleFieldKindValue, "value", offsetof(ValueRecord, value), 0, nullptr},
    {},
};
const QdPickleInfo kValueInfo = {sizeof(ValueRecord), kValueFields};

// A record with one type field. Type information can also stand in a value field, but here the
// encoding must be a type, so a value tag such as 0x10 is refused.
struct TypeRecord {
  QdTypeInfoRef type;
};
const QdPickleField kTypeFields[] = {
    {kQdPickleFieldKindTypeInfo, "type", offsetof(TypeRecord, type), 0, nullptr},
    {},
};
const QdPickleInfo kTypeInfo = {sizeof(TypeRecord), kTypeFields};

// The record only borrows the value for the length of the write, so nothing is released here and
// the caller keeps its reference.
Bytes PickleValue(QdValueRef value) {
  ValueRecord record = {value};
  Bytes bytes;
  EXPECT_TRUE(Pickle(&kValueInfo, &record, &bytes));
  return bytes;
}

// Reads one value encoding; null when the read fails.
QdValueRef UnpickleValue(const Bytes &bytes) {
  // The reference read into the record passes to the caller, who must release it; that is why the
  // record is not given to QdPickleRelease.
  ValueRecord record = {};
  bool consumed = false;
  if (!Unpickle(&kValueInfo, bytes, &record, &consumed)) return nullptr;
  // Bytes left over after a successful read fail the test here, so every test that goes through
  // this helper also proves that the encoding has the length it claims.
  EXPECT_TRUE(consumed);
  return record.value;
}

// The caller owns the string returned. EXPECT is used in these helpers because the ASSERT macros
// can only return from a function that returns void.
QdStringRef Text(const char16_t *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithWString(text, &string));
  return string;
}

QdNumberRef Integer(int32_t value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
  return number;
}

// Makes a number from a double even when it is whole, so Real(1.0) and Integer(1) reach the writer
// by different routes.
QdNumberRef Real(double value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
  return number;
}

TEST(PickleTest, VarintBytes) {
  // Varints hold seven bits per byte, lowest group first, with the high bit set on all but the
  // last byte. 300 is 2 * 128 + 44, so it becomes 0x2C with the high bit, 0xAC, and then 0x02. For
  // 0xFFFFFFFF four groups take 28 bits and the last four bits give 0x0F.
  const struct {
    uint32_t value;
    Bytes bytes;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto &c : cases) {
    UIntRecord record = {c.value};
    Bytes bytes;
    ASSERT_TRUE(Pickle(&kUIntInfo, &record, &bytes));
    EXPECT_EQ(bytes, c.bytes) << c.value;
    UIntRecord back = {};
    ASSERT_TRUE(Unpickle(&kUIntInfo, bytes, &back));
    EXPECT_EQ(back.value, c.value);
  }
}

TEST(PickleTest, OverlongVarintsAreRefused) {
  // Five bytes carry 35 bits, so the fifth may use only its low four. 0x10 there would set bit 32.
  // The six-byte case would decode to 0, and is refused for its length alone.
  const Bytes cases[] = {
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x00},  // six bytes
      {0xFF, 0xFF, 0xFF, 0xFF, 0x10},        // a fifth group beyond 32 bits
      {0x80},                                // cut short
  };
  for (const Bytes &bytes : cases) {
    UIntRecord record = {};
    EXPECT_FALSE(Unpickle(&kUIntInfo, bytes, &record));
  }
  // A refused pickle is reported by the false result alone and leaves no pending error behind for
  // a later call to trip over.
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(PickleTest, ValueEncodingBytes) {
  // Each encoding is a tag and then its payload. 0, 1 and -1 have integer tags of their own; other
  // integers put the sign in the tag (0x06 or 0x07) and the magnitude in a varint. 1000 is 7 * 128
  // + 104, giving 0xE8 0x07. INT32_MIN has the magnitude 2^31, one more than INT32_MAX, which fits
  // because the varint is unsigned.
  const struct {
    // Each row owns one reference, so the shared constants are retained to balance the release in
    // the loop.
    QdValueRef value;
    Bytes bytes;
  } cases[] = {
      {QdValueRetain(kQdNull), {0x00}},
      {QdValueRetain(kQdTrue), {0x01}},
      {QdValueRetain(kQdFalse), {0x02}},
      {Integer(0), {0x03}},
      {Integer(1), {0x04}},
      {Integer(-1), {0x05}},
      {Integer(1000), {0x06, 0xE8, 0x07}},
      {Integer(-1000), {0x07, 0xE8, 0x07}},
      {Integer(INT32_MAX), {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
      {Integer(INT32_MIN), {0x07, 0x80, 0x80, 0x80, 0x80, 0x08}},
      {Real(0.0), {0x08}},
      {Real(-0.0), {0x08}},
      {Real(1.0), {0x09}},
      {Real(-1.0), {0x0A}},
      {Real(2.5), {0x0B, 0x40, 0x04, 0, 0, 0, 0, 0, 0}},
      {QdValueRetain(kQdEmptyString), {0x0D, 0x00}},
      {Text(u"h\u00E9"), {0x0D, 0x03, 'h', 0xC3, 0xA9}},
      {QdValueRetain(QdNAME("ab")), {0x0C, 0x02, 'a', 'b'}},
      {QdValueRetain(kQdEmptyData), {0x0E, 0x00}},
  };
  for (const auto &c : cases) {
    // Both real zeros give 0x08, so the sign of -0.0 is not kept. 2.5 is written as its IEEE 754
    // bits with the highest byte first. String lengths count UTF-8 bytes: the two characters of
    // the accented sample take three.
    EXPECT_EQ(PickleValue(c.value), c.bytes);
    QdValueRelease(c.value);
  }
}

TEST(PickleTest, NumbersReadBackAsTheSharedIntegers) {
  // The tags for the reals 1.0, 0.0 and -1.0 read back as the shared integer objects, so these
  // comparisons are of pointers and not of numeric value.
  QdValueRef one = UnpickleValue({0x09});
  EXPECT_EQ(one, kQdOne);
  QdValueRelease(one);
  QdValueRef zero = UnpickleValue({0x08});
  EXPECT_EQ(zero, kQdZero);
  QdValueRelease(zero);
  QdValueRef minus = UnpickleValue({0x0A});
  EXPECT_EQ(minus, kQdMinusOne);
  QdValueRelease(minus);

  // NaN compares unequal to everything, itself included, so this case cannot use the equality that
  // RoundTrip relies on and asks isnan instead.
  QdNumberRef not_a_number = Real(NAN);
  QdValueRef nan = UnpickleValue(PickleValue(not_a_number));
  QdValueRelease(not_a_number);
  ASSERT_NE(nan, nullptr);
  EXPECT_TRUE(isnan(QdNumberFetchAsReal(static_cast<QdNumberRef>(nan))));
  QdValueRelease(nan);

  // Magnitudes no writer makes still read as numbers of the same value.
  QdValueRef big = UnpickleValue({0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  // 0xFFFFFFFF is a valid varint but too large for int32_t. The result is therefore fetched as a
  // real, and a double holds 4294967295 exactly.
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(big)), 4294967295.0);
  QdValueRelease(big);
  // The same magnitude under the negative tag, which lies below INT32_MIN.
  QdValueRef low = UnpickleValue({0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(low)), -4294967295.0);
  QdValueRelease(low);
}

// Returns the value from the first read, owned by the caller, for closer inspection. Two
// generations are made: back comes from the original, and twice comes from pickling back.
QdValueRef RoundTrip(QdValueRef value) {
  Bytes bytes = PickleValue(value);
  QdValueRef back = UnpickleValue(bytes);
  EXPECT_NE(back, nullptr);
  if (back != nullptr) {
    // What was read pickles again to as many bytes, which read back as an equal value; an
    // array's entries whose keys probe the same slots may come out in another order.
    Bytes again = PickleValue(back);
    // Sizes are compared, not bytes, because the order of array entries may differ between the two
    // pickles while their total length cannot.
    EXPECT_EQ(again.size(), bytes.size());
    QdValueRef twice = UnpickleValue(again);
    EXPECT_NE(twice, nullptr);
    if (twice != nullptr) {
      EXPECT_TRUE(QdValueIsEqualTo(twice, value));
    }
    QdValueRelease(twice);
  }
  return back;
}

TEST(PickleTest, ContainersRoundTrip) {
  // The text mixes a character that takes two bytes in UTF-8 with one that is a surrogate pair in
  // UTF-16 and takes four, so both conversions between the encodings are covered.
  QdStringRef text = Text(u"caf\u00E9 \U0001F600");
  // The zero byte would cut the data short if it were handled as a C string, and 0xFF cannot occur
  // in UTF-8, so the bytes must travel by length and unconverted.
  uint8_t raw[] = {0, 1, 0xFF, 0x80};
  QdDataRef data;
  ASSERT_TRUE(QdDataCreateWithBytes(raw, sizeof(raw), &data));
  QdProperListRef list;
  ASSERT_TRUE(QdProperListCreateMutable(&list));
  QdValueRef elements[] = {kQdNull, text, data, QdNAME("n"), kQdNumberTypeInfo};
  // Containers hold their own references to what is put in them. The locals stay owned by the test
  // and are released one by one at the end.
  for (QdValueRef element : elements) ASSERT_TRUE(QdProperListPushElementOntoBack(list, element));
  QdArrayRef inner, outer;
  ASSERT_TRUE(QdArrayCreateMutable(&inner));
  ASSERT_TRUE(QdArrayStoreValue(inner, true, QdNAME("x"), kQdTrue));
  ASSERT_TRUE(QdArrayCreateMutable(&outer));
  ASSERT_TRUE(QdArrayStoreValue(outer, true, QdNAME("list"), list));
  ASSERT_TRUE(QdArrayStoreValue(outer, true, QdNAME("inner"), inner));
  // This key differs from the one before it only in case. The two must remain separate entries,
  // which is why the count checked below is 3.
  ASSERT_TRUE(QdArrayStoreValue(outer, true, QdNAME("Inner"), kQdOne));

  QdValueRef back = RoundTrip(outer);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(QdValueGetTypeCode(back), kQdValueTypeCodeArray);
  QdArrayRef array = static_cast<QdArrayRef>(back);
  // Arrays and lists come back mutable, like the ones that were written.
  EXPECT_TRUE(QdArrayIsMutable(array));
  EXPECT_EQ(QdArrayGetCount(array), 3u);
  QdValueRef value;
  // Fetched values are borrowed from the array: the test does not release them, and it has
  // finished with them before back is released.
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("Inner"), &value));
  EXPECT_EQ(value, kQdOne);
  ASSERT_TRUE(QdArrayFetchValue(array, true, QdNAME("list"), &value));
  ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeProperList);
  QdProperListRef back_list = static_cast<QdProperListRef>(value);
  EXPECT_TRUE(QdProperListIsMutable(back_list));
  ASSERT_EQ(QdProperListGetLength(back_list), 5u);
  EXPECT_EQ(QdProperListFetchElementAtIndex(back_list, 0), kQdNull);
  EXPECT_TRUE(QdValueIsEqualTo(QdProperListFetchElementAtIndex(back_list, 1), text));
  EXPECT_TRUE(QdValueIsEqualTo(QdProperListFetchElementAtIndex(back_list, 2), data));
  // Names and type information are compared by pointer, because reading must find the one existing
  // object. The text and data elements are new objects and are compared by value.
  EXPECT_EQ(QdProperListFetchElementAtIndex(back_list, 3), QdNAME("n"));
  EXPECT_EQ(QdProperListFetchElementAtIndex(back_list, 4), kQdNumberTypeInfo);
  EXPECT_TRUE(QdValueIsEqualTo(back, outer));
  QdValueRelease(back);

  QdValueRelease(outer);
  QdValueRelease(inner);
  QdValueRelease(list);
  QdValueRelease(data);
  QdValueRelease(text);
}

TEST(PickleTest, ValuesWithoutAnEncodingFailToWrite) {
  QdSetRef set;
  ASSERT_TRUE(QdSetCreateSingleton(3, &set));
  QdArrayRef array;
  ASSERT_TRUE(QdArrayCreateMutable(&array));
  ASSERT_TRUE(QdArrayStoreValue(array, true, QdNAME("s"), set));
  QdStreamRef stream;
  ASSERT_TRUE(QdMemoryOutputStreamCreate(&stream));
  QdListRef list;
  ASSERT_TRUE(QdListCreateWithDelimiterChar(',', &list));

  // The array is here because of the set stored in it: a failure deep inside a container has to
  // fail the whole write. nullptr is not the null value, which has the tag 0x00; a missing
  // reference has no encoding here.
  QdValueRef unwritable[] = {set, array, stream, list, nullptr};
  for (QdValueRef value : unwritable) {
    ValueRecord record = {value};
    Bytes bytes;
    EXPECT_FALSE(Pickle(&kValueInfo, &record, &bytes));
  }
  EXPECT_FALSE(QdErrorIsPending());

  // The writer stops at the failing field; what came before stays in the stream.
  struct Pair {
    uint32_t number;
    QdValueRef value;
  } pair = {300, set};
  // The last entry repeats the number field. If the writer carried on after the set failed, a
  // second 0xAC 0x02 would show up in the output.
  const QdPickleField fields[] = {
      {kQdPickleFieldKindUInt, "number", offsetof(Pair, number), 0, nullptr},
      {kQdPickleFieldKindValue, "value", offsetof(Pair, value), 0, nullptr},
      {kQdPickleFieldKindUInt, "never", offsetof(Pair, number), 0, nullptr},
      {},
  };
  const QdPickleInfo info = {sizeof(Pair), fields};
  Bytes bytes;
  EXPECT_FALSE(Pickle(&info, &pair, &bytes));
  // These two bytes are the varint for 300. The set adds nothing, not even a tag.
  EXPECT_EQ(bytes, (Bytes{0xAC, 0x02}));

  QdValueRelease(list);
  QdValueRelease(stream);
  QdValueRelease(array);
  QdValueRelease(set);
}

// Taking the parameters as a vector lets the tests write them as a braced list. The caller owns
// the type returned.
QdTypeInfoRef Handler(std::vector<QdHandlerTypeFieldInfo> parameters, QdTypeInfoRef result) {
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdHandlerTypeInfoCreate(parameters.data(), static_cast<int32_t>(parameters.size()),
                                      result, &type));
  return type;
}

TEST(PickleTest, TypeInformationRoundTrips) {
  QdTypeInfoRef optional, alias, named, handler, nested;
  // Each type is built from earlier ones: the alias wraps the optional, the handler uses the alias
  // and the named type, and nested takes the handler as its parameter. Reading nested therefore
  // has to recurse through all of them.
  ASSERT_TRUE(QdOptionalTypeInfoCreate(kQdStringTypeInfo, &optional));
  ASSERT_TRUE(QdAliasTypeInfoCreate(QdNAME("Text"), optional, &alias));
  ASSERT_TRUE(QdNamedTypeInfoCreate(QdNAME("com.example.Thing"), &named));
  handler = Handler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
                     {alias, kQdHandlerTypeFieldModeOut},
                     {named, kQdHandlerTypeFieldModeInOut}},
                    kQdAnyTypeInfo);
  nested = Handler({{handler, kQdHandlerTypeFieldModeIn}}, kQdNullTypeInfo);

  QdTypeInfoRef types[] = {kQdAnyTypeInfo,
                           kQdNullTypeInfo,
                           kQdBooleanTypeInfo,
                           kQdNumberTypeInfo,
                           kQdNameTypeInfo,
                           kQdStringTypeInfo,
                           kQdDataTypeInfo,
                           kQdArrayTypeInfo,
                           kQdProperListTypeInfo,
                           optional,
                           alias,
                           named,
                           handler,
                           nested};
  for (QdTypeInfoRef type : types) {
    TypeRecord record = {type};
    Bytes bytes;
    ASSERT_TRUE(Pickle(&kTypeInfo, &record, &bytes));
    TypeRecord back = {};
    ASSERT_TRUE(Unpickle(&kTypeInfo, bytes, &back));
    // Type information is interned, so an equal type is the same record.
    EXPECT_EQ(back.type, type);
    // The release drops the reference and also clears the field, so a record can be filled again
    // without a stale pointer in it.
    QdPickleRelease(&kTypeInfo, &back);
    EXPECT_EQ(back.type, nullptr);
  }
  QdValueRelease(nested);
  QdValueRelease(handler);
  QdValueRelease(named);
  QdValueRelease(alias);
  QdValueRelease(optional);
}

TEST(PickleTest, VariadicHandlerTypesKeepTheirVariadicParameter) {
  QdTypeInfoRef variadic = Handler({{kQdNumberTypeInfo, kQdHandlerTypeFieldModeIn},
                                    {kQdAnyTypeInfo, kQdHandlerTypeFieldModeVariadic}},
                                   kQdNullTypeInfo);
  ASSERT_TRUE(QdHandlerTypeInfoIsVariadic(variadic));
  // The parameter count leaves out the variadic one, so it is 1 here although the pickle stores 2.
  // A writer that trusted this count alone would lose the last parameter.
  ASSERT_EQ(QdHandlerTypeInfoGetParameterCount(variadic), 1u);
  TypeRecord record = {variadic};
  Bytes bytes;
  ASSERT_TRUE(Pickle(&kTypeInfo, &record, &bytes));
  // Two parameters on the stream: the fixed one and the variadic one.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 2), (Bytes{0x1E, 0x02}));
  TypeRecord back = {};
  ASSERT_TRUE(Unpickle(&kTypeInfo, bytes, &back));
  EXPECT_EQ(back.type, variadic);
  EXPECT_TRUE(QdHandlerTypeInfoIsVariadic(back.type));
  QdPickleRelease(&kTypeInfo, &back);
  // The same type written by hand: handler tag 0x1E, two parameters, mode 0x00 with number 0x17,
  // mode 0x03 with any 0x14, and then the return type null 0x15. The mode comes before the type.
  ASSERT_TRUE(Unpickle(&kTypeInfo, {0x1E, 0x02, 0x00, 0x17, 0x03, 0x14, 0x15}, &back));
  EXPECT_EQ(back.type, variadic);
  QdPickleRelease(&kTypeInfo, &back);
  QdValueRelease(variadic);
}

TEST(PickleTest, TypeEncodingsRead) {
  TypeRecord record = {};
  // A handler with one parameter: mode 0x00, type 0x17, and the return type 0x15 last, with no
  // count or mode of its own.
  ASSERT_TRUE(Unpickle(&kTypeInfo, {0x1E, 0x01, 0x00, 0x17, 0x15}, &record));
  ASSERT_TRUE(QdTypeInfoIsHandler(record.type));
  ASSERT_EQ(QdHandlerTypeInfoGetParameterCount(record.type), 1u);
  EXPECT_EQ(QdHandlerTypeInfoGetParameterMode(record.type, 0), kQdHandlerTypeFieldModeIn);
  EXPECT_EQ(QdHandlerTypeInfoGetParameterType(record.type, 0), kQdNumberTypeInfo);
  EXPECT_EQ(QdHandlerTypeInfoGetReturnType(record.type), kQdNullTypeInfo);
  // The record is used again below, and a read would overwrite the pointer without dropping the
  // reference it held.
  QdPickleRelease(&kTypeInfo, &record);

  // Record and error types read as nothing, and succeed.
  for (uint8_t tag : {0x1D, 0x1F}) {
    ASSERT_TRUE(Unpickle(&kTypeInfo, {tag}, &record));
    EXPECT_EQ(record.type, nullptr);
  }
  // ...but a handler, optional or alias needs a type in every position.
  const Bytes cases[] = {
      {0x1E, 0x01, 0x00, 0x1D, 0x15},  // handler with a record parameter
      {0x1E, 0x00, 0x1F},              // handler returning an error type
      {0x13, 0x1D},                    // optional record
      {0x11, 0x01, 'T', 0x1F},         // alias of an error type
      {0x10},                          // a value tag, not a type tag
      {0x20},                          // past the last type tag
      {0x1E, 0x02, 0x00, 0x17},        // handler cut short
  };
  for (const Bytes &bytes : cases) {
    // The read has to fail as a whole and leave the field null, even where a good parameter was
    // read before the bad part, as in the handler that is cut short.
    EXPECT_FALSE(Unpickle(&kTypeInfo, bytes, &record));
    EXPECT_EQ(record.type, nullptr);
  }
  // The same tag is refused when it is read through a value field.
  QdValueRef value = UnpickleValue({0x20});
  EXPECT_EQ(value, nullptr);
}

// A record with every field kind, and the nested and variant schemas it uses.
struct Leaf {
  // The element type for the record array. It mixes a plain number with an owned string, so
  // releasing the array has to visit each element before its block is freed.
  uint32_t number;
  QdStringRef text;
};
const QdPickleField kLeafFields[] = {
    {kQdPickleFieldKindUInt, "number", offsetof(Leaf, number), 0, nullptr},
    {kQdPickleFieldKindString, "text", offsetof(Leaf, text), 0, nullptr},
    {},
};
const QdPickleInfo kLeafInfo = {sizeof(Leaf), kLeafFields};

// Both variants begin with kind, because the variant schema has one offset for it and uses that
// before it knows which struct it is looking at.
struct VariantA {
  int32_t kind;
  uint8_t flag;
};
// This variant owns a name and a counted block, so its release goes through a second level of
// allocations inside the outer array.
struct VariantB {
  int32_t kind;
  QdNameRef name;
  uint32_t *items;
  uint32_t item_count;
};
// The kind is not listed as a field. The variant array writes it ahead of the fields and stores it
// again on reading, so listing it would put it on the stream twice.
const QdPickleField kVariantAFields[] = {
    {kQdPickleFieldKindByte, "flag", offsetof(VariantA, flag), 0, nullptr},
    {},
};
const QdPickleField kVariantBFields[] = {
    {kQdPickleFieldKindName, "name", offsetof(VariantB, name), 0, nullptr},
    {kQdPickleFieldKindUIntArray, "items", offsetof(VariantB, items),
     offsetof(VariantB, item_count), nullptr},
    {},
};
const QdPickleInfo kVariantAInfo = {sizeof(VariantA), kVariantAFields};
const QdPickleInfo kVariantBInfo = {sizeof(VariantB), kVariantBFields};
// Kind 3 has a row but no schema, which is refused just like a kind with no row. The -1 row ends
// the table, so -1 cannot be used as a kind.
const QdPickleVariantCase kVariantCases[] = {
    {1, &kVariantAInfo},
    {2, &kVariantBInfo},
    {3, nullptr},
    {-1, nullptr},
};
const QdPickleVariantInfo kVariantInfo = {offsetof(VariantA, kind), kVariantCases};

// Each array is a pointer with a count beside it. Both belong to one schema field, and the release
// resets both.
struct Everything {
  uint8_t byte;
  uint32_t uint;
  uint32_t enumeration;
  QdValueRef value;
  QdStringRef string;
  QdNameRef name;
  QdTypeInfoRef type;
  uint8_t *bytes;
  uint32_t byte_count;
  uint32_t *uints;
  uint32_t uint_count;
  QdValueRef *values;
  uint32_t value_count;
  QdNameRef *names;
  uint32_t name_count;
  QdTypeInfoRef *types;
  uint32_t type_count;
  Leaf *leaves;
  uint32_t leaf_count;
  void **variants;
  uint32_t variant_count;
};

// Describes a pointer and its count as one field. The count has no entry of its own; the array
// field writes it in front of the elements.
#define QD_COUNTED(kind, field, count, nested) \
  { kind, #field, offsetof(Everything, field), offsetof(Everything, count), nested }
// The order of the entries is the order on the stream. The entry of unknown kind 99 takes no
// bytes: in the expected output the enumeration follows directly after the uint.
const QdPickleField kEverythingFields[] = {
    {kQdPickleFieldKindByte, "byte", offsetof(Everything, byte), 0, nullptr},
    {kQdPickleFieldKindUInt, "uint", offsetof(Everything, uint), 0, nullptr},
    {99, "ignored", offsetof(Everything, uint), 0, nullptr},
    {kQdPickleFieldKindEnum, "enumeration", offsetof(Everything, enumeration), 0, nullptr},
    {kQdPickleFieldKindValue, "value", offsetof(Everything, value), 0, nullptr},
    {kQdPickleFieldKindString, "string", offsetof(Everything, string), 0, nullptr},
    {kQdPickleFieldKindName, "name", offsetof(Everything, name), 0, nullptr},
    {kQdPickleFieldKindTypeInfo, "type", offsetof(Everything, type), 0, nullptr},
    QD_COUNTED(kQdPickleFieldKindBytes, bytes, byte_count, nullptr),
    QD_COUNTED(kQdPickleFieldKindUIntArray, uints, uint_count, nullptr),
    QD_COUNTED(kQdPickleFieldKindValueArray, values, value_count, nullptr),
    QD_COUNTED(kQdPickleFieldKindNameArray, names, name_count, nullptr),
    QD_COUNTED(kQdPickleFieldKindTypeInfoArray, types, type_count, nullptr),
    QD_COUNTED(kQdPickleFieldKindRecordArray, leaves, leaf_count, &kLeafInfo),
    QD_COUNTED(kQdPickleFieldKindVariantArray, variants, variant_count, &kVariantInfo),
    {},
};
#undef QD_COUNTED
const QdPickleInfo kEverythingInfo = {sizeof(Everything), kEverythingFields};

// Blocks must come from the library allocator because QdPickleRelease frees them. They are zeroed,
// so pointers not yet set are null.
template <typename T>
T *NewArray(uint32_t count) {
  void *block = nullptr;
  EXPECT_TRUE(QdMemoryNewZeroedArray(count, sizeof(T), &block));
  return static_cast<T *>(block);
}

// Builds a record the way a module loader's caller would: every block from the allocator.
void FillEverything(Everything *e) {
  *e = {};
  // The value is above 0x7F on purpose: a byte field writes it as the single byte 0xC8, where a
  // varint would need two.
  e->byte = 0xC8;
  e->uint = 300;
  e->enumeration = 7;
  e->value = Text(u"v");
  e->string = Text(u"\u00FCber");
  // QdNAME and the type constants give shared objects, so the record retains its own reference for
  // QdPickleRelease to drop.
  e->name = static_cast<QdNameRef>(QdValueRetain(QdNAME("field")));
  e->type = static_cast<QdTypeInfoRef>(QdValueRetain(kQdDataTypeInfo));
  e->byte_count = 3;
  e->bytes = NewArray<uint8_t>(3);
  e->bytes[0] = 1, e->bytes[1] = 0, e->bytes[2] = 0xFF;
  e->uint_count = 2;
  e->uints = NewArray<uint32_t>(2);
  // The smallest and the largest varint, one byte and five bytes long, so elements of unequal
  // width stand side by side.
  e->uints[0] = 0, e->uints[1] = 0xFFFFFFFF;
  e->value_count = 2;
  e->values = NewArray<QdValueRef>(2);
  e->values[0] = QdValueRetain(kQdTrue);
  e->values[1] = Integer(-77);
  e->name_count = 1;
  e->names = NewArray<QdNameRef>(1);
  e->names[0] = static_cast<QdNameRef>(QdValueRetain(QdNAME("n0")));
  e->type_count = 1;
  e->types = NewArray<QdTypeInfoRef>(1);
  e->types[0] = static_cast<QdTypeInfoRef>(QdValueRetain(kQdAnyTypeInfo));
  e->leaf_count = 2;
  e->leaves = NewArray<Leaf>(2);
  e->leaves[0] = {5, Text(u"five")};
  e->leaves[1] = {6, static_cast<QdStringRef>(QdValueRetain(kQdEmptyString))};
  e->variant_count = 2;
  e->variants = NewArray<void *>(2);
  // The variant array holds pointers, not structs, so each element has a block of its own, sized
  // for its variant.
  VariantA *a = NewArray<VariantA>(1);
  *a = {1, 0x42};
  VariantB *b = NewArray<VariantB>(1);
  b->kind = 2;
  b->name = static_cast<QdNameRef>(QdValueRetain(QdNAME("bee")));
  b->item_count = 1;
  b->items = NewArray<uint32_t>(1);
  b->items[0] = 128;
  e->variants[0] = a;
  e->variants[1] = b;
}

// After a release, or a failed read, no field holds anything.
void ExpectEmpty(const Everything &e) {
  // byte, uint and enumeration are left out: they own nothing, so a failed read may leave values
  // in them.
  EXPECT_EQ(e.value, nullptr);
  EXPECT_EQ(e.string, nullptr);
  EXPECT_EQ(e.name, nullptr);
  EXPECT_EQ(e.type, nullptr);
  EXPECT_EQ(e.bytes, nullptr);
  EXPECT_EQ(e.uints, nullptr);
  EXPECT_EQ(e.values, nullptr);
  EXPECT_EQ(e.names, nullptr);
  EXPECT_EQ(e.types, nullptr);
  EXPECT_EQ(e.leaves, nullptr);
  EXPECT_EQ(e.variants, nullptr);
  // One sum covers three of the counts. They are unsigned and small in these tests, so a leftover
  // count cannot be cancelled by another.
  EXPECT_EQ(e.value_count + e.leaf_count + e.variant_count, 0u);
}

TEST(PickleTest, EveryFieldKindRoundTrips) {
  Everything original;
  FillEverything(&original);
  Bytes bytes;
  ASSERT_TRUE(Pickle(&kEverythingInfo, &original, &bytes));
  // The first fields: a byte, two varints and a string value.
  ASSERT_GE(bytes.size(), 7u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7),
            (Bytes{0xC8, 0xAC, 0x02, 0x07, 0x0D, 0x01, 'v'}));

  Everything back = {};
  bool consumed = false;
  ASSERT_TRUE(Unpickle(&kEverythingInfo, bytes, &back, &consumed));
  EXPECT_TRUE(consumed);
  EXPECT_EQ(back.byte, 0xC8);
  EXPECT_EQ(back.uint, 300u);
  EXPECT_EQ(back.enumeration, 7u);
  EXPECT_TRUE(QdValueIsEqualTo(back.value, original.value));
  EXPECT_TRUE(QdValueIsEqualTo(back.string, original.string));
  // Names come back as the same object, so a pointer comparison is enough here, unlike the strings
  // above.
  EXPECT_EQ(back.name, original.name);
  EXPECT_EQ(back.type, kQdDataTypeInfo);
  ASSERT_EQ(back.byte_count, 3u);
  EXPECT_EQ(memcmp(back.bytes, original.bytes, 3), 0);
  ASSERT_EQ(back.uint_count, 2u);
  EXPECT_EQ(back.uints[1], 0xFFFFFFFFu);
  ASSERT_EQ(back.value_count, 2u);
  EXPECT_EQ(back.values[0], kQdTrue);
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(back.values[1])), -77);
  ASSERT_EQ(back.name_count, 1u);
  EXPECT_EQ(back.names[0], QdNAME("n0"));
  ASSERT_EQ(back.type_count, 1u);
  EXPECT_EQ(back.types[0], kQdAnyTypeInfo);
  ASSERT_EQ(back.leaf_count, 2u);
  EXPECT_EQ(back.leaves[0].number, 5u);
  EXPECT_TRUE(QdValueIsEqualTo(back.leaves[0].text, original.leaves[0].text));
  EXPECT_EQ(back.leaves[1].text, kQdEmptyString);
  ASSERT_EQ(back.variant_count, 2u);
  // The casts rely on the order set up in FillEverything: kind 1 first, then kind 2.
  const VariantA *a = static_cast<const VariantA *>(back.variants[0]);
  const VariantB *b = static_cast<const VariantB *>(back.variants[1]);
  EXPECT_EQ(a->kind, 1);
  EXPECT_EQ(a->flag, 0x42);
  EXPECT_EQ(b->kind, 2);
  EXPECT_EQ(b->name, QdNAME("bee"));
  ASSERT_EQ(b->item_count, 1u);
  EXPECT_EQ(b->items[0], 128u);

  Bytes again;
  ASSERT_TRUE(Pickle(&kEverythingInfo, &back, &again));
  // Full byte equality can be asked for here, unlike in RoundTrip, because this record contains no
  // array value whose entries could change order.
  EXPECT_EQ(again, bytes);

  // The two records share no blocks, so each is released on its own.
  QdPickleRelease(&kEverythingInfo, &back);
  ExpectEmpty(back);
  QdPickleRelease(&kEverythingInfo, &original);
  ExpectEmpty(original);
}

TEST(PickleTest, EveryTruncationFailsAndReleasesWhatWasRead) {
  Everything original;
  FillEverything(&original);
  Bytes bytes;
  ASSERT_TRUE(Pickle(&kEverythingInfo, &original, &bytes));
  QdPickleRelease(&kEverythingInfo, &original);
  // Tries every proper prefix, the empty one included. The full length is left out because it
  // would succeed.
  for (size_t length = 0; length < bytes.size(); length++) {
    Bytes prefix(bytes.begin(), bytes.begin() + length);
    Everything back = {};
    EXPECT_FALSE(Unpickle(&kEverythingInfo, prefix, &back)) << length;
    // There is no call to QdPickleRelease: a failed read has to free whatever it had already built
    // and clear the fields itself.
    ExpectEmpty(back);
  }
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(PickleTest, VariantKindsWithoutACaseFail) {
  struct Holder {
    void **variants;
    uint32_t count;
  };
  const QdPickleField fields[] = {
      {kQdPickleFieldKindVariantArray, "variants", offsetof(Holder, variants),
       offsetof(Holder, count), &kVariantInfo},
      {},
  };
  const QdPickleInfo info = {sizeof(Holder), fields};
  // The first pickle reads as count 2, kind 1 with flag 5, then kind 9, so an element that is
  // already complete has to be released. In the last one the varint 0xFFFFFFFF becomes -1 as an
  // int32_t and would match the end row if that were compared like the others.
  const Bytes cases[] = {
      {0x02, 0x01, 0x05, 0x09},              // a good element, then kind 9
      {0x01, 0x03},                          // kind 3 has no schema
      {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07},  // 0x7FFFFFFF matches no case
      {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},  // nor does -1
  };
  for (const Bytes &bytes : cases) {
    Holder holder = {};
    EXPECT_FALSE(Unpickle(&info, bytes, &holder));
    EXPECT_EQ(holder.variants, nullptr);
    EXPECT_EQ(holder.count, 0u);
  }

  // The writer refuses an unknown kind too. The element lives on the stack, which is fine because
  // writing only borrows it; this holder must not be given to QdPickleRelease.
  VariantA element = {9, 0};
  void *elements[] = {&element};
  Holder holder = {elements, 1};
  Bytes bytes;
  EXPECT_FALSE(Pickle(&info, &holder, &bytes));
}

TEST(PickleTest, ReleaseFreesVariantElementsWhoseKindHasNoCase) {
  struct Holder {
    void **variants;
    uint32_t count;
  };
  const QdPickleField fields[] = {
      {kQdPickleFieldKindVariantArray, "variants", offsetof(Holder, variants),
       offsetof(Holder, count), &kVariantInfo},
      {},
  };
  const QdPickleInfo info = {sizeof(Holder), fields};
  // An element of an unknown kind is freed without being read field by field; a null slot is
  // passed over.
  Holder holder = {NewArray<void *>(3), 3};
  // Kind 9 has no schema, so the release cannot know of any references inside the element and
  // frees just its block.
  VariantA *unknown = NewArray<VariantA>(1);
  *unknown = {9, 0x11};
  VariantB *known = NewArray<VariantB>(1);
  known->kind = 2;
  known->name = static_cast<QdNameRef>(QdValueRetain(QdNAME("kept")));
  holder.variants[0] = unknown;
  // Slot 1 stays null from the zeroed allocation. The known element sits after it, so the release
  // has to continue past both the unknown kind and the gap to drop the name.
  holder.variants[2] = known;
  QdPickleRelease(&info, &holder);
  EXPECT_EQ(holder.variants, nullptr);
  EXPECT_EQ(holder.count, 0u);
}

TEST(PickleTest, SchemasWithoutFieldsReadAndWriteNothing) {
  // The list holds nothing but its end entry, so the schema has no fields at all.
  const QdPickleField end[] = {{}};
  const QdPickleInfo empty = {0, end};
  int record = 0;
  Bytes bytes;
  ASSERT_TRUE(Pickle(&empty, &record, &bytes));
  EXPECT_TRUE(bytes.empty());
  bool consumed = false;
  // Bytes beyond the schema are not an error for the reader. It stops after the last field and
  // leaves the rest, which is why consumed is false.
  EXPECT_TRUE(Unpickle(&empty, {0x01}, &record, &consumed));
  EXPECT_FALSE(consumed);

  // Records that take no bytes cannot be bounded by the input, so their count is capped.
  struct Holder {
    uint8_t *records;
    uint32_t count;
  };
  const QdPickleField fields[] = {
      {kQdPickleFieldKindRecordArray, "records", offsetof(Holder, records), offsetof(Holder, count),
       &empty},
      {},
  };
  const QdPickleInfo info = {sizeof(Holder), fields};
  Holder holder = {};
  // The count 3 is the whole input. Three records of no fields need no further bytes, so the read
  // succeeds with the stream already at its end.
  ASSERT_TRUE(Unpickle(&info, {0x03}, &holder));
  EXPECT_EQ(holder.count, 3u);
  QdPickleRelease(&info, &holder);
  EXPECT_FALSE(Unpickle(&info, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, &holder));
}

TEST(PickleTest, HugeCountsAreRefusedBeforeAnythingIsRead) {
  // Each pickle claims 0xFFFFFFFF elements and then holds a few bytes: the count is refused
  // before an element is read, so nothing of that size is allocated.
  const Bytes hugeCount{0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
  // In the longer prefixes the first six zeros fill byte, uint, enumeration, a null value, an
  // empty string and an empty name, and 0x1D is a type that reads as nothing. Each further zero is
  // an empty array, so five of them skip bytes, varints, values, names and types to reach the
  // records.
  const struct {
    const QdPickleInfo *info;
    Bytes prefix;
  } cases[] = {
      {&kValueInfo, {0x0E}},                                        // data
      {&kValueInfo, {0x0F}},                                        // array
      {&kValueInfo, {0x10}},                                        // proper list
      {&kValueInfo, {0x0D}},                                        // string
      {&kValueInfo, {0x1E}},                                        // handler parameters
      {&kEverythingInfo, {0, 0, 0, 0, 0, 0, 0x1D}},                 // bytes
      {&kEverythingInfo, {0, 0, 0, 0, 0, 0, 0x1D, 0}},              // varints
      {&kEverythingInfo, {0, 0, 0, 0, 0, 0, 0x1D, 0, 0}},           // values
      {&kEverythingInfo, {0, 0, 0, 0, 0, 0, 0x1D, 0, 0, 0, 0, 0}},  // records
  };
  for (const auto &c : cases) {
    Bytes bytes = c.prefix;
    bytes.insert(bytes.end(), hugeCount.begin(), hugeCount.end());
    // The padding gives the reader something to consume. If it began on the elements, it would
    // move past the count and the position check below would show it.
    bytes.insert(bytes.end(), 16, 0x00);
    // Everything is large enough to serve as the record for either schema.
    Everything record = {};
    QdStreamRef stream;
    ASSERT_TRUE(QdMemoryInputStreamCreate(bytes.data(), bytes.size(), &stream));
    EXPECT_FALSE(QdPickleRead(stream, c.info, &record));
    uint64_t position = 0;
    ASSERT_TRUE(QdStreamTell(stream, &position));
    // Reading has to stop right after the count. For the data case that is one tag byte and five
    // varint bytes, so position 6 out of 22.
    EXPECT_EQ(position, c.prefix.size() + hugeCount.size());
    ExpectEmpty(record);
    QdValueRelease(stream);
  }
}

// Each level is a list tag and the count 1, with a null value in the middle. A depth of 2 gives 10
// 01 10 01 00 in hex.
Bytes NestedLists(uint32_t depth) {
  Bytes bytes;
  for (uint32_t i = 0; i < depth; i++) bytes.insert(bytes.end(), {0x10, 0x01});
  bytes.push_back(0x00);
  return bytes;
}

TEST(PickleTest, NestingIsLimitedBothWays) {
  // 200 levels must still read, and about 300 must be refused by the writer, so the tests leave
  // the exact limit open between those depths.
  QdValueRef value = UnpickleValue(NestedLists(200));
  ASSERT_NE(value, nullptr);
  QdValueRelease(value);
  // A hostile pickle deep enough to exhaust the stack fails instead.
  EXPECT_EQ(UnpickleValue(NestedLists(100000)), nullptr);

  // The writer refuses what the reader would refuse.
  QdProperListRef list;
  ASSERT_TRUE(QdProperListCreateMutable(&list));
  ASSERT_TRUE(QdProperListPushElementOntoBack(list, kQdNull));
  // Wraps the list 300 times. After each push the inner reference is released, which leaves the
  // new outer list as its sole owner, and the last release then frees the whole chain.
  for (int i = 0; i < 300; i++) {
    QdProperListRef outer;
    ASSERT_TRUE(QdProperListCreateMutable(&outer));
    ASSERT_TRUE(QdProperListPushElementOntoBack(outer, list));
    QdValueRelease(list);
    list = outer;
  }
  ValueRecord record = {list};
  Bytes bytes;
  EXPECT_FALSE(Pickle(&kValueInfo, &record, &bytes));
  QdValueRelease(list);
}

TEST(PickleTest, MalformedValueTagsFail) {
  // The tags 0x1D and 0x1F read as nothing in a type field on their own, but a container needs a
  // real value in each place. The array entries here are a count of 1, a key of length 1, and the
  // key byte.
  const Bytes cases[] = {
      {0x20},  // past the last tag
      {0xFF},
      {0x0B, 0x40, 0x04},             // real cut short
      {0x0F, 0x01, 0x01, 'k'},        // array entry without its value
      {0x0F, 0x01, 0x01, 'k', 0x1D},  // array entry whose value is nothing
      {0x10, 0x01, 0x1F},             // list element that is nothing
      {0x0E, 0x03, 0x01, 0x02},       // data cut short
  };
  // Each result has to be null, so there is no reference to release.
  for (const Bytes &bytes : cases) EXPECT_EQ(UnpickleValue(bytes), nullptr);
  EXPECT_FALSE(QdErrorIsPending());
}

}  // namespace
