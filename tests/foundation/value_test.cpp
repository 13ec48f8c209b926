// The value core: the null and boolean constants, generic operations on them, record
// creation and the free pools.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/foundation.h"
#include "foundation/value.h"

namespace {

// Casting the two booleans to the base reference type gives the not-equal check operands of one
// type. The hashes are compared with literal values, so a change to one of them shows up here even
// if equal values still hash alike.
TEST(ValueTest, ConstantsHaveTheirCodesAndHashes) {
  EXPECT_EQ(QdValueGetTypeCode(kQdNull), kQdValueTypeCodeNull);
  EXPECT_EQ(QdValueGetTypeCode(kQdTrue), kQdValueTypeCodeBoolean);
  EXPECT_EQ(QdValueGetTypeCode(kQdFalse), kQdValueTypeCodeBoolean);
  EXPECT_NE(static_cast<QdValueRef>(kQdTrue), static_cast<QdValueRef>(kQdFalse));
  EXPECT_EQ(QdValueHash(kQdNull), 0xDEADBEEFu);
  EXPECT_EQ(QdValueHash(kQdTrue), 0xFEEDBEEFu);
  EXPECT_EQ(QdValueHash(kQdFalse), 0xDEADFEEDu);
}

TEST(ValueTest, EqualityOfConstantsIsIdentity) {
  EXPECT_TRUE(QdValueIsEqualTo(kQdTrue, kQdTrue));
  EXPECT_FALSE(QdValueIsEqualTo(kQdTrue, kQdFalse));
  EXPECT_FALSE(QdValueIsEqualTo(kQdNull, kQdFalse));
  // The casts give the braced list a single element type, without which the range-for could not
  // deduce it. The constants count as unique, which is why comparing addresses is enough for their
  // equality.
  for (QdValueRef value :
       {kQdNull, static_cast<QdValueRef>(kQdTrue), static_cast<QdValueRef>(kQdFalse)}) {
    EXPECT_TRUE(QdValueIsUnique(value));
    EXPECT_FALSE(QdValueIsMutable(value));
  }
}

// Builtin codes answer their module's type; a type-information value answers the null type.
TEST(ValueTest, TypeInfoOfBuiltinCodes) {
  EXPECT_EQ(QdValueGetTypeInfo(kQdNull), kQdNullTypeInfo);
  EXPECT_EQ(QdValueGetTypeInfo(kQdTrue), kQdBooleanTypeInfo);
  EXPECT_EQ(QdValueGetTypeInfo(kQdEmptyString), kQdStringTypeInfo);
  EXPECT_EQ(QdValueGetTypeInfo(kQdEmptyArray), kQdArrayTypeInfo);
  EXPECT_EQ(QdValueGetTypeInfo(kQdStringTypeInfo), kQdNullTypeInfo);
}

TEST(ValueTest, RetainAndRelease) {
  // The count is read first and later checks are relative to it, because the constant is shared
  // and other holders may already have added references.
  uint32_t references = QdValueGetRetainCount(kQdTrue);
  EXPECT_EQ(QdValueRetain(kQdTrue), kQdTrue);
  EXPECT_EQ(QdValueGetRetainCount(kQdTrue), references + 1);
  QdValueRelease(kQdTrue);
  EXPECT_EQ(QdValueGetRetainCount(kQdTrue), references);
  // Releasing null is accepted, so cleanup code can release a reference that was not filled in.
  QdValueRelease(nullptr);

  QdBooleanRef truth;
  // Creation hands out the shared constant with a reference added, not a fresh record. The caller
  // still has to release it, as the count further down shows.
  ASSERT_TRUE(QdBooleanCreateWithBool(true, &truth));
  EXPECT_EQ(truth, kQdTrue);
  QdBooleanRef falsity;
  ASSERT_TRUE(QdBooleanCreateWithBool(false, &falsity));
  EXPECT_EQ(falsity, kQdFalse);
  EXPECT_EQ(QdValueGetRetainCount(kQdTrue), references + 1);
  QdValueRelease(truth);
  QdValueRelease(falsity);
}

TEST(ValueTest, CopiesOfImmutableValuesAreTheSameRecord) {
  uint32_t references = QdValueGetRetainCount(kQdNull);
  QdValueRef copy = nullptr;
  // The copy is the same address with one more reference, so a caller releases it just as it would
  // a real copy.
  ASSERT_TRUE(QdValueCopy(kQdNull, &copy));
  EXPECT_EQ(copy, kQdNull);
  EXPECT_EQ(QdValueGetRetainCount(kQdNull), references + 1);
  // The AndRelease form passes the caller's reference through.
  ASSERT_TRUE(QdValueCopyAndRelease(copy, &copy));
  EXPECT_EQ(QdValueGetRetainCount(kQdNull), references + 1);
  QdValueRelease(copy);
}

TEST(ValueTest, MutableCopiesOfNonCustomValuesFailQuietly) {
  QdValueRef copy = nullptr;
  // A failed mutable copy leaves the output untouched, here still null, and raises no pending
  // error. Callers learn of the failure from the return value alone.
  EXPECT_FALSE(QdValueMutableCopy(kQdTrue, &copy));
  EXPECT_FALSE(QdValueMutableCopyAndRelease(kQdTrue, &copy));
  EXPECT_EQ(copy, nullptr);
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(ValueTest, InterningAUniqueValueHandsItBack) {
  uint32_t references = QdValueGetRetainCount(kQdFalse);
  QdValueRef unique = nullptr;
  ASSERT_TRUE(QdValueInter(kQdFalse, &unique));
  EXPECT_EQ(unique, kQdFalse);
  EXPECT_EQ(QdValueGetRetainCount(kQdFalse), references + 1);
  // The reference from the first call is passed on to the result, so the count stays one above the
  // start instead of growing to two.
  ASSERT_TRUE(QdValueInterAndRelease(unique, &unique));
  EXPECT_EQ(unique, kQdFalse);
  EXPECT_EQ(QdValueGetRetainCount(kQdFalse), references + 1);
  QdValueRelease(unique);
}

TEST(ValueTest, RawRecordsAreZeroFilledWithCountOne) {
  QdValueRef record;
  // The size of 64 includes the record header, so the zero-filled body checked below is 64 less
  // the size of __QdValue.
  ASSERT_TRUE(QdValueCreateRaw(kQdValueTypeCodeNull, 64, &record));
  EXPECT_EQ(QdValueGetRetainCount(record), 1u);
  // The type code sits in the top four bits of the flags, and the lower 28 bits start at zero.
  EXPECT_EQ(QdValueGetFlagsOf(record), static_cast<uint32_t>(kQdValueTypeCodeNull) << 28);
  const uint8_t *body = static_cast<const uint8_t *>(record) + sizeof(__QdValue);
  for (size_t i = 0; i < 64 - sizeof(__QdValue); i++) ASSERT_EQ(body[i], 0) << i;
  QdValueRelease(record);
}

// Null-coded raw records have no finaliser, so they show the pool's behaviour on its own.
TEST(ValueTest, PoolsKeepTheFirstThirtyTwoFreedRecords) {
  constexpr size_t kSize = 48;
  // Forty is eight more than the pool keeps. All of them are created before the first release, so
  // blocks left in the pool by earlier tests are taken out and the releases fill it from empty.
  std::vector<QdValueRef> records(40);
  for (QdValueRef &record : records)
    ASSERT_TRUE(QdValueCreateRaw(kQdValueTypeCodeNull, kSize, &record));
  for (QdValueRef record : records) {
    // Dirty the body so reuse must clear it again.
    memset(static_cast<char *>(record) + sizeof(__QdValue), 0x5A, kSize - sizeof(__QdValue));
    // Two low flag bits are set as well, so the later check for zero flags proves that reuse
    // resets the header and not just the body.
    QdValueHeader(record)->flags |= 0x3;
    QdValueRelease(record);
  }
  // The pool gives back the first 32 freed records, last pushed first; records 33-40 were freed.
  std::vector<QdValueRef> reused(32);
  for (size_t i = 0; i < reused.size(); i++) {
    ASSERT_TRUE(QdValueCreateRaw(kQdValueTypeCodeNull, kSize, &reused[i]));
    // The first record handed back is records[31] and the last is records[0]. Records past index
    // 31 found the pool full when they were released and so do not turn up here.
    EXPECT_EQ(reused[i], records[31 - i]) << i;
    EXPECT_EQ(QdValueGetRetainCount(reused[i]), 1u);
    EXPECT_EQ(QdValueGetFlagsOf(reused[i]), 0u);
    const uint8_t *body = static_cast<const uint8_t *>(reused[i]) + sizeof(__QdValue);
    for (size_t j = 0; j < kSize - sizeof(__QdValue); j++) ASSERT_EQ(body[j], 0);
  }
  for (QdValueRef record : reused) QdValueRelease(record);
}

TEST(ValueTest, LargerRecordsDoNotReuseSmallerPooledBlocks) {
  QdValueRef small;
  // Both records carry the same type code, so the block just released is a candidate for the
  // second request. Handing it over without comparing sizes would let the write below run past its
  // end.
  ASSERT_TRUE(QdValueCreateRaw(kQdValueTypeCodeBoolean, 16, &small));
  QdValueRelease(small);
  QdValueRef large;
  ASSERT_TRUE(QdValueCreateRaw(kQdValueTypeCodeBoolean, 4096, &large));
  // Writing the whole record must stay inside its block (the sanitizer checks this).
  memset(static_cast<char *>(large) + sizeof(__QdValue), 1, 4096 - sizeof(__QdValue));
  QdValueRelease(large);
}

TEST(ValueTest, DescriptionsOfConstants) {
  const struct {
    QdValueRef value;
    const char *text;
  } cases[] = {{kQdNull, "<null>"}, {kQdTrue, "true"}, {kQdFalse, "false"}};
  for (const auto &entry : cases) {
    QdStringRef description = nullptr;
    // The description arrives with a reference that belongs to the caller, hence the release at
    // the end of the loop body.
    ASSERT_TRUE(QdValueCopyDescription(entry.value, &description)) << entry.text;
    EXPECT_TRUE(QdStringIsEqualToCString(description, entry.text, kQdStringOptionCompareExact))
        << entry.text;
    QdValueRelease(description);
  }
}

// Returns a string the caller must release, or null after a recorded failure. EXPECT_TRUE is used
// because the ASSERT macros return without a value and cannot stand in a function that returns
// one.
QdStringRef NewString(const char *text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithCString(text, &string));
  return string;
}

TEST(ValueTest, InterningStringsSharesOneRecord) {
  QdStringRef first = NewString("a string to intern");
  QdStringRef second = NewString("a string to intern");
  // Creating a string does not intern it: equal texts give two records that compare and hash alike
  // until one is interned.
  ASSERT_NE(first, second);
  EXPECT_FALSE(QdValueIsUnique(first));
  EXPECT_TRUE(QdValueIsEqualTo(first, second));
  EXPECT_EQ(QdValueHash(first), QdValueHash(second));

  QdValueRef unique_first;
  // No equal text is interned yet, so first itself becomes the unique record, and its reference
  // moves to unique_first.
  ASSERT_TRUE(QdValueInterAndRelease(first, &unique_first));
  EXPECT_EQ(unique_first, first);
  EXPECT_TRUE(QdValueIsUnique(unique_first));

  // The second string is released in favour of the interned record.
  QdValueRetain(second);
  // The extra retain keeps second alive through the call, which gives up one of its two
  // references. That leaves the count of 1 read below.
  QdValueRef unique_second;
  ASSERT_TRUE(QdValueInterAndRelease(second, &unique_second));
  EXPECT_EQ(unique_second, unique_first);
  EXPECT_EQ(QdValueGetRetainCount(second), 1u);
  EXPECT_FALSE(QdValueIsUnique(second));
  QdValueRelease(second);

  // Two interned records are unique, so an equal text elsewhere must be the same record.
  QdStringRef third = NewString("a string to intern");
  QdValueRef unique_third;
  // This form leaves the caller's reference to third in place, so third and unique_third are both
  // released. The three unique references name one record, and each needs its own release.
  ASSERT_TRUE(QdValueInter(third, &unique_third));
  EXPECT_EQ(unique_third, unique_first);
  QdValueRelease(unique_third);
  QdValueRelease(third);
  QdValueRelease(unique_second);
  QdValueRelease(unique_first);
}

TEST(ValueTest, MutableStringsAreNotMutableThroughTheCore) {
  QdStringRef text = NewString("text");
  QdStringRef mutable_text;
  ASSERT_TRUE(QdStringMutableCopy(text, &mutable_text));
  // The generic query answers false even for a string made by QdStringMutableCopy, so a false
  // answer here does not prove that the contents are fixed.
  EXPECT_FALSE(QdValueIsMutable(mutable_text));
  // Interning a mutable string stores an immutable copy, never the mutable record.
  QdValueRef unique;
  ASSERT_TRUE(QdValueInter(mutable_text, &unique));
  EXPECT_NE(unique, static_cast<QdValueRef>(mutable_text));
  EXPECT_TRUE(QdValueIsUnique(unique));
  // The mutable record stays outside the table. If it were interned itself, a later edit would
  // change the text under which it had been stored.
  EXPECT_FALSE(QdValueIsUnique(mutable_text));
  QdValueRelease(unique);
  QdValueRelease(mutable_text);
  QdValueRelease(text);
}

TEST(ValueTest, ReleasingAnInternedStringRemovesIt) {
  QdValueRef unique;
  // The new string's reference passes straight into unique, so the release below drops the last
  // one held by the test and the text leaves the table.
  ASSERT_TRUE(QdValueInterAndRelease(NewString("short-lived interned text"), &unique));
  QdValueRelease(unique);
  QdStringRef fresh = NewString("short-lived interned text");
  QdValueRef unique_again;
  ASSERT_TRUE(QdValueInter(fresh, &unique_again));
  // With the old entry gone, fresh becomes the unique record. It is compared with fresh and not
  // with the old address, which a new record may well reuse.
  EXPECT_EQ(unique_again, static_cast<QdValueRef>(fresh));
  QdValueRelease(unique_again);
  QdValueRelease(fresh);
}

}  // namespace
