// Data values: creation, copy on write, editing, search and the value-core steps.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/foundation.h"

namespace {

// Returns a reference that the caller must release. Empty input gives the shared empty value, as
// the first test checks.
QdDataRef Make(std::string_view bytes) {
  QdDataRef data = nullptr;
  EXPECT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), &data));
  return data;
}

// Hands Make's reference to the copy call, so just the returned value is left to release.
QdDataRef MakeMutable(std::string_view bytes) {
  QdDataRef data = Make(bytes);
  QdDataRef copy = nullptr;
  EXPECT_TRUE(QdDataMutableCopyAndRelease(data, &copy));
  return copy;
}

std::string Bytes(QdDataRef data) {
  const uint8_t *bytes = QdDataGetBytePtr(data);
  uint32_t length = QdDataGetLength(data);
  // The length decides first, so the byte pointer of an empty value is never passed to
  // std::string.
  return length == 0 ? std::string() : std::string(reinterpret_cast<const char *>(bytes), length);
}

TEST(DataTest, EmptyCreationsGiveTheSharedEmptyValue) {
  QdDataRef data = nullptr;
  // A length of zero gives the shared value even with a valid pointer, and below a null pointer
  // does so even with a length of 5.
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("abc"), 0, &data));
  EXPECT_EQ(data, kQdEmptyData);
  // Shared or not, the creation handed out a reference, so it is released like any other.
  QdValueRelease(data);
  ASSERT_TRUE(QdDataCreateWithBytes(nullptr, 5, &data));
  EXPECT_EQ(data, kQdEmptyData);
  QdValueRelease(data);

  QdDataRef first = Make("");
  QdDataRef both = nullptr;
  // The same value serves as both sources, and both are empty.
  ASSERT_TRUE(QdDataCreateWithData(&both, first, first));
  EXPECT_TRUE(QdDataIsEmpty(both));
  QdValueRelease(both);
  QdValueRelease(first);
}

TEST(DataTest, CreateWithDataJoinsBothValues) {
  QdDataRef first = Make("ab");
  QdDataRef second = MakeMutable("cde");
  QdDataRef both = nullptr;
  ASSERT_TRUE(QdDataCreateWithData(&both, first, second));
  EXPECT_EQ(Bytes(both), "abcde");
  // The joined value is immutable although one source is mutable.
  EXPECT_FALSE(QdDataIsMutable(both));
  QdValueRelease(both);
  QdValueRelease(second);
  QdValueRelease(first);
}

TEST(DataTest, CreateWithBytesAndReleaseTakesTheBlock) {
  void *block = nullptr;
  // The block comes from the library's allocator because the data value takes it over. The pointer
  // check below shows that no copy is made, and the test must not free the block itself.
  ASSERT_TRUE(QdMemoryAllocateCopy("xyz", 3, &block));
  QdDataRef data = nullptr;
  ASSERT_TRUE(QdDataCreateWithBytesAndRelease(static_cast<uint8_t *>(block), 3, &data));
  EXPECT_EQ(QdDataGetBytePtr(data), block);
  EXPECT_EQ(Bytes(data), "xyz");
  QdValueRelease(data);
}

TEST(DataTest, CreateMutableHasTheAskedLength) {
  QdDataRef data = nullptr;
  ASSERT_TRUE(QdDataCreateMutable(16, &data));
  EXPECT_TRUE(QdDataIsMutable(data));
  // The argument is a length and not just a capacity: all 16 bytes count at once, and index 15 can
  // be written without an append.
  EXPECT_EQ(QdDataGetLength(data), 16u);
  QdDataGetBytePtr(data)[15] = 7;
  EXPECT_EQ(QdDataGetByteAtIndex(data, 15), 7);
  QdValueRelease(data);
}

TEST(DataTest, CopyRangeClampsAndSharesSmallResults) {
  QdDataRef data = Make("abcdef");
  // Ranges reaching past the end are cut: {4, 100} leaves "ef". Two cases would wrap if offset and
  // length were added in 32 bits: 2 + UINT32_MAX gives 1, and (UINT32_MAX - 1) + 5 gives 3. They
  // must yield "cdef" and nothing.
  struct Case {
    QdRange range;
    const char *expected;
  } cases[] = {
      {{1, 3}, "bcd"}, {{4, 100}, "ef"}, {{2, UINT32_MAX}, "cdef"},   {{UINT32_MAX - 1, 5}, ""},
      {{6, 1}, ""},    {{3, 0}, ""},     {{0, UINT32_MAX}, "abcdef"},
  };
  for (const Case &c : cases) {
    QdDataRef copy = nullptr;
    ASSERT_TRUE(QdDataCopyRange(data, c.range, &copy));
    EXPECT_EQ(Bytes(copy), c.expected) << c.range.offset << "," << c.range.length;
    // An empty result must be the shared empty value itself, not merely a value of length zero.
    if (*c.expected == '\0') {
      EXPECT_EQ(copy, kQdEmptyData);
    }
    QdValueRelease(copy);
  }

  QdDataRef one = nullptr;
  QdDataRef again = nullptr;
  ASSERT_TRUE(QdDataCopyRange(data, QdRangeMake(1, 1), &one));
  ASSERT_TRUE(QdDataCopyRange(data, QdRangeMake(1, 1), &again));
  EXPECT_EQ(one, again);
  // One-byte results come from a table indexed by the byte, so two equal requests give the same
  // object. Offset 1 of "abcdef" is 'b'.
  EXPECT_EQ(one, kQdSingleByteData['b']);
  QdValueRelease(one);
  QdValueRelease(again);

  // The call below consumes one reference. This extra one keeps data alive, and the count of 1
  // afterwards proves that exactly one was dropped.
  QdValueRetain(data);
  ASSERT_TRUE(QdDataCopyRangeAndRelease(data, QdRangeMake(0, 2), &one));
  EXPECT_EQ(Bytes(one), "ab");
  EXPECT_EQ(QdValueGetRetainCount(data), 1u);
  QdValueRelease(one);
  QdValueRelease(data);
}

TEST(DataTest, EditingOperations) {
  struct Case {
    const char *name;
    const char *start;
    bool (*edit)(QdDataRef);
    const char *expected;
  } cases[] = {
      {"insert", "abcd",
       [](QdDataRef d) { return QdDataInsertBytes(d, 2, (const uint8_t *)"xy", 2); }, "abxycd"},
      {"insert past end", "ab",
       [](QdDataRef d) { return QdDataInsertBytes(d, 9, (const uint8_t *)"z", 1); }, "abz"},
      {"replace grows", "abcdef",
       [](QdDataRef d) {
         // The range covers "bc". Five bytes replace two, so the tail "def" moves from offset 3 to
         // offset 6.
         return QdDataReplaceBytes(d, QdRangeMake(1, 2), (const uint8_t *)"12345", 5);
       },
       "a12345def"},
      {"replace shrinks", "abcdefg",
       [](QdDataRef d) {
         // The range covers "bcdef". Two bytes replace five, so the tail "g" moves down from
         // offset 6 to offset 3.
         return QdDataReplaceBytes(d, QdRangeMake(1, 5), (const uint8_t *)"XY", 2);
       },
       "aXYg"},
      {"replace clamped", "abc",
       [](QdDataRef d) {
         // The length is cut to the single byte left after offset 2. An uncut sum of 2 +
         // UINT32_MAX would wrap to 1, before the start of the range.
         return QdDataReplaceBytes(d, QdRangeMake(2, UINT32_MAX), (const uint8_t *)"Z", 1);
       },
       "abZ"},
      {"remove", "abcdef", [](QdDataRef d) { return QdDataRemove(d, QdRangeMake(1, 3)); }, "aef"},
      {"remove all", "abc", [](QdDataRef d) { return QdDataRemove(d, kQdRangeAll); }, ""},
      {"append", "ab", [](QdDataRef d) { return QdDataAppendBytes(d, (const uint8_t *)"cd", 2); },
       "abcd"},
      {"append byte", "ab", [](QdDataRef d) { return QdDataAppendByte(d, 'c'); }, "abc"},
      {"prepend", "cd", [](QdDataRef d) { return QdDataPrependBytes(d, (const uint8_t *)"ab", 2); },
       "abcd"},
      {"prepend byte", "bc", [](QdDataRef d) { return QdDataPrependByte(d, 'a'); }, "abc"},
      {"reverse", "abcde", [](QdDataRef d) { return QdDataReverse(d); }, "edcba"},
      {"reverse empty", "", [](QdDataRef d) { return QdDataReverse(d); }, ""},
      {"pad", "ab", [](QdDataRef d) { return QdDataPad(d, '.', 3); }, "ab..."},
      {"pad empty", "", [](QdDataRef d) { return QdDataPad(d, 0, 0); }, ""},
  };
  for (const Case &c : cases) {
    QdDataRef source = Make(c.start);
    QdDataRef target = nullptr;
    // The source stays held during the edit, so target starts out on shared bytes and has to part
    // from them before it changes.
    ASSERT_TRUE(QdDataMutableCopy(source, &target));
    ASSERT_TRUE(c.edit(target)) << c.name;
    EXPECT_EQ(Bytes(target), c.expected) << c.name;
    EXPECT_EQ(Bytes(source), c.start) << c.name;  // the shared source is untouched
    QdValueRelease(target);
    QdValueRelease(source);
  }
}

TEST(DataTest, DataSourceOperations) {
  QdDataRef target = MakeMutable("abc");
  QdDataRef other = Make("XY");
  // Step by step: "abcXY" after the append, "XYabcXY" after the prepend, then the insert at 3
  // splits it into "XYa", "XY" and "bcXY".
  ASSERT_TRUE(QdDataAppend(target, other));
  ASSERT_TRUE(QdDataPrepend(target, other));
  ASSERT_TRUE(QdDataInsert(target, 3, other));
  EXPECT_EQ(Bytes(target), "XYaXYbcXY");
  // Replaces "XYa" with "XY", so the value becomes one byte shorter.
  ASSERT_TRUE(QdDataReplace(target, QdRangeMake(0, 3), other));
  EXPECT_EQ(Bytes(target), "XYXYbcXY");
  QdValueRelease(other);
  QdValueRelease(target);
}

TEST(DataTest, ATargetCanBeItsOwnSource) {
  // The source must be read as it was before the edit. Inserting "abc" into itself at 1 gives "a"
  // + "abc" + "bc"; replacing its middle byte gives "a" + "abc" + "c".
  struct Case {
    const char *name;
    bool (*edit)(QdDataRef);
    const char *expected;
  } cases[] = {
      {"append", [](QdDataRef d) { return QdDataAppend(d, d); }, "abcabc"},
      {"prepend", [](QdDataRef d) { return QdDataPrepend(d, d); }, "abcabc"},
      {"insert", [](QdDataRef d) { return QdDataInsert(d, 1, d); }, "aabcbc"},
      {"replace", [](QdDataRef d) { return QdDataReplace(d, QdRangeMake(1, 1), d); }, "aabcc"},
      // Bytes read from the target's own buffer, which moves as the value grows.
      {"append own bytes",
       [](QdDataRef d) { return QdDataAppendBytes(d, QdDataGetBytePtr(d), QdDataGetLength(d)); },
       "abcabc"},
      {"insert own bytes",
       [](QdDataRef d) { return QdDataInsertBytes(d, 0, QdDataGetBytePtr(d) + 1, 2); }, "bcabc"},
  };
  for (const Case &c : cases) {
    QdDataRef target = nullptr;
    // Starting empty and appending gives the target bytes of its own, so these cases test overlap
    // within one value and not sharing between two.
    ASSERT_TRUE(QdDataCreateMutable(0, &target));
    ASSERT_TRUE(QdDataAppendBytes(target, (const uint8_t *)"abc", 3));
    ASSERT_TRUE(c.edit(target)) << c.name;
    EXPECT_EQ(Bytes(target), c.expected) << c.name;
    QdValueRelease(target);
  }
}

TEST(DataTest, ManyAppendsKeepEveryByte) {
  QdDataRef target = nullptr;
  ASSERT_TRUE(QdDataCreateMutable(0, &target));
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    // The cast keeps the low eight bits. As 7 and 256 have no common factor, every byte value,
    // zero included, turns up within 256 steps.
    uint8_t byte = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(QdDataAppendByte(target, byte));
    expected.push_back(static_cast<char>(byte));
  }
  EXPECT_EQ(Bytes(target), expected);
  QdDataRef frozen = nullptr;
  ASSERT_TRUE(QdDataCopyAndRelease(target, &frozen));
  // A mutable value with a single owner is frozen in place. The reference passes from target to
  // frozen, so only frozen is released.
  EXPECT_EQ(frozen, target);
  EXPECT_FALSE(QdDataIsMutable(frozen));
  EXPECT_EQ(Bytes(frozen), expected);
  QdValueRelease(frozen);
}

TEST(DataTest, MutableCopySharesBytesUntilTheFirstChange) {
  QdDataRef source = Make("hello");
  QdDataRef copy = nullptr;
  ASSERT_TRUE(QdDataMutableCopy(source, &copy));
  EXPECT_TRUE(QdDataIsMutable(copy));
  // Equal pointers show that the mutable copy has not duplicated the bytes yet. The append is what
  // separates the two.
  EXPECT_EQ(QdDataGetBytePtr(copy), QdDataGetBytePtr(source));
  ASSERT_TRUE(QdDataAppendByte(copy, '!'));
  EXPECT_NE(QdDataGetBytePtr(copy), QdDataGetBytePtr(source));
  EXPECT_EQ(Bytes(copy), "hello!");
  EXPECT_EQ(Bytes(source), "hello");
  QdValueRelease(copy);
  QdValueRelease(source);
}

TEST(DataTest, CopiesOfAMutableValueAreStableSnapshots) {
  QdDataRef target = MakeMutable("ab");
  ASSERT_TRUE(QdDataAppendByte(target, 'c'));
  QdDataRef first = nullptr;
  QdDataRef second = nullptr;
  ASSERT_TRUE(QdDataCopy(target, &first));
  ASSERT_TRUE(QdDataCopy(target, &second));
  EXPECT_EQ(first, second);  // no change between: the same immutable value
  EXPECT_FALSE(QdDataIsMutable(first));

  QdDataRef other = nullptr;
  // At this point other and target stand for the same three bytes, with first and second as
  // snapshots. Changing target and then other must leave all the others as they were.
  ASSERT_TRUE(QdDataMutableCopy(target, &other));
  ASSERT_TRUE(QdDataAppendByte(target, 'd'));
  ASSERT_TRUE(QdDataPrependByte(other, '>'));
  EXPECT_EQ(Bytes(first), "abc");
  EXPECT_EQ(Bytes(target), "abcd");
  EXPECT_EQ(Bytes(other), ">abc");

  // A shared mutable value hands out an immutable copy and drops the caller's reference.
  QdValueRetain(target);
  QdDataRef frozen = nullptr;
  ASSERT_TRUE(QdDataCopyAndRelease(target, &frozen));
  // With a second reference outstanding, target cannot be frozen in place, since its other holder
  // still expects a mutable value.
  EXPECT_NE(frozen, target);
  EXPECT_EQ(QdValueGetRetainCount(target), 1u);
  EXPECT_EQ(Bytes(frozen), "abcd");
  QdValueRelease(frozen);
  QdValueRelease(other);
  QdValueRelease(second);
  QdValueRelease(first);
  QdValueRelease(target);
}

TEST(DataTest, ChangingAThawedValueWhoseSourceWasDroppedKeepsItsBytes) {
  QdDataRef target = MakeMutable("xyz");
  QdDataRef copy = nullptr;
  ASSERT_TRUE(QdDataCopy(target, &copy));
  QdValueRelease(copy);  // the target alone holds the frozen bytes now
  ASSERT_TRUE(QdDataAppendByte(target, '!'));
  EXPECT_EQ(Bytes(target), "xyz!");
  QdValueRelease(target);
}

TEST(DataTest, MutableCopyAndReleaseOfASoleOwnerIsInPlace) {
  QdDataRef data = Make("abc");
  QdDataRef same = nullptr;
  ASSERT_TRUE(QdDataMutableCopyAndRelease(data, &same));
  // No one else can see the change, so the value itself turns mutable, and data and same are one
  // reference to release once.
  EXPECT_EQ(same, data);
  EXPECT_TRUE(QdDataIsMutable(same));
  QdValueRelease(same);

  QdDataRef shared = Make("abc");
  QdValueRetain(shared);
  QdDataRef copy = nullptr;
  ASSERT_TRUE(QdDataMutableCopyAndRelease(shared, &copy));
  // The second holder still relies on an immutable value, so a new object is made that refers to
  // the shared one until it changes.
  EXPECT_NE(copy, shared);
  EXPECT_EQ(QdValueGetRetainCount(shared), 2u);  // ours and the copy's
  QdValueRelease(copy);
  QdValueRelease(shared);
}

TEST(DataTest, AnInternedRecordIsNeverChangedInPlace) {
  QdValueRef unique = nullptr;
  // The call consumes the reference from Make, so unique is all the test has to account for.
  ASSERT_TRUE(QdValueInterAndRelease(Make("interned bytes"), &unique));
  ASSERT_TRUE(QdValueIsUnique(unique));
  // The count is 1 although the uniquing table knows the record: the table's entry is not counted
  // as a reference.
  ASSERT_EQ(QdValueGetRetainCount(unique), 1u);
  const uint8_t *interned_bytes = QdDataGetBytePtr(static_cast<QdDataRef>(unique));

  // Held once, yet interned: the record gets a mutable copy instead of becoming mutable.
  QdDataRef copy = nullptr;
  // This gives up the test's own reference. The reads through unique that follow are valid only
  // because copy holds the record, so they must stay ahead of the first change to copy.
  ASSERT_TRUE(QdDataMutableCopyAndRelease(static_cast<QdDataRef>(unique), &copy));
  EXPECT_NE(copy, unique);
  EXPECT_FALSE(QdDataIsMutable(static_cast<QdDataRef>(unique)));
  EXPECT_EQ(QdValueGetRetainCount(unique), 1u);  // the copy is its only holder now

  // The copy's first change copies the bytes rather than taking the interned record's buffer,
  // which the uniquing table needs (it finds the record by its hash) until the record dies.
  ASSERT_TRUE(QdDataReverse(copy));
  EXPECT_NE(QdDataGetBytePtr(copy), interned_bytes);
  EXPECT_EQ(Bytes(copy), "setyb denretni");

  QdValueRef first = nullptr;
  QdValueRef second = nullptr;
  // Interning equal bytes after the old record's death must work again, with both calls giving one
  // shared record.
  ASSERT_TRUE(QdValueInterAndRelease(Make("interned bytes"), &first));
  ASSERT_TRUE(QdValueInterAndRelease(Make("interned bytes"), &second));
  EXPECT_EQ(first, second);
  EXPECT_TRUE(QdValueIsUnique(first));
  EXPECT_EQ(Bytes(static_cast<QdDataRef>(first)), "interned bytes");
  QdValueRelease(second);
  QdValueRelease(first);
  QdValueRelease(copy);
}

TEST(DataTest, OwnBytesSurviveTheThawThatFreesTheirBuffer) {
  // A mutable copy that is the last holder of an interned record reads that record's bytes;
  // its first change copies them and destroys the record, so bytes taken from the copy's own
  // pointer must be saved before the thaw.
  struct Case {
    const char *name;
    // Receives the target together with its own byte pointer and length, both read before the edit
    // begins.
    bool (*edit)(QdDataRef, const uint8_t *, uint32_t);
    const char *expected;
  } cases[] = {
      {"append",
       [](QdDataRef d, const uint8_t *b, uint32_t n) { return QdDataAppendBytes(d, b, n); },
       "shared tailshared tail"},
      {"insert",
       [](QdDataRef d, const uint8_t *b, uint32_t n) { return QdDataInsertBytes(d, 0, b + 7, 4); },
       "tailshared tail"},
      {"replace",
       [](QdDataRef d, const uint8_t *b, uint32_t n) {
         // "shared " is seven bytes long, so b + 7 points at "tail". Replacing the six bytes of
         // "shared" leaves " tail" behind it, which gives "tail tail".
         return QdDataReplaceBytes(d, QdRangeMake(0, 6), b + 7, 4);
       },
       "tail tail"},
  };
  for (const Case &c : cases) {
    QdValueRef unique = nullptr;
    ASSERT_TRUE(QdValueInterAndRelease(Make("shared tail"), &unique));
    QdDataRef copy = nullptr;
    ASSERT_TRUE(QdDataMutableCopyAndRelease(static_cast<QdDataRef>(unique), &copy));
    // The arguments are evaluated before the edit runs, so the pointer refers to the interned
    // record's bytes, which the edit itself will let go.
    ASSERT_TRUE(c.edit(copy, QdDataGetBytePtr(copy), QdDataGetLength(copy))) << c.name;
    EXPECT_EQ(Bytes(copy), c.expected) << c.name;
    QdValueRelease(copy);
  }
}

TEST(DataTest, ComparisonAndEquality) {
  struct Case {
    const char *left;
    const char *right;
    int sign;
  } cases[] = {
      {"ab", "abc", -1}, {"abc", "ab", 1}, {"abc", "abc", 0},
      {"abd", "abc", 1}, {"", "", 0},      {"", "a", -1},
  };
  for (const Case &c : cases) {
    QdDataRef left = Make(c.left);
    // One side is mutable on purpose: order, equality and hash must depend on the bytes and not on
    // mutability.
    QdDataRef right = MakeMutable(c.right);
    int order = QdDataCompareTo(left, right);
    // Reduces the result to -1, 0 or 1, as only its sign is relied on.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.left << " " << c.right;
    EXPECT_EQ(QdDataIsEqualTo(left, right), c.sign == 0);
    EXPECT_EQ(QdValueIsEqualTo(left, right), c.sign == 0);
    if (c.sign == 0) {
      // Equal values must hash alike, or a lookup by hash would miss them.
      EXPECT_EQ(QdValueHash(left), QdValueHash(right));
    }
    QdValueRelease(right);
    QdValueRelease(left);
  }
  QdDataRef abc = Make("abc");
  // Pins the hash of known bytes, so a change to the algorithm shows up even when equal values
  // still hash alike.
  EXPECT_EQ(QdValueHash(abc), 0x6783u);
  QdValueRelease(abc);
}

TEST(DataTest, ContainmentAndAffixes) {
  QdDataRef data = Make("abcabc");
  // The empty needle counts as contained, as prefix and as suffix. "abcabca" is one byte longer
  // than the data and must fail all three tests.
  struct Case {
    const char *needle;
    bool contains, begins, ends;
  } cases[] = {
      {"", true, true, true},     {"ca", true, false, false},   {"ab", true, true, false},
      {"bc", true, false, true},  {"abcabc", true, true, true}, {"abcabca", false, false, false},
      {"x", false, false, false},
  };
  for (const Case &c : cases) {
    QdDataRef needle = Make(c.needle);
    EXPECT_EQ(QdDataContains(data, needle), c.contains) << c.needle;
    EXPECT_EQ(QdDataBeginsWith(data, needle), c.begins) << c.needle;
    EXPECT_EQ(QdDataEndsWith(data, needle), c.ends) << c.needle;
    QdValueRelease(needle);
  }
  QdValueRelease(data);
}

TEST(DataTest, IndexSearchesAreRelativeToTheRange) {
  QdDataRef data = Make("abcabc");
  // Offsets count from the start of the range: "b" in {3, 3} sits at index 4 and is reported as 1.
  // A match must lie wholly inside: in {0, 5} the "bc" at index 4 would end at 6, so the last
  // match is the one at 1.
  struct Case {
    const char *needle;
    QdRange range;
    bool first_found;
    uint32_t first;
    bool last_found;
    uint32_t last;
  } cases[] = {
      {"b", {3, 3}, true, 1, true, 1},          {"b", {0, 1}, false, 0, false, 0},
      {"b", {0, UINT32_MAX}, true, 1, true, 4}, {"bc", {0, 5}, true, 1, true, 1},
      {"abc", {1, 5}, true, 2, true, 2},        {"x", kQdRangeAll, false, 0, false, 0},
  };
  for (const Case &c : cases) {
    QdDataRef needle = Make(c.needle);
    // 99 is no offset any case expects, so it shows whether the call wrote a result.
    uint32_t offset = 99;
    EXPECT_EQ(QdDataFirstIndexOf(data, needle, c.range, &offset), c.first_found) << c.needle;
    // Checked for misses too: a forward search that ran and found nothing sets the offset to 0.
    EXPECT_EQ(offset, c.first) << c.needle;
    offset = 99;
    EXPECT_EQ(QdDataLastIndexOf(data, needle, c.range, &offset), c.last_found) << c.needle;
    // For the backward search the offset is checked only on a match; its value after a miss is
    // left open here.
    if (c.last_found) {
      EXPECT_EQ(offset, c.last) << c.needle;
    }
    QdValueRelease(needle);
  }

  // Searches that cannot run leave the offset alone.
  QdDataRef empty = Make("");
  QdDataRef longer = Make("abcabcabc");
  QdDataRef b = Make("b");
  uint32_t offset = 99;
  // An empty needle is never found by the index searches, although QdDataContains accepts it.
  EXPECT_FALSE(QdDataFirstIndexOf(data, empty, kQdRangeAll, &offset));
  EXPECT_FALSE(QdDataFirstIndexOf(data, longer, kQdRangeAll, &offset));
  // A range of length zero leaves nothing to search, even for a needle the data contains.
  EXPECT_FALSE(QdDataFirstIndexOf(data, b, QdRangeMake(2, 0), &offset));
  EXPECT_FALSE(QdDataLastIndexOf(data, empty, kQdRangeAll, &offset));
  EXPECT_FALSE(QdDataLastIndexOf(data, longer, kQdRangeAll, &offset));
  // One check serves all five calls, since a write by any of them would have replaced the 99.
  EXPECT_EQ(offset, 99u);
  QdValueRelease(b);
  QdValueRelease(longer);
  QdValueRelease(empty);
  QdValueRelease(data);
}

TEST(DataTest, DescriptionAndCopyStep) {
  QdDataRef data = MakeMutable("12345");
  QdStringRef description = nullptr;
  ASSERT_TRUE(QdValueCopyDescription(data, &description));
  QdStringRef expected = nullptr;
  // The description gives the size and not the contents: the bytes "12345" appear as 5 B.
  ASSERT_TRUE(QdStringCreateWithCString("<data: 5 B>", &expected));
  EXPECT_TRUE(QdValueIsEqualTo(description, expected));
  QdValueRelease(expected);
  QdValueRelease(description);

  QdValueRef copy = nullptr;
  ASSERT_TRUE(QdValueCopy(data, &copy));
  // The generic copy of a mutable value is immutable, just like the result of QdDataCopy.
  EXPECT_FALSE(QdDataIsMutable(static_cast<QdDataRef>(copy)));
  EXPECT_EQ(Bytes(static_cast<QdDataRef>(copy)), "12345");
  QdValueRelease(copy);
  QdValueRelease(data);
}

TEST(DataTest, ConvertStringToDataGivesNativeBytes) {
  // Each character becomes one native byte: U+00E9 gives 0xE9 and the euro sign U+20AC gives 0x80.
  // The expected text for the euro case is split in two because a hex escape takes every hex digit
  // after it, so "\x801" would be read as one escape.
  struct Case {
    std::u16string text;
    std::string expected;
  } cases[] = {
      {u"abc", "abc"},
      {u"caf\u00e9", "caf\xe9"},
      {u"\u20ac1",
       "\x80"
       "1"},
      {u"", ""},
  };
  for (const Case &c : cases) {
    QdStringRef string = nullptr;
    ASSERT_TRUE(
        QdStringCreateWithChars(c.text.data(), static_cast<uint32_t>(c.text.size()), &string));
    // A UTF-16 string converts through a native copy of its own.
    QdStringRef unicode = nullptr;
    ASSERT_TRUE(QdStringUnicodeCopy(string, &unicode));
    // Both representations of the text must convert to the same bytes.
    for (QdStringRef source : {string, unicode}) {
      QdDataRef data = nullptr;
      ASSERT_TRUE(QdDataConvertStringToData(source, &data));
      EXPECT_EQ(Bytes(data), c.expected);
      EXPECT_FALSE(QdDataIsMutable(data));
      QdValueRelease(data);
    }
    QdValueRelease(unicode);
    QdValueRelease(string);
  }
}

}  // namespace

namespace {

// A long value read (copied) between appends takes its buffer back each time, room included;
// a copy still held sees none of the later appends.
TEST(DataTest, ALongValueReadBetweenAppendsKeepsItsBuffer) {
  QdDataRef data = MakeMutable(std::string(5000, 'a'));
  ASSERT_TRUE(QdDataAppendByte(data, 'b'));
  // The pointer is noted after the first append, because that append may still move the bytes.
  const uint8_t *buffer = QdDataGetBytePtr(data);
  for (int i = 0; i < 50; ++i) {
    QdDataRef copy = nullptr;
    ASSERT_TRUE(QdDataCopy(data, &copy));
    // The copy holds 5000 'a', one 'b' and the i bytes added in earlier rounds.
    EXPECT_EQ(QdDataGetLength(copy), 5001u + i);
    // The order matters: with the copy gone before the append, data is the sole holder again and
    // can take its buffer back. A copy still held would force a new buffer, as with held below.
    QdValueRelease(copy);
    ASSERT_TRUE(QdDataAppendByte(data, 'c'));
  }
  // Fifty rounds of copying and appending must not have moved the bytes.
  EXPECT_EQ(QdDataGetBytePtr(data), buffer);
  QdDataRef held = nullptr;
  ASSERT_TRUE(QdDataCopy(data, &held));
  ASSERT_TRUE(QdDataAppendByte(data, 'z'));
  // held was taken before the 'z', so it ends with the fifty 'c' bytes.
  EXPECT_EQ(Bytes(held), std::string(5000, 'a') + "b" + std::string(50, 'c'));
  EXPECT_EQ(Bytes(data), std::string(5000, 'a') + "b" + std::string(50, 'c') + "z");
  QdValueRelease(held);
  QdValueRelease(data);
}

}  // namespace
