// Aggregate foreign types: layouts that match the C structures they stand for, import to and
// export from proper lists with their field errors, equality, and structures passed to and
// returned from native functions through libffi.
#include <ffi.h>
#include <gtest/gtest.h>
#include <stddef.h>
#include <string.h>

#include <memory>
#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Returns a new reference that the caller must release, or null with a recorded failure when the
// signature is refused.
QdTypeInfoRef Aggregate(const char *signature) {
  QdTypeInfoRef type = nullptr;
  EXPECT_TRUE(QdAggregateTypeInfo(QdSTR(signature), &type)) << signature;
  return type;
}

// The caller owns the result, which makes it fit to pass straight to ListOf.
QdNumberRef Number(double value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
  return number;
}

// A list made from the values, which it takes over.
QdProperListRef ListOf(std::initializer_list<QdValueRef> values) {
  // The list is created before the values are released, because it must take its own references
  // first. Callers must not release the values again, and must retain a shared value such as
  // kQdNull before passing it.
  QdProperListRef list = nullptr;
  EXPECT_TRUE(QdProperListCreate(values.begin(), static_cast<uint32_t>(values.size()), &list));
  for (QdValueRef value : values) QdValueRelease(value);
  return list;
}

// Nine bytes of fields, padded at the end to 16 where int64_t aligns to eight bytes. A size that
// merely added up the fields would be too small.
struct Tail {
  int64_t a;
  int8_t b;
};
// Needs three bytes of padding at its end, 5 rounded up to 8.
struct UIntByte {
  uint32_t a;
  uint8_t b;
};
// Has the fields of UIntByte in the other order, so its three padding bytes lie between them and
// not at the end.
struct ByteUInt {
  uint8_t a;
  uint32_t b;
};
struct Pointer {
  void *p;
};
// Has a gap after the first byte and another after the last: the fields sit at 0, 2 and 4, and the
// size is 6.
struct ByteShortByte {
  int8_t a;
  int16_t b;
  int8_t c;
};
// A gap of four bytes follows the float where double aligns to eight.
struct FloatDouble {
  float a;
  double b;
};
struct BoolDouble {
  bool a;
  double b;
};
// Three fields of equal size need no padding, so the size is 12.
struct ThreeInts {
  int32_t a, b, c;
};
struct DoubleByte {
  double a;
  uint8_t b;
};
// Shows that the structure is rounded to its own widest alignment, here two: 3 bytes become 4.
struct ShortByte {
  uint16_t a;
  uint8_t b;
};
// Mixes integer, floating and pointer fields. On a 64-bit platform with eight-byte alignment they
// sit at 0, 2, 4, 8, 16, 24 and 32, for a size of 40, with gaps after the first field and after
// the float.
struct Mixed {
  uint8_t c;
  int16_t i;
  uint32_t e;
  int64_t g;
  float n;
  double q;
  void *r;
};
// With 17 bytes of fields, padded to 24, this is larger than Tail and serves to exercise the other
// way of returning a structure.
struct BigTail {
  int64_t a;
  int64_t b;
  int8_t c;
};

// Pairs a signature with the size the compiler gives the matching structure, so that the expected
// value follows the platform's own alignment rules.
struct LayoutCase {
  const char *signature;
  size_t c_size;
};

TEST(ForeignAggregateTest, SizesAreThoseOfTheMatchingCStructures) {
  const LayoutCase cases[] = {
      {"Gb", sizeof(Tail)},
      {"ec", sizeof(UIntByte)},
      {"ce", sizeof(ByteUInt)},
      {"r", sizeof(Pointer)},
      {"bIb", sizeof(ByteShortByte)},
      {"nN", sizeof(FloatDouble)},
      {"aq", sizeof(BoolDouble)},
      {"EEE", sizeof(ThreeInts)},
      {"Nc", sizeof(DoubleByte)},
      {"dc", sizeof(ShortByte)},
      {"cIeGnqr", sizeof(Mixed)},
      {"GKb", sizeof(BigTail)},
      // Two bytes, two shorts, six 32-bit and six 64-bit fields at 0, 1, 2, 4, 8 ... 28, 32 ... 72.
      {"hHiIfFjJoOkLmMpP", 80},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.signature);
    QdAutoRef type(Aggregate(c.signature));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.get());
    EXPECT_EQ(descriptor->size, c.c_size);
    // The layout holds one code for each letter of the signature.
    EXPECT_EQ(descriptor->layoutLength, strlen(c.signature));
    EXPECT_EQ(descriptor->bridgeType, kQdProperListTypeInfo);
    EXPECT_EQ(descriptor->baseType, kQdNullTypeInfo);
    EXPECT_EQ(descriptor->promotedType, kQdNullTypeInfo);

    // libffi lays the structure out as C does; the slot the type reserves must agree.
    ffi_type *layout = QdForeignTypeInfoGetLayoutType(type.get());
    ASSERT_NE(layout, nullptr);
    ffi_cif cif;
    // ffi_prep_cif works out the size of a structure type that has none yet, so layout->size is
    // read after it. The aggregate is given as the return type of a function without arguments,
    // which is enough for that.
    ASSERT_EQ(ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 0, layout, nullptr), FFI_OK);
    EXPECT_EQ(layout->size, c.c_size);
  }
}

TEST(ForeignAggregateTest, SignatureLettersMapToTheirScalarTypes) {
  QdAutoRef single(Aggregate("e"));
  // A signature of one letter uses the scalar's own libffi type and not a structure around it.
  EXPECT_EQ(QdForeignTypeInfoGetLayoutType(single.get()), &ffi_type_uint32);

  QdAutoRef all(Aggregate("achbCHdiDIefjoEFJOgklmpGKLMPnNqr"));
  // Several letters share a code: c and h both give 2, and N and q both give 11. The entries
  // follow the order of the letters above, so a new letter must be added to both.
  const QdForeignLayoutCode expected[] = {1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 6, 6, 6,  6,  7,  7,
                                          7, 7, 8, 8, 8, 8, 8, 9, 9, 9, 9, 9, 10, 11, 11, 12};
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(all.get());
  // sizeof counts bytes, so this comparison works as long as a layout code takes one byte.
  ASSERT_EQ(descriptor->layoutLength, sizeof(expected));
  for (uint32_t i = 0; i < descriptor->layoutLength; i++)
    EXPECT_EQ(descriptor->layout[i], expected[i]) << "letter " << i;

  // "e1" and "ez" begin with a valid letter, so the whole signature must be checked, not just its
  // start. A refusal returns false, leaves the result null and raises no error.
  for (const char *invalid : {"A", "B", "1", "e1", "ez", " ", ""}) {
    SCOPED_TRACE(invalid);
    QdTypeInfoRef type = nullptr;
    EXPECT_FALSE(QdAggregateTypeInfo(QdSTR(invalid), &type));
    EXPECT_EQ(type, nullptr);
    EXPECT_FALSE(QdErrorIsPending());
  }
}

TEST(ForeignAggregateTest, ExportPlacesFieldsAsCDoesAndImportReadsThemBack) {
  QdAutoRef type(Aggregate("cIeGnqr"));
  int anchor = 0;
  QdForeignValueRef pointer = nullptr;
  void *address = &anchor;
  ASSERT_TRUE(QdForeignValueCreate(kQdPointerTypeInfo, &address, &pointer));
  // The values test the width and sign of each field: 200 is beyond a signed byte, 4000000000
  // beyond a signed 32-bit integer, and -1099511627776 needs more than 32 bits. 1.5 and -2.25 are
  // exact in binary, so they can be compared for equality. The list takes over the pointer value.
  QdAutoRef list(ListOf({Number(200), Number(-300), Number(4000000000.0), Number(-1099511627776.0),
                         Number(1.5), Number(-2.25), pointer}));

  QdForeignValueRef value = nullptr;
  ASSERT_TRUE(QdForeignValueExport(type.get(), list.get(), &value));
  QdAutoRef hold_value(value);
  Mixed fields;
  // Copying the contents into the C structure makes the compiler's own field offsets the measure:
  // a field exported to a wrong offset would be read back wrongly here.
  memcpy(&fields, QdForeignValueGetContentsPtr(value), sizeof(fields));
  EXPECT_EQ(fields.c, 200);
  EXPECT_EQ(fields.i, -300);
  EXPECT_EQ(fields.e, 4000000000u);
  EXPECT_EQ(fields.g, -1099511627776);
  EXPECT_EQ(fields.n, 1.5f);
  EXPECT_EQ(fields.q, -2.25);
  EXPECT_EQ(fields.r, &anchor);

  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.get());
  QdValueRef imported = nullptr;
  ASSERT_TRUE(
      descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(value), false, &imported));
  QdAutoRef hold_imported(imported);
  ASSERT_EQ(QdValueGetTypeCode(imported), kQdValueTypeCodeProperList);
  EXPECT_FALSE(QdProperListIsMutable(static_cast<QdProperListRef>(hold_imported.get())));
  // Holds only if each field comes back unchanged, including the unsigned ones and the pointer.
  EXPECT_TRUE(QdValueIsEqualTo(imported, list.get()));
  // The pointer field returns as a foreign value of the pointer type, not as a number.
  EXPECT_EQ(QdValueGetTypeInfo(QdProperListFetchElementAtIndex(
                static_cast<QdProperListRef>(hold_imported.get()), 6)),
            kQdPointerTypeInfo);

  QdStringRef description = nullptr;
  ASSERT_TRUE(QdValueCopyDescription(value, &description));
  EXPECT_EQ(QdTestText(description), "<foreign aggregate>");
  QdValueRelease(description);
}

TEST(ForeignAggregateTest, NullPointerFieldsImportAsNull) {
  QdAutoRef type(Aggregate("cr"));
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.get());
  // A C structure with the layout of "cr", where the compiler leaves the gap between the byte and
  // the pointer.
  struct {
    uint8_t c;
    void *r;
  } contents = {7, nullptr};
  QdValueRef imported = nullptr;
  ASSERT_TRUE(descriptor->importValue(descriptor, &contents, false, &imported));
  QdAutoRef hold(imported);
  QdProperListRef list = static_cast<QdProperListRef>(hold.get());
  ASSERT_EQ(QdProperListGetLength(list), 2u);
  EXPECT_EQ(
      QdNumberFetchAsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 0))),
      7);
  EXPECT_EQ(QdProperListFetchElementAtIndex(list, 1), kQdNull);

  // Exporting null back into the pointer field writes a null pointer.
  contents.r = &contents;
  ASSERT_TRUE(descriptor->exportValue(descriptor, imported, false, &contents));
  EXPECT_EQ(contents.r, nullptr);
}

TEST(ForeignAggregateTest, ImportFailureOfAFieldFailsTheWholeImport) {
  QdAutoRef type(Aggregate("cg"));
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.get());
  // The first field would import without trouble, but UINT64_MAX overflows the number it should
  // become. The result must stay null, so no partly filled list reaches the caller.
  struct {
    uint8_t c;
    uint64_t g;
  } contents = {1, UINT64_MAX};
  QdValueRef imported = nullptr;
  EXPECT_FALSE(descriptor->importValue(descriptor, &contents, false, &imported));
  EXPECT_EQ(imported, nullptr);
  EXPECT_EQ(QdTestCaughtMessage(),
            "error importing foreign '<type: __builtin__.uint64>' value: numeric overflow");
}

// The element is a function and not a value, because ListOf consumes a reference and each case
// therefore has to supply a fresh one when it runs.
struct ExportFailureCase {
  const char *label;
  const char *signature;
  QdValueRef (*element)();
  const char *message;
};

// Gives a value that would fit a 32-bit field by size. It is refused there all the same, since a
// foreign value of another builtin type is not converted.
QdValueRef ForeignSInt16() {
  int16_t contents = 5;
  QdForeignValueRef value = nullptr;
  EXPECT_TRUE(QdForeignValueCreate(kQdSInt16TypeInfo, &contents, &value));
  return value;
}

TEST(ForeignAggregateTest, FieldFailuresRaiseTheAggregateError) {
  // A field that matches in kind but is out of range keeps the inner error's text after the field
  // number, as with 300 in a uint8. A field of the wrong kind reports just a type mismatch.
  const ExportFailureCase cases[] = {
      {"overflow", "c", [] { return static_cast<QdValueRef>(Number(300)); },
       "error exporting aggregate field 1: error exporting foreign '<type: __builtin__.uint8>' "
       "value: numeric overflow"},
      {"foreign of another builtin", "E", ForeignSInt16,
       "error exporting aggregate field 1: type mismatch"},
      {"null into an integer", "e", [] { return QdValueRetain(kQdNull); },
       "error exporting aggregate field 1: type mismatch"},
      {"string into a number", "ee", [] { return QdValueRetain(QdSTR("7")); },
       "error exporting aggregate field 1: type mismatch"},
      {"number into a pointer", "r", [] { return static_cast<QdValueRef>(Number(0)); },
       "error exporting aggregate field 1: type mismatch"},
  };
  for (const ExportFailureCase &c : cases) {
    SCOPED_TRACE(c.label);
    QdAutoRef type(Aggregate(c.signature));
    // The list must be as long as the signature, or the export would fail without an error and
    // there would be no message to compare.
    bool two = strlen(c.signature) == 2;
    QdAutoRef list(two ? ListOf({c.element(), Number(1)}) : ListOf({c.element()}));
    QdForeignValueRef value = nullptr;
    EXPECT_FALSE(QdForeignValueExport(type.get(), list.get(), &value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(QdTestCaughtMessage(), c.message);
  }

  // The field number counts from 1 and earlier fields stay written.
  QdAutoRef type(Aggregate("eec"));
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type.get());
  // 256 is the smallest whole number too large for the uint8 field, which lies at offset 8 after
  // two 32-bit fields.
  QdAutoRef list(ListOf({Number(1), Number(2), Number(256)}));
  uint8_t bytes[12];
  // Fills the buffer with a recognisable byte, so that bytes[8] shows whether the failing field
  // was written.
  memset(bytes, 0xEE, sizeof(bytes));
  // Calls the descriptor directly to keep hold of the buffer; QdForeignValueExport yields no value
  // after a failure, so partial contents could not be examined through it.
  EXPECT_FALSE(descriptor->exportValue(descriptor, list.get(), false, bytes));
  EXPECT_EQ(QdTestCaughtMessage(),
            "error exporting aggregate field 3: error exporting foreign '<type: "
            "__builtin__.uint8>' value: numeric overflow");
  uint32_t first, second;
  memcpy(&first, bytes, 4);
  memcpy(&second, bytes + 4, 4);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(bytes[8], 0xEE);
}

TEST(ForeignAggregateTest, ListOfAnotherLengthFailsSilently) {
  QdAutoRef type(Aggregate("e"));
  // Two elements for one field. Unlike a field that cannot be exported, this mismatch returns
  // false with no error pending.
  QdAutoRef list(ListOf({Number(1), Number(2)}));
  QdForeignValueRef value = nullptr;
  EXPECT_FALSE(QdForeignValueExport(type.get(), list.get(), &value));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(ForeignAggregateTest, ForeignElementsAreCopiedOrConvertedThroughTheirBridge) {
  QdAutoRef type(Aggregate("EE"));
  int32_t contents = -9;
  QdForeignValueRef sint32 = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(kQdSInt32TypeInfo, &contents, &sint32));

  // An unnamed foreign type that bridges to numbers converts through a number.
  QdForeignTypeDescriptor unnamed_descriptor = *QdForeignTypeInfoGetDescriptor(kQdSInt16TypeInfo);
  QdTypeInfoRef unnamed = nullptr;
  ASSERT_TRUE(QdForeignTypeInfoCreate(&unnamed_descriptor, &unnamed));
  QdAutoRef hold_unnamed(unnamed);
  int16_t short_contents = -5;
  QdForeignValueRef converted = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(unnamed, &short_contents, &converted));

  // The list takes over both foreign values, so they are not released separately.
  QdAutoRef list(ListOf({sint32, converted}));
  QdForeignValueRef value = nullptr;
  ASSERT_TRUE(QdForeignValueExport(type.get(), list.get(), &value));
  int32_t fields[2];
  memcpy(fields, QdForeignValueGetContentsPtr(value), sizeof(fields));
  // The first element already has the field's type and is copied as it is. The second goes through
  // a number and is widened from 16 to 32 bits, keeping its sign.
  EXPECT_EQ(fields[0], -9);
  EXPECT_EQ(fields[1], -5);
  QdValueRelease(value);
}

TEST(ForeignAggregateTest, ValuesAreEqualOnlyWhenEveryByteAndTheTypeAgree) {
  QdAutoRef type(Aggregate("ec"));
  // The uint32 takes bytes 0 to 3 and the uint8 byte 4. Bytes 5 to 7 are padding, but they belong
  // to the contents.
  uint8_t bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  QdForeignValueRef a = nullptr, b = nullptr, gap = nullptr, other = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(type.get(), bytes, &a));
  ASSERT_TRUE(QdForeignValueCreate(type.get(), bytes, &b));
  QdAutoRef hold_a(a), hold_b(b);
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  EXPECT_EQ(QdValueHash(a), QdValueHash(b));
  // The hash covers all eight bytes, padding included, which agrees with an equality that compares
  // the same bytes.
  EXPECT_EQ(QdValueHash(a), QdHashBytes(bytes, sizeof(bytes)));

  bytes[6] = 9;  // a padding byte
  ASSERT_TRUE(QdForeignValueCreate(type.get(), bytes, &gap));
  QdAutoRef hold_gap(gap);
  EXPECT_FALSE(QdValueIsEqualTo(a, gap));

  // Every signature makes a new type, so equal bytes of two such types still differ.
  QdAutoRef again(Aggregate("ec"));
  EXPECT_NE(again.get(), type.get());
  // Restores the padding byte, so that the type is the only difference left between the two
  // values.
  bytes[6] = 0;
  ASSERT_TRUE(QdForeignValueCreate(again.get(), bytes, &other));
  QdAutoRef hold_other(other);
  EXPECT_FALSE(QdValueIsEqualTo(a, other));
}

// Native functions that take and return structures, called through libffi.
Tail MakeTail(int64_t a, int8_t b) {
  return Tail{a, b};
}

BigTail MakeBigTail(int64_t a, int64_t b, int8_t c) {
  return BigTail{a, b, c};
}

// Takes the structure by value, so libffi has to place both fields where the C calling convention
// expects them.
int64_t SumTail(Tail tail) {
  return tail.a + tail.b;
}

TEST(ForeignAggregateTest, StructuresReturnedThroughLibffiFitTheirSlot) {
  // A structure returned in registers, with 7 bytes of tail padding.
  QdAutoRef tail_type(Aggregate("Gb"));
  // Describes the parameters of MakeTail in order. The handler type built from them, with the
  // aggregate as its return type, supplies the prepared libffi call.
  QdHandlerTypeFieldInfo parameters[] = {{kQdSInt64TypeInfo, kQdHandlerTypeFieldModeIn},
                                         {kQdSInt8TypeInfo, kQdHandlerTypeFieldModeIn}};
  QdTypeInfoRef handler = nullptr;
  ASSERT_TRUE(QdForeignHandlerTypeInfoCreate(parameters, 2, tail_type.get(), &handler));
  QdAutoRef hold_handler(handler);
  ffi_cif *cif = nullptr;
  ASSERT_TRUE(QdHandlerTypeInfoGetLayoutType(handler, FFI_DEFAULT_ABI, &cif));

  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(tail_type.get());
  // libffi writes a returned structure of this size, so a smaller descriptor size would make the
  // slot below too short.
  EXPECT_EQ(cif->rtype->size, descriptor->size);
  // A slot of exactly the type's size: an overrun shows under the address sanitizer.
  std::unique_ptr<uint8_t[]> slot(new uint8_t[descriptor->size]);
  // Needs more than 32 bits and is negative, so a field that was cut short or lost its sign would
  // show.
  int64_t a = -40000000000;
  int8_t b = -3;
  // libffi takes a pointer to each argument, so a and b must stay alive until the call has
  // returned.
  void *arguments[] = {&a, &b};
  ffi_call(cif, FFI_FN(MakeTail), slot.get(), arguments);

  QdForeignValueRef value = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(tail_type.get(), slot.get(), &value));
  QdAutoRef hold_value(value);
  QdValueRef imported = nullptr;
  ASSERT_TRUE(
      descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(value), false, &imported));
  QdAutoRef hold_imported(imported);
  QdProperListRef list = static_cast<QdProperListRef>(hold_imported.get());
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 0))),
            -40000000000.0);
  EXPECT_EQ(
      QdNumberFetchAsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 1))),
      -3);

  // The same value passed back by value to a native function.
  ffi_cif sum_cif;
  // One aggregate parameter, described by the same layout type that served as the return type
  // above.
  ffi_type *sum_arguments[] = {QdForeignTypeInfoGetLayoutType(tail_type.get())};
  ASSERT_EQ(ffi_prep_cif(&sum_cif, FFI_DEFAULT_ABI, 1, &ffi_type_sint64, sum_arguments), FFI_OK);
  int64_t sum = 0;
  void *sum_values[] = {QdForeignValueGetContentsPtr(value)};
  ffi_call(&sum_cif, FFI_FN(SumTail), &sum, sum_values);
  // -40000000000 plus -3: both fields must have arrived, and the byte must have been extended with
  // its sign.
  EXPECT_EQ(sum, -40000000003);

  // A structure returned through memory, also with tail padding.
  QdAutoRef big_type(Aggregate("GGb"));
  const QdForeignTypeDescriptor *big = QdForeignTypeInfoGetDescriptor(big_type.get());
  ffi_cif big_cif;
  ffi_type *big_arguments[] = {&ffi_type_sint64, &ffi_type_sint64, &ffi_type_sint8};
  ASSERT_EQ(ffi_prep_cif(&big_cif, FFI_DEFAULT_ABI, 3,
                         QdForeignTypeInfoGetLayoutType(big_type.get()), big_arguments),
            FFI_OK);
  // Stops the test before the slot is allocated if the sizes differ, since both the call and the
  // later memcpy handle sizeof(BigTail) bytes.
  ASSERT_EQ(big->size, sizeof(BigTail));
  std::unique_ptr<uint8_t[]> big_slot(new uint8_t[big->size]);
  int64_t c = 7;
  // The local names do not line up with the fields: c is the second argument and ends in result.b
  // as 7, while b is the third and ends in result.c as -3.
  void *big_values[] = {&a, &c, &b};
  ffi_call(&big_cif, FFI_FN(MakeBigTail), big_slot.get(), big_values);
  BigTail result;
  memcpy(&result, big_slot.get(), sizeof(result));
  EXPECT_EQ(result.a, a);
  EXPECT_EQ(result.b, 7);
  EXPECT_EQ(result.c, -3);
}

}  // namespace
