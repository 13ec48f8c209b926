// Custom values and the uniquing table: callbacks and their defaults, uniqueness, interning
// with its table growth, deleted-slot reuse and removal at destruction.
#include <gtest/gtest.h>
#include <stdio.h>

#include <vector>

#include "foundation/api/hash_table_capacity.h"
#include "foundation/foundation.h"
#include "foundation/value.h"
#include "foundation/value_intern.h"

namespace {

// A boxed integer: equal and hashed by its number; mutable boxes copy to immutable ones.
struct Box {
  int32_t number;
  bool is_mutable;
};

int gDestroyCount = 0;
uint32_t gCollidingHash = 0;
QdValueRef gReleasedByCopy = nullptr;  // an interned value the next copy of a box releases

Box *BoxOf(QdValueRef value) {
  return static_cast<Box *>(QdValueGetCustomPayload(static_cast<QdCustomValueRef>(value)));
}

void DestroyBox(QdValueRef value) {
  gDestroyCount++;
}
bool BoxesAreEqual(QdValueRef left, QdValueRef right) {
  return BoxOf(left)->number == BoxOf(right)->number;
}
uint32_t HashBox(QdValueRef value) {
  return QdHashInteger(BoxOf(value)->number);
}
uint32_t HashBoxColliding(QdValueRef value) {
  return gCollidingHash;
}
bool BoxIsMutable(QdValueRef value) {
  return BoxOf(value)->is_mutable;
}
bool AlwaysEqual(QdValueRef left, QdValueRef right) {
  return true;
}

bool CopyBox(QdValueRef value, bool release, QdValueRef *r_copy) {
  if (gReleasedByCopy != nullptr) {
    QdValueRelease(gReleasedByCopy);
    gReleasedByCopy = nullptr;
  }
  if (!BoxOf(value)->is_mutable) {
    *r_copy = release ? value : QdValueRetain(value);
    return true;
  }
  QdCustomValueRef copy;
  if (!QdValueCreateCustom(QdValueGetTypeInfo(value), sizeof(Box), &copy)) return false;
  BoxOf(copy)->number = BoxOf(value)->number;
  if (release) QdValueRelease(value);
  *r_copy = copy;
  return true;
}

class CustomValueTest : public testing::Test {
 protected:
  void SetUp() override {
    QdValueCustomCallbacks boxes = {};
    boxes.destroy = DestroyBox;
    boxes.copy = CopyBox;
    boxes.equal = BoxesAreEqual;
    boxes.hash = HashBox;
    boxes.is_mutable = BoxIsMutable;
    ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &boxes, &box_type_));

    boxes.hash = HashBoxColliding;
    ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &boxes, &colliding_type_));

    QdValueCustomCallbacks defaults = {};
    ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &defaults, &default_type_));

    QdValueCustomCallbacks unique = {};
    unique.flags = kQdValueCustomFlagIsUnique;
    unique.equal = AlwaysEqual;
    ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &unique, &unique_type_));
    gDestroyCount = 0;
  }

  void TearDown() override {
    QdValueRelease(box_type_);
    QdValueRelease(colliding_type_);
    QdValueRelease(default_type_);
    QdValueRelease(unique_type_);
    EXPECT_FALSE(QdErrorIsPending());
  }

  static QdValueRef NewBox(QdTypeInfoRef type, int32_t number, bool is_mutable = false) {
    QdCustomValueRef value = nullptr;
    EXPECT_TRUE(QdValueCreateCustom(type, sizeof(Box), &value));
    BoxOf(value)->number = number;
    BoxOf(value)->is_mutable = is_mutable;
    return value;
  }

  static QdValueInternStatistics Statistics() {
    QdValueInternStatistics statistics;
    QdValueInternGetStatistics(&statistics);
    return statistics;
  }

  QdTypeInfoRef box_type_ = nullptr;
  QdTypeInfoRef colliding_type_ = nullptr;
  QdTypeInfoRef default_type_ = nullptr;
  QdTypeInfoRef unique_type_ = nullptr;
};

TEST_F(CustomValueTest, PayloadIsZeroFilledAndTypeIsRetained) {
  uint32_t type_references = QdValueGetRetainCount(box_type_);
  QdCustomValueRef value;
  ASSERT_TRUE(QdValueCreateCustom(box_type_, 256, &value));
  EXPECT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeCustom);
  EXPECT_EQ(QdValueGetRetainCount(value), 1u);
  EXPECT_EQ(QdValueGetTypeInfo(value), box_type_);
  EXPECT_EQ(QdValueGetRetainCount(box_type_), type_references + 1);
  const uint8_t *payload = static_cast<const uint8_t *>(QdValueGetCustomPayload(value));
  for (size_t i = 0; i < 256; i++) ASSERT_EQ(payload[i], 0) << i;
  QdValueRelease(value);
  EXPECT_EQ(gDestroyCount, 1);
  EXPECT_EQ(QdValueGetRetainCount(box_type_), type_references);
}

TEST_F(CustomValueTest, UnrepresentablePayloadSizeFailsAsOutOfMemory) {
  QdCustomValueRef value = nullptr;
  EXPECT_FALSE(QdValueCreateCustom(box_type_, SIZE_MAX - 4, &value));
  EXPECT_EQ(value, nullptr);
  EXPECT_TRUE(QdErrorIsPending());
  QdErrorReset();
}

TEST_F(CustomValueTest, CallbacksDecideEqualityHashAndMutability) {
  QdValueRef one = NewBox(box_type_, 7);
  QdValueRef other = NewBox(box_type_, 7);
  QdValueRef different = NewBox(box_type_, 8);
  QdValueRef other_type = NewBox(colliding_type_, 7);
  EXPECT_TRUE(QdValueIsEqualTo(one, other));
  EXPECT_FALSE(QdValueIsEqualTo(one, different));
  // Values of different custom types are unequal whatever their callbacks say.
  EXPECT_FALSE(QdValueIsEqualTo(one, other_type));
  EXPECT_EQ(QdValueHash(one), QdHashInteger(7));
  EXPECT_FALSE(QdValueIsMutable(one));
  EXPECT_FALSE(QdValueIsUnique(one));
  QdValueRef mutable_box = NewBox(box_type_, 9, true);
  EXPECT_TRUE(QdValueIsMutable(mutable_box));
  QdValueRef copy;
  ASSERT_TRUE(QdValueCopy(mutable_box, &copy));
  EXPECT_NE(copy, mutable_box);
  EXPECT_FALSE(QdValueIsMutable(copy));
  EXPECT_TRUE(QdValueIsEqualTo(copy, mutable_box));
  // No mutable_copy callback: unsupported, without an error.
  QdValueRef mutable_copy = nullptr;
  EXPECT_FALSE(QdValueMutableCopy(one, &mutable_copy));
  EXPECT_EQ(mutable_copy, nullptr);
  for (QdValueRef value : {one, other, different, other_type, mutable_box, copy})
    QdValueRelease(value);
  EXPECT_EQ(gDestroyCount, 6);
}

TEST_F(CustomValueTest, DefaultCallbacks) {
  QdValueRef first = NewBox(default_type_, 1);
  QdValueRef second = NewBox(default_type_, 1);
  EXPECT_FALSE(QdValueIsEqualTo(first, second));
  EXPECT_TRUE(QdValueIsEqualTo(first, first));
  EXPECT_EQ(QdValueHash(first), QdHashPointer(first));
  EXPECT_FALSE(QdValueIsMutable(first));
  QdValueRef copy;
  ASSERT_TRUE(QdValueCopy(first, &copy));
  EXPECT_EQ(copy, first);
  EXPECT_EQ(QdValueGetRetainCount(first), 2u);
  QdValueRelease(copy);

  QdStringRef description;
  ASSERT_TRUE(QdValueCopyDescription(first, &description));
  char expected[48];
  snprintf(expected, sizeof(expected), "<custom: %p>", first);
  EXPECT_TRUE(QdStringIsEqualToCString(description, expected, kQdStringOptionCompareExact));
  QdValueRelease(description);
  QdValueRelease(first);
  QdValueRelease(second);
}

TEST_F(CustomValueTest, DefaultCopyOfAMutableValueFailsQuietly) {
  QdValueCustomCallbacks callbacks = {};
  callbacks.is_mutable = BoxIsMutable;
  QdTypeInfoRef type;
  ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &callbacks, &type));
  QdValueRef value = NewBox(type, 3, true);
  QdValueRef copy = nullptr;
  EXPECT_FALSE(QdValueCopy(value, &copy));
  EXPECT_FALSE(QdValueInter(value, &copy));
  EXPECT_EQ(copy, nullptr);
  EXPECT_FALSE(QdErrorIsPending());
  QdValueRelease(value);
  QdValueRelease(type);
}

TEST_F(CustomValueTest, UniqueTypesCompareByIdentityAndInternAsThemselves) {
  QdValueRef first = NewBox(unique_type_, 1);
  QdValueRef second = NewBox(unique_type_, 1);
  EXPECT_TRUE(QdValueIsUnique(first));
  EXPECT_FALSE(QdValueIsEqualTo(first, second));
  QdValueInternStatistics before = Statistics();
  QdValueRef unique;
  ASSERT_TRUE(QdValueInter(first, &unique));
  EXPECT_EQ(unique, first);
  EXPECT_EQ(QdValueGetRetainCount(first), 2u);
  EXPECT_EQ(Statistics().live_count, before.live_count);
  QdValueRelease(unique);
  QdValueRelease(first);
  QdValueRelease(second);
}

TEST_F(CustomValueTest, InterningSharesOneRecordPerValue) {
  QdValueRef first = NewBox(box_type_, 42);
  QdValueRef unique_first;
  ASSERT_TRUE(QdValueInterAndRelease(first, &unique_first));
  EXPECT_EQ(unique_first, first);
  EXPECT_TRUE(QdValueIsUnique(unique_first));
  EXPECT_EQ(QdValueGetRetainCount(unique_first), 1u);

  // An equal value hands out the interned record; the AndRelease form releases the argument.
  QdValueRef second = NewBox(box_type_, 42);
  QdValueRef unique_second;
  ASSERT_TRUE(QdValueInterAndRelease(second, &unique_second));
  EXPECT_EQ(unique_second, unique_first);
  EXPECT_EQ(gDestroyCount, 1);
  EXPECT_EQ(QdValueGetRetainCount(unique_first), 2u);

  // Interning an interned value leaves the table alone.
  QdValueInternStatistics before = Statistics();
  QdValueRef again;
  ASSERT_TRUE(QdValueInter(unique_first, &again));
  EXPECT_EQ(again, unique_first);
  EXPECT_EQ(Statistics().live_count, before.live_count);
  QdValueRelease(again);

  // A mutable value interns as an immutable copy.
  QdValueRef mutable_box = NewBox(box_type_, 43, true);
  QdValueRef unique_copy;
  ASSERT_TRUE(QdValueInter(mutable_box, &unique_copy));
  EXPECT_NE(unique_copy, mutable_box);
  EXPECT_FALSE(QdValueIsMutable(unique_copy));
  EXPECT_FALSE(QdValueIsUnique(mutable_box));
  QdValueRelease(mutable_box);
  QdValueRelease(unique_copy);

  QdValueRelease(unique_first);
  QdValueRelease(unique_second);
}

TEST_F(CustomValueTest, DestructionRemovesTheEntry) {
  QdValueInternStatistics before = Statistics();
  QdValueRef unique;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, 5), &unique));
  EXPECT_EQ(Statistics().live_count, before.live_count + 1);
  QdValueRelease(unique);
  EXPECT_EQ(Statistics().live_count, before.live_count);

  QdValueRef fresh = NewBox(box_type_, 5);
  QdValueRef unique_again;
  ASSERT_TRUE(QdValueInter(fresh, &unique_again));
  EXPECT_EQ(unique_again, fresh);
  EXPECT_EQ(Statistics().live_count, before.live_count + 1);
  QdValueRelease(unique_again);
  QdValueRelease(fresh);
  EXPECT_EQ(Statistics().live_count, before.live_count);
}

TEST_F(CustomValueTest, DeletedSlotsOnTheProbePathAreReused) {
  gCollidingHash = 0x5EED;
  QdValueRef first, second, third;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 1), &first));
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 2), &second));
  QdValueInternStatistics full = Statistics();
  QdValueRelease(first);
  QdValueInternStatistics after_release = Statistics();
  EXPECT_EQ(after_release.deleted_count, full.deleted_count + 1);
  // The third value shares the hash, meets the deleted slot first and takes it.
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 3), &third));
  QdValueInternStatistics after_reuse = Statistics();
  EXPECT_EQ(after_reuse.capacity, after_release.capacity);
  EXPECT_EQ(after_reuse.deleted_count, full.deleted_count);
  EXPECT_EQ(after_reuse.live_count, full.live_count);
  // The second value is still found past the reused slot.
  QdValueRef found;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 2), &found));
  EXPECT_EQ(found, second);
  QdValueRelease(found);
  QdValueRelease(second);
  QdValueRelease(third);
}

// Releases along one probe run, in an order that empties the run's tail and leaves deleted
// slots in its middle: every value still alive is found, every released one is gone.
TEST_F(CustomValueTest, ReleasesAlongAProbeRunKeepTheRestFound) {
  gCollidingHash = 0xC0FFEE;
  constexpr int kCount = 6;
  QdValueRef values[kCount];
  for (int i = 0; i < kCount; i++)
    ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 100 + i), &values[i]));
  QdValueInternStatistics full = Statistics();
  bool alive[kCount] = {true, true, true, true, true, true};
  uint32_t released = 0;
  for (int victim : {4, 5, 1, 2, 0}) {
    QdValueRelease(values[victim]);
    alive[victim] = false;
    released++;
    QdValueInternStatistics now = Statistics();
    EXPECT_EQ(now.live_count, full.live_count - released);
    EXPECT_LE(now.deleted_count, full.deleted_count + released);
    for (int i = 0; i < kCount; i++) {
      QdValueRef fresh = NewBox(colliding_type_, 100 + i);
      QdValueRef found;
      ASSERT_TRUE(QdValueInter(fresh, &found));
      if (alive[i])
        EXPECT_EQ(found, values[i]) << i;
      else
        EXPECT_EQ(found, fresh) << i;
      QdValueRelease(found);
      QdValueRelease(fresh);
    }
  }
  QdValueRelease(values[3]);
}

// A copy that releases an interned value may empty slots on the new value's probe path; the new
// value still goes where a lookup finds it.
TEST_F(CustomValueTest, ACopyThatReleasesAValueStillStoresWhereLookupsFindIt) {
  gCollidingHash = 0xBEEF;
  QdValueRef first, second, third;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 1), &first));
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 2), &second));
  gReleasedByCopy = second;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 3, true), &third));
  EXPECT_EQ(gReleasedByCopy, nullptr);
  QdValueRef found;
  ASSERT_TRUE(QdValueInterAndRelease(NewBox(colliding_type_, 3), &found));
  EXPECT_EQ(found, third);
  QdValueRelease(found);
  QdValueRelease(third);
  QdValueRelease(first);
}

// Values made and dropped one after another (the last one always alive) stay found and keep
// the live count level.
TEST_F(CustomValueTest, ValuesMadeAndDroppedInTurnStayFound) {
  QdValueInternStatistics start = Statistics();
  QdValueRef previous = nullptr;
  for (int32_t i = 0; i < 20000; i++) {
    QdValueRef made;
    ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, 50000 + i), &made));
    if (previous != nullptr) QdValueRelease(previous);
    previous = made;
    ASSERT_EQ(Statistics().live_count, start.live_count + 1);
    if (i % 1000 == 0) {
      QdValueRef found;
      ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, 50000 + i), &found));
      EXPECT_EQ(found, made);
      QdValueRelease(found);
    }
  }
  QdValueRelease(previous);
  EXPECT_EQ(Statistics().live_count, start.live_count);
}

uint32_t CapacityIndexOf(uint32_t capacity) {
  uint32_t index = 0;
  while (kQdHashTableCapacities[index] != capacity) index++;
  return index;
}

// The table holds at most the maximum count of its capacity (deleted slots included); the
// insertion past it rebuilds the table at the smallest capacity that holds the live entries
// plus one, dropping the deleted slots.
TEST_F(CustomValueTest, TableRebuildsWhenItsLoadWouldPassTheMaximum) {
  std::vector<QdValueRef> values;
  int32_t next_number = 1000;
  // Slots deleted by earlier tests may lie on a probe path, where an insertion reuses them
  // instead of rebuilding; each insertion takes one or rebuilds without them.
  while (Statistics().deleted_count != 0) {
    QdValueRef unique;
    ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, next_number++), &unique));
    values.push_back(unique);
  }
  for (int round = 0; round < 2; round++) {
    QdValueInternStatistics start = Statistics();
    uint32_t index = CapacityIndexOf(start.capacity);
    QdValueInternStatistics full = start;
    while (full.live_count + full.deleted_count < kQdHashTableMaxCounts[index]) {
      QdValueRef unique;
      ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, next_number++), &unique));
      values.push_back(unique);
      full = Statistics();
      ASSERT_EQ(full.capacity, start.capacity);
    }
    QdValueRef unique;
    ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, next_number++), &unique));
    values.push_back(unique);
    QdValueInternStatistics rebuilt = Statistics();
    uint32_t expected = 1;
    while (kQdHashTableMaxCounts[expected] < full.live_count + 1) expected++;
    EXPECT_EQ(rebuilt.capacity, kQdHashTableCapacities[expected]);
    EXPECT_EQ(rebuilt.live_count, full.live_count + 1);
    EXPECT_EQ(rebuilt.deleted_count, 0u);
    // With no deleted slots left, the second round must move to the next capacity.
    if (round == 1) {
      EXPECT_EQ(expected, index + 1);
    }
  }
  // Every value is still found after the rebuilds.
  for (QdValueRef value : values) {
    QdValueRef found;
    ASSERT_TRUE(QdValueInterAndRelease(NewBox(box_type_, BoxOf(value)->number), &found));
    EXPECT_EQ(found, value);
    QdValueRelease(found);
  }
  for (QdValueRef value : values) QdValueRelease(value);
}

}  // namespace
