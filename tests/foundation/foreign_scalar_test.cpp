// Conversion of the builtin scalar foreign types to and from script values: the number kinds
// imports make, the range checks of integer exports and their "numeric overflow" errors.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// The argument must be a named type, because the text is read from its name record.
std::string NameOf(QdTypeInfoRef named) {
  return QdTestText(QdNameGetString(QdNamedTypeInfoGetName(named)));
}

// The caller owns the returned number and releases it when done. EXPECT_TRUE does not stop a test,
// so a creation that fails is recorded here while the test goes on.
QdNumberRef Real(double value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithReal(value, &number));
  return number;
}

// Takes an int32_t, which is the range where imports also make integer numbers. The caller
// releases the result.
QdNumberRef Integer(int32_t value) {
  QdNumberRef number = nullptr;
  EXPECT_TRUE(QdNumberCreateWithInteger(value, &number));
  return number;
}

// The error the failed operation left pending, with its "type" entry, then cleared.
struct Caught {
  QdTypeInfoRef error_type = nullptr;
  // The tests compare this by address with the builtin type constants and never read through it.
  QdValueRef type = nullptr;
  std::string message;
};

// Takes the pending error out of the error state, so a test can go on to its next case with
// nothing pending. With no error pending the fields stay null and empty, and the callers'
// comparisons then fail instead of crashing.
Caught CatchError() {
  Caught caught;
  QdErrorRef error = nullptr;
  if (!QdErrorCatch(&error)) return caught;
  caught.error_type = QdValueGetTypeInfo(error);
  caught.message = QdTestText(QdErrorGetMessage(error));
  QdValueRef type = nullptr;
  if (QdArrayFetchValue(QdErrorGetInfo(error), false, QdNAME("type"), &type)) caught.type = type;
  // The message was copied into a std::string above, so it stays readable after the error is
  // released.
  QdValueRelease(error);
  return caught;
}

// Two to the power 53, the bound up to which a double holds every whole number exactly. Doubles
// just above it are 2 apart, so kTwo53 + 2 is the next value that can be written at all, and the
// export table uses it as the first one refused.
const double kTwo53 = 9007199254740992.0;

// One export to try. The type is given as the address of its constant, which is read when the case
// runs. Where fits is false, stored is not looked at.
struct ExportCase {
  QdTypeInfoRef *type;
  double number;
  bool fits;
  int64_t stored;  // read back sign- or zero-extended from the type's width
};

// Chooses the width and sign by the layout code and not by the type, so types that share a layout
// share a branch. The byte 0x80 reads as 128 under the unsigned 8-bit layout and as -128 under the
// signed one.
int64_t ReadBack(QdTypeInfoRef type, const uint8_t *bytes) {
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
  switch (descriptor->layout[0]) {
    case kQdForeignLayoutUInt8:
      return *bytes;
    case kQdForeignLayoutSInt8:
      return static_cast<int8_t>(*bytes);
    case kQdForeignLayoutUInt16: {
      uint16_t v;
      // The bytes come from a plain uint8_t array with no promise of wider alignment, so they are
      // copied into a variable instead of read through a cast pointer.
      memcpy(&v, bytes, sizeof(v));
      return v;
    }
    case kQdForeignLayoutSInt16: {
      int16_t v;
      memcpy(&v, bytes, sizeof(v));
      return v;
    }
    case kQdForeignLayoutUInt32: {
      uint32_t v;
      memcpy(&v, bytes, sizeof(v));
      return v;
    }
    case kQdForeignLayoutSInt32: {
      int32_t v;
      memcpy(&v, bytes, sizeof(v));
      return v;
    }
    // Takes the 64-bit layouts. An unsigned value above INT64_MAX would come back negative here,
    // but the largest one in the table is 2 to the power 53.
    default: {
      int64_t v;
      memcpy(&v, bytes, sizeof(v));
      return v;
    }
  }
}

// The bounds apply to the number as given and the fraction is dropped afterwards, towards zero. So
// 3.9 stores 3 and -3.9 stores -3, but 127.5 does not fit a signed byte although cutting it would
// give 127. In the same way -0.5 is refused by unsigned types, while -0.0 counts as zero and
// passes.
TEST(ForeignScalarExportTest, IntegerExportsCheckTheRangeBeforeTruncating) {
  const ExportCase cases[] = {
      {&kQdSInt32TypeInfo, 3.9, true, 3},
      {&kQdSInt32TypeInfo, -3.9, true, -3},
      {&kQdSInt8TypeInfo, 127, true, 127},
      {&kQdSInt8TypeInfo, 127.5, false, 0},
      {&kQdSInt8TypeInfo, -128, true, -128},
      {&kQdSInt8TypeInfo, -128.5, false, 0},
      {&kQdCCharTypeInfo, 128, false, 0},
      {&kQdUInt8TypeInfo, 255, true, 255},
      {&kQdUInt8TypeInfo, 256, false, 0},
      {&kQdUInt8TypeInfo, -0.5, false, 0},
      {&kQdUInt8TypeInfo, -0.0, true, 0},
      {&kQdCUCharTypeInfo, 255.9, false, 0},
      {&kQdCUCharTypeInfo, 254.9, true, 254},
      {&kQdSInt16TypeInfo, -32768, true, -32768},
      {&kQdSInt16TypeInfo, 32768, false, 0},
      {&kQdUInt16TypeInfo, 65535, true, 65535},
      {&kQdCUShortTypeInfo, 65536, false, 0},
      {&kQdSInt32TypeInfo, 2147483647, true, 2147483647},
      {&kQdSInt32TypeInfo, 2147483648.0, false, 0},
      {&kQdCSIntTypeInfo, -2147483648.0, true, INT32_MIN},
      {&kQdUInt32TypeInfo, 4294967295.0, true, 4294967295},
      {&kQdUInt32TypeInfo, 4294967296.0, false, 0},
      {&kQdUIntTypeInfo, -1, false, 0},
      {&kQdUInt64TypeInfo, 4294967296.0, true, 4294967296},
      {&kQdUInt64TypeInfo, kTwo53, true, 9007199254740992},
      {&kQdUInt64TypeInfo, kTwo53 + 2, false, 0},
      {&kQdSInt64TypeInfo, kTwo53, true, 9007199254740992},
      {&kQdSInt64TypeInfo, kTwo53 + 2, false, 0},
      {&kQdSInt64TypeInfo, -kTwo53, true, -9007199254740992},
      {&kQdSInt64TypeInfo, -kTwo53 - 2, false, 0},
      {&kQdUIntSizeTypeInfo, -0.5, false, 0},
      {&kQdSIntPtrTypeInfo, -12.7, true, -12},
      // C long is 64 bits here, so values beyond 32 bits fit.
      {&kQdCULongTypeInfo, 4294967296.0, true, 4294967296},
      {&kQdCSLongTypeInfo, -4294967296.0, true, -4294967296},
      {&kQdCULongLongTypeInfo, -1, false, 0},
      {&kQdSInt32TypeInfo, INFINITY, false, 0},
      {&kQdUInt64TypeInfo, -INFINITY, false, 0},
  };
  for (const ExportCase &c : cases) {
    SCOPED_TRACE(NameOf(*c.type) + " " + std::to_string(c.number));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(*c.type);
    QdNumberRef number = Real(c.number);
    uint8_t bytes[8];
    // The fill makes stray writes visible. After 127 is exported as sint8, byte 0 holds 127 and
    // bytes 1 to 7 must still be 0xEE.
    memset(bytes, 0xEE, sizeof(bytes));
    // The false is the release flag: the number stays owned by this loop, which releases it at the
    // end of the case.
    bool exported = descriptor->exportValue(descriptor, number, false, bytes);
    EXPECT_EQ(exported, c.fits);
    if (c.fits) {
      EXPECT_EQ(ReadBack(*c.type, bytes), c.stored);
      // Exactly the type's size is written.
      for (uint64_t i = descriptor->size; i < sizeof(bytes); i++) EXPECT_EQ(bytes[i], 0xEE);
    } else {
      // A refused export must not have touched the target, not even in part.
      for (uint8_t byte : bytes) EXPECT_EQ(byte, 0xEE);
      Caught caught = CatchError();
      EXPECT_EQ(caught.error_type, kQdForeignExportErrorTypeInfo);
      EXPECT_EQ(caught.type, *c.type);
      EXPECT_NE(caught.message.find("numeric overflow"), std::string::npos) << caught.message;
    }
    // Holds on both paths: a fitting export raises nothing, and after a refused one CatchError has
    // already taken the error away.
    EXPECT_FALSE(QdErrorIsPending());
    QdValueRelease(number);
  }
}

// NaN compares false with any bound, so a check that only looks for values below the minimum or
// above the maximum would let it through to an undefined cast. This pins that it is refused like a
// number out of range.
TEST(ForeignScalarExportTest, NaNIsANumericOverflowForEveryIntegerType) {
  QdTypeInfoRef *types[] = {&kQdSInt8TypeInfo,  &kQdUInt8TypeInfo,  &kQdSInt16TypeInfo,
                            &kQdUInt16TypeInfo, &kQdSInt32TypeInfo, &kQdUInt32TypeInfo,
                            &kQdSInt64TypeInfo, &kQdUInt64TypeInfo, &kQdCULongTypeInfo};
  QdNumberRef nan = Real(NAN);
  for (QdTypeInfoRef *type : types) {
    SCOPED_TRACE(NameOf(*type));
    QdForeignValueRef value = nullptr;
    EXPECT_FALSE(QdForeignValueExport(*type, nan, &value));
    // On failure the result pointer keeps the null it had before the call.
    EXPECT_EQ(value, nullptr);
    Caught caught = CatchError();
    EXPECT_EQ(caught.error_type, kQdForeignExportErrorTypeInfo);
    EXPECT_EQ(caught.type, *type);
    EXPECT_NE(caught.message.find("numeric overflow"), std::string::npos) << caught.message;
  }
  QdValueRelease(nan);
}

// cchar and cschar share the signed 8-bit layout but are separate types. The error must carry the
// type whose descriptor was passed in, not another type of the same layout. The number 300 is
// beyond 127, so both refuse it.
TEST(ForeignScalarExportTest, OverflowNamesTheTypeWhoseExportFailed) {
  QdNumberRef big = Integer(300);
  const QdForeignTypeDescriptor *cchar = QdForeignTypeInfoGetDescriptor(kQdCCharTypeInfo);
  const QdForeignTypeDescriptor *cschar = QdForeignTypeInfoGetDescriptor(kQdCSCharTypeInfo);
  uint8_t byte = 0;
  EXPECT_FALSE(cchar->exportValue(cchar, big, false, &byte));
  Caught caught = CatchError();
  EXPECT_EQ(caught.type, kQdCCharTypeInfo);
  EXPECT_EQ(caught.message,
            "error exporting foreign '<type: __builtin__.cchar>' value: numeric "
            "overflow");
  EXPECT_FALSE(cschar->exportValue(cschar, big, false, &byte));
  EXPECT_EQ(CatchError().type, kQdCSCharTypeInfo);
  QdValueRelease(big);
}

// With the release flag set, a successful export uses up one reference of the number, while a
// failed one leaves it with the caller, who still has to release it. 1000.25 is too large for
// sint8 and fits sint16, so one number shows both outcomes.
TEST(ForeignScalarExportTest, ReleaseFlagReleasesOnlyOnSuccess) {
  const QdForeignTypeDescriptor *sint8 = QdForeignTypeInfoGetDescriptor(kQdSInt8TypeInfo);
  QdNumberRef number = Real(1000.25);  // a real, so not a shared constant
  // The extra reference keeps the number alive through the releasing export below, so that its
  // count can still be read afterwards.
  QdValueRetain(number);
  uint32_t count = QdValueGetRetainCount(number);
  int8_t byte = 0;
  EXPECT_FALSE(sint8->exportValue(sint8, number, true, &byte));
  // The overflow error has to go before the next export, which is expected to succeed.
  QdErrorReset();
  EXPECT_EQ(QdValueGetRetainCount(number), count);

  const QdForeignTypeDescriptor *sint16 = QdForeignTypeInfoGetDescriptor(kQdSInt16TypeInfo);
  int16_t half = 0;
  EXPECT_TRUE(sint16->exportValue(sint16, number, true, &half));
  EXPECT_EQ(half, 1000);
  EXPECT_EQ(QdValueGetRetainCount(number), count - 1);
  QdValueRelease(number);
}

// Truth is decided by identity with kQdTrue. The number 1, the string "true" and null are not
// errors: they export successfully and store 0.
TEST(ForeignScalarExportTest, OnlyTheSharedTrueStoresOne) {
  QdNumberRef one = Integer(1);
  QdValueRef values[] = {kQdFalse, one, QdSTR("true"), kQdNull};
  for (QdTypeInfoRef type : {kQdBoolTypeInfo, kQdCBoolTypeInfo}) {
    SCOPED_TRACE(NameOf(type));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
    for (QdValueRef value : values) {
      // 7 is neither of the two results, so finding 0 proves that the export wrote the byte.
      uint8_t byte = 7;
      EXPECT_TRUE(descriptor->exportValue(descriptor, value, false, &byte));
      EXPECT_EQ(byte, 0);
    }
    uint8_t byte = 7;
    EXPECT_TRUE(descriptor->exportValue(descriptor, kQdTrue, false, &byte));
    EXPECT_EQ(byte, 1);
  }
  QdValueRelease(one);
}

// For numbers a real export has no range check: 1e39 is beyond the largest float, about 3.4e38,
// and turns into infinity. Values that are not numbers are still refused, as the next test shows.
TEST(ForeignScalarExportTest, RealExportsNeverFail) {
  const QdForeignTypeDescriptor *real = QdForeignTypeInfoGetDescriptor(kQdFloatTypeInfo);
  QdNumberRef huge = Real(1e39);
  float f = 0;
  EXPECT_TRUE(real->exportValue(real, huge, false, &f));
  EXPECT_TRUE(isinf(f));
  QdNumberRef tenth = Real(0.1);
  EXPECT_TRUE(real->exportValue(real, tenth, false, &f));
  // The double 0.1 is rounded to the nearest float, so it has to be compared with 0.1f and not
  // with 0.1.
  EXPECT_EQ(f, 0.1f);
  const QdForeignTypeDescriptor *natural = QdForeignTypeInfoGetDescriptor(kQdNaturalFloatTypeInfo);
  double d = 0;
  EXPECT_TRUE(natural->exportValue(natural, tenth, false, &d));
  EXPECT_EQ(d, 0.1);
  QdNumberRef seven = Integer(7);
  EXPECT_TRUE(natural->exportValue(natural, seven, false, &d));
  EXPECT_EQ(d, 7.0);
  QdValueRelease(huge);
  QdValueRelease(tenth);
  QdValueRelease(seven);
}

// A wrong kind of value gives a "type mismatch" error, apart from the "numeric overflow" of a
// number out of range. The boolean true is not taken as the number 1.
TEST(ForeignScalarExportTest, ValuesThatAreNotNumbersAreRefused) {
  QdValueRef values[] = {QdSTR("a string of some length"), kQdNull, kQdTrue};
  QdTypeInfoRef types[] = {kQdSInt32TypeInfo, kQdUInt8TypeInfo, kQdUInt64TypeInfo, kQdFloatTypeInfo,
                           kQdDoubleTypeInfo};
  for (QdTypeInfoRef type : types) {
    SCOPED_TRACE(NameOf(type));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
    for (QdValueRef value : values) {
      // Some of these values are shared constants with other holders, so the count is compared
      // with its own earlier reading and not with a fixed number. The export below passes the
      // release flag, and its failure must leave the count alone.
      uint32_t count = QdValueGetRetainCount(value);
      uint8_t bytes[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
      EXPECT_FALSE(descriptor->exportValue(descriptor, value, true, bytes));
      Caught caught = CatchError();
      EXPECT_EQ(caught.error_type, kQdForeignExportErrorTypeInfo);
      EXPECT_EQ(caught.type, type);
      EXPECT_EQ(caught.message,
                "error exporting foreign '<type: " + NameOf(type) + ">' value: type mismatch");
      for (uint8_t byte : bytes) EXPECT_EQ(byte, 0xAB);
      EXPECT_EQ(QdValueGetRetainCount(value), count);
    }
  }
}

// Imports a value of the type from the little-endian low bytes of bits.
bool Import(QdTypeInfoRef type, uint64_t bits, QdValueRef *r_value) {
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
  return descriptor->importValue(descriptor, &bits, false, r_value);
}

// One import to try. The expected value is a double for both number kinds, and is_integer tells
// which kind the import has to choose.
struct ImportCase {
  QdTypeInfoRef *type;
  uint64_t bits;
  bool is_integer;
  double value;
};

// The kind depends on the value, not on the width of the type: whatever lies in the signed 32-bit
// range becomes an integer, the rest a real. As sint64, -2147483648 is still an integer, while
// 2147483648 is one past the range and becomes a real.
TEST(ForeignScalarImportTest, ImportsMakeIntegersWhereTheyFitAndExactRealsBeyond) {
  float tenth = 0.1f;
  uint32_t tenth_bits;
  memcpy(&tenth_bits, &tenth, sizeof(tenth_bits));
  const ImportCase cases[] = {
      {&kQdSInt8TypeInfo, 0xFF, true, -1},
      {&kQdCCharTypeInfo, 0x80, true, -128},
      {&kQdUInt8TypeInfo, 0xFF, true, 255},
      {&kQdSInt16TypeInfo, 0x8000, true, -32768},
      {&kQdUInt16TypeInfo, 0xFFFF, true, 65535},
      {&kQdSInt32TypeInfo, 0x80000000, true, -2147483648.0},
      // An unsigned 32-bit value beyond the integer range becomes a real.
      {&kQdUInt32TypeInfo, 0xFFFFFFFF, false, 4294967295.0},
      {&kQdSInt64TypeInfo, 2147483648ull, false, 2147483648.0},
      {&kQdSInt64TypeInfo, static_cast<uint64_t>(-2147483648ll), true, -2147483648.0},
      {&kQdSInt64TypeInfo, static_cast<uint64_t>(-9007199254740992ll), false, -kTwo53},
      {&kQdUInt64TypeInfo, 4294967295ull, false, 4294967295.0},
      {&kQdUInt64TypeInfo, 9007199254740992ull, false, kTwo53},
      {&kQdCULongTypeInfo, 1ull << 40, false, 1099511627776.0},
      {&kQdCSLongTypeInfo, static_cast<uint64_t>(-5ll), true, -5},
      {&kQdFloatTypeInfo, tenth_bits, false, static_cast<double>(0.1f)},
  };
  for (const ImportCase &c : cases) {
    SCOPED_TRACE(NameOf(*c.type) + " " + std::to_string(c.value));
    QdValueRef value = nullptr;
    ASSERT_TRUE(Import(*c.type, c.bits, &value));
    // The cast below checks nothing at run time, so the type code has to be confirmed first.
    ASSERT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeNumber);
    QdNumberRef number = static_cast<QdNumberRef>(value);
    EXPECT_EQ(QdNumberIsInteger(number), c.is_integer);
    // Reading as a real works for both kinds and loses nothing, because a double holds each 32-bit
    // integer exactly.
    EXPECT_EQ(QdNumberFetchAsReal(number), c.value);
    QdValueRelease(value);
  }
}

// A 64-bit value beyond 2 to the power 53 fails instead of being rounded: 9007199254740993 has no
// double of its own. The bound is on size alone, since INT64_MIN is a power of two that a double
// could hold and it is refused as well.
TEST(ForeignScalarImportTest, SixtyFourBitValuesBeyondExactRangeFail) {
  struct {
    QdTypeInfoRef *type;
    uint64_t bits;
  } cases[] = {{&kQdUInt64TypeInfo, 9007199254740993ull},
               {&kQdNaturalUIntTypeInfo, UINT64_MAX},
               {&kQdSInt64TypeInfo, 9007199254740993ull},
               {&kQdCSLongLongTypeInfo, static_cast<uint64_t>(INT64_MIN)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(NameOf(*c.type));
    QdValueRef value = nullptr;
    EXPECT_FALSE(Import(*c.type, c.bits, &value));
    EXPECT_EQ(value, nullptr);
    Caught caught = CatchError();
    EXPECT_EQ(caught.error_type, kQdForeignImportErrorTypeInfo);
    EXPECT_EQ(caught.type, *c.type);
    EXPECT_EQ(caught.message,
              "error importing foreign '<type: " + NameOf(*c.type) + ">' value: numeric overflow");
  }
}

// A byte other than 0 or 1 still imports as true, here 2. The import gives the caller a reference
// even to a shared constant, so it is released like any other result.
TEST(ForeignScalarImportTest, BooleansImportAsTheSharedConstants) {
  QdValueRef value = nullptr;
  ASSERT_TRUE(Import(kQdBoolTypeInfo, 2, &value));
  EXPECT_EQ(value, kQdTrue);
  QdValueRelease(value);
  ASSERT_TRUE(Import(kQdCBoolTypeInfo, 0, &value));
  EXPECT_EQ(value, kQdFalse);
  QdValueRelease(value);
}

// The round trip is not lossless: -1234.75 is cut to -1234 on export, and that whole number is
// what comes back.
TEST(ForeignScalarExportTest, ExportedValuesRoundTripThroughImport) {
  QdNumberRef number = Real(-1234.75);
  QdForeignValueRef value = nullptr;
  ASSERT_TRUE(QdForeignValueExport(kQdSInt16TypeInfo, number, &value));
  // The value reports the named type it was exported with, not the foreign type bound under that
  // name.
  EXPECT_EQ(QdValueGetTypeInfo(value), kQdSInt16TypeInfo);
  int16_t stored;
  memcpy(&stored, QdForeignValueGetContentsPtr(value), sizeof(stored));
  EXPECT_EQ(stored, -1234);
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(kQdSInt16TypeInfo);
  QdValueRef imported = nullptr;
  ASSERT_TRUE(
      descriptor->importValue(descriptor, QdForeignValueGetContentsPtr(value), false, &imported));
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(imported)), -1234);
  QdValueRelease(imported);
  QdValueRelease(value);
  QdValueRelease(number);
}

}  // namespace
