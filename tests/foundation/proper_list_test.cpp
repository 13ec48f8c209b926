// Proper lists: changes, growth, copy on write and interning, search, sorting, conversion,
// foreign contents and the value-core steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/proper_list.h"
#include "foundation/value_intern.h"
#include "tests/support/value_text.h"

namespace {

// Exercises the proper list through its public calls, with a few looks at its record's capacity
// field. The helpers build lists from string literals and turn a list back into plain texts, so
// that a test changes a list and then compares the whole contents at once. Ownership follows one
// pattern: create, copy and pop calls hand the caller a reference, which a QdAutoRef or an
// explicit release gives back, while fetch calls only lend one. Comparing string elements by
// address relies on Str yielding the same object for equal text.
QdStringRef Str(const char *text) {
  return QdSTR(text);
}

// The texts of the elements (strings as they are, other values by their descriptions).
std::vector<std::string> Texts(QdProperListRef list) {
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < QdProperListGetLength(list); ++i) {
    QdValueRef element = QdProperListFetchElementAtIndex(list, i);
    // A string's description is wrapped in quotes, so strings are read directly and the expected
    // texts can be written without them.
    texts.push_back(QdValueGetTypeCode(element) == kQdValueTypeCodeString
                        ? QdStringGetCString(static_cast<QdStringRef>(element))
                        : QdTestDescription(element));
  }
  return texts;
}

// A new mutable list of interned strings.
QdProperListRef MutableOf(std::initializer_list<const char *> texts) {
  // The reference passes to the caller, who has to release it or hand it to a QdAutoRef. EXPECT is
  // used because a fatal ASSERT returns without a value and so cannot stand in a function that
  // returns one.
  QdProperListRef list = nullptr;
  EXPECT_TRUE(QdProperListCreateMutable(&list));
  for (const char *text : texts) EXPECT_TRUE(QdProperListPushElementOntoBack(list, Str(text)));
  return list;
}

// A new immutable list of interned strings.
QdProperListRef ListOf(std::initializer_list<const char *> texts) {
  // The vector serves only as the argument array; the list is built from its slots and outlives
  // it.
  std::vector<QdValueRef> elements;
  for (const char *text : texts) elements.push_back(Str(text));
  QdProperListRef list = nullptr;
  EXPECT_TRUE(QdProperListCreate(elements.data(), uint32_t(elements.size()), &list));
  return list;
}

using Strings = std::vector<std::string>;

TEST(ProperListTest, PushInsertAndPop) {
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreateMutable(&list));
  EXPECT_TRUE(QdProperListIsMutable(list));
  EXPECT_TRUE(QdProperListIsEmpty(list));
  ASSERT_TRUE(QdProperListPushElementOntoBack(list, Str("b")));
  ASSERT_TRUE(QdProperListPushElementOntoFront(list, Str("a")));
  // Index 2 equals the length of [a, b], so inserting there is the same as appending.
  ASSERT_TRUE(QdProperListInsertElement(list, Str("end"), 2));
  QdValueRef middle[] = {Str("m1"), Str("m2")};
  // The pair goes in before the element now at index 1 and keeps its own order: [a, b, end]
  // becomes [a, m1, m2, b, end].
  ASSERT_TRUE(QdProperListInsertElements(list, middle, 2, 1));
  QdValueRef front[] = {Str("f1"), Str("f2")};
  // The block is inserted as a whole, not pushed one by one, so f1 stays ahead of f2.
  ASSERT_TRUE(QdProperListPushElementsOntoFront(list, front, 2));
  QdValueRef back[] = {Str("z")};
  ASSERT_TRUE(QdProperListPushElementsOntoBack(list, back, 1));
  EXPECT_EQ(Texts(list), (Strings{"f1", "f2", "a", "m1", "m2", "b", "end", "z"}));
  EXPECT_EQ(std::string(QdStringGetCString(static_cast<QdStringRef>(QdProperListFetchHead(list)))),
            "f1");
  EXPECT_EQ(QdProperListFetchTail(list), static_cast<QdValueRef>(Str("z")));
  // The list has eight elements, so index 8 is the first one out of range. Reading past the end
  // yields kQdNull instead of failing, and the largest index does the same.
  EXPECT_EQ(QdProperListFetchElementAtIndex(list, 8), kQdNull);
  EXPECT_EQ(QdProperListFetchElementAtIndex(list, UINT32_MAX), kQdNull);

  // A popped element passes the list's reference to the caller.
  QdStringRef owned;
  ASSERT_TRUE(QdStringFormat(&owned, "popped"));
  ASSERT_TRUE(QdProperListPushElementOntoBack(list, owned));
  // One reference belongs to this test and one to the list.
  EXPECT_EQ(QdValueGetRetainCount(owned), 2u);
  QdValueRef popped = nullptr;
  ASSERT_TRUE(QdProperListPopBack(list, &popped));
  EXPECT_EQ(popped, owned);
  // Still two, because the list's reference moved to popped without a retain or a release. Both
  // names therefore need their own release below.
  EXPECT_EQ(QdValueGetRetainCount(owned), 2u);
  QdValueRelease(popped);
  QdValueRelease(owned);

  ASSERT_TRUE(QdProperListPopFront(list, &popped));
  EXPECT_EQ(popped, static_cast<QdValueRef>(Str("f1")));
  QdValueRelease(popped);
  // The list is now [f2, a, m1, m2, b, end, z]. Removing index 2 takes out m1, and removing two
  // from index 0 then takes f2 and a.
  ASSERT_TRUE(QdProperListRemoveElement(list, 2));
  ASSERT_TRUE(QdProperListRemoveElements(list, 0, 2));
  EXPECT_EQ(Texts(list), (Strings{"m2", "b", "end", "z"}));
  ASSERT_TRUE(QdProperListReverse(list));
  EXPECT_EQ(Texts(list), (Strings{"z", "end", "b", "m2"}));
  // Removing the full length in one call is a valid range and leaves an empty, still usable list.
  ASSERT_TRUE(QdProperListRemoveElements(list, 0, 4));
  EXPECT_TRUE(QdProperListIsEmpty(list));
}

TEST(ProperListTest, GrowsGeometricallyAndShrinksAfterRemovals) {
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreateMutable(&list));
  // Starting from 0 means the first allocation is counted as a reallocation too.
  uint32_t reallocations = 0, capacity = 0;
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(QdProperListPushElementOntoBack(list, kQdTrue));
    if (list->capacity != capacity) ++reallocations;
    capacity = list->capacity;
  }
  EXPECT_EQ(QdProperListGetLength(list), 10000u);
  // The bound separates growth by a factor from growth by a fixed step: doubling from 1 passes
  // 10000 after 15 capacities, while adding one slot per push would change the capacity 10000
  // times.
  EXPECT_LE(reallocations, 20u);
  // Removes from the middle and keeps the first 10 and the last 10 elements. The capacity has to
  // follow the length down, or 20 elements would go on holding room for 10000.
  ASSERT_TRUE(QdProperListRemoveElements(list, 10, 9980));
  EXPECT_EQ(QdProperListGetLength(list), 20u);
  EXPECT_LT(list->capacity, 100u);
  QdValueRef popped;
  while (!QdProperListIsEmpty(list)) {
    ASSERT_TRUE(QdProperListPopFront(list, &popped));
    QdValueRelease(popped);
  }
  // Popping the last element gives the storage back entirely, not just down to some minimum.
  EXPECT_EQ(list->capacity, 0u);
}

TEST(ProperListTest, CreateWithNoElementsIsANewEmptyList) {
  QdAutoRef<QdProperListRef> empty;
  // A null element pointer is accepted when the count is 0.
  ASSERT_TRUE(QdProperListCreate(nullptr, 0, &empty));
  // The new list is a separate object from the shared empty constant, yet equal to it and with the
  // same hash, so code must compare by value to detect emptiness.
  EXPECT_NE(empty.get(), kQdEmptyProperList);
  EXPECT_FALSE(QdProperListIsMutable(empty));
  EXPECT_TRUE(QdValueIsEqualTo(empty, kQdEmptyProperList));
  EXPECT_EQ(QdValueHash(empty), QdValueHash(kQdEmptyProperList));
  EXPECT_EQ(QdTestDescription(empty), "[]");
}

TEST(ProperListTest, CreateWithElementsAndReleaseTakesOverTheArray) {
  void *block;
  // The block comes from QdMemoryNew because the list takes it over as its own storage; a stack or
  // vector buffer could not be passed here.
  ASSERT_TRUE(QdMemoryNew(2 * sizeof(QdValueRef), &block));
  QdValueRef *elements = static_cast<QdValueRef *>(block);
  ASSERT_TRUE(QdStringFormat(reinterpret_cast<QdStringRef *>(&elements[0]), "x"));
  // Each slot must bring a reference of its own. The new string already has one from its creation,
  // while the constant needs a retain.
  elements[1] = QdValueRetain(kQdTrue);
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreateWithElementsAndRelease(elements, 2, &list));
  EXPECT_FALSE(QdProperListIsMutable(list));
  EXPECT_EQ(Texts(list), (Strings{"x", "true"}));
  // A count of 1 shows that the list adopted the string's reference and did not add a second one.
  EXPECT_EQ(QdValueGetRetainCount(QdProperListFetchHead(list)), 1u);
}

// The destroy step of the watched element records what the list held at that moment.
struct Watch {
  // Borrowed, not retained; it is valid only while the list of the current loop pass is alive.
  QdProperListRef list;
  uint32_t length_at_destroy;
  bool list_still_held_it;
};
// Global because the destroy callback receives nothing but the value and has no context argument
// to carry the list.
Watch gWatch;

// Runs in the middle of a removal and reads the list from there, so the list must already be
// consistent, with its new length and without the dying element, before it releases what it
// removed.
void DestroyWatched(QdValueRef value) {
  gWatch.length_at_destroy = QdProperListGetLength(gWatch.list);
  for (uint32_t i = 0; i < QdProperListGetLength(gWatch.list); ++i)
    if (QdProperListFetchElementAtIndex(gWatch.list, i) == value) gWatch.list_still_held_it = true;
}

TEST(ProperListTest, RemovedElementsAreReleasedAfterTheListDropsThem) {
  QdValueCustomCallbacks callbacks = {};
  callbacks.destroy = DestroyWatched;
  QdAutoRef<QdTypeInfoRef> type;
  ASSERT_TRUE(QdCustomTypeInfoCreate(kQdNullTypeInfo, &callbacks, &type));
  for (uint32_t extra : {0u, 40u}) {  // without and with shrinking the element array
    QdAutoRef<QdProperListRef> list;
    ASSERT_TRUE(QdProperListCreateMutable(&list));
    for (uint32_t i = 0; i < extra; ++i)
      ASSERT_TRUE(QdProperListPushElementOntoBack(list, kQdTrue));
    QdCustomValueRef watched;
    ASSERT_TRUE(QdValueCreateCustom(type, 0, &watched));
    ASSERT_TRUE(QdProperListPushElementOntoFront(list, watched));
    ASSERT_TRUE(QdProperListPushElementOntoFront(list, kQdFalse));
    // Leaves the list with the only reference, so that the removal below is what destroys the
    // element.
    QdValueRelease(watched);
    // UINT32_MAX is a length the list cannot have here, so the length check below also fails if
    // the destroy callback did not run.
    gWatch = {list, UINT32_MAX, false};
    // The watched element sits at index 1, behind false, so both ranges cover it. With no extras
    // the list goes from 2 elements to 0; with 40 extras it goes from 42 to 12.
    ASSERT_TRUE(QdProperListRemoveElements(list, 0, extra == 0 ? 2 : 30));
    EXPECT_EQ(gWatch.length_at_destroy, extra == 0 ? 0u : extra + 2 - 30) << extra;
    EXPECT_FALSE(gWatch.list_still_held_it);
  }
}

TEST(ProperListTest, CopiesShareUntilTheFirstChange) {
  QdAutoRef<QdProperListRef> source;
  source.reset(ListOf({"a", "b"}));
  QdAutoRef<QdProperListRef> changed;
  ASSERT_TRUE(QdProperListMutableCopy(source, &changed));
  // The first change has to give the copy an element array of its own, otherwise the push would
  // show up in source as well.
  ASSERT_TRUE(QdProperListPushElementOntoBack(changed, Str("c")));
  EXPECT_EQ(Texts(source), (Strings{"a", "b"}));
  EXPECT_EQ(Texts(changed), (Strings{"a", "b", "c"}));

  // A copy of a mutable list keeps its elements when the list changes later.
  QdAutoRef<QdProperListRef> frozen;
  // The opposite direction: here the original is changed after the copy, and the immutable copy
  // must keep the three elements it was made with.
  ASSERT_TRUE(QdProperListCopy(changed, &frozen));
  EXPECT_FALSE(QdProperListIsMutable(frozen));
  QdValueRef popped;
  ASSERT_TRUE(QdProperListPopFront(changed, &popped));
  QdValueRelease(popped);
  EXPECT_EQ(Texts(frozen), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Texts(changed), (Strings{"b", "c"}));
}

// The element array read at once: an unchanged mutable copy reads the elements it shares, a
// changed one its own, and the empty list none.
TEST(ProperListTest, ElementsAreReadThroughASharedCopy) {
  QdAutoRef<QdProperListRef> source;
  source.reset(ListOf({"a", "b"}));
  QdAutoRef<QdProperListRef> copy;
  ASSERT_TRUE(QdProperListMutableCopy(source, &copy));
  uint32_t length = 0;
  const QdValueRef *shared = QdProperListGetElements(copy, &length);
  ASSERT_EQ(length, 2u);
  // Equal addresses prove that the mutable copy has not duplicated the elements yet.
  EXPECT_EQ(shared, QdProperListGetElements(source, &length));
  EXPECT_EQ(shared[1], Str("b"));
  ASSERT_TRUE(QdProperListPushElementOntoBack(copy, Str("c")));
  // The pointer has to be fetched again after a change. The earlier one still belongs to source
  // and does not show the pushed element.
  const QdValueRef *own = QdProperListGetElements(copy, &length);
  ASSERT_EQ(length, 3u);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own[2], Str("c"));
  // Only the length matters here; it must be overwritten with 0, since it still holds 3 from the
  // call before.
  QdProperListGetElements(kQdEmptyProperList, &length);
  EXPECT_EQ(length, 0u);
}

TEST(ProperListTest, CopyMakesMutableElementsImmutable) {
  QdAutoRef<QdProperListRef> outer;
  ASSERT_TRUE(QdProperListCreateMutable(&outer));
  QdProperListRef inner = MutableOf({"x"});
  ASSERT_TRUE(QdProperListPushElementOntoBack(outer, inner));
  // The outer list keeps the inner one alive from here on.
  QdValueRelease(inner);
  QdAutoRef<QdProperListRef> copy;
  ASSERT_TRUE(QdProperListCopy(outer, &copy));
  auto element = static_cast<QdProperListRef>(QdProperListFetchHead(copy));
  // Copying goes one level deeper than the list itself. If the mutable inner list were shared as
  // it is, a later change to it would alter the contents of an immutable copy.
  EXPECT_FALSE(QdProperListIsMutable(element));
  EXPECT_EQ(QdTestDescription(copy), "[[\"x\"]]");
}

TEST(ProperListTest, CopyAndReleaseOfASoleReferenceChangesTheFlagInPlace) {
  QdProperListRef list = MutableOf({"a"});
  QdProperListRef frozen;
  // The call consumes the reference passed in. As nobody else holds one, the record can be frozen
  // where it is, without a copy.
  ASSERT_TRUE(QdProperListCopyAndRelease(list, &frozen));
  EXPECT_EQ(frozen, list);
  EXPECT_FALSE(QdProperListIsMutable(frozen));
  QdProperListRef thawed;
  ASSERT_TRUE(QdProperListMutableCopyAndRelease(frozen, &thawed));
  EXPECT_EQ(thawed, list);
  EXPECT_TRUE(QdProperListIsMutable(thawed));
  // The three names stand for one object with one reference, so there is a single release.
  QdValueRelease(thawed);
}

// The table is shared by the whole process, so callers compare the count with a baseline taken
// first and not with a fixed number.
uint32_t InternedCount() {
  QdValueInternStatistics statistics;
  QdValueInternGetStatistics(&statistics);
  return statistics.live_count;
}

// An immutable list of count copies of true; its hash is its length.
QdProperListRef Trues(uint32_t count) {
  std::vector<QdValueRef> elements(count, kQdTrue);
  QdProperListRef list = nullptr;
  EXPECT_TRUE(QdProperListCreate(elements.data(), count, &list));
  return list;
}

// The uniquing table finds an interned record by its hash, so the record must keep its
// elements until it is destroyed and removed from the table. (A long list is used so that an
// emptied record's hash would probe far from where the record sits.)
TEST(ProperListTest, InternedListIsNeverChangedInPlace) {
  uint32_t baseline = InternedCount();
  QdProperListRef unique;
  ASSERT_TRUE(QdValueInterAndRelease(Trues(37), reinterpret_cast<QdValueRef *>(&unique)));
  // The table does not hold a counted reference of its own: the only one is the caller's, and the
  // record can therefore go away when that is released.
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  EXPECT_EQ(InternedCount(), baseline + 1);
  // Kept for comparing addresses only. The reference in unique is given up by the next call, and
  // the record is gone after the first change.
  QdValueRef record = unique;

  // The sole reference to an interned list still gets a mutable copy; the copy's first change
  // drops the interned record, which leaves the table.
  QdProperListRef changing;
  ASSERT_TRUE(QdProperListMutableCopyAndRelease(unique, &changing));
  // Unlike an ordinary list with a sole reference, an interned one must not have its flag switched
  // in place, so a different object comes back.
  EXPECT_NE(static_cast<QdValueRef>(changing), record);
  EXPECT_TRUE(QdProperListIsMutable(changing));
  ASSERT_TRUE(QdProperListPushElementOntoBack(changing, kQdFalse));
  EXPECT_EQ(QdProperListGetLength(changing), 38u);
  EXPECT_EQ(InternedCount(), baseline);

  QdAutoRef<QdValueRef> found;
  // Interning equal contents again must yield a list of 37, not the changed one of 38, which would
  // happen if a stale entry had stayed in the table.
  ASSERT_TRUE(QdValueInterAndRelease(Trues(37), &found));
  EXPECT_EQ(QdProperListGetLength(static_cast<QdProperListRef>(found.get())), 37u);
  QdValueRelease(changing);
}

TEST(ProperListTest, AppendAndInsertLists) {
  QdAutoRef<QdProperListRef> list;
  list.reset(MutableOf({"a", "b"}));
  // Source and destination are the same list, so the number of elements to copy must be the length
  // before growth, here 2, and the source must be read correctly even if the array moves.
  ASSERT_TRUE(QdProperListAppendList(list, list));
  EXPECT_EQ(Texts(list), (Strings{"a", "b", "a", "b"}));
  QdAutoRef<QdProperListRef> other;
  other.reset(ListOf({"x", "y"}));
  ASSERT_TRUE(QdProperListInsertList(list, other, 1));
  EXPECT_EQ(Texts(list), (Strings{"a", "x", "y", "b", "a", "b"}));
  // Index 6 is the current length, so the list is appended to itself and doubles to 12.
  ASSERT_TRUE(QdProperListInsertList(list, list, 6));
  EXPECT_EQ(QdProperListGetLength(list), 12u);
  // An indirect source is read through its shared list.
  QdAutoRef<QdProperListRef> indirect;
  ASSERT_TRUE(QdProperListMutableCopy(other, &indirect));
  ASSERT_TRUE(QdProperListAppendList(indirect, other));
  EXPECT_EQ(Texts(indirect), (Strings{"x", "y", "x", "y"}));
}

// Results are offsets from the start of the range, not list indexes. The range (1, 3) covers
// indexes 1 to 3, finds "a" at index 2 and reports 1. Ranges are cut to the list: (4, 10) covers
// just index 4, and (9, 1) covers nothing. The range (3, UINT32_MAX) would wrap if offset and
// length were simply added in 32 bits, yet it must still find index 4 and report 1.
TEST(ProperListTest, ElementSearch) {
  QdAutoRef<QdProperListRef> list;
  list.reset(ListOf({"a", "b", "a", "c", "a"}));
  struct Case {
    bool last;
    const char *element;
    QdRange range;
    bool found;
    uint32_t offset;
  } cases[] = {
      {false, "a", kQdRangeAll, true, 0},
      {true, "a", kQdRangeAll, true, 4},
      {false, "a", QdRangeMake(1, 3), true, 1},
      {true, "a", QdRangeMake(0, 4), true, 2},
      {false, "c", QdRangeMake(4, 10), false, 0},
      {false, "z", kQdRangeAll, false, 0},
      {false, "a", QdRangeMake(9, 1), false, 0},
      {true, "b", QdRangeMake(1, 1), true, 0},
      {false, "a", QdRangeMake(3, UINT32_MAX), true, 1},
  };
  for (const Case &c : cases) {
    // A marker value that is not a possible result, to show that a failed search leaves the
    // caller's variable untouched.
    uint32_t offset = 77;
    bool found =
        c.last ? QdProperListLastIndexOfElementInRange(list, Str(c.element), c.range, &offset)
               : QdProperListFirstIndexOfElementInRange(list, Str(c.element), c.range, &offset);
    EXPECT_EQ(found, c.found) << c.element << " " << c.range.offset;
    EXPECT_EQ(offset, c.found ? c.offset : 77u) << c.element << " " << c.range.offset;
  }
  uint32_t offset;
  ASSERT_TRUE(QdProperListFirstIndexOfElement(list, Str("a"), 1, &offset));
  EXPECT_EQ(offset, 1u);  // index 2, counted from index 1
}

TEST(ProperListTest, SublistSearch) {
  QdValueRef numbers[5];
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(QdNumberCreateWithInteger(i < 3 ? i + 1 : i - 1,
                                          reinterpret_cast<QdNumberRef *>(&numbers[i])));
  QdAutoRef<QdProperListRef> list, needle, empty;
  ASSERT_TRUE(QdProperListCreate(numbers, 5, &list));        // [1, 2, 3, 2, 3]
  ASSERT_TRUE(QdProperListCreate(numbers + 1, 2, &needle));  // [2, 3]
  ASSERT_TRUE(QdProperListCreate(nullptr, 0, &empty));
  // The lists hold their own references to the numbers, so the creating ones can go.
  for (QdValueRef number : numbers) QdValueRelease(number);

  uint32_t offset = 0;
  // The range covers indexes 2 to 4, that is [3, 2, 3]. The needle starts at index 3, which is
  // offset 1 within the range.
  ASSERT_TRUE(QdProperListFirstOffsetOfListInRange(list, needle, QdRangeMake(2, 3), &offset));
  EXPECT_EQ(offset, 1u);
  ASSERT_TRUE(QdProperListFirstOffsetOfListInRange(list, needle, kQdRangeAll, &offset));
  EXPECT_EQ(offset, 1u);
  ASSERT_TRUE(QdProperListLastOffsetOfListInRange(list, needle, kQdRangeAll, &offset));
  EXPECT_EQ(offset, 3u);
  // The match has to lie wholly inside the range. The one at index 3 would need index 4, which (0,
  // 4) excludes, so the earlier one at index 1 is reported.
  ASSERT_TRUE(QdProperListLastOffsetOfListInRange(list, needle, QdRangeMake(0, 4), &offset));
  EXPECT_EQ(offset, 1u);
  ASSERT_TRUE(QdProperListFirstOffsetOfList(list, needle, 2, &offset));
  EXPECT_EQ(offset, 1u);
  offset = 77;
  // A range of one element is too short for a needle of two.
  EXPECT_FALSE(QdProperListFirstOffsetOfListInRange(list, needle, QdRangeMake(2, 1), &offset));
  // Searching for an empty list finds nothing, although every list begins and ends with it
  // according to the checks below. Code that uses a search as a prefix test must handle the empty
  // case itself.
  EXPECT_FALSE(QdProperListFirstOffsetOfListInRange(list, empty, kQdRangeAll, &offset));
  EXPECT_FALSE(QdProperListLastOffsetOfListInRange(list, empty, kQdRangeAll, &offset));
  // From index 1 only four elements remain, fewer than the five being looked for.
  EXPECT_FALSE(QdProperListFirstOffsetOfListInRange(list, list, QdRangeMake(1, 9), &offset));
  EXPECT_EQ(offset, 77u);

  EXPECT_TRUE(QdProperListBeginsWithList(list, empty));
  EXPECT_TRUE(QdProperListEndsWithList(list, empty));
  EXPECT_TRUE(QdProperListEndsWithList(list, needle));
  EXPECT_FALSE(QdProperListBeginsWithList(list, needle));
  EXPECT_FALSE(QdProperListBeginsWithList(needle, list));
  EXPECT_TRUE(QdProperListBeginsWithList(list, list));

  QdAutoRef<QdProperListRef> sub;
  // The length of 100 is cut to the two elements that exist from index 3 on, which gives [2, 3].
  ASSERT_TRUE(QdProperListCopySublist(list, QdRangeMake(3, 100), &sub));
  EXPECT_TRUE(QdProperListIsEqualTo(sub, needle));
  EXPECT_FALSE(QdProperListIsMutable(sub));
}

TEST(ProperListTest, TypeQueries) {
  QdAutoRef<QdProperListRef> empty, strings, mixed;
  ASSERT_TRUE(QdProperListCreate(nullptr, 0, &empty));
  strings.reset(ListOf({"a", "b"}));
  QdValueRef elements[] = {kQdOne, Str("a")};
  ASSERT_TRUE(QdProperListCreate(elements, 2, &mixed));
  uint32_t code = 99;
  EXPECT_TRUE(QdProperListIsHomogeneous(empty, &code));
  // An empty list counts as homogeneous but has no element type to report, so the code is set to
  // 0.
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(QdProperListIsHomogeneous(strings, &code));
  EXPECT_EQ(code, uint32_t(kQdValueTypeCodeString));
  code = 99;
  EXPECT_FALSE(QdProperListIsHomogeneous(mixed, &code));
  // On a mixed list the output is left as it was, so it means something only when the call returns
  // true.
  EXPECT_EQ(code, 99u);
  // With no elements to contradict it, an empty list passes for the type asked about.
  EXPECT_TRUE(QdProperListIsListOfType(empty, kQdValueTypeCodeNumber));
  EXPECT_TRUE(QdProperListIsListOfType(strings, kQdValueTypeCodeString));
  EXPECT_FALSE(QdProperListIsListOfType(mixed, kQdValueTypeCodeNumber));
}

// Orders by the first character only, so "1a" and "1b" are equal.
int32_t CompareFirstChar(void *context, QdValueRef left, QdValueRef right) {
  ++*static_cast<int *>(context);
  return int32_t(QdStringGetCharAtIndex(static_cast<QdStringRef>(left), 0)) -
         int32_t(QdStringGetCharAtIndex(static_cast<QdStringRef>(right), 0));
}

// A descending sort is not an ascending one reversed: that would put 1b before 1a, while stability
// keeps 1a first in both directions.
TEST(ProperListTest, StableSortKeepsEqualElementsInOrderBothWays) {
  for (bool descending : {false, true}) {
    QdAutoRef<QdProperListRef> list;
    list.reset(MutableOf({"3", "1a", "2", "1b"}));
    int calls = 0;
    ASSERT_TRUE(QdProperListStableSort(list, descending, CompareFirstChar, &calls));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(Texts(list),
              descending ? (Strings{"3", "2", "1a", "1b"}) : (Strings{"1a", "1b", "2", "3"}));
  }
}

TEST(ProperListTest, StableSortAgreesWithAReferenceOnManyTies) {
  // Keys 0-9 with a sequence number after them; only the key takes part in the comparison.
  std::vector<std::string> texts;
  // 7919 leaves 9 when divided by 10, so the keys run 0, 9, 8 down to 1 and repeat, giving 30 ties
  // for each of the ten keys. Keys are a single digit, so the first character is the whole key.
  for (int i = 0; i < 300; ++i)
    texts.push_back(std::to_string((i * 7919) % 10) + "-" + std::to_string(i));
  for (bool descending : {false, true}) {
    QdAutoRef<QdProperListRef> list;
    ASSERT_TRUE(QdProperListCreateMutable(&list));
    for (const std::string &text : texts) {
      QdStringRef string;
      ASSERT_TRUE(QdStringCreateWithCString(text.c_str(), &string));
      ASSERT_TRUE(QdProperListPushElementOntoBack(list, string));
      QdValueRelease(string);
    }
    // Sorting a shared list thaws it first.
    QdAutoRef<QdProperListRef> before;
    // The copy must come before the sort, and its order is checked afterwards to show that sorting
    // did not move elements in the shared array.
    ASSERT_TRUE(QdProperListCopy(list, &before));
    int calls = 0;
    ASSERT_TRUE(QdProperListStableSort(list, descending, CompareFirstChar, &calls));
    std::vector<std::string> expected = texts;
    // The reference uses a strict comparison in both directions, so ties count as equal and keep
    // their order, as the list's sort must do.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const std::string &a, const std::string &b) {
                       return descending ? a[0] > b[0] : a[0] < b[0];
                     });
    EXPECT_EQ(Texts(list), expected);
    EXPECT_EQ(Texts(before), texts);
  }
}

// Receives the addresses of two array slots, as with qsort, and not the values themselves, hence
// the extra dereference.
int CompareSlots(const void *left, const void *right) {
  return QdStringCompareTo(*static_cast<const QdStringRef *>(left),
                           *static_cast<const QdStringRef *>(right), kQdStringOptionCompareExact);
}

TEST(ProperListTest, QuicksortOrdersBothWays) {
  for (bool descending : {false, true}) {
    QdAutoRef<QdProperListRef> list;
    // The letters are all different, so the expected order does not depend on how the sort treats
    // equal elements.
    list.reset(MutableOf({"d", "a", "c", "b", "e"}));
    ASSERT_TRUE(QdProperListSort(list, descending, CompareSlots));
    EXPECT_EQ(Texts(list),
              descending ? (Strings{"e", "d", "c", "b", "a"}) : (Strings{"a", "b", "c", "d", "e"}));
  }
}

TEST(ProperListTest, IterateApplyAndMap) {
  QdAutoRef<QdProperListRef> list;
  list.reset(ListOf({"a", "b", "c"}));
  // Iteration has to begin with 0; the call keeps its position in this variable from one step to
  // the next.
  uintptr_t iterator = 0;
  QdValueRef element;
  Strings seen;
  while (QdProperListIterate(list, &iterator, &element)) seen.push_back(QdTestDescription(element));
  EXPECT_EQ(seen, (Strings{"\"a\"", "\"b\"", "\"c\""}));

  seen.clear();
  // Returning false stops the walk. The value is recorded before the check, so "b" is still seen
  // and "c" is not. The lambda captures nothing and receives its output vector through the
  // context.
  auto collect_until_b = [](void *context, QdValueRef value) {
    static_cast<Strings *>(context)->push_back(QdTestDescription(value));
    return value != Str("b");
  };
  EXPECT_FALSE(QdProperListApply(list, collect_until_b, &seen));
  EXPECT_EQ(seen, (Strings{"\"a\"", "\"b\""}));

  auto doubled = [](void *, QdValueRef value, QdValueRef *r_value) {
    // The callback creates a new string and hands its reference over through r_value, so it does
    // not release it here.
    return QdStringFormat(reinterpret_cast<QdStringRef *>(r_value), "%@%@", value, value);
  };
  QdAutoRef<QdProperListRef> mapped;
  ASSERT_TRUE(QdProperListMap(list, doubled, &mapped, nullptr));
  EXPECT_EQ(Texts(mapped), (Strings{"aa", "bb", "cc"}));
  EXPECT_FALSE(QdProperListIsMutable(mapped));

  // A failing callback releases what was made so far (the leak checker watches this).
  auto fails_at_c = [](void *, QdValueRef value, QdValueRef *r_value) {
    // By the time "c" is refused, "a!" and "b!" have already been created, so the failure path has
    // something to release. The result pointer must stay null.
    if (value == Str("c")) return false;
    return QdStringFormat(reinterpret_cast<QdStringRef *>(r_value), "%@!", value);
  };
  QdProperListRef never = nullptr;
  EXPECT_FALSE(QdProperListMap(list, fails_at_c, &never, nullptr));
  EXPECT_EQ(never, nullptr);
}

TEST(ProperListTest, ConvertToArrayUsesKeysFromOne) {
  QdAutoRef<QdProperListRef> list;
  list.reset(ListOf({"x", "y"}));
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdProperListConvertToArray(list, &array));
  EXPECT_FALSE(QdArrayIsMutable(array));
  EXPECT_EQ(QdArrayGetCount(array), 2u);
  QdValueRef value;
  // Keys start at 1, so list index 0 is found under key 1 and index 1 under key 2. The fetched
  // values are borrowed and not released.
  ASSERT_TRUE(QdArrayFetchValueAtIndex(array, 1, &value));
  EXPECT_EQ(value, static_cast<QdValueRef>(Str("x")));
  ASSERT_TRUE(QdArrayFetchValueAtIndex(array, 2, &value));
  EXPECT_EQ(value, static_cast<QdValueRef>(Str("y")));
}

TEST(ProperListTest, EqualityHashAndDescription) {
  QdAutoRef<QdProperListRef> a, b, c;
  a.reset(ListOf({"p", "q"}));
  b.reset(MutableOf({"p", "q"}));
  c.reset(ListOf({"p", "r"}));
  // Mutability takes no part in equality or hashing; only the elements count.
  EXPECT_TRUE(QdValueIsEqualTo(a, b));
  EXPECT_EQ(QdValueHash(a), QdValueHash(b));
  EXPECT_FALSE(QdValueIsEqualTo(a, c));
  QdValueRef elements[] = {kQdOne, Str("a"), kQdTrue};
  QdAutoRef<QdProperListRef> mixed;
  ASSERT_TRUE(QdProperListCreate(elements, 3, &mixed));
  EXPECT_EQ(QdTestDescription(mixed), "[1, \"a\", true]");
  EXPECT_EQ(QdTestDescription(kQdEmptyProperList), "[]");

  // The generic copy of a mutable list is an equal immutable one.
  QdAutoRef<QdValueRef> copy;
  ASSERT_TRUE(QdValueCopy(b, &copy));
  EXPECT_FALSE(QdProperListIsMutable(static_cast<QdProperListRef>(copy.get())));
  EXPECT_TRUE(QdValueIsEqualTo(copy, a));
}

TEST(ProperListTest, ForeignContentsRoundTrip) {
  // The last number does not fit a signed 32-bit integer, so the round trip also fails if a value
  // is handled as signed on the way.
  const uint32_t numbers[] = {7, 0, 4000000000u};
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdProperListCreateWithForeignValues(kQdUInt32TypeInfo, numbers, 3, &list));
  EXPECT_FALSE(QdProperListIsMutable(list));
  ASSERT_EQ(QdProperListGetLength(list), 3u);

  void *contents = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdProperListConvertToForeignValues(list, kQdUInt32TypeInfo, &contents, &count));
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(memcmp(contents, numbers, sizeof(numbers)), 0);
  // The converted block belongs to the caller, who has to free it.
  QdMemoryDelete(contents);

  // A foreign value of the type itself is copied byte for byte.
  uint32_t raw = 12345;
  QdAutoRef<QdForeignValueRef> foreign;
  ASSERT_TRUE(QdForeignValueCreate(kQdUInt32TypeInfo, &raw, &foreign));
  QdValueRef one[] = {foreign};
  QdAutoRef<QdProperListRef> single;
  ASSERT_TRUE(QdProperListCreate(one, 1, &single));
  ASSERT_TRUE(QdProperListConvertToForeignValues(single, kQdUInt32TypeInfo, &contents, &count));
  EXPECT_EQ(*static_cast<uint32_t *>(contents), 12345u);
  QdMemoryDelete(contents);

  // Any other element fails without an error of the list's own.
  QdAutoRef<QdProperListRef> strings;
  strings.reset(ListOf({"nope"}));
  contents = nullptr;
  // Conversion is all or nothing: a string cannot become an unsigned integer, so the call returns
  // false, leaves contents null and raises no pending error. The return value is the only sign of
  // this failure.
  EXPECT_FALSE(QdProperListConvertToForeignValues(strings, kQdUInt32TypeInfo, &contents, &count));
  EXPECT_EQ(contents, nullptr);
  EXPECT_FALSE(QdErrorIsPending());

  // An empty list is a success with a count of 0, not a failure, so callers must check the count
  // before reading the contents.
  ASSERT_TRUE(
      QdProperListConvertToForeignValues(kQdEmptyProperList, kQdUInt32TypeInfo, &contents, &count));
  EXPECT_EQ(count, 0u);
  QdMemoryDelete(contents);
}

}  // namespace
