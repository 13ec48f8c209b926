// Foreign values and the builtin scalar foreign types: the registry and its descriptors,
// creation and destruction, equality, hashing, description and promotion.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Copies the text out before releasing the description. When no description can be made it returns
// a marker text, so the comparison in the test fails with something readable.
std::string Description(QdValueRef value) {
  QdStringRef description = nullptr;
  if (!QdValueCopyDescription(value, &description)) return "<no description>";
  std::string text = QdTestText(description);
  QdValueRelease(description);
  return text;
}

// Only the address of contents is passed on, so T must be at least as wide as the type. A wider T
// works on a little-endian machine, where the low bytes come first. The caller owns the returned
// value, and the tests hand it to a QdAutoRef.
template <typename T>
QdValueRef MakeValue(QdTypeInfoRef type, T contents) {
  QdForeignValueRef value = nullptr;
  EXPECT_TRUE(QdForeignValueCreate(type, &contents, &value));
  return value;
}

std::string NameOf(QdTypeInfoRef named) {
  return QdTestText(QdNameGetString(QdNamedTypeInfoGetName(named)));
}

struct BuiltinCase {
  // Null where the accessor does not return this row's constant, which is the case for cchar.
  QdTypeInfoRef (*accessor)(void);
  QdTypeInfoRef *constant;
  const char *name;
  // The rows give the codes as plain numbers, so a renumbering of the layout constants shows up as
  // a failure here.
  QdForeignLayoutCode code;
  // Checked against both the descriptor and the libffi type, which must agree on the size.
  uint64_t size;
  QdTypeInfoRef *bridge;    // null: no script-side form
  QdTypeInfoRef *promoted;  // null: no widening
  // The libffi type used to describe the contents in calls, compared by address.
  ffi_type *layout;
};

// The table fixes the pattern of the builtins. Bool and the 8-bit and 16-bit integers are promoted
// to the 32-bit type of their own signedness, float is promoted to double, and the rest are not
// promoted. Aliases such as uintptr repeat the layout of a fixed-width type but keep their own
// name and constant.
TEST(ForeignBuiltinTest, EveryBuiltinHasItsNameLayoutSizeBridgeAndPromotion) {
  const BuiltinCase cases[] = {
      {QdForeignBoolTypeInfo, &kQdBoolTypeInfo, "__builtin__.bool", 1, 1, &kQdBooleanTypeInfo,
       &kQdUInt32TypeInfo, &ffi_type_uint8},
      {QdForeignUInt8TypeInfo, &kQdUInt8TypeInfo, "__builtin__.uint8", 2, 1, &kQdNumberTypeInfo,
       &kQdUInt32TypeInfo, &ffi_type_uint8},
      {QdForeignSInt8TypeInfo, &kQdSInt8TypeInfo, "__builtin__.sint8", 3, 1, &kQdNumberTypeInfo,
       &kQdSInt32TypeInfo, &ffi_type_sint8},
      {QdForeignUInt16TypeInfo, &kQdUInt16TypeInfo, "__builtin__.uint16", 4, 2, &kQdNumberTypeInfo,
       &kQdUInt32TypeInfo, &ffi_type_uint16},
      {QdForeignSInt16TypeInfo, &kQdSInt16TypeInfo, "__builtin__.sint16", 5, 2, &kQdNumberTypeInfo,
       &kQdSInt32TypeInfo, &ffi_type_sint16},
      {QdForeignUInt32TypeInfo, &kQdUInt32TypeInfo, "__builtin__.uint32", 6, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_uint32},
      {QdForeignSInt32TypeInfo, &kQdSInt32TypeInfo, "__builtin__.sint32", 7, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_sint32},
      {QdForeignUInt64TypeInfo, &kQdUInt64TypeInfo, "__builtin__.uint64", 8, 8, &kQdNumberTypeInfo,
       nullptr, &ffi_type_uint64},
      {QdForeignSInt64TypeInfo, &kQdSInt64TypeInfo, "__builtin__.sint64", 9, 8, &kQdNumberTypeInfo,
       nullptr, &ffi_type_sint64},
      {QdForeignFloatTypeInfo, &kQdFloatTypeInfo, "__builtin__.float", 10, 4, &kQdNumberTypeInfo,
       &kQdDoubleTypeInfo, &ffi_type_float},
      {QdForeignDoubleTypeInfo, &kQdDoubleTypeInfo, "__builtin__.double", 11, 8, &kQdNumberTypeInfo,
       nullptr, &ffi_type_double},
      {QdForeignPointerTypeInfo, &kQdPointerTypeInfo, "__builtin__.pointer", 12, 8, nullptr,
       nullptr, &ffi_type_pointer},
      {QdForeignUIntSizeTypeInfo, &kQdUIntSizeTypeInfo, "__builtin__.uintsize", 8, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_uint64},
      {QdForeignSIntSizeTypeInfo, &kQdSIntSizeTypeInfo, "__builtin__.sintsize", 9, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_sint64},
      {QdForeignUIntPtrTypeInfo, &kQdUIntPtrTypeInfo, "__builtin__.uintptr", 8, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_uint64},
      {QdForeignSIntPtrTypeInfo, &kQdSIntPtrTypeInfo, "__builtin__.sintptr", 9, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_sint64},
      {QdForeignNaturalUIntTypeInfo, &kQdNaturalUIntTypeInfo, "__builtin__.naturaluint", 8, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_uint64},
      {QdForeignNaturalSIntTypeInfo, &kQdNaturalSIntTypeInfo, "__builtin__.naturalsint", 9, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_sint64},
      {QdForeignNaturalFloatTypeInfo, &kQdNaturalFloatTypeInfo, "__builtin__.naturalfloat", 11, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_double},
      {QdForeignCBoolTypeInfo, &kQdCBoolTypeInfo, "__builtin__.cbool", 1, 1, &kQdBooleanTypeInfo,
       &kQdUInt32TypeInfo, &ffi_type_uint8},
      {nullptr, &kQdCCharTypeInfo, "__builtin__.cchar", 3, 1, &kQdNumberTypeInfo,
       &kQdSInt32TypeInfo, &ffi_type_sint8},
      {QdForeignCUCharTypeInfo, &kQdCUCharTypeInfo, "__builtin__.cuchar", 2, 1, &kQdNumberTypeInfo,
       &kQdUInt32TypeInfo, &ffi_type_uint8},
      {QdForeignCSCharTypeInfo, &kQdCSCharTypeInfo, "__builtin__.cschar", 3, 1, &kQdNumberTypeInfo,
       &kQdSInt32TypeInfo, &ffi_type_sint8},
      {QdForeignCUShortTypeInfo, &kQdCUShortTypeInfo, "__builtin__.cushort", 4, 2,
       &kQdNumberTypeInfo, &kQdUInt32TypeInfo, &ffi_type_uint16},
      {QdForeignCSShortTypeInfo, &kQdCSShortTypeInfo, "__builtin__.csshort", 5, 2,
       &kQdNumberTypeInfo, &kQdSInt32TypeInfo, &ffi_type_sint16},
      {QdForeignCUIntTypeInfo, &kQdCUIntTypeInfo, "__builtin__.cuint", 6, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_uint32},
      {QdForeignCSIntTypeInfo, &kQdCSIntTypeInfo, "__builtin__.csint", 7, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_sint32},
      // C long is 64 bits here: its types must take the 64-bit layout or calls break.
      {QdForeignCULongTypeInfo, &kQdCULongTypeInfo, "__builtin__.culong", 8, sizeof(long),
       &kQdNumberTypeInfo, nullptr, &ffi_type_ulong},
      {QdForeignCSLongTypeInfo, &kQdCSLongTypeInfo, "__builtin__.cslong", 9, sizeof(long),
       &kQdNumberTypeInfo, nullptr, &ffi_type_slong},
      {QdForeignCULongLongTypeInfo, &kQdCULongLongTypeInfo, "__builtin__.culonglong", 8, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_uint64},
      {QdForeignCSLongLongTypeInfo, &kQdCSLongLongTypeInfo, "__builtin__.cslonglong", 9, 8,
       &kQdNumberTypeInfo, nullptr, &ffi_type_sint64},
      {QdForeignUIntTypeInfo, &kQdUIntTypeInfo, "__builtin__.uint", 6, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_uint32},
      {QdForeignSIntTypeInfo, &kQdSIntTypeInfo, "__builtin__.sint", 7, 4, &kQdNumberTypeInfo,
       nullptr, &ffi_type_sint32},
  };
  for (const BuiltinCase &c : cases) {
    SCOPED_TRACE(c.name);
    QdTypeInfoRef type = *c.constant;
    // A null constant would be dereferenced by the checks below, so this stops the test at once.
    ASSERT_NE(type, nullptr);
    if (c.accessor != nullptr) {
      EXPECT_EQ(c.accessor(), type);
    }
    EXPECT_TRUE(QdTypeInfoIsNamed(type));
    EXPECT_EQ(NameOf(type), c.name);
    // A builtin is a named type wrapped around a foreign type. The descriptor can be asked for
    // through the named type directly, as the next line does.
    EXPECT_TRUE(QdTypeInfoIsForeign(QdNamedTypeInfoGetBoundTypeInfo(type)));
    const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(type);
    EXPECT_EQ(descriptor->size, c.size);
    ASSERT_EQ(descriptor->layoutLength, 1u);
    EXPECT_EQ(descriptor->layout[0], c.code);
    // A missing type is written as kQdNullTypeInfo in the descriptor, not as a null pointer. The
    // table uses null for it, hence the translation in the next two checks.
    EXPECT_EQ(descriptor->baseType, kQdNullTypeInfo);
    EXPECT_EQ(descriptor->bridgeType, c.bridge != nullptr ? *c.bridge : kQdNullTypeInfo);
    EXPECT_EQ(descriptor->promotedType, c.promoted != nullptr ? *c.promoted : kQdNullTypeInfo);
    // The promote function and the promoted type come as a pair: with one but not the other, a
    // value would be widened without a known type or typed without being widened.
    EXPECT_EQ(descriptor->promote != nullptr, c.promoted != nullptr);
    // Conversion exists exactly where there is a script-side type to convert to. In this table the
    // pointer type is the one without it, so its import and export are both null.
    bool convertible = c.bridge != nullptr;
    EXPECT_EQ(descriptor->importValue != nullptr, convertible);
    EXPECT_EQ(descriptor->exportValue != nullptr, convertible);
    EXPECT_EQ(QdForeignTypeInfoGetLayoutType(type), c.layout);
    EXPECT_EQ(QdForeignTypeInfoGetLayoutType(type)->size, c.size);

    // Extension modules reach the builtins by name, in any case.
    std::string upper = c.name;
    // toupper is undefined for negative arguments other than EOF, and plain char may be signed, so
    // the character goes through unsigned char first.
    for (char &ch : upper) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    QdTypeInfoRef by_name = nullptr;
    // Creating a named type under a name that is already taken gives back the existing type.
    // "__BUILTIN__.UINT8" must therefore yield the same pointer as kQdUInt8TypeInfo, along with a
    // reference that is released below.
    ASSERT_TRUE(QdNamedTypeInfoCreate(QdNAME(upper.c_str()), &by_name));
    EXPECT_EQ(by_name, type);
    QdValueRelease(by_name);
  }
}

// The accessor for c char returns the signed char type, while the constant kQdCCharTypeInfo is a
// type of its own. Code that goes through the accessor therefore gets the type that describes 65
// as 65 and not as 'A'.
TEST(ForeignBuiltinTest, CCharAccessorIsTheSignedCharType) {
  EXPECT_EQ(QdForeignCCharTypeInfo(), QdForeignCSCharTypeInfo());
  EXPECT_EQ(QdForeignCCharTypeInfo(), kQdCSCharTypeInfo);
  EXPECT_NE(kQdCCharTypeInfo, kQdCSCharTypeInfo);
}

TEST(ForeignBuiltinTest, RegisteringABuiltinNameAgainFails) {
  QdTypeInfoRef bound = QdNamedTypeInfoGetBoundTypeInfo(kQdUInt32TypeInfo);
  // The descriptor is a copy of a working one, so the name already in use is left as the reason
  // for the failure.
  QdForeignTypeDescriptor descriptor = *QdForeignTypeInfoGetDescriptor(kQdUInt32TypeInfo);
  QdTypeInfoRef type = nullptr;
  EXPECT_FALSE(QdNamedForeignTypeInfoCreate(QdNAME("__builtin__.uint32"), &descriptor, &type));
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  // The refused attempt must leave the first registration bound as it was.
  EXPECT_EQ(QdNamedTypeInfoGetBoundTypeInfo(kQdUInt32TypeInfo), bound);
}

TEST(ForeignBuiltinTest, PointerInitializesToNullAndThenIsUndefined) {
  const QdForeignTypeDescriptor *descriptor = QdForeignTypeInfoGetDescriptor(kQdPointerTypeInfo);
  ASSERT_NE(descriptor->initialize, nullptr);
  ASSERT_NE(descriptor->isDefined, nullptr);
  // Starts as its own address, a convenient value that is not null, so that the change made by
  // initialize can be seen.
  void *slot = &slot;
  EXPECT_TRUE(descriptor->isDefined(&slot));
  EXPECT_TRUE(descriptor->initialize(&slot));
  EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(descriptor->isDefined(&slot));
  // Only the pointer type has these two operations.
  EXPECT_EQ(QdForeignTypeInfoGetDescriptor(kQdSInt32TypeInfo)->initialize, nullptr);
  EXPECT_EQ(QdForeignTypeInfoGetDescriptor(kQdSInt32TypeInfo)->isDefined, nullptr);

  QdForeignValueRef value = nullptr;
  // A type without an export function returns false and raises no error. This differs from an
  // overflow or a type mismatch, so a false result alone does not mean that an error is pending.
  EXPECT_FALSE(QdForeignValueExport(kQdPointerTypeInfo, kQdOne, &value));
  EXPECT_FALSE(QdErrorIsPending());
  EXPECT_EQ(value, nullptr);
}

// One value and the text it must produce. The label names the case in the failure output, since
// several types appear more than once.
struct DescribeCase {
  const char *label;
  QdTypeInfoRef *type;
  uint64_t bits;  // the contents, little-endian in the type's size
  const char *expected;
};

// The wording belongs to the type and not to the layout: the byte 65 reads as 'A' for cchar and as
// the number 65 for cschar, though both are signed 8-bit.
TEST(ForeignValueTest, BuiltinsDescribeTheirContents) {
  float one_and_half = 1.5f;
  uint32_t float_bits;
  // The table holds contents as integer bits, so the bit patterns of the reals are copied out.
  // Converting 1.5f to an integer would give 1 instead.
  memcpy(&float_bits, &one_and_half, sizeof(float_bits));
  double quarter = -0.25;
  uint64_t double_bits;
  memcpy(&double_bits, &quarter, sizeof(double_bits));
  const DescribeCase cases[] = {
      {"bool 2", &kQdBoolTypeInfo, 2, "<foreign bool true>"},
      {"bool 0", &kQdBoolTypeInfo, 0, "<foreign bool false>"},
      {"cbool 1", &kQdCBoolTypeInfo, 1, "<foreign c bool true>"},
      {"cbool 0", &kQdCBoolTypeInfo, 0, "<foreign c bool false>"},
      {"sint8 -1", &kQdSInt8TypeInfo, 0xFF, "<foreign 8-bit signed integer -1>"},
      {"uint8 255", &kQdUInt8TypeInfo, 0xFF, "<foreign 8-bit unsigned integer 255>"},
      {"cchar A", &kQdCCharTypeInfo, 65, "<foreign c char 'A'>"},
      {"cschar 65", &kQdCSCharTypeInfo, 65, "<foreign c signed char 65>"},
      {"cuchar 200", &kQdCUCharTypeInfo, 200, "<foreign c unsigned char 200>"},
      {"sint16 -2", &kQdSInt16TypeInfo, 0xFFFE, "<foreign 16-bit signed integer -2>"},
      {"cushort", &kQdCUShortTypeInfo, 65535, "<foreign c unsigned short 65535>"},
      {"csshort", &kQdCSShortTypeInfo, 0x8000, "<foreign c signed short -32768>"},
      {"uint32 max", &kQdUInt32TypeInfo, 0xFFFFFFFF,
       "<foreign 32-bit unsigned integer 4294967295>"},
      {"sint32 min", &kQdSInt32TypeInfo, 0x80000000, "<foreign 32-bit signed integer -2147483648>"},
      {"cuint", &kQdCUIntTypeInfo, 7, "<foreign c unsigned int 7>"},
      {"csint", &kQdCSIntTypeInfo, 0xFFFFFFF9, "<foreign c signed int -7>"},
      {"uint", &kQdUIntTypeInfo, 8, "<foreign unsigned integer 8>"},
      {"sint", &kQdSIntTypeInfo, 0xFFFFFFF8, "<foreign signed integer -8>"},
      {"uint64 max", &kQdUInt64TypeInfo, UINT64_MAX,
       "<foreign 64-bit unsigned integer 18446744073709551615>"},
      {"sint64 min", &kQdSInt64TypeInfo, 0x8000000000000000u,
       "<foreign 64-bit signed integer -9223372036854775808>"},
      {"culong 2^40", &kQdCULongTypeInfo, 1ull << 40, "<foreign c unsigned long 1099511627776>"},
      {"cslong -2^40", &kQdCSLongTypeInfo, static_cast<uint64_t>(-(1ll << 40)),
       "<foreign c signed long -1099511627776>"},
      {"culonglong", &kQdCULongLongTypeInfo, 12, "<foreign c unsigned long long 12>"},
      {"cslonglong", &kQdCSLongLongTypeInfo, static_cast<uint64_t>(-12ll),
       "<foreign c signed long long -12>"},
      {"uintsize", &kQdUIntSizeTypeInfo, 13, "<foreign unsigned size 13>"},
      {"sintsize", &kQdSIntSizeTypeInfo, static_cast<uint64_t>(-13ll), "<foreign signed size -13>"},
      {"uintptr", &kQdUIntPtrTypeInfo, 14, "<foreign unsigned intptr 14>"},
      {"sintptr", &kQdSIntPtrTypeInfo, static_cast<uint64_t>(-14ll), "<foreign signed intptr -14>"},
      {"naturaluint", &kQdNaturalUIntTypeInfo, 15, "<foreign natural unsigned integer 15>"},
      {"naturalsint", &kQdNaturalSIntTypeInfo, static_cast<uint64_t>(-15ll),
       "<foreign natural signed integer -15>"},
      {"float 1.5", &kQdFloatTypeInfo, float_bits, "<foreign float 1.5>"},
      {"double -0.25", &kQdDoubleTypeInfo, double_bits, "<foreign double -0.25>"},
      {"naturalfloat", &kQdNaturalFloatTypeInfo, double_bits, "<foreign natural float -0.25>"},
  };
  for (const DescribeCase &c : cases) {
    SCOPED_TRACE(c.label);
    // All rows pass a full uint64_t, and the type takes as many of its low bytes as it needs. For
    // sint16 the bits 0xFFFE are the bytes FE FF, which read as -2.
    QdAutoRef value(MakeValue(*c.type, c.bits));
    EXPECT_EQ(Description(value.get()), c.expected);
  }

  // The address is known only at run time, so the pointer case stands outside the table and builds
  // its expected text with the same %p format.
  int anchor = 0;
  QdAutoRef pointer(MakeValue<void *>(kQdPointerTypeInfo, &anchor));
  char expected[64];
  snprintf(expected, sizeof(expected), "<foreign pointer %p>", static_cast<void *>(&anchor));
  EXPECT_EQ(Description(pointer.get()), expected);

  // A builtin's descriptor copied into an unnamed type keeps its description.
  QdTypeInfoRef copy = nullptr;
  ASSERT_TRUE(QdForeignTypeInfoCreate(QdForeignTypeInfoGetDescriptor(kQdUIntSizeTypeInfo), &copy));
  // Declared before the value that uses the type. Locals are destroyed in reverse order, so the
  // value goes first and the type after it.
  QdAutoRef hold_copy(copy);
  QdAutoRef sized(MakeValue<uint64_t>(copy, 21));
  EXPECT_EQ(Description(sized.get()), "<foreign unsigned size 21>");
}

// A type of counted 4-byte contents: its finalize, copy and move record their calls, its copy
// fails for the contents 0xBAD, and it has no describe.
int gFinalizeCount = 0;
// Counts only the copies that succeed, because the failing branch returns before the increment.
int gCopyCount = 0;
int gMoveCount = 0;

// Finalize gets nothing but the contents, so the count has to live in a global. There is nothing
// to free in four plain bytes.
void CountFinalize(void *contents) {
  gFinalizeCount++;
}
// The contents are checked before the target is written or the counter raised, so a failed copy
// leaves no trace except its error.
bool CountCopy(const QdForeignTypeDescriptor *descriptor, const void *source, void *target) {
  uint32_t value;
  // Goes through memcpy because the source is an untyped pointer whose alignment is not stated.
  memcpy(&value, source, sizeof(value));
  if (value == 0xBAD) return QdErrorThrowGeneric(QdSTR("cannot copy"));
  memcpy(target, source, descriptor->size);
  gCopyCount++;
  return true;
}
// Leaves the source bytes as they were, which is enough for contents that own nothing. A type that
// owns memory would have to take it away from the source here.
bool CountMove(const QdForeignTypeDescriptor *descriptor, void *source, void *target) {
  memcpy(target, source, descriptor->size);
  gMoveCount++;
  return true;
}
bool BytesEqual(const QdForeignTypeDescriptor *descriptor, const void *left, const void *right,
                bool *r_equal) {
  *r_equal = memcmp(left, right, descriptor->size) == 0;
  // The return value says whether the comparison could be made, and the answer itself goes through
  // r_equal.
  return true;
}
bool FailingHash(const QdForeignTypeDescriptor *descriptor, const void *contents,
                 uint32_t *r_hash) {
  // Fails without writing r_hash, so the caller has no hash to use and must fall back on its own.
  return false;
}

// Gives every test a fresh unnamed type with the counting callbacks above, so that the number of
// copies, moves and finalizations can be checked exactly.
class CountedForeignTest : public testing::Test {
 protected:
  void SetUp() override {
    // The counters are global and outlive a single test, so they start again from zero here.
    gFinalizeCount = gCopyCount = gMoveCount = 0;
    // Static, so the address put into the descriptor stays valid after SetUp returns.
    static const QdForeignLayoutCode code = kQdForeignLayoutUInt32;
    // Zeroing leaves the callbacks that are not set below null. Among them are describe and
    // export, and the tests rely on their absence.
    QdForeignTypeDescriptor descriptor = {};
    // Must match the layout given below, a single 32-bit unsigned integer.
    descriptor.size = 4;
    descriptor.baseType = kQdNullTypeInfo;
    descriptor.bridgeType = kQdNullTypeInfo;
    descriptor.layout = &code;
    descriptor.layoutLength = 1;
    descriptor.finalize = CountFinalize;
    descriptor.move = CountMove;
    descriptor.copy = CountCopy;
    descriptor.equal = BytesEqual;
    descriptor.hash = FailingHash;
    // Like the base and bridge types above, the absent promoted type is given as kQdNullTypeInfo,
    // the same way the builtins do it.
    descriptor.promotedType = kQdNullTypeInfo;
    ASSERT_TRUE(QdForeignTypeInfoCreate(&descriptor, &type_));
  }
  void TearDown() override { QdValueRelease(type_); }
  QdTypeInfoRef type_ = nullptr;
};

// Follows two values made from the same contents, one by copy and one by move, through to their
// release. Equality, hash and description are checked in between, while both are alive.
TEST_F(CountedForeignTest, ContentsAreCopiedOrMovedAndFinalizedOnce) {
  uint32_t contents = 42;
  QdForeignValueRef copied = nullptr;
  ASSERT_TRUE(QdForeignValueCreate(type_, &contents, &copied));
  EXPECT_EQ(gCopyCount, 1);
  EXPECT_EQ(QdValueGetTypeCode(copied), kQdValueTypeCodeForeignValue);
  EXPECT_EQ(QdValueGetTypeInfo(copied), type_);
  void *inline_contents = QdForeignValueGetContentsPtr(copied);
  // The contents pointer is aligned to 8 bytes even though this type needs only 4, so contents
  // holding a 64-bit integer, a double or a pointer can be read in place.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(inline_contents) % 8, 0u);
  EXPECT_EQ(*static_cast<uint32_t *>(inline_contents), 42u);

  QdForeignValueRef moved = nullptr;
  // The variant that takes over the contents calls move and not copy, so the copy count stays at 1
  // on the line after next.
  ASSERT_TRUE(QdForeignValueCreateAndRelease(type_, &contents, &moved));
  EXPECT_EQ(gMoveCount, 1);
  EXPECT_EQ(gCopyCount, 1);

  // Foreign values are immutable: a copy is the same record.
  QdValueRef copy = nullptr;
  ASSERT_TRUE(QdValueCopy(copied, &copy));
  EXPECT_EQ(copy, copied);
  // Gives back the reference that QdValueCopy added. The record is still held through copied, so
  // nothing is finalized yet.
  QdValueRelease(copy);
  EXPECT_EQ(gFinalizeCount, 0);

  // These are two separate records, so the result comes from BytesEqual finding the same four
  // bytes in both.
  EXPECT_TRUE(QdValueIsEqualTo(copied, moved));
  // A failing hash counts as 0; without describe the value describes by its address.
  EXPECT_EQ(QdValueHash(copied), 0u);
  char expected[64];
  snprintf(expected, sizeof(expected), "<foreign: %p>", static_cast<void *>(copied));
  EXPECT_EQ(Description(copied), expected);

  // This drops the last reference, which is what runs finalize. The moved value has its own
  // contents and is finalized by its own release.
  QdValueRelease(copied);
  EXPECT_EQ(gFinalizeCount, 1);
  QdValueRelease(moved);
  EXPECT_EQ(gFinalizeCount, 2);
}

// 0xBAD makes CountCopy fail. The creation must pass that error on and return no value, and
// finalize must not run on contents that were never set up.
TEST_F(CountedForeignTest, FailedCopyMakesNoValueAndFinalizesNothing) {
  uint32_t contents = 0xBAD;
  QdForeignValueRef value = nullptr;
  EXPECT_FALSE(QdForeignValueCreate(type_, &contents, &value));
  EXPECT_EQ(value, nullptr);
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
  EXPECT_EQ(gFinalizeCount, 0);
  // Without an export the type cannot make values from script values.
  EXPECT_FALSE(QdForeignValueExport(type_, kQdOne, &value));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(ForeignValueTest, EqualityFollowsTheTypeAndItsComparison) {
  // Both values describe as true, yet equality compares the stored byte, and 2 is not 1.
  QdAutoRef bool_two(MakeValue<uint8_t>(kQdBoolTypeInfo, 2));
  QdAutoRef bool_one(MakeValue<uint8_t>(kQdBoolTypeInfo, 1));
  EXPECT_EQ(Description(bool_two.get()), "<foreign bool true>");
  EXPECT_FALSE(QdValueIsEqualTo(bool_two.get(), bool_one.get()));

  QdAutoRef nan_a(MakeValue<double>(kQdDoubleTypeInfo, NAN));
  QdAutoRef nan_b(MakeValue<double>(kQdDoubleTypeInfo, NAN));
  // Two NaN values are unequal, as in C. The same record still equals itself, so identity is
  // settled before the contents are compared.
  EXPECT_FALSE(QdValueIsEqualTo(nan_a.get(), nan_b.get()));
  EXPECT_TRUE(QdValueIsEqualTo(nan_a.get(), nan_a.get()));

  // Zero and minus zero differ in their bits but compare equal as numbers. Equal values must have
  // equal hashes, so the hash cannot be taken from the raw bytes.
  QdAutoRef zero(MakeValue<double>(kQdDoubleTypeInfo, 0.0));
  QdAutoRef minus_zero(MakeValue<double>(kQdDoubleTypeInfo, -0.0));
  EXPECT_TRUE(QdValueIsEqualTo(zero.get(), minus_zero.get()));
  EXPECT_EQ(QdValueHash(zero.get()), QdValueHash(minus_zero.get()));
  QdAutoRef float_zero(MakeValue<float>(kQdFloatTypeInfo, 0.0f));
  QdAutoRef float_minus_zero(MakeValue<float>(kQdFloatTypeInfo, -0.0f));
  EXPECT_TRUE(QdValueIsEqualTo(float_zero.get(), float_minus_zero.get()));
  EXPECT_EQ(QdValueHash(float_zero.get()), QdValueHash(float_minus_zero.get()));

  // Different foreign types never compare equal, whatever their bytes.
  QdAutoRef unsigned_five(MakeValue<uint32_t>(kQdUInt32TypeInfo, 5));
  QdAutoRef signed_five(MakeValue<int32_t>(kQdSInt32TypeInfo, 5));
  EXPECT_FALSE(QdValueIsEqualTo(unsigned_five.get(), signed_five.get()));

  // A separate record of the same type and contents, so the equality below is not just one of
  // identity.
  QdAutoRef other_unsigned_five(MakeValue<uint32_t>(kQdUInt32TypeInfo, 5));
  EXPECT_TRUE(QdValueIsEqualTo(unsigned_five.get(), other_unsigned_five.get()));
  EXPECT_EQ(QdValueHash(unsigned_five.get()), QdValueHash(other_unsigned_five.get()));

  // A value reached through the bound foreign type equals one made with the named type.
  QdAutoRef through_bound(
      MakeValue<uint32_t>(QdNamedTypeInfoGetBoundTypeInfo(kQdUInt32TypeInfo), 5));
  EXPECT_TRUE(QdValueIsEqualTo(unsigned_five.get(), through_bound.get()));
}

// Pins the exact formula for each family of scalars, so that a change to the hashing of foreign
// values is noticed.
TEST(ForeignValueTest, HashesFollowTheScalarFamilies) {
  // The multiplier of the integer hashes. The products are unsigned and wrap at 32 bits, so the
  // expected values below wrap in the same way.
  constexpr uint32_t k = 0x9E3779B1u;
  QdAutoRef uint8_value(MakeValue<uint8_t>(kQdUInt8TypeInfo, 3));
  EXPECT_EQ(QdValueHash(uint8_value.get()), 3u * k);
  // Signed values hash by their magnitude. For -128 that is 128, which does not fit an int8_t, so
  // the value has to be widened before it is negated.
  QdAutoRef sint8_min(MakeValue<int8_t>(kQdSInt8TypeInfo, -128));
  EXPECT_EQ(QdValueHash(sint8_min.get()), 128u * k);
  QdAutoRef sint32_value(MakeValue<int32_t>(kQdSInt32TypeInfo, -77));
  EXPECT_EQ(QdValueHash(sint32_value.get()), QdHashInteger(-77));
  // A 64-bit value is hashed as two 32-bit halves whose products are added: here the low half is 7
  // and the high half 5.
  QdAutoRef uint64_value(MakeValue<uint64_t>(kQdUInt64TypeInfo, 0x0000000500000007ull));
  EXPECT_EQ(QdValueHash(uint64_value.get()), 7u * k + 5u * k);
  // A byte of 9 hashes as true, just as 1 would, although bools with different bytes are unequal.
  // That is allowed, since unequal values may share a hash.
  QdAutoRef bool_value(MakeValue<uint8_t>(kQdBoolTypeInfo, 9));
  EXPECT_EQ(QdValueHash(bool_value.get()), QdHashBool(true));
  int anchor = 0;
  QdAutoRef pointer_value(MakeValue<void *>(kQdPointerTypeInfo, &anchor));
  EXPECT_EQ(QdValueHash(pointer_value.get()), QdHashPointer(&anchor));
  QdAutoRef float_value(MakeValue<float>(kQdFloatTypeInfo, 0.1f));
  // A float is widened to double before hashing, so the expected hash is that of the widened 0.1f
  // and not of the double 0.1.
  EXPECT_EQ(QdValueHash(float_value.get()), QdHashDouble(static_cast<double>(0.1f)));

  // Signed values v and -v hash alike in every width.
  struct {
    QdTypeInfoRef *type;
    int64_t value;
  } signed_cases[] = {{&kQdSInt8TypeInfo, 100},
                      {&kQdSInt16TypeInfo, 30000},
                      {&kQdSInt32TypeInfo, 2000000},
                      {&kQdSInt64TypeInfo, 1ll << 40},
                      {&kQdCSLongTypeInfo, 1ll << 50}};
  for (const auto &c : signed_cases) {
    SCOPED_TRACE(NameOf(*c.type));
    // Both signs are held in 64 bits, and the narrower types read the low bytes. For sint8, -100
    // has the low byte 0x9C, which is -100 again.
    int64_t positive = c.value, negative = -c.value;
    QdForeignValueRef a = nullptr, b = nullptr;
    ASSERT_TRUE(QdForeignValueCreate(*c.type, &positive, &a));  // little-endian low bytes
    ASSERT_TRUE(QdForeignValueCreate(*c.type, &negative, &b));
    EXPECT_EQ(QdValueHash(a), QdValueHash(b));
    // A failing hash counts as 0 and would make the two hashes equal for the wrong reason, so zero
    // is ruled out.
    EXPECT_NE(QdValueHash(a), 0u);
    EXPECT_FALSE(QdValueIsEqualTo(a, b));
    QdValueRelease(a);
    QdValueRelease(b);
  }
}

// Contents are handed out for changing only for a foreign value of the very type held once and
// not interned.
TEST(ForeignValueTest, ContentsForChangingNeedTheOnlyReference) {
  // A freshly made value with a single holder, the one situation in this test where the contents
  // are handed out.
  QdAutoRef<QdValueRef> alone(MakeValue(kQdUInt32TypeInfo, uint32_t(7)));
  EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(alone.get(), kQdUInt32TypeInfo),
            QdForeignValueGetContentsPtr(alone.get()));
  // The type must match exactly. The same size is not enough, as uint32 and sint32 show.
  EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(alone.get(), kQdSInt32TypeInfo), nullptr);
  // A null value and a value that is not foreign are accepted as arguments and give null, so a
  // caller need not check for them first.
  EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(nullptr, kQdUInt32TypeInfo), nullptr);
  EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(kQdOne, kQdUInt32TypeInfo), nullptr);
  {
    // Lives only in this block. When it ends the second reference is released, and alone is the
    // single holder again before it is interned.
    QdAutoRef<QdValueRef> second(QdValueRetain(alone.get()));
    EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(alone.get(), kQdUInt32TypeInfo), nullptr);
  }
  QdValueRef unique;
  // take gives up the reference held by alone, and the call consumes it. From here on the interned
  // value is the one to use and to release.
  ASSERT_TRUE(QdValueInterAndRelease(alone.take(), &unique));
  QdAutoRef<QdValueRef> interned(unique);
  ASSERT_TRUE(QdValueIsUnique(unique));
  // An interned value can be found again by its contents and be shared, so changing it in place
  // would change it for others. Holding a single reference is therefore not enough.
  EXPECT_EQ(QdForeignValueGetContentsIfSoleHolder(unique, kQdUInt32TypeInfo), nullptr);
}

// Promotion rewrites a value where it lies, so the slot must have room for the wider type. The
// union gives 8 bytes, enough for the double that a float turns into.
TEST(ForeignValueTest, PromotionWidensInPlace) {
  union {
    uint8_t bytes[8];
    int32_t s32;
    uint32_t u32;
    double real;
  } slot;

  // The fill stands in for leftover bytes beyond the narrow value. If promote left the upper two
  // bytes alone, the result would contain 0xAAAA and not be -2.
  memset(&slot, 0xAA, sizeof(slot));
  int16_t minus_two = -2;
  memcpy(slot.bytes, &minus_two, sizeof(minus_two));
  QdForeignTypeInfoGetDescriptor(kQdSInt16TypeInfo)->promote(slot.bytes);
  EXPECT_EQ(slot.s32, -2);

  memset(&slot, 0xAA, sizeof(slot));
  // The largest 16-bit value has its top bit set, so extending it by sign would give 4294967295
  // instead of 65535.
  uint16_t max16 = 65535;
  memcpy(slot.bytes, &max16, sizeof(max16));
  QdForeignTypeInfoGetDescriptor(kQdUInt16TypeInfo)->promote(slot.bytes);
  EXPECT_EQ(slot.u32, 65535u);

  memset(&slot, 0xAA, sizeof(slot));
  int8_t minus_one = -1;
  memcpy(slot.bytes, &minus_one, sizeof(minus_one));
  // c char follows the signed 8-bit layout, so the byte 0xFF widens to -1 and not to 255.
  QdForeignTypeInfoGetDescriptor(kQdCCharTypeInfo)->promote(slot.bytes);
  EXPECT_EQ(slot.s32, -1);

  memset(&slot, 0xAA, sizeof(slot));
  slot.bytes[0] = 1;
  QdForeignTypeInfoGetDescriptor(kQdBoolTypeInfo)->promote(slot.bytes);
  EXPECT_EQ(slot.u32, 1u);

  memset(&slot, 0xAA, sizeof(slot));
  float tenth = 0.1f;
  memcpy(slot.bytes, &tenth, sizeof(tenth));
  QdForeignTypeInfoGetDescriptor(kQdFloatTypeInfo)->promote(slot.bytes);
  EXPECT_EQ(slot.real, static_cast<double>(0.1f));
  // Widening keeps the rounding already present in the float: the result is the double value of
  // 0.1f, which is not the double nearest to 0.1.
  EXPECT_NE(slot.real, 0.1);
}

}  // namespace
