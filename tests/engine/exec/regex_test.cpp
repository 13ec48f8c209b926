// The regular-expression layer: compile errors, the cache's eviction order, and matchText,
// matchChunk and replaceText.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "tests/support/value_text.h"

namespace {

// The cache is one global array that every test in the process shares. Flushing before each test
// lets the tests assert on exact slot numbers, and flushing afterwards leaves no compiled patterns
// behind for the tests that follow.
class RegexTest : public testing::Test {
 protected:
  void SetUp() override { QdRegexCacheFlush(); }
  void TearDown() override { QdRegexCacheFlush(); }
};

TEST_F(RegexTest, CompileErrorIsKeptAndNotCached) {
  QdAutoRef<QdStringRef> pattern = QdTestString("a(b");
  EXPECT_EQ(QdRegexCompileCached(pattern, true), nullptr);
  QdAutoRef<QdStringRef> error(QdRegexGetLastError());
  EXPECT_EQ(QdTestText(error), "unbalanced ()");
  // The fixture emptied the cache, so a non-null slot here could only come from the failed
  // compile.
  for (QdRegexPattern *entry : gRegexCache) EXPECT_EQ(entry, nullptr);
  EXPECT_STREQ(QdRegexCodeText(18), "unknown error code");
}

TEST_F(RegexTest, CacheHitsByValueIdentityAndEvictsInOrder) {
  // The cache compares patterns by pointer, so all 21 values stay referenced for the whole test.
  // If one were freed, its address could be reused and produce a false hit.
  std::vector<QdAutoRef<QdStringRef>> patterns;
  for (int i = 0; i < 21; i++) patterns.push_back(QdTestString(("p" + std::to_string(i)).c_str()));
  // The caller owns the returned object and deletes it, while the cache entry stays readable
  // below, so the two are separate objects. The loop stops at 20 to keep p20 for the eviction
  // step.
  for (int i = 0; i < 20; i++) delete QdRegexCompileCached(patterns[i], true);
  // Each miss takes slot 0 and moves the former first entry to the highest empty slot.
  EXPECT_EQ(gRegexCache[0]->pattern, patterns[19].get());
  // Trace: p0 enters slot 0, p1 pushes it to slot 19, p2 pushes p1 to slot 18, and so on. Pattern
  // k therefore ends in slot 19 - k, and only p19 remains in slot 0.
  EXPECT_EQ(gRegexCache[19]->pattern, patterns[0].get());
  EXPECT_EQ(gRegexCache[1]->pattern, patterns[18].get());

  // A hit moves nothing; the caseless flag is part of the key.
  QdRegexPattern *before[kQdRegexCacheSize];
  std::copy(std::begin(gRegexCache), std::end(gRegexCache), before);
  // p5 sits in slot 14, so moving it to the front on a hit would change the pointers compared
  // below.
  delete QdRegexCompileCached(patterns[5], true);
  EXPECT_TRUE(std::equal(std::begin(gRegexCache), std::end(gRegexCache), before));

  // A full cache evicts the slot of the new value's hash; slot 0's entry moves there.
  uint32_t slot = QdHashPointer(patterns[20].get()) % kQdRegexCacheSize;
  QdRegexPattern *first = gRegexCache[0];
  delete QdRegexCompileCached(patterns[20], true);
  EXPECT_EQ(gRegexCache[0]->pattern, patterns[20].get());
  // The slot depends on the address of the value and can differ from run to run. When it is 0, the
  // old first entry is itself the one evicted and there is no moved entry to look for.
  if (slot != 0) {
    EXPECT_EQ(gRegexCache[slot], first);
  }
  int count = 0;
  for (QdRegexPattern *entry : gRegexCache) count += entry != nullptr;
  EXPECT_EQ(count, 20);

  // The same text in another value compiles again.
  QdAutoRef<QdStringRef> same = QdTestString("p20");
  delete QdRegexCompileCached(same, true);
  EXPECT_EQ(gRegexCache[0]->pattern, same.get());
}

TEST_F(RegexTest, TheLibraryStartsAndStopsWithAnEmptyCache) {
  QdAutoRef<QdStringRef> pattern = QdTestString("a+");
  const auto empty = [] {
    return std::all_of(std::begin(gRegexCache), std::end(gRegexCache),
                       [](QdRegexPattern *entry) { return entry == nullptr; });
  };
  // Each half compiles a pattern first, so that an empty cache afterwards is the work of the call
  // under test. Initialize comes last, which leaves the layer started for later tests.
  delete QdRegexCompileCached(pattern, true);
  EXPECT_FALSE(empty());
  QdExecFinalize();
  EXPECT_TRUE(empty());
  delete QdRegexCompileCached(pattern, true);
  QdExecInitialize();
  EXPECT_TRUE(empty());
}

TEST_F(RegexTest, MatchTextGivesGroupTexts) {
  QdAutoRef<QdStringRef> source = QdTestString("abc");
  QdAutoRef<QdStringRef> pattern = QdTestString("a(b)(x)?");
  // The slots receive the capture groups, not the whole match. Group 1 is "b"; the optional group
  // 2 takes no part in the match and gives an empty text rather than a null reference.
  QdValueRef values[2] = {};
  bool matched = false;
  uint32_t error = 0;
  ASSERT_TRUE(QdExecStringsEvalMatchtext(source, pattern, values, 2, &matched, &error));
  EXPECT_TRUE(matched);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(values[0])), "b");
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(values[1])), "");
  for (QdValueRef v : values) QdValueRelease(v);

  QdAutoRef<QdStringRef> bad = QdTestString("(");
  EXPECT_FALSE(QdExecStringsEvalMatchtext(source, bad, values, 0, &matched, &error));
  EXPECT_EQ(error, 301u);
}

TEST_F(RegexTest, MatchChunkCountsCharacters) {
  QdAutoRef<QdStringRef> source = QdTestString(u"he\u0301llo");  // a decomposed accent
  QdAutoRef<QdStringRef> pattern = QdTestString("(l+)");
  QdValueRef values[3] = {};
  bool matched = false;
  uint32_t error = 0;
  ASSERT_TRUE(QdExecStringsEvalMatchchunk(source, pattern, values, 3, &matched, &error));
  // Positions are 1-based and count an accented letter as one character: h, e with its accent, l,
  // l, o puts the run at 3 to 4. Counting UTF-16 units would give 4 to 5. One group fills two
  // slots, start then end, and the spare third slot becomes empty text.
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(values[0])), "3");
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(values[1])), "4");
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(values[2])), "");
  for (QdValueRef v : values) QdValueRelease(v);
}

TEST_F(RegexTest, ReplaceText) {
  struct Case {
    const char *text, *pattern, *replacement, *expected;
  } cases[] = {
      {"aaa", "^a", "b", "baa"},
      {"aaa", "a", "b", "bbb"},
      {"axxb", "x*", "-", "axxb"},  // the first match is empty: nothing more is replaced
      {"abcabc", "b.", "", "aa"},
  };
  // In the "^a" case the anchor holds only at the start of the whole text, so the search that goes
  // on after the first replacement must not treat its new position as a start.
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> text = QdTestString(c.text);
    QdAutoRef<QdStringRef> pattern = QdTestString(c.pattern);
    QdAutoRef<QdStringRef> replacement = QdTestString(c.replacement);
    QdAutoRef<QdStringRef> result;
    uint32_t error = 0;
    ASSERT_TRUE(QdExecStringsEvalReplacetext(text, pattern, replacement, &result, &error));
    EXPECT_EQ(QdTestText(result), c.expected) << c.text << " " << c.pattern;
  }
  QdAutoRef<QdStringRef> text = QdTestString("a");
  QdAutoRef<QdStringRef> bad = QdTestString("[");
  QdAutoRef<QdStringRef> result;
  uint32_t error = 0;
  EXPECT_FALSE(QdExecStringsEvalReplacetext(text, bad, text, &result, &error));
  EXPECT_EQ(error, 501u);
}

// A U+0000 in the pattern is a character to match, bare, in a class, escaped or quoted, and
// the units after it still count.
TEST_F(RegexTest, ReplaceTextMatchesNulInPatternAndText) {
  using namespace std::literals;
  // The views carry their length, so a U+0000 inside a literal does not cut it short as it would
  // with a plain C string.
  struct Case {
    std::u16string_view text, pattern, expected;
  } cases[] = {
      {u"a\0b\0c"sv, u"\0"sv, u"a-b-c"sv},
      {u"ab\0c"sv, u"b\0"sv, u"a-c"sv},
      {u"a\0b"sv, u"[\0x]"sv, u"a-b"sv},
      {u"a\0b"sv, u"\\\0"sv, u"a-b"sv},
      {u"a\\\0b"sv, u"\\\\\0"sv, u"a-b"sv},
      {u"a.\0b"sv, u"\\Q.\0\\E"sv, u"a-b"sv},
      {u"ab"sv, u"\0"sv, u"ab"sv},
  };
  QdAutoRef<QdStringRef> dash = QdTestString("-");
  for (size_t i = 0; i < std::size(cases); i++) {
    QdAutoRef<QdStringRef> text = QdTestString(cases[i].text);
    QdAutoRef<QdStringRef> pattern = QdTestString(cases[i].pattern);
    QdAutoRef<QdStringRef> result;
    uint32_t error = 0;
    ASSERT_TRUE(QdExecStringsEvalReplacetext(text, pattern, dash, &result, &error)) << "case " << i;
    EXPECT_EQ(QdTestUnits(result), cases[i].expected) << "case " << i;
  }
}

}  // namespace
