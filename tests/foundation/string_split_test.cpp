// String splitting and delimited regions: splitting into arrays and proper lists, dividing,
// breaking into chunk ranges, delimited offsets and forward delimited regions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/foundation.h"

namespace {

struct Val {
  QdValueRef ref = nullptr;
  Val() = default;
  explicit Val(QdValueRef r) : ref(r) {}
  Val(const Val &) = delete;
  ~Val() { QdValueRelease(ref); }
  template <typename T>
  T *out() {
    return reinterpret_cast<T *>(&ref);
  }
  template <typename T>
  T as() const {
    return static_cast<T>(ref);
  }
};

QdStringRef Native(const std::string &text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithNativeChars(text.data(), uint32_t(text.size()), &string));
  return string;
}

QdStringRef Wide(const std::u16string &units) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithChars(units.data(), uint32_t(units.size()), &string));
  return string;
}

std::u16string Units(QdStringRef string) {
  std::u16string units(QdStringGetLength(string), u'\0');
  QdStringGetChars(string, kQdRangeAll, units.data());
  return units;
}

std::string Text(QdStringRef string) {
  std::string chars(QdStringGetLength(string), '\0');
  QdStringGetNativeChars(string, kQdRangeAll, chars.data());
  return chars;
}

// The elements at keys 1 ... count of an array of strings; count must match.
std::vector<std::string> Indexed(QdArrayRef array) {
  std::vector<std::string> items;
  for (uint32_t i = 1; i <= QdArrayGetCount(array); ++i) {
    QdValueRef value = nullptr;
    EXPECT_TRUE(QdArrayFetchValueAtIndex(array, int32_t(i), &value)) << i;
    items.push_back(value != nullptr ? Text(static_cast<QdStringRef>(value)) : "<missing>");
  }
  return items;
}

std::map<std::string, std::string> Pairs(QdArrayRef array) {
  std::map<std::string, std::string> pairs;
  uintptr_t iterator = 0;
  QdNameRef key;
  QdValueRef value;
  while (QdArrayIterate(array, &iterator, &key, &value))
    pairs[Text(QdNameGetString(key))] = Text(static_cast<QdStringRef>(value));
  return pairs;
}

std::vector<std::string> ListItems(QdProperListRef list) {
  std::vector<std::string> items;
  for (uint32_t i = 0; i < QdProperListGetLength(list); ++i)
    items.push_back(Text(static_cast<QdStringRef>(QdProperListFetchElementAtIndex(list, i))));
  return items;
}

using Items = std::vector<std::string>;

TEST(StringSplit, SplitIntoIndexedChunks) {
  struct Case {
    const char *text, *delimiter;
    QdStringOptions options;
    Items expected;
  };
  const Case cases[] = {
      {"a,b,", ",", 0, {"a", "b"}},
      {",a", ",", 0, {"", "a"}},
      {"a,,b", ",", 0, {"a", "", "b"}},
      {"abc", "", 0, {"abc"}},
      {",", ",", 0, {""}},
      {"a--b--c", "--", 0, {"a", "b", "c"}},
      {"1x2X3", "x", kQdStringOptionCompareCaseless, {"1", "2", "3"}},
      {"1x2X3", "x", 0, {"1", "2X3"}},
  };
  for (const Case &c : cases) {
    Val string(Native(c.text)), delimiter(Native(c.delimiter)), array;
    ASSERT_TRUE(QdStringSplit(string.as<QdStringRef>(), delimiter.as<QdStringRef>(), nullptr,
                              c.options, array.out<QdArrayRef>()));
    EXPECT_EQ(Indexed(array.as<QdArrayRef>()), c.expected) << c.text;
    EXPECT_FALSE(QdArrayIsMutable(array.as<QdArrayRef>()));

    Val list;
    ASSERT_TRUE(QdStringSplitByDelimiter(string.as<QdStringRef>(), delimiter.as<QdStringRef>(),
                                         c.options, list.out<QdProperListRef>()));
    EXPECT_EQ(ListItems(list.as<QdProperListRef>()), c.expected) << c.text;
  }
}

TEST(StringSplit, EmptyTextGivesTheEmptyContainers) {
  Val array, list;
  ASSERT_TRUE(QdStringSplit(kQdEmptyString, kQdCommaString, nullptr, 0, array.out<QdArrayRef>()));
  EXPECT_EQ(array.ref, kQdEmptyArray);
  ASSERT_TRUE(
      QdStringSplitByDelimiter(kQdEmptyString, kQdCommaString, 0, list.out<QdProperListRef>()));
  EXPECT_EQ(list.ref, kQdEmptyProperList);
}

TEST(StringSplit, SplitIntoKeysAndValues) {
  using Map = std::map<std::string, std::string>;
  struct Case {
    const char *text, *element, *key;
    Map expected;
  };
  const Case cases[] = {
      {"x=1&y=2&z", "&", "=", Map{{"x", "1"}, {"y", "2"}, {"z", ""}}},
      {"x=1&x=3", "&", "=", Map{{"x", "3"}}},
      {"a:=1;b", ";", ":=", Map{{"a", "1"}, {"b", ""}}},
      {"k=v=w&", "&", "=", Map{{"k", "v=w"}}},
      // A key delimiter in a later chunk does not belong to an earlier one.
      {"a&b=2", "&", "=", Map{{"a", ""}, {"b", "2"}}},
  };
  for (const Case &c : cases) {
    Val string(Native(c.text)), element(Native(c.element)), key(Native(c.key)), array;
    ASSERT_TRUE(QdStringSplit(string.as<QdStringRef>(), element.as<QdStringRef>(),
                              key.as<QdStringRef>(), 0, array.out<QdArrayRef>()));
    EXPECT_EQ(Pairs(array.as<QdArrayRef>()), c.expected) << c.text;
  }
  // Keys are compared exactly.
  Val string(Native("K=1&k=2")), element(Native("&")), key(Native("=")), array;
  ASSERT_TRUE(QdStringSplit(string.as<QdStringRef>(), element.as<QdStringRef>(),
                            key.as<QdStringRef>(), 0, array.out<QdArrayRef>()));
  EXPECT_EQ(QdArrayGetCount(array.as<QdArrayRef>()), 2u);
}

TEST(StringSplit, SplitUnicodeText) {
  Val string(Wide(u"\u4E2D=\u00E9\u2028b=2")), element(Wide(u"\u2028")), key(Native("=")), array;
  ASSERT_TRUE(QdStringSplit(string.as<QdStringRef>(), element.as<QdStringRef>(),
                            key.as<QdStringRef>(), 0, array.out<QdArrayRef>()));
  EXPECT_EQ(QdArrayGetCount(array.as<QdArrayRef>()), 2u);
  QdValueRef value = nullptr;
  Val name;
  ASSERT_TRUE(QdNameCreateWithChars(u"\u4E2D", 1, name.out<QdNameRef>()));
  ASSERT_TRUE(QdArrayFetchValue(array.as<QdArrayRef>(), true, name.as<QdNameRef>(), &value));
  EXPECT_EQ(Units(static_cast<QdStringRef>(value)), u"\u00E9");

  // Caseless matches report their length in the text's units.
  Val text(Wide(u"a\u00C9b\u00E9c")), delimiter(Wide(u"e\u0301")), list;
  ASSERT_TRUE(QdStringSplitByDelimiter(text.as<QdStringRef>(), delimiter.as<QdStringRef>(),
                                       kQdStringOptionCompareCaselessNormalized,
                                       list.out<QdProperListRef>()));
  EXPECT_EQ(ListItems(list.as<QdProperListRef>()), (Items{"a", "b", "c"}));
}

TEST(StringSplit, DivideAtIndexAndChar) {
  Val string(Native("key=value"));
  struct Case {
    uint32_t index;
    const char *head, *tail;
  };
  for (Case c : {Case{3, "key", "value"}, Case{9, "key=value", ""}, Case{0, "", "ey=value"},
                 Case{UINT32_MAX, "key=value", ""}}) {
    Val head, tail;
    ASSERT_TRUE(QdStringDivideAtIndex(string.as<QdStringRef>(), c.index, head.out<QdStringRef>(),
                                      tail.out<QdStringRef>()));
    EXPECT_EQ(Text(head.as<QdStringRef>()), c.head);
    EXPECT_EQ(Text(tail.as<QdStringRef>()), c.tail);
  }
  Val head, tail;
  ASSERT_TRUE(QdStringDivideAtChar(string.as<QdStringRef>(), 'V', kQdStringOptionCompareCaseless,
                                   head.out<QdStringRef>(), tail.out<QdStringRef>()));
  EXPECT_EQ(Text(head.as<QdStringRef>()), "key=");
  EXPECT_EQ(Text(tail.as<QdStringRef>()), "alue");

  Val whole, empty;
  ASSERT_TRUE(QdStringDivideAtChar(string.as<QdStringRef>(), '#', 0, whole.out<QdStringRef>(),
                                   empty.out<QdStringRef>()));
  EXPECT_EQ(whole.ref, string.ref);
  EXPECT_EQ(empty.ref, kQdEmptyString);

  // A character beyond U+FFFF is divided out whole: no half of it stays in the tail.
  Val wide(Wide(u"ab\U0001F600cd")), wide_head, wide_tail;
  ASSERT_TRUE(QdStringDivideAtChar(wide.as<QdStringRef>(), 0x1F600, 0, wide_head.out<QdStringRef>(),
                                   wide_tail.out<QdStringRef>()));
  EXPECT_EQ(Units(wide_head.as<QdStringRef>()), u"ab");
  EXPECT_EQ(Units(wide_tail.as<QdStringRef>()), u"cd");
}

TEST(StringSplit, BreakIntoChunks) {
  struct Case {
    const char *text;
    QdStringOptions options;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
  };
  const Case cases[] = {
      {"a,b,", 0, {{0, 1}, {2, 1}}},
      {"a,,b", 0, {{0, 1}, {2, 0}, {3, 1}}},
      {"", 0, {{0, 0}}},
      {",", 0, {{0, 0}}},
      {"abc", 0, {{0, 3}}},
  };
  for (const Case &c : cases) {
    Val string(Native(c.text));
    QdRange *ranges = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(QdStringBreakIntoChunks(string.as<QdStringRef>(), ',', c.options, &ranges, &count));
    std::vector<std::pair<uint32_t, uint32_t>> got;
    for (uint32_t i = 0; i < count; ++i) got.emplace_back(ranges[i].offset, ranges[i].length);
    QdMemoryFreeArray(ranges);
    EXPECT_EQ(got, c.expected) << c.text;
  }
  Val string(Native("aXbxc"));
  QdRange *ranges = nullptr;
  uint32_t count = 0;
  ASSERT_TRUE(QdStringBreakIntoChunks(string.as<QdStringRef>(), 'x', kQdStringOptionCompareCaseless,
                                      &ranges, &count));
  EXPECT_EQ(count, 3u);
  QdMemoryFreeArray(ranges);
}

TEST(StringSplit, DelimitedOffset) {
  struct Case {
    const char *text, *needle;
    uint32_t skip;
    bool found;
    uint32_t index;
    QdRange found_range, before, after;
  };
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
    Val string(Native(c.text)), needle(Native(c.needle));
    uint32_t index = 99;
    QdRange found{}, before{}, after{};
    bool result =
        QdStringDelimitedOffset(string.as<QdStringRef>(), kQdRangeAll, needle.as<QdStringRef>(),
                                kQdCommaString, c.skip, 0, &index, &found, &before, &after);
    ASSERT_EQ(result, c.found) << c.needle << " skip " << c.skip;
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
  Val string(Native("x;a,b;y")), needle(Native("B"));
  uint32_t index = 0;
  QdRange before, after;
  ASSERT_TRUE(QdStringDelimitedOffset(
      string.as<QdStringRef>(), QdRangeMake(2, 3), needle.as<QdStringRef>(), kQdCommaString, 0,
      kQdStringOptionCompareCaseless, &index, nullptr, &before, &after));
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(before.offset, 3u);
  EXPECT_EQ(after.offset, 5u);
  EXPECT_EQ(after.length, 0u);
}

TEST(StringSplit, ForwardDelimitedRegion) {
  struct Case {
    const char *text;
    QdRange range, chunks, expected;
  };
  const Case cases[] = {
      {"a,bb,c", kQdRangeAll, {1, 1}, {2, 2}}, {"a,bb,c", kQdRangeAll, {1, 2}, {2, 4}},
      {"a,bb,c", kQdRangeAll, {5, 1}, {6, 0}}, {"a,bb,c", kQdRangeAll, {0, 1}, {0, 1}},
      {"a,bb,c", kQdRangeAll, {0, 3}, {0, 6}}, {"a,bb,c", kQdRangeAll, {2, 0}, {5, 0}},
      {"a,bb,c", {2, 4}, {0, 1}, {2, 2}},      {"a,bb,c", {2, 4}, {1, 1}, {5, 1}},
      {"a,,", kQdRangeAll, {2, 1}, {3, 0}},
  };
  for (const Case &c : cases) {
    Val string(Native(c.text));
    QdRange region{99, 99};
    ASSERT_TRUE(QdStringForwardDelimitedRegion(string.as<QdStringRef>(), c.range, kQdCommaString,
                                               c.chunks, 0, &region));
    EXPECT_EQ(region.offset, c.expected.offset) << c.chunks.offset << "," << c.chunks.length;
    EXPECT_EQ(region.length, c.expected.length) << c.chunks.offset << "," << c.chunks.length;
  }
}

}  // namespace
