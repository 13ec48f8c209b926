// Sets: limbs and growth, inclusion and exclusion, set operations, iteration, copies,
// immutability checks, interning and the value-core steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/set.h"
#include "foundation/value_intern.h"
#include "tests/support/value_text.h"

namespace {

// The indices may be unsorted and repeated. The caller owns the returned reference, and an empty
// list gives the shared empty set.
QdSetRef SetOf(std::vector<uint32_t> indices) {
  QdSetRef set = nullptr;
  EXPECT_TRUE(QdSetCreateWithIndices(indices.data(), uint32_t(indices.size()), &set));
  return set;
}

// QdSetMutableCopyAndRelease consumes the reference that SetOf returns, so there is nothing left
// to release but the result.
QdSetRef MutableSetOf(std::vector<uint32_t> indices) {
  QdSetRef set = nullptr;
  EXPECT_TRUE(QdSetMutableCopyAndRelease(SetOf(indices), &set));
  return set;
}

// The iterator starts at 0 and indices come out in ascending order, so tests can compare the
// result with a sorted list.
std::vector<uint32_t> IndicesOf(QdSetRef set) {
  std::vector<uint32_t> indices;
  uint32_t iterator = 0, index;
  while (QdSetIterate(set, &iterator, &index)) indices.push_back(index);
  return indices;
}

using Indices = std::vector<uint32_t>;

TEST(SetTest, IncludeGrowsToTheLimbOfTheIndex) {
  struct Case {
    uint32_t index;
    uint32_t limbs;
  } cases[] = {{0, 1}, {31, 1}, {32, 2}, {100, 4}};
  // A limb holds 32 indices, so an index needs index / 32 + 1 limbs: 31 fits in one, 32 needs two,
  // and 100 gives 3 + 1 = 4. The lookups of c.index + 1 and 100000 check that an index past the
  // last limb counts as absent; for 31 the neighbour 32 is already past it.
  for (const Case &c : cases) {
    QdAutoRef<QdSetRef> set;
    ASSERT_TRUE(QdSetCreateMutable(&set));
    EXPECT_TRUE(QdSetIsMutable(set));
    ASSERT_TRUE(QdSetIncludeIndex(set, c.index));
    EXPECT_EQ(set->limb_count, c.limbs) << c.index;
    EXPECT_TRUE(QdSetContainsIndex(set, c.index));
    EXPECT_FALSE(QdSetContainsIndex(set, c.index + 1));
    EXPECT_FALSE(QdSetContainsIndex(set, 100000));
  }
}

TEST(SetTest, EmptiedByExclusionEqualsTheEmptySet) {
  QdAutoRef<QdSetRef> set;
  ASSERT_TRUE(QdSetCreateMutable(&set));
  ASSERT_TRUE(QdSetIncludeIndex(set, 100));
  ASSERT_TRUE(QdSetExcludeIndex(set, 100));
  ASSERT_TRUE(QdSetExcludeIndex(set, 5000));  // beyond the limbs: nothing to clear
  // Exclusion clears the bit but keeps all four limbs, so emptiness, equality and hash have to go
  // by the bits and not by the limb count. Equality is tried both ways round because either
  // operand may be the longer one.
  EXPECT_EQ(set->limb_count, 4u);
  EXPECT_TRUE(QdSetIsEmpty(set));
  EXPECT_TRUE(QdValueIsEqualTo(set, kQdEmptySet));
  EXPECT_TRUE(QdValueIsEqualTo(kQdEmptySet, set));
  EXPECT_EQ(QdValueHash(set), QdValueHash(kQdEmptySet));
  EXPECT_EQ(QdTestDescription(set), "{}");
}

TEST(SetTest, TrailingZeroLimbsDoNotAffectEqualityOrHash) {
  QdAutoRef<QdSetRef> wide, narrow;
  // Index 200 needs 200 / 32 + 1 = 7 limbs. Once it is excluded, the first limb holds bit 3 and
  // the other six are zero, while narrow has the single limb its index needs.
  wide.reset(MutableSetOf({3, 200}));
  ASSERT_TRUE(QdSetExcludeIndex(wide, 200));
  narrow.reset(SetOf({3}));
  EXPECT_TRUE(QdValueIsEqualTo(wide, narrow));
  EXPECT_EQ(QdValueHash(wide), QdValueHash(narrow));
  QdAutoRef<QdSetRef> other;
  other.reset(SetOf({4}));
  EXPECT_FALSE(QdValueIsEqualTo(wide, other));
}

TEST(SetTest, OperationsOnLimbsOfDifferentCounts) {
  // Expected results for one pair of operands; contains asks whether target holds all of other. An
  // empty other is contained in any target yet intersects none, as the last row shows. The third
  // row has both operands in the same limbs without a common bit, so comparing limbs for being
  // non-zero would not do.
  struct Case {
    Indices target, other;
    Indices united, difference, intersection;
    bool contains, intersects;
  } cases[] = {
      {{1, 40}, {1}, {1, 40}, {40}, {1}, true, true},
      {{1}, {1, 40}, {1, 40}, {}, {1}, false, true},
      {{2, 70}, {3, 71}, {2, 3, 70, 71}, {2, 70}, {}, false, false},
      {{}, {5}, {5}, {}, {}, false, false},
      {{5, 6}, {}, {5, 6}, {5, 6}, {}, true, false},
  };
  for (const Case &c : cases) {
    QdAutoRef<QdSetRef> other;
    other.reset(SetOf(c.other));
    QdAutoRef<QdSetRef> target;
    target.reset(SetOf(c.target));
    EXPECT_EQ(QdSetContains(target, other), c.contains);
    EXPECT_EQ(QdSetIntersects(target, other), c.intersects);

    QdAutoRef<QdSetRef> united, difference, intersection;
    // The operations change their first operand in place, so each starts from its own mutable copy
    // of target.
    ASSERT_TRUE(QdSetMutableCopy(target, &united));
    ASSERT_TRUE(QdSetUnion(united, other));
    EXPECT_EQ(IndicesOf(united), c.united);
    ASSERT_TRUE(QdSetMutableCopy(target, &difference));
    ASSERT_TRUE(QdSetDifference(difference, other));
    EXPECT_EQ(IndicesOf(difference), c.difference);
    ASSERT_TRUE(QdSetMutableCopy(target, &intersection));
    ASSERT_TRUE(QdSetIntersect(intersection, other));
    EXPECT_EQ(IndicesOf(intersection), c.intersection);
    EXPECT_EQ(IndicesOf(target), c.target);  // the source set is untouched
  }
}

TEST(SetTest, IntersectShrinksToTheSmallerLimbCount) {
  QdAutoRef<QdSetRef> target, other;
  target.reset(MutableSetOf({1, 33}));
  other.reset(SetOf({1, 2}));
  ASSERT_TRUE(QdSetIntersect(target, other));
  // {1, 33} takes two limbs and {1, 2} one. A limb that other lacks counts as zero, so the
  // intersection can drop the second limb altogether.
  EXPECT_EQ(target->limb_count, 1u);
  EXPECT_EQ(IndicesOf(target), (Indices{1}));
  // Difference keeps the limb count.
  QdAutoRef<QdSetRef> wide;
  wide.reset(MutableSetOf({1, 33}));
  ASSERT_TRUE(QdSetDifference(wide, other));
  // Index 33 survives the difference, so the second limb still carries a bit.
  EXPECT_EQ(wide->limb_count, 2u);
}

TEST(SetTest, IterateFromAnyPoint) {
  QdAutoRef<QdSetRef> set;
  set.reset(SetOf({32, 0, 31, 32}));
  EXPECT_EQ(IndicesOf(set), (Indices{0, 31, 32}));
  // The iterator is the next index to look at. Starting at 1 skips index 0, and finding 31 moves
  // it to 32, which is the first bit of the next limb.
  uint32_t iterator = 1, index = 0;
  ASSERT_TRUE(QdSetIterate(set, &iterator, &index));
  EXPECT_EQ(index, 31u);
  EXPECT_EQ(iterator, 32u);
  ASSERT_TRUE(QdSetIterate(set, &iterator, &index));
  EXPECT_EQ(index, 32u);
  EXPECT_FALSE(QdSetIterate(set, &iterator, &index));
  iterator = 0;
  EXPECT_FALSE(QdSetIterate(kQdEmptySet, &iterator, &index));
}

TEST(SetTest, Descriptions) {
  QdAutoRef<QdSetRef> small, large;
  small.reset(SetOf({7, 1, 5}));
  // 3000000000 is above INT32_MAX, so the text must be formed from an unsigned number. By the limb
  // rule this set needs 93750001 limbs, about 375 MB, which makes the test heavy on memory.
  large.reset(SetOf({3000000000u}));
  EXPECT_EQ(QdTestDescription(small), "{1,5,7}");
  EXPECT_EQ(QdTestDescription(kQdEmptySet), "{}");
  EXPECT_EQ(QdTestDescription(large), "{3000000000}");
}

TEST(SetTest, ChangesToAnImmutableSetFailWithoutAnError) {
  QdAutoRef<QdSetRef> set;
  set.reset(SetOf({1}));
  QdAutoRef<QdSetRef> other;
  other.reset(SetOf({2}));
  // kQdEmptySet is one shared object, so a change to it would show in each place that uses it. Its
  // limb count is checked too, as growing it would be a change even without a bit set.
  EXPECT_FALSE(QdSetIncludeIndex(kQdEmptySet, 3));
  EXPECT_TRUE(QdSetIsEmpty(kQdEmptySet));
  EXPECT_EQ(kQdEmptySet->limb_count, 0u);
  EXPECT_FALSE(QdSetIncludeIndex(set, 2));
  EXPECT_FALSE(QdSetExcludeIndex(set, 1));
  EXPECT_FALSE(QdSetUnion(set, other));
  EXPECT_FALSE(QdSetDifference(set, set));
  EXPECT_FALSE(QdSetIntersect(set, other));
  EXPECT_EQ(IndicesOf(set), (Indices{1}));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(SetTest, CreationForms) {
  QdAutoRef<QdSetRef> none, single, limbs;
  ASSERT_TRUE(QdSetCreateWithIndices(nullptr, 0, &none));
  EXPECT_EQ(none.get(), kQdEmptySet);
  ASSERT_TRUE(QdSetCreateSingleton(64, &single));
  EXPECT_FALSE(QdSetIsMutable(single));
  EXPECT_EQ(IndicesOf(single), (Indices{64}));
  void *block;
  // The set takes over this block, so the test does not free it. Limb 1 covers the indices 32 to
  // 63, and 0x80000001 has its lowest and highest bits set, which gives 32 and 63.
  ASSERT_TRUE(QdMemoryNewZeroedArray(2, sizeof(uint32_t), &block));
  static_cast<uint32_t *>(block)[1] = 0x80000001u;
  ASSERT_TRUE(QdSetCreateWithLimbsAndRelease(static_cast<uint32_t *>(block), 2, &limbs));
  EXPECT_EQ(IndicesOf(limbs), (Indices{32, 63}));
}

TEST(SetTest, CopiesAndTheirOwnership) {
  QdAutoRef<QdSetRef> immutable;
  immutable.reset(SetOf({1}));
  QdAutoRef<QdSetRef> same;
  ASSERT_TRUE(QdSetCopy(immutable, &same));
  EXPECT_EQ(same.get(), immutable.get());

  // Mutable copies have limbs of their own in both directions.
  QdAutoRef<QdSetRef> mutable_set;
  ASSERT_TRUE(QdSetMutableCopy(immutable, &mutable_set));
  ASSERT_TRUE(QdSetIncludeIndex(mutable_set, 2));
  QdAutoRef<QdSetRef> snapshot;
  ASSERT_TRUE(QdSetCopy(mutable_set, &snapshot));
  EXPECT_FALSE(QdSetIsMutable(snapshot));
  ASSERT_TRUE(QdSetIncludeIndex(mutable_set, 3));
  EXPECT_EQ(IndicesOf(immutable), (Indices{1}));
  EXPECT_EQ(IndicesOf(snapshot), (Indices{1, 2}));
  EXPECT_EQ(IndicesOf(mutable_set), (Indices{1, 2, 3}));

  // A sole reference changes its flag in place; a shared one is copied and released.
  QdSetRef sole = MutableSetOf({9});
  QdSetRef frozen;
  ASSERT_TRUE(QdSetCopyAndRelease(sole, &frozen));
  EXPECT_EQ(frozen, sole);
  EXPECT_FALSE(QdSetIsMutable(frozen));
  QdSetRef thawed;
  ASSERT_TRUE(QdSetMutableCopyAndRelease(frozen, &thawed));
  EXPECT_EQ(thawed, sole);
  EXPECT_TRUE(QdSetIsMutable(thawed));
  QdValueRetain(thawed);
  QdSetRef copy;
  ASSERT_TRUE(QdSetCopyAndRelease(thawed, &copy));
  EXPECT_NE(copy, thawed);
  EXPECT_EQ(QdValueGetRetainCount(thawed), 1u);
  QdValueRelease(copy);
  QdValueRelease(thawed);
}

// The count covers the whole uniquing table, which other code fills as well, so callers compare it
// with a baseline.
uint32_t InternedCount() {
  QdValueInternStatistics statistics;
  QdValueInternGetStatistics(&statistics);
  return statistics.live_count;
}

// The uniquing table finds an interned record by its hash; changing it in place would leave a
// stale entry behind.
TEST(SetTest, InternedSetIsNeverChangedInPlace) {
  uint32_t baseline = InternedCount();
  QdSetRef unique;
  ASSERT_TRUE(QdValueInterAndRelease(SetOf({3}), reinterpret_cast<QdValueRef *>(&unique)));
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  EXPECT_EQ(InternedCount(), baseline + 1);
  QdValueRef record = unique;
  QdSetRef changing;
  // The retain count is 1, which would normally allow a change in place. Being interned has to
  // override that and force a copy.
  ASSERT_TRUE(QdSetMutableCopyAndRelease(unique, &changing));
  // record keeps just the old address. The object behind it has been released, so it is compared
  // but not read.
  EXPECT_NE(static_cast<QdValueRef>(changing), record);
  EXPECT_EQ(InternedCount(), baseline);  // the interned record was released and removed
  ASSERT_TRUE(QdSetIncludeIndex(changing, 4));

  QdAutoRef<QdValueRef> found;
  // changing is now {3, 4}. Had it still been the interned object, looking up {3} could find a
  // record whose contents no longer match its hash.
  ASSERT_TRUE(QdValueInterAndRelease(SetOf({3}), &found));
  EXPECT_EQ(IndicesOf(static_cast<QdSetRef>(found.get())), (Indices{3}));
  QdValueRelease(changing);
}

}  // namespace
