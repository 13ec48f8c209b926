// String index mapping: code points, characters, true words and sentences to code units and
// back, the grapheme and surrogate primitives and the base direction of a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

// Found by argument-dependent lookup, so they live beside QdRange.
static bool operator==(QdRange a, QdRange b) {
  return a.offset == b.offset && a.length == b.length;
}
static void PrintTo(QdRange range, std::ostream *out) {
  *out << "{" << range.offset << ", " << range.length << "}";
}

namespace {

QdRange R(uint32_t offset, uint32_t length) {
  return QdRangeMake(offset, length);
}

const std::u16string kCombining = u"e\u0301x";  // three units, two characters
const std::u16string kHebrew = u"\u05D0\u05D1\u05D2";

struct MapCase {
  QdRange given;
  QdRange expected;
};

TEST(StringIndexTest, CodepointRangesCountSurrogatePairsAsOne) {
  auto text = QdTestString(u"\U0001F600a");
  const MapCase maps[] = {
      {R(1, 1), R(2, 1)}, {R(0, 1), R(0, 2)}, {R(0, 2), R(0, 3)}, {R(1, 9), R(2, 1)},
      {R(2, 0), R(3, 0)}, {R(5, 1), R(3, 0)}, {R(0, 0), R(0, 0)}, {R(0, UINT32_MAX), R(0, 3)},
  };
  for (const MapCase &c : maps) {
    QdRange got{};
    ASSERT_TRUE(QdStringMapCodepointIndices(text, c.given, &got));
    EXPECT_EQ(got, c.expected) << "map " << c.given.offset << "," << c.given.length;
  }
  const MapCase unmaps[] = {
      {R(2, 1), R(1, 1)}, {R(0, 2), R(0, 1)}, {R(0, 3), R(0, 2)},
      {R(3, 0), R(2, 0)}, {R(1, 1), R(1, 0)},  // a range starting inside the pair
  };
  for (const MapCase &c : unmaps) {
    QdRange got{};
    ASSERT_TRUE(QdStringUnmapCodepointIndices(text, c.given, &got));
    EXPECT_EQ(got, c.expected) << "unmap " << c.given.offset << "," << c.given.length;
  }
  QdRange got{};
  EXPECT_FALSE(QdStringUnmapCodepointIndices(text, R(2, 2), &got));
  EXPECT_FALSE(QdStringUnmapCodepointIndices(text, R(UINT32_MAX, 2), &got));
}

TEST(StringIndexTest, LoneSurrogatesAreCodepointsOfTheirOwn) {
  auto text = QdTestString(
      u"\xDC00\xD800"
      u"a\xD800");  // low before high, then a high at the end
  QdRange got{};
  ASSERT_TRUE(QdStringMapCodepointIndices(text, R(1, 3), &got));
  EXPECT_EQ(got, R(1, 3));
  ASSERT_TRUE(QdStringUnmapCodepointIndices(text, R(0, 4), &got));
  EXPECT_EQ(got, R(0, 4));
}

TEST(StringIndexTest, CharacterRangesKeepCombiningSequencesWhole) {
  auto text = QdTestString(kCombining);
  const MapCase maps[] = {
      {R(1, 1), R(2, 1)}, {R(0, 1), R(0, 2)}, {R(0, 2), R(0, 3)},
      {R(5, 1), R(3, 0)}, {R(2, 0), R(3, 0)}, {R(1, UINT32_MAX), R(2, 1)},
  };
  for (const MapCase &c : maps) {
    QdRange got{};
    ASSERT_TRUE(QdStringMapGraphemeIndices(text, c.given, &got));
    EXPECT_EQ(got, c.expected) << "map " << c.given.offset << "," << c.given.length;
  }
  const MapCase unmaps[] = {
      {R(0, 2), R(0, 1)}, {R(0, 3), R(0, 2)}, {R(2, 1), R(1, 1)},
      {R(1, 1), R(1, 0)}, {R(3, 5), R(2, 0)},  // clamped to the text
  };
  for (const MapCase &c : unmaps) {
    QdRange got{};
    ASSERT_TRUE(QdStringUnmapGraphemeIndices(text, c.given, &got));
    EXPECT_EQ(got, c.expected) << "unmap " << c.given.offset << "," << c.given.length;
  }
}

TEST(StringIndexTest, GraphemeBoundariesStepOverMarksAndPairs) {
  auto combining = QdTestString(kCombining);
  EXPECT_EQ(QdStringNextGraphemeBoundary(combining, 0), 2);
  EXPECT_EQ(QdStringNextGraphemeBoundary(combining, 2), -1);
  EXPECT_EQ(QdStringNextGraphemeBoundary(combining, 3), -1);
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(combining, 3), 2);
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(combining, 2), 0);
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(combining, 0), -1);
  const bool combining_boundaries[] = {true, false, true, true, true};
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(QdStringIsGraphemeClusterBoundary(combining, i), combining_boundaries[i]) << i;

  auto pair = QdTestString(u"a\U0001F600b");
  EXPECT_EQ(QdStringNextGraphemeBoundary(pair, 1), 3);
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(pair, 3), 1);
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(pair, 4), 3);
  const bool pair_boundaries[] = {true, true, false, true, true};
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(QdStringIsGraphemeClusterBoundary(pair, i), pair_boundaries[i]) << i;

  // A Hangul leading consonant and vowel make one character.
  auto hangul = QdTestString(u"\u1100\u1161a");
  EXPECT_EQ(QdStringNextGraphemeBoundary(hangul, 0), 2);
  EXPECT_FALSE(QdStringIsGraphemeClusterBoundary(hangul, 1));
  EXPECT_EQ(QdStringPreviousGraphemeBoundary(hangul, 2), 0);
}

TEST(StringIndexTest, TrivialTextTakesTheFastPathWithTheSameAnswers) {
  // Native Latin letters never walk; the Hebrew UTF-16 text walks but is one unit per
  // character too, so every answer must agree.
  auto native = QdTestString("abc");
  auto hebrew = QdTestString(kHebrew);
  ASSERT_TRUE(QdStringIsNative(native));
  ASSERT_FALSE(QdStringIsNative(hebrew));
  const QdRange ranges[] = {R(0, 0), R(0, 1), R(1, 1), R(1, 5),         R(2, 1),
                            R(3, 0), R(3, 2), R(7, 1), R(0, UINT32_MAX)};
  for (QdRange range : ranges) {
    QdRange a{}, b{};
    ASSERT_TRUE(QdStringMapGraphemeIndices(native, range, &a));
    ASSERT_TRUE(QdStringMapGraphemeIndices(hebrew, range, &b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(QdStringUnmapGraphemeIndices(native, range, &a));
    ASSERT_TRUE(QdStringUnmapGraphemeIndices(hebrew, range, &b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(QdStringMapCodepointIndices(native, range, &a));
    ASSERT_TRUE(QdStringMapCodepointIndices(hebrew, range, &b));
    EXPECT_EQ(a, b);
  }
  for (uint32_t i = 0; i <= 3; ++i) {
    EXPECT_EQ(QdStringNextGraphemeBoundary(native, i), QdStringNextGraphemeBoundary(hebrew, i));
    EXPECT_EQ(QdStringPreviousGraphemeBoundary(native, i),
              QdStringPreviousGraphemeBoundary(hebrew, i));
    EXPECT_EQ(QdStringIsGraphemeClusterBoundary(native, i),
              QdStringIsGraphemeClusterBoundary(hebrew, i));
  }
}

TEST(StringIndexTest, DispatchPassesCodeUnitsThroughAndWalksTheRest) {
  auto native = QdTestString("abc");
  auto combining = QdTestString(kCombining);
  auto pair = QdTestString(u"\U0001F600a");
  QdRange got{};
  // Code units pass unchanged and unclamped.
  ASSERT_TRUE(QdStringMapIndices(combining, kQdStringIndexKindCodeunit, R(9, 4), &got));
  EXPECT_EQ(got, R(9, 4));
  // Characters and code points of text that needs no walk give the mappers' own answers,
  // clamped to the text, as on text that does.
  struct Case {
    QdStringIndexKind kind;
    QdRange range, mapped;
  };
  const Case cases[] = {
      {kQdStringIndexKindCharacter, R(9, 4), R(3, 0)},
      {kQdStringIndexKindCharacter, R(3, 1), R(3, 0)},
      {kQdStringIndexKindCharacter, R(1, 9), R(1, 2)},
      {kQdStringIndexKindCodepoint, R(3, 1), R(3, 0)},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(QdStringMapIndices(native, c.kind, c.range, &got));
    EXPECT_EQ(got, c.mapped);
    QdRange direct{};
    ASSERT_TRUE(c.kind == kQdStringIndexKindCharacter
                    ? QdStringMapGraphemeIndices(native, c.range, &direct)
                    : QdStringMapCodepointIndices(native, c.range, &direct));
    EXPECT_EQ(got, direct);
    ASSERT_TRUE(QdStringUnmapIndices(native, c.kind, c.range, &got));
    EXPECT_EQ(got, c.mapped);
  }

  ASSERT_TRUE(QdStringMapIndices(combining, kQdStringIndexKindCharacter, R(1, 1), &got));
  EXPECT_EQ(got, R(2, 1));
  ASSERT_TRUE(QdStringMapIndices(combining, 7, R(1, 1), &got));  // any higher kind
  EXPECT_EQ(got, R(2, 1));
  ASSERT_TRUE(QdStringUnmapIndices(combining, kQdStringIndexKindCharacter, R(0, 2), &got));
  EXPECT_EQ(got, R(0, 1));
  ASSERT_TRUE(QdStringMapIndices(pair, kQdStringIndexKindCodepoint, R(1, 1), &got));
  EXPECT_EQ(got, R(2, 1));
  ASSERT_TRUE(QdStringUnmapIndices(pair, kQdStringIndexKindCodepoint, R(2, 1), &got));
  EXPECT_EQ(got, R(1, 1));
  EXPECT_FALSE(QdStringUnmapIndices(pair, kQdStringIndexKindCodepoint, R(2, 9), &got));
}

TEST(StringIndexTest, TrueWordsSkipSpacesAndPunctuation) {
  auto native = QdTestString("one, two three");
  auto wide = QdTestString(u"one, two three\u2026");  // UTF-16 text with the same words
  const MapCase maps[] = {
      {R(1, 1), R(5, 3)}, {R(0, 1), R(0, 3)},  {R(0, 2), R(0, 8)},  {R(2, 1), R(9, 5)},
      {R(1, 9), R(5, 9)}, {R(3, 1), R(14, 0)}, {R(0, 0), R(0, 14)},  // 0: to the last word
  };
  for (const MapCase &c : maps) {
    QdRange got{};
    ASSERT_TRUE(QdStringMapTrueWordIndices(native, kQdDefaultLocale, c.given, &got));
    EXPECT_EQ(got, c.expected) << "map " << c.given.offset << "," << c.given.length;
    ASSERT_TRUE(QdStringMapTrueWordIndices(wide, kQdDefaultLocale, c.given, &got));
    QdRange expected = c.expected;
    if (expected.offset == 14) expected = R(15, 0);
    EXPECT_EQ(got, expected) << "wide map " << c.given.offset << "," << c.given.length;
  }
  const MapCase unmaps[] = {
      {R(5, 3), R(1, 1)}, {R(0, 14), R(0, 3)}, {R(3, 3), R(1, 0)},
      {R(4, 6), R(1, 1)}, {R(14, 0), R(3, 0)},
  };
  for (const MapCase &c : unmaps) {
    QdRange got{};
    ASSERT_TRUE(QdStringUnmapTrueWordIndices(native, kQdDefaultLocale, c.given, &got));
    EXPECT_EQ(got, c.expected) << "unmap " << c.given.offset << "," << c.given.length;
  }
  QdRange got{};
  EXPECT_FALSE(QdStringUnmapTrueWordIndices(native, kQdDefaultLocale, R(10, 5), &got));

  auto hebrew = QdTestString(u"\u05E9\u05DC\u05D5\u05DD, \u05E2\u05D5\u05DC\u05DD 42");
  ASSERT_TRUE(QdStringMapTrueWordIndices(hebrew, kQdDefaultLocale, R(1, 2), &got));
  EXPECT_EQ(got, R(6, 7));  // the second word through the number
}

TEST(StringIndexTest, SentencesMapBetweenBoundaries) {
  auto text = QdTestString("One. Two. Three.");  // boundaries at 0, 5, 10 and 16
  const MapCase maps[] = {
      {R(1, 1), R(5, 5)},  {R(0, 2), R(0, 10)}, {R(2, 5), R(10, 6)},
      {R(3, 1), R(16, 0)}, {R(4, 1), R(16, 0)}, {R(1, 0), R(5, 0)},
  };
  for (const MapCase &c : maps) {
    QdRange got{};
    ASSERT_TRUE(QdStringMapSentenceIndices(text, kQdDefaultLocale, c.given, &got));
    EXPECT_EQ(got, c.expected) << "map " << c.given.offset << "," << c.given.length;
  }
  const MapCase unmaps[] = {
      {R(5, 5), R(1, 1)}, {R(0, 16), R(0, 3)}, {R(6, 2), R(2, 0)},
      {R(4, 2), R(1, 1)}, {R(16, 0), R(3, 0)},
  };
  for (const MapCase &c : unmaps) {
    QdRange got{};
    ASSERT_TRUE(QdStringUnmapSentenceIndices(text, kQdDefaultLocale, c.given, &got));
    EXPECT_EQ(got, c.expected) << "unmap " << c.given.offset << "," << c.given.length;
  }
  QdRange got{};
  EXPECT_FALSE(QdStringUnmapSentenceIndices(text, kQdDefaultLocale, R(16, 1), &got));
  auto empty = QdTestString("");
  ASSERT_TRUE(QdStringMapSentenceIndices(empty, kQdDefaultLocale, R(0, 1), &got));
  EXPECT_EQ(got, R(0, 0));
}

TEST(StringIndexTest, SurrogateConversions) {
  char16_t units[2] = {};
  EXPECT_EQ(QdStringCodepointToSurrogates(0x10000, units), 2u);
  EXPECT_EQ(units[0], 0xD800);
  EXPECT_EQ(units[1], 0xDC00);
  EXPECT_EQ(QdStringSurrogatesToCodepoint(0xD800, 0xDC00), 0x10000u);
  EXPECT_EQ(QdStringCodepointToSurrogates(0x10FFFF, units), 2u);
  EXPECT_EQ(units[0], 0xDBFF);
  EXPECT_EQ(units[1], 0xDFFF);
  EXPECT_EQ(QdStringSurrogatesToCodepoint(0xDBFF, 0xDFFF), 0x10FFFFu);
  EXPECT_EQ(QdStringSurrogatesToCodepoint(0xD83D, 0xDE00), 0x1F600u);
  EXPECT_EQ(QdStringCodepointToSurrogates(0xFFFF, units), 1u);
  EXPECT_EQ(units[0], 0xFFFF);

  auto pair = QdTestString(
      u"\U0001F600\xDE00\xD83D"
      u"a\xD83D");
  const bool valid[] = {true, false, false, false, false, false, false};
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(QdStringIsValidSurrogatePair(pair, i), valid[i]) << i;
  auto native = QdTestString("ab");
  EXPECT_FALSE(QdStringIsValidSurrogatePair(native, 0));
}

TEST(StringIndexTest, WordPartsAreLettersAndDecimalDigits) {
  const std::vector<std::pair<uint32_t, bool>> cases = {
      {'a', true},  {'Z', true},  {'7', true},  {0x0663, true},  {0x05D0, true},   {0x4E00, true},
      {' ', false}, {',', false}, {'_', false}, {0x00BD, false}, {0x1F600, false}, {0x10400, true},
  };
  for (auto [codepoint, expected] : cases)
    EXPECT_EQ(QdStringCodepointIsWordPart(codepoint), expected) << std::hex << codepoint;
}

TEST(StringIndexTest, DirectionComesFromTheFirstStrongCharacter) {
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"", true},
      {u"\u05E9\u05DC\u05D5\u05DD", false},
      {u"123 \u05D0", false},
      {u"123 abc \u05D0", true},
      {u"\u0627\u0644", false},          // Arabic letters
      {u"\u2067\u05D0\u2069abc", true},  // Hebrew inside an isolate is skipped
      {u"\u2066abc\u2069\u05D0", false},
      {u"\u2067\u2066a\u2069\u05D0\u2069b", true},  // nested isolates
      {u"\u2026 \u00BF", true},                     // no strong character
  };
  for (const auto &[text, expected] : cases) {
    auto string = QdTestString(text);
    EXPECT_EQ(QdStringResolvesLeftToRight(string), expected) << testing::PrintToString(text);
  }
  auto native = QdTestString("123abc");
  EXPECT_TRUE(QdStringResolvesLeftToRight(native));
}

}  // namespace
