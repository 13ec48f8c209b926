// String splitting and delimited regions: splitting into arrays and proper lists, dividing,
// breaking into chunk ranges, delimited offsets and forward delimited regions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// The elements at keys 1 ... count of an array of strings; count must match.
std::vector<std::string> Indexed(QdArrayRef array) {
  // Array keys run from 1, so the loop includes the count itself. A key without a value fails the
  // expectation but still adds a placeholder, which keeps the later items at their places in the
  // comparison.
  std::vector<std::string> items;
  for (uint32_t i = 1; i <= QdArrayGetCount(array); ++i) {
    QdValueRef value = nullptr;
    EXPECT_TRUE(QdArrayFetchValueAtIndex(array, int32_t(i), &value)) << i;
    items.push_back(value != nullptr ? QdTestNativeText(static_cast<QdStringRef>(value))
                                     : "<missing>");
  }
  return items;
}

// Collects into a sorted map, so comparisons made with it ignore the order in the array. The
// iterator must start at 0, and the values must be strings because the cast is unchecked.
std::map<std::string, std::string> Pairs(QdArrayRef array) {
  std::map<std::string, std::string> pairs;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value))
    pairs[QdTestNativeText(QdNameGetString(key))] =
        QdTestNativeText(static_cast<QdStringRef>(value));
  return pairs;
}

// Unlike the array, the list is read from index 0 up to its length minus one.
std::vector<std::string> ListItems(QdProperListRef list) {
  std::vector<std::string> items;
  for (uint32_t i = 0; i < QdProperListGetLength(list); ++i)
    items.push_back(
        QdTestNativeText(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(list, i))));
  return items;
}

using Items = std::vector<std::string>;

// Runs each case through both the array and the list function, so the two must agree on where
// chunks begin and end.
TEST(StringSplit, SplitIntoIndexedChunks) {
  struct Case {
    const char *text, *delimiter;
    QdStringOptions options;
    Items expected;
  };
  // A delimiter at the end opens no further chunk, while one at the start or right after another
  // gives an empty chunk: "a,b," is two items, ",a" is "" and "a", and "," alone is one empty
  // item. An empty delimiter matches nowhere and leaves the text whole. The caseless rows also
  // cover letters beyond ASCII, where \xC9 has to match \xE9.
  const Case cases[] = {
      {"a,b,", ",", 0, {"a", "b"}},
      {",a", ",", 0, {"", "a"}},
      {"a,,b", ",", 0, {"a", "", "b"}},
      {"abc", "", 0, {"abc"}},
      {",", ",", 0, {""}},
      {"a--b--c", "--", 0, {"a", "b", "c"}},
      {"1x2X3", "x", kQdStringOptionCompareCaseless, {"1", "2", "3"}},
      {"1x2X3", "x", 0, {"1", "2X3"}},
      {"1and2AND3aNd", "And", kQdStringOptionCompareCaselessNormalized, {"1", "2", "3"}},
      {"g\xE9h\xC9i", "\xC9", kQdStringOptionCompareCaseless, {"g", "h", "i"}},
      {"a\nb\n", "\n", kQdStringOptionCompareCaselessNormalized, {"a", "b"}},
  };
  for (const Case &c : cases) {
    auto string = QdTestNativeString(c.text), delimiter = QdTestNativeString(c.delimiter);
    QdAutoRef<QdArrayRef> array;
    ASSERT_TRUE(QdStringSplit(string, delimiter, nullptr, c.options, &array));
    EXPECT_EQ(Indexed(array.get()), c.expected) << c.text;
    EXPECT_FALSE(QdArrayIsMutable(array));

    QdAutoRef<QdProperListRef> list;
    ASSERT_TRUE(QdStringSplitByDelimiter(string, delimiter, c.options, &list));
    EXPECT_EQ(ListItems(list.get()), c.expected) << c.text;
  }
}

TEST(StringSplit, EmptyTextGivesTheEmptyContainers) {
  QdAutoRef<QdArrayRef> array;
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(QdStringSplit(kQdEmptyString, kQdCommaString, nullptr, 0, &array));
  // Compares pointers, not contents: empty text must return the shared empty containers instead of
  // new ones.
  EXPECT_EQ(array.get(), kQdEmptyArray);
  ASSERT_TRUE(QdStringSplitByDelimiter(kQdEmptyString, kQdCommaString, 0, &list));
  EXPECT_EQ(list.get(), kQdEmptyProperList);
}

TEST(StringSplit, SplitIntoKeysAndValues) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char *text, *element, *key;
    Map expected;
  };
  // Only the first key delimiter of a chunk counts, so "k=v=w" has the value "v=w". A chunk
  // without one becomes a key with an empty value, and a repeated key keeps the last value, as
  // "x=1&x=3" shows.
  const Case cases[] = {
      {"x=1&y=2&z", "&", "=", Map{{"x", "1"}, {"y", "2"}, {"z", ""}}},
      {"x=1&x=3", "&", "=", Map{{"x", "3"}}},
      {"a:=1;b", ";", ":=", Map{{"a", "1"}, {"b", ""}}},
      {"k=v=w&", "&", "=", Map{{"k", "v=w"}}},
      // A key delimiter in a later chunk does not belong to an earlier one.
      {"a&b=2", "&", "=", Map{{"a", ""}, {"b", "2"}}},
  };
  for (const Case &c : cases) {
    auto string = QdTestNativeString(c.text), element = QdTestNativeString(c.element),
         key = QdTestNativeString(c.key);
    QdAutoRef<QdArrayRef> array;
    ASSERT_TRUE(QdStringSplit(string, element, key, 0, &array));
    EXPECT_EQ(Pairs(array.get()), c.expected) << c.text;
  }
  // Keys are compared exactly.
  auto string = QdTestNativeString("K=1&k=2"), element = QdTestNativeString("&"),
       key = QdTestNativeString("=");
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdStringSplit(string, element, key, 0, &array));
  // "K" and "k" must remain two entries; a caseless key comparison would merge them into one.
  EXPECT_EQ(QdArrayGetCount(array.get()), 2u);
}

// Many chunks, stored in batches: every chunk lands at its index or key, and a later equal
// key still replaces the value of an earlier one, in native and in UTF-16 text.
TEST(StringSplit, ManyChunksKeepTheirOrder) {
  std::string pairs, lines;
  std::map<std::string, std::string> expected;
  Items items;
  // The keys repeat after 37 steps, so later chunks overwrite earlier ones: k0 receives v0, v37
  // and v74 and must end with v74, while k25 ends with v99. Both texts finish with a delimiter,
  // which must not add a 101st item.
  for (int i = 0; i < 100; ++i) {
    std::string key = "k" + std::to_string(i % 37);
    std::string value = "v" + std::to_string(i);
    pairs += key + "=" + value + "&";
    expected[key] = value;
    lines += value + ",";
    items.push_back(value);
  }
  for (bool unicode : {false, true}) {
    SCOPED_TRACE(unicode);
    // Returns the text in the form under test. The wide copy arrives as a raw reference that the
    // returned holder takes over, so there is no separate release.
    auto make = [&](const std::string &text) {
      auto native = QdTestNativeString(text);
      if (!unicode) return native;
      QdStringRef wide = nullptr;
      EXPECT_TRUE(QdStringUnicodeCopy(native, &wide));
      EXPECT_FALSE(QdStringIsNative(wide));
      return QdAutoRef<QdStringRef>(wide);
    };
    auto pair_text = make(pairs), line_text = make(lines);
    QdAutoRef<QdArrayRef> by_key, by_index;
    ASSERT_TRUE(
        QdStringSplit(pair_text, QdTestNativeString("&"), QdTestNativeString("="), 0, &by_key));
    EXPECT_EQ(Pairs(by_key.get()), expected);
    ASSERT_TRUE(QdStringSplit(line_text, kQdCommaString, nullptr, 0, &by_index));
    EXPECT_EQ(Indexed(by_index.get()), items);
  }
}

TEST(StringSplit, SplitUnicodeText) {
  // The text and the element delimiter need UTF-16 while the key delimiter is native, so the
  // search has to work across both forms.
  auto string = QdTestString(u"\u4E2D=\u00E9\u2028b=2"), element = QdTestString(u"\u2028"),
       key = QdTestNativeString("=");
  QdAutoRef<QdArrayRef> array;
  ASSERT_TRUE(QdStringSplit(string, element, key, 0, &array));
  EXPECT_EQ(QdArrayGetCount(array.get()), 2u);
  QdValueRef value = nullptr;
  QdAutoRef<QdNameRef> name;
  // Looks the value up through a name built from the same UTF-16 character, which shows that the
  // key was stored unchanged and not as a replacement character.
  ASSERT_TRUE(QdNameCreateWithChars(u"\u4E2D", 1, &name));
  ASSERT_TRUE(QdArrayFetchValue(array, true, name, &value));
  EXPECT_EQ(QdTestUnits(static_cast<QdStringRef>(value)), u"\u00E9");

  // Caseless matches report their length in the text's units.
  auto text = QdTestString(u"a\u00C9b\u00E9c"), delimiter = QdTestString(u"e\u0301");
  QdAutoRef<QdProperListRef> list;
  ASSERT_TRUE(
      QdStringSplitByDelimiter(text, delimiter, kQdStringOptionCompareCaselessNormalized, &list));
  EXPECT_EQ(ListItems(list.get()), (Items{"a", "b", "c"}));
}

TEST(StringSplit, DivideAtIndexAndChar) {
  auto string = QdTestNativeString("key=value");
  struct Case {
    uint32_t index;
    const char *head, *tail;
  };
  // The character at the index belongs to neither part: index 3 drops the "=", and index 0 drops
  // the "k" and leaves an empty head. An index at or past the length of 9 keeps the whole text as
  // head and gives an empty tail.
  for (Case c : {Case{3, "key", "value"}, Case{9, "key=value", ""}, Case{0, "", "ey=value"},
                 Case{UINT32_MAX, "key=value", ""}}) {
    QdAutoRef<QdStringRef> head, tail;
    ASSERT_TRUE(QdStringDivideAtIndex(string, c.index, &head, &tail));
    EXPECT_EQ(QdTestNativeText(head.get()), c.head);
    EXPECT_EQ(QdTestNativeText(tail.get()), c.tail);
  }
  QdAutoRef<QdStringRef> head, tail;
  // The capital V matches the "v" at offset 4, so the head ends with the "=" and the matched
  // letter is dropped.
  ASSERT_TRUE(QdStringDivideAtChar(string, 'V', kQdStringOptionCompareCaseless, &head, &tail));
  EXPECT_EQ(QdTestNativeText(head.get()), "key=");
  EXPECT_EQ(QdTestNativeText(tail.get()), "alue");

  QdAutoRef<QdStringRef> whole, empty;
  ASSERT_TRUE(QdStringDivideAtChar(string, '#', 0, &whole, &empty));
  // With no match the head is the source object itself and the tail the shared empty string, hence
  // the pointer comparisons.
  EXPECT_EQ(whole.get(), string.get());
  EXPECT_EQ(empty.get(), kQdEmptyString);

  // A character beyond U+FFFF is divided out whole: no half of it stays in the tail.
  auto wide = QdTestString(u"ab\U0001F600cd");
  QdAutoRef<QdStringRef> wide_head, wide_tail;
  ASSERT_TRUE(QdStringDivideAtChar(wide, 0x1F600, 0, &wide_head, &wide_tail));
  EXPECT_EQ(QdTestUnits(wide_head.get()), u"ab");
  EXPECT_EQ(QdTestUnits(wide_tail.get()), u"cd");
}

TEST(StringSplit, BreakIntoChunks) {
  struct Case {
    const char *text;
    QdStringOptions options;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
  };
  // The pairs are offset and length. The delimiter rules are those of splitting, with one
  // difference: empty text gives a single empty range here, where the split functions give an
  // empty container.
  const Case cases[] = {
      {"a,b,", 0, {{0, 1}, {2, 1}}},
      {"a,,b", 0, {{0, 1}, {2, 0}, {3, 1}}},
      {"", 0, {{0, 0}}},
      {",", 0, {{0, 0}}},
      {"abc", 0, {{0, 3}}},
  };
  for (const Case &c : cases) {
    auto string = QdTestNativeString(c.text);
    QdRange *ranges = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QdStringBreakIntoChunks(string, ',', c.options, &ranges, &count));
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t i = 0; i < count; ++i) got.emplace_back(ranges[i].offset, ranges[i].length);
    // The call allocates the ranges and the caller owns them, so they are copied out first and
    // then freed with the matching array function.
    QdMemoryFreeArray(ranges);
    EXPECT_EQ(got, c.expected) << c.text;
  }
  auto string = QdTestNativeString("aXbxc");
  QdRange *ranges = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(
      QdStringBreakIntoChunks(string, 'x', kQdStringOptionCompareCaseless, &ranges, &count));
  // Both the "X" at offset 1 and the "x" at offset 3 count as delimiters, which leaves three
  // chunks.
  EXPECT_EQ(count, 3u);
  QdMemoryFreeArray(ranges);
}

// Looks for a whole chunk equal to the needle and checks its number, its range and the delimiters
// on both sides of it.
TEST(StringSplit, DelimitedOffset) {
  struct Case {
    const char *text, *needle;
    uint32_t skip;
    bool found;
    uint32_t index;
    QdRange found_range, before, after;
  };
  // For "b" in "a,b,c" the chunk is at {2, 1} with commas at {1, 1} and {3, 1}. The first chunk
  // has no delimiter before it and reports the empty range {0, 0}; the last reports {5, 0} at the
  // end of the text. Skipping moves the start of the search but not the numbering, so "b" has
  // index 1 with skip 0 and with skip 1.
  const Case cases[] = {
      {"a,b,c", "b", 0, true, 1, {2, 1}, {1, 1}, {3, 1}},
      {"a,b,c", "b", 1, true, 1, {2, 1}, {1, 1}, {3, 1}},
      {"a,b,c", "a", 0, true, 0, {0, 1}, {0, 0}, {1, 1}},
      {"a,b,c", "c", 0, true, 2, {4, 1}, {3, 1}, {5, 0}},
      {"a,b,c", "a", 1, false, 0, {}, {}, {}},  // the needle lies before the skipped chunk
      {"a,b,c", "c", 3, false, 0, {}, {}, {}},  // fewer delimiters than skip
      {"a,b,c", "", 0, false, 0, {}, {}, {}},
      {"a,b,c", "z", 0, false, 0, {}, {}, {}},
  };
  for (const Case &c : cases) {
    auto string = QdTestNativeString(c.text), needle = QdTestNativeString(c.needle);
    // Starts at a value that no row expects, so a successful call that leaves the index unwritten
    // fails the comparison.
    uint32_t index = 99;
    QdRange found{}, before{}, after{};
    bool result = QdStringDelimitedOffset(string, kQdRangeAll, needle, kQdCommaString, c.skip, 0,
                                          &index, &found, &before, &after);
    ASSERT_EQ(result, c.found) << c.needle << " skip " << c.skip;
    // Not finding the needle is an ordinary answer: the call returns false without leaving an
    // error pending.
    EXPECT_FALSE(QdErrorIsPending());
    if (!result) continue;
    EXPECT_EQ(index, c.index) << c.needle;
    EXPECT_EQ(found.offset, c.found_range.offset);
    EXPECT_EQ(found.length, c.found_range.length);
    EXPECT_EQ(before.offset, c.before.offset) << c.needle << " skip " << c.skip;
    EXPECT_EQ(before.length, c.before.length);
    EXPECT_EQ(after.offset, c.after.offset) << c.needle;
    EXPECT_EQ(after.length, c.after.length);
  }
  // Within a range, the defaults are the range's own ends; the outputs may be null.
  auto string = QdTestNativeString("x;a,b;y"), needle = QdTestNativeString("B");
  uint32_t index = 0;
  QdRange before, after;
  // The range covers "a,b" at offsets 2 to 4. The results still count from the start of the text:
  // the comma before "b" is at 3, and the missing delimiter after it is reported as the empty
  // range at 5, where the range ends, although a ";" stands there.
  ASSERT_TRUE(QdStringDelimitedOffset(string, QdRangeMake(2, 3), needle, kQdCommaString, 0,
                                      kQdStringOptionCompareCaseless, &index, nullptr, &before,
                                      &after));
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(before.offset, 3u);
  EXPECT_EQ(after.offset, 5u);
  EXPECT_EQ(after.length, 0u);
}

// Turns a run of chunks, given as first number and count, into the text range that it covers.
TEST(StringSplit, ForwardDelimitedRegion) {
  struct Case {
    const char *text;
    QdRange range, chunks, expected;
  };
  // Chunk numbers start at 0. Delimiters between the chosen chunks are included: chunks 1 and 2 of
  // "a,bb,c" give {2, 4}, the text "bb,c". A count of 0 gives an empty region where the chunk
  // starts, and a start past the last chunk gives one at the end of the text. With the range {2,
  // 4} the numbering begins at "bb", yet offsets still refer to the whole text.
  const Case cases[] = {
      {"a,bb,c", kQdRangeAll, {1, 1}, {2, 2}}, {"a,bb,c", kQdRangeAll, {1, 2}, {2, 4}},
      {"a,bb,c", kQdRangeAll, {5, 1}, {6, 0}}, {"a,bb,c", kQdRangeAll, {0, 1}, {0, 1}},
      {"a,bb,c", kQdRangeAll, {0, 3}, {0, 6}}, {"a,bb,c", kQdRangeAll, {2, 0}, {5, 0}},
      {"a,bb,c", {2, 4}, {0, 1}, {2, 2}},      {"a,bb,c", {2, 4}, {1, 1}, {5, 1}},
      {"a,,", kQdRangeAll, {2, 1}, {3, 0}},
  };
  for (const Case &c : cases) {
    auto string = QdTestNativeString(c.text);
    // The preset values appear in no expected region, so outputs that were not written are
    // noticed.
    QdRange region{99, 99};
    ASSERT_TRUE(
        QdStringForwardDelimitedRegion(string, c.range, kQdCommaString, c.chunks, 0, &region));
    EXPECT_EQ(region.offset, c.expected.offset) << c.chunks.offset << "," << c.chunks.length;
    EXPECT_EQ(region.length, c.expected.length) << c.chunks.offset << "," << c.chunks.length;
  }
}

}  // namespace
