// Option-driven comparison, prefix and suffix matching, search, hashing and wildcard matching
// of native and UTF-16 runs.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/unicode/codepoint_filter.h"

namespace {

// Runs tables of cases through the comparison, affix, search, hash and wildcard functions. An
// operand carries its pointer, length and encoding together, so one row can set native bytes
// against UTF-16, and offsets and lengths come back in the units of the operand they describe.
// Expected answers are mainly written into the tables. One test instead computes them with a plain
// reference search that restarts a pair of text filter chains at each unit offset, and holds the
// library's searches to the same answers.
constexpr uint32_t kExact = 0;
constexpr uint32_t kNormalised = 1;
constexpr uint32_t kCaseless = 2;
// Both bits together, kNormalised | kCaseless.
constexpr uint32_t kFolded = 3;

// An operand: native bytes or UTF-16 units.
struct Text {
  // Borrowed from the view that built the operand, so the characters must outlive it. The literals
  // in the tables do, and a local string has to stay in scope until the call returns.
  const void *chars;
  // Counted in bytes for native text and in char16_t units for UTF-16, so a character outside the
  // BMP counts as two.
  uint32_t length;
  bool native;
  Text(std::string_view bytes)
      : chars(bytes.data()), length(static_cast<uint32_t>(bytes.size())), native(true) {}
  Text(std::u16string_view units)
      : chars(units.data()), length(static_cast<uint32_t>(units.size())), native(false) {}
};
// N and U spell out the encoding at the point of use, which keeps the rows of the tables short and
// makes mixed pairs easy to see.
Text N(std::string_view bytes) {
  return Text(bytes);
}
Text U(std::u16string_view units) {
  return Text(units);
}

int32_t Compare(Text a, Text b, uint32_t options) {
  return QdUnicodeCompare(a.chars, a.length, a.native, b.chars, b.length, b.native, options);
}

TEST(UnicodeCompare, FirstDifferingCodePointDecides) {
  struct Case {
    Text a, b;
    uint32_t options;
    int32_t expected;
  };
  // The result is the difference of the first unequal code points, not just a sign: 'S' - 's' is
  // -32. When one operand is a prefix of the other, the result is -1 or 1 by which one ends first.
  // The last row needs real decoding: the lead surrogate 0xD83D is below 0xFFFF, but the code
  // point 0x1F600 is above it, so the answer is positive.
  const Case cases[] = {
      {U(u"abc"), U(u"abd"), kExact, -1},
      {U(u"ab"), U(u"abc"), kExact, -1},
      {U(u"abc"), U(u"ab"), kExact, 1},
      {U(u"abc"), U(u"abc"), kExact, 0},
      {U(u""), U(u""), kExact, 0},
      {U(u"STRASSE"), U(u"strasse"), kCaseless, 0},
      {U(u"STRASSE"), U(u"strasse"), kExact, 'S' - 's'},
      {U(u"e\u0301"), U(u"\u00E9"), kNormalised, 0},
      {U(u"e\u0301"), U(u"\u00E9"), kExact, 'e' - 0xE9},
      {U(u"E\u0301"), U(u"\u00E9"), kFolded, 0},
      {N("ABC"), U(u"abc"), kCaseless, 0},
      {N("\xE9"), U(u"e\u0301"), kNormalised, 0},  // native text is read as it stands
      {N("\xE9"), U(u"e\u0301"), kExact, 0xE9 - 'e'},
      {N("\x80"), U(u"\u20AC"), kExact, 0},     // the native code page
      {N("\xB5"), U(u"\u03BC"), kCaseless, 0},  // micro sign folds to mu
      {U(u"\U0001F600"), U(u"\uFFFF"), kExact, 0x1F600 - 0xFFFF},
  };
  for (const Case &c : cases) EXPECT_EQ(Compare(c.a, c.b, c.options), c.expected);
}

TEST(UnicodeCompare, SharedPrefixAndSuffixInUnitsOfEachOperand) {
  struct Case {
    Text a, b;
    uint32_t options;
    bool suffix;
    uint32_t a_length, b_length;
  };
  // The two lengths can differ for the same shared text. In the normalised row "e", U+0301 and "t"
  // are three units on the left, while U+00E9 and "t" are two on the right. A shared surrogate
  // pair counts as two units on both sides.
  const Case cases[] = {
      {U(u"abcdef"), U(u"abcxyz"), kExact, false, 3, 3},
      {U(u"abc"), U(u"abc"), kExact, false, 3, 3},
      {U(u"abc"), U(u"xbc"), kExact, false, 0, 0},
      {U(u""), U(u"abc"), kExact, false, 0, 0},
      {U(u"ABcd"), N("abx"), kCaseless, false, 2, 2},
      {U(u"e\u0301tude"), U(u"\u00E9tx"), kNormalised, false, 3, 2},
      {U(u"\U0001F600x"), U(u"\U0001F600y"), kExact, false, 2, 2},
      {U(u"xxabc"), U(u"yabc"), kExact, true, 3, 3},
      {U(u"abc"), U(u"abd"), kExact, true, 0, 0},
      {N("HELLO"), U(u"jello"), kCaseless, true, 4, 4},
  };
  for (const Case &c : cases) {
    // Starting from 99 shows that both lengths are written even when nothing is shared, since
    // those rows expect 0.
    uint32_t a_length = 99, b_length = 99;
    // Both functions have the same signature, so one pointer and one call serve the prefix and the
    // suffix rows.
    auto shared = c.suffix ? QdUnicodeSharedSuffix : QdUnicodeSharedPrefix;
    shared(c.a.chars, c.a.length, c.a.native, c.b.chars, c.b.length, c.b.native, c.options,
           &a_length, &b_length);
    EXPECT_EQ(a_length, c.a_length);
    EXPECT_EQ(b_length, c.b_length);
  }
}

TEST(UnicodeCompare, BeginsAndEndsWith) {
  Text a = U(u"E\u0301COLE");
  uint32_t matched = 0;
  Text prefix = U(u"\u00E9c");
  EXPECT_TRUE(QdUnicodeBeginsWith(a.chars, a.length, false, prefix.chars, prefix.length, false,
                                  kFolded, &matched));
  // The matched length belongs to the text and not to the prefix: "E", U+0301 and "C" are three
  // units, though the prefix has only two.
  EXPECT_EQ(matched, 3u);
  // Folding alone leaves "E" and U+0301 apart, so the first code point already differs from
  // U+00E9. The call also shows that the matched length may be left out by passing null.
  EXPECT_FALSE(QdUnicodeBeginsWith(a.chars, a.length, false, prefix.chars, prefix.length, false,
                                   kCaseless, nullptr));
  Text suffix = N("ole");
  EXPECT_TRUE(QdUnicodeEndsWith(a.chars, a.length, false, suffix.chars, suffix.length, true,
                                kCaseless, &matched));
  EXPECT_EQ(matched, 3u);
  // One unit longer than the text, which it ends with in full, so it cannot be a suffix of it.
  Text longer = U(u"xE\u0301COLE");
  EXPECT_FALSE(QdUnicodeEndsWith(a.chars, a.length, false, longer.chars, longer.length, false,
                                 kExact, &matched));
}

struct Search {
  Text a, b;
  uint32_t options;
  bool found;
  // Compared only when a match is expected. The 0 in the rows without a match is a filler.
  uint32_t offset;
};

TEST(UnicodeSearch, FirstIndexOf) {
  // An empty needle is not found, even in text that is not empty. Offsets count units of the text,
  // so the needle that starts with the emoji is found at 1. In the micro sign row both sides fold
  // to U+03BC, the small mu, although neither operand contains it.
  const Search cases[] = {
      {U(u"abab"), U(u"ab"), kExact, true, 0},
      {U(u"xxab"), U(u"ab"), kExact, true, 2},
      {U(u"xxab"), U(u"abc"), kExact, false, 0},
      {U(u"abc"), U(u""), kExact, false, 0},
      {U(u""), U(u"a"), kExact, false, 0},
      {U(u"abc"), U(u"b"), kExact, true, 1},  // one code point
      {U(u"abc"), N("B"), kCaseless, true, 1},
      {U(u"abc"), N("B"), kExact, false, 0},
      {N("x\xB5y"), U(u"\u039C"), kCaseless, true, 1},
      {U(u"a\U0001F600b"), U(u"\U0001F600b"), kExact, true, 1},
      {U(u"na\u00EFve"), U(u"i\u0308v"), kNormalised, true, 2},
      {U(u"STRASSE"), N("asse"), kCaseless, true, 3},
  };
  for (const Search &c : cases) {
    uint32_t offset = 0;
    EXPECT_EQ(QdUnicodeFirstIndexOf(c.a.chars, c.a.length, c.a.native, c.b.chars, c.b.length,
                                    c.b.native, c.options, &offset),
              c.found);
    // The yes-or-no form has to agree with the search that also gives an offset, so it runs on the
    // same rows.
    EXPECT_EQ(QdUnicodeContains(c.a.chars, c.a.length, c.a.native, c.b.chars, c.b.length,
                                c.b.native, c.options),
              c.found);
    if (c.found) {
      EXPECT_EQ(offset, c.offset);
    }
  }
}

TEST(UnicodeSearch, LastIndexOf) {
  // The offset is still counted from the front of the text and names the start of the match. In
  // the row with two emoji, "x" is unit 0, the pairs start at 1 and 3, and the answer is 3.
  const Search cases[] = {
      {U(u"xab"), U(u"ab"), kExact, true, 1},
      {U(u"abab"), U(u"ab"), kExact, true, 2},
      {U(u"abax"), U(u"ab"), kExact, true, 0},
      {U(u"abc"), U(u""), kExact, false, 0},
      {U(u""), U(u"ab"), kExact, false, 0},
      {U(u"abcb"), U(u"b"), kExact, true, 3},
      {U(u"ABab"), N("AB"), kCaseless, true, 2},
      {U(u"x\U0001F600\U0001F600y"), U(u"\U0001F600"), kExact, true, 3},
      {N("one two one"), U(u"one"), kExact, true, 8},
  };
  for (const Search &c : cases) {
    uint32_t offset = 0;
    EXPECT_EQ(QdUnicodeLastIndexOf(c.a.chars, c.a.length, c.a.native, c.b.chars, c.b.length,
                                   c.b.native, c.options, &offset),
              c.found);
    if (c.found) {
      EXPECT_EQ(offset, c.offset);
    }
  }
}

// The units are "x" at 0, a pair at 1 and 2, "y" at 3, "A" at 4, "a" at 5 and a second pair at 6
// and 7. Caseless searches for 'a' and for 'A' both stop at 4, so the sought code point is folded
// as well as the text. The exact search for the last 'A' passes over the "a" at 5.
TEST(UnicodeSearch, IndexOfCharFoldsTheSoughtCodePoint) {
  std::u16string_view text = u"x\U0001F600yAa\U0001F600";
  const void *chars = text.data();
  uint32_t length = static_cast<uint32_t>(text.size());
  uint32_t offset = 0;
  ASSERT_TRUE(QdUnicodeFirstIndexOfChar(chars, length, false, 0x1F600, kExact, &offset));
  EXPECT_EQ(offset, 1u);
  ASSERT_TRUE(QdUnicodeLastIndexOfChar(chars, length, false, 0x1F600, kExact, &offset));
  EXPECT_EQ(offset, 6u);
  ASSERT_TRUE(QdUnicodeFirstIndexOfChar(chars, length, false, 'a', kCaseless, &offset));
  EXPECT_EQ(offset, 4u);
  ASSERT_TRUE(QdUnicodeFirstIndexOfChar(chars, length, false, 'A', kCaseless, &offset));
  EXPECT_EQ(offset, 4u);
  ASSERT_TRUE(QdUnicodeLastIndexOfChar(chars, length, false, 'A', kExact, &offset));
  EXPECT_EQ(offset, 4u);
  EXPECT_FALSE(QdUnicodeFirstIndexOfChar(chars, length, false, 'z', kExact, &offset));
  EXPECT_FALSE(QdUnicodeLastIndexOfChar(chars, 0, false, 'x', kExact, &offset));
  // The literal is in two pieces because a hex escape takes in all the hex digits that follow it,
  // and the letter "a" is one. The byte 0x80 is found as U+20AC through the native code page.
  ASSERT_TRUE(
      QdUnicodeLastIndexOfChar("A\x80"
                               "a",
                               3, true, 0x20AC, kExact, &offset));
  EXPECT_EQ(offset, 1u);
}

// A one-code-point needle reads through its own chain as a longer needle would: folded, and
// under the normalising options composed or decomposed as NFC asks. Offsets are in the text's
// units, the last search's at the first unit of a match composed from several.
TEST(UnicodeSearch, OneCodePointNeedlesReadThroughTheirChains) {
  constexpr uint32_t kNone = UINT32_MAX;
  struct Case {
    Text a;
    uint32_t codepoint;
    uint32_t options;
    uint32_t first, last;  // kNone: not found
  };
  // In the row with both spellings of the Angstrom sign, "x" is unit 0, "A" and its ring are units
  // 1 and 2, and U+212B is unit 3, so the first match is at 1 and the last at 3. The "q" row
  // matches because "q" has no composed form with a diaeresis, which leaves U+0308 and U+0301 as
  // they stand. After "x" the diaeresis composes with the letter and is gone.
  const Case cases[] = {
      {U(u"\u212B"), 0x212B, kNormalised, 0, 0},  // Angstrom sign: both read as U+00C5
      {U(u"\u00C5"), 0x212B, kNormalised, 0, 0},
      {U(u"\u00C5"), 0x212B, kExact, kNone, kNone},
      {U(u"A\u030A"), 0x212B, kNormalised, 0, 0},
      {U(u"xA\u030A\u212By"), 0x212B, kNormalised, 1, 3},
      {U(u"\u00E5"), 0x212B, kFolded, 0, 0},
      {N("x\xC5"), 0x212B, kNormalised, 1, 1},    // native text is not normalised, the needle is
      {U(u"\u212A"), 0x212A, kNormalised, 0, 0},  // Kelvin sign reads as K
      {U(u"K"), 0x212A, kNormalised, 0, 0},
      {U(u"k"), 0x212A, kNormalised, kNone, kNone},
      {U(u"k\u212A"), 0x212A, kFolded, 0, 1},
      {N("ok"), 0x212A, kFolded, 1, 1},
      {U(u"\u2126"), 0x2126, kNormalised, 0, 0},  // ohm sign reads as omega
      {U(u"\u03A9\u2126"), 0x2126, kNormalised, 0, 1},
      {U(u"\u03C9"), 0x2126, kFolded, 0, 0},
      {U(u"\u03A9"), 0x2126, kExact, kNone, kNone},
      {U(u"abcb"), 'b', kNormalised, 1, 3},  // a plain letter
      {U(u"aBcb"), 'b', kFolded, 1, 3},
      {U(u"ae\u0301"), 'e', kNormalised, kNone, kNone},  // it composed with the accent
      // U+0344 normalises to two code points, so only a search for both finds it.
      {U(u"\u0344"), 0x0344, kNormalised, 0, 0},
      {U(u"q\u0308\u0301"), 0x0344, kNormalised, 1, 1},
      {U(u"x\u0308\u0301"), 0x0344, kNormalised, kNone, kNone},  // x with diaeresis
      {U(u"x\u0308"), 0x0344, kNormalised, kNone, kNone},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "code point " << c.codepoint << ", options " << c.options);
    // Holds the code point in one unit, so rows of this table must stay at or below 0xFFFF. A
    // larger value would be cut by the cast; the loop after the table covers one such character.
    char16_t needle = static_cast<char16_t>(c.codepoint);
    uint32_t offset = 99;
    EXPECT_EQ(QdUnicodeFirstIndexOf(c.a.chars, c.a.length, c.a.native, &needle, 1, false, c.options,
                                    &offset),
              c.first != kNone);
    if (c.first != kNone) {
      EXPECT_EQ(offset, c.first);
    }
    EXPECT_EQ(QdUnicodeContains(c.a.chars, c.a.length, c.a.native, &needle, 1, false, c.options),
              c.first != kNone);
    // Reset before each search so that an offset left by the one before cannot pass for this one's
    // answer.
    offset = 99;
    EXPECT_EQ(QdUnicodeFirstIndexOfChar(c.a.chars, c.a.length, c.a.native, c.codepoint, c.options,
                                        &offset),
              c.first != kNone);
    if (c.first != kNone) {
      EXPECT_EQ(offset, c.first);
    }
    offset = 99;
    EXPECT_EQ(QdUnicodeLastIndexOf(c.a.chars, c.a.length, c.a.native, &needle, 1, false, c.options,
                                   &offset),
              c.last != kNone);
    if (c.last != kNone) {
      EXPECT_EQ(offset, c.last);
    }
    offset = 99;
    EXPECT_EQ(QdUnicodeLastIndexOfChar(c.a.chars, c.a.length, c.a.native, c.codepoint, c.options,
                                       &offset),
              c.last != kNone);
    if (c.last != kNone) {
      EXPECT_EQ(offset, c.last);
    }
  }
  // U+1D15E normalises to a pair of supplementary code points.
  for (std::u16string_view text : {u"a\U0001D15E", u"a\U0001D157\U0001D165"}) {
    // Whether the text holds the single character or its two parts, the match starts right after
    // the one-unit "a".
    uint32_t offset = 99;
    ASSERT_TRUE(QdUnicodeFirstIndexOfChar(text.data(), uint32_t(text.size()), false, 0x1D15E,
                                          kNormalised, &offset));
    EXPECT_EQ(offset, 1u);
    offset = 99;
    ASSERT_TRUE(QdUnicodeLastIndexOfChar(text.data(), uint32_t(text.size()), false, 0x1D15E,
                                         kNormalised, &offset));
    EXPECT_EQ(offset, 1u);
  }
}

// The last match of a character starts where its first source unit is, however many units
// it was composed from.
TEST(UnicodeSearch, LastIndexOfCharGivesTheStartOfAComposedMatch) {
  struct Case {
    Text a;
    uint32_t codepoint;
    uint32_t options;
    uint32_t offset;
  };
  // In the third row U+00C5 is unit 0 and "A" with its ring takes units 1 and 2, so the last match
  // starts at 1, not at the ring. In the row with two marks, U+0301 composes with the "e" across
  // U+0316, which remains behind the match, and the offset is still that of the "e".
  const Case cases[] = {
      {U(u"A\u030A"), 0xC5, kNormalised, 0},
      {U(u"xA\u030Ay"), 0xC5, kNormalised, 1},
      {U(u"\u00C5A\u030A"), 0xC5, kNormalised, 1},
      {U(u"A\u030A\u00C5"), 0xC5, kNormalised, 2},  // not composed
      {U(u"xa\u030A"), 0xC5, kFolded, 1},
      {U(u"e\u0301\u0316"), 0xE9, kNormalised, 0},  // a mark left over after the composition
      {U(u"x\u00C5y"), 0xC5, kNormalised, 1},
      {U(u"a\U0001F600b"), 0x1F600, kNormalised, 1},  // a pair, as it stands
      {U(u"a\U0001F600b"), 0x1F600, kExact, 1},
      {U(u"a\U0001F600\U0001F600"), 0x1F600, kCaseless, 3},
      {N("a\xC5"), 0xC5, kNormalised, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "code point " << c.codepoint << ", options " << c.options);
    uint32_t offset = 99;
    // A row has no field for a missing match: each one must be found.
    ASSERT_TRUE(QdUnicodeLastIndexOfChar(c.a.chars, c.a.length, c.a.native, c.codepoint, c.options,
                                         &offset));
    EXPECT_EQ(offset, c.offset);
  }
}

TEST(UnicodeSearch, FindGivesTheMatchedLengthInTheText) {
  struct Case {
    Text a, b;
    uint32_t options;
    bool found;
    QdRange range;
  };
  // The range is measured in the text, whatever the needle's own length. The folded row matches
  // the four-unit needle against "Cafe" plus U+0301, which is five units, so the range is {0, 5}.
  const Case cases[] = {
      {U(u"hay needle"), U(u"needle"), kExact, true, {4, 6}},
      {U(u"hay needle"), U(u"needles"), kExact, false, {}},
      {U(u"Cafe\u0301 au lait"), U(u"CAF\u00C9"), kFolded, true, {0, 5}},
      {U(u"xSTRASSE"), N("strasse"), kCaseless, true, {1, 7}},
      {U(u"abc"), U(u""), kExact, false, {}},
      {U(u""), U(u"a"), kExact, false, {}},
  };
  for (const Case &c : cases) {
    QdRange range = {99, 99};
    EXPECT_EQ(QdUnicodeFind(c.a.chars, c.a.length, c.a.native, c.b.chars, c.b.length, c.b.native,
                            c.options, &range),
              c.found);
    if (c.found) {
      EXPECT_EQ(range.offset, c.range.offset);
      EXPECT_EQ(range.length, c.range.length);
    }
  }
}

// Searches as the filter chains define them, one fresh pair of chains per start: the answers
// that the searches must give however they get there.
QdTextFilterHolder Chain(Text text, uint32_t from, uint32_t options) {
  // The offset counts units, so the pointer is cast to the operand's character type before the
  // addition. It may land on the trail of a surrogate pair, in which case the chain sees that
  // trail as its first unit.
  const void *start =
      text.native ? static_cast<const void *>(static_cast<const char *>(text.chars) + from)
                  : static_cast<const void *>(static_cast<const char16_t *>(text.chars) + from);
  return QdTextFilterHolder(QdTextFilterCreate(
      start, text.length - from, text.native ? kQdStringEncodingNative : kQdStringEncodingUTF16,
      options, false));
}

// The default value means no match. Offset and length are in units of the searched text.
struct Reference {
  bool found = false;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Every search tries each unit offset of the text in turn, pairs' trails included: forwards
// for the first match, backwards for the last.
Reference ChainSearch(Text a, Text b, uint32_t options, bool backwards = false) {
  // An empty needle is answered before any chain is built, in line with the tables above, where it
  // is not found.
  if (b.length == 0) return {};
  for (uint32_t step = 0; step < a.length; ++step) {
    // Backwards, a text of six units is tried at 5, 4 and so on down to 0, so the first hit is the
    // last match by its start.
    uint32_t start = backwards ? a.length - 1 - step : step;
    QdTextFilterHolder fa = Chain(a, start, options);
    QdTextFilterHolder fb = Chain(b, 0, options);
    // Each chain is marked before the first comparison and again after each advance, so the mark
    // shows how far the code points have agreed so far.
    fa->mark();
    fb->mark();
    while (fa->hasData() && fb->hasData() && fa->currentCodepoint() == fb->currentCodepoint()) {
      fa->advance();
      fb->advance();
      fa->mark();
      fb->mark();
    }
    // The loop ends on a difference or when either side runs out, and the needle's mark tells
    // these apart. A needle of two units has matched in full when its marked length is 3, one more
    // than the units used. The same 1 comes off the text's marked length to give the length of the
    // match.
    if (fb->markedLength() - 1 == b.length) return {true, start, fa->markedLength() - 1};
  }
  return {};
}

// The code point is sought as a needle of its own would be, its one or two UTF-16 units.
Reference ChainIndexOfChar(Text a, uint32_t codepoint, uint32_t options) {
  // Values past the last code point have no UTF-16 form, so the answer is no match.
  if (codepoint > 0x10FFFF) return {};
  std::u16string units;
  if (codepoint > 0xFFFF) {
    // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 that surrogates leave out. For
    // 0x1F600 the shift gives 0x7D and the lead 0xD83D; the low ten bits are 0x200, which gives
    // the trail 0xDE00.
    units += char16_t(0xD7C0 + (codepoint >> 10));
    units += char16_t(0xDC00 | (codepoint & 0x3FF));
  } else {
    // A surrogate value such as 0xD83D also comes this way and is sought as a lone unit.
    units += char16_t(codepoint);
  }
  return ChainSearch(a, U(units), options);
}

TEST(UnicodeSearch, ForwardSearchesGiveTheAnswersOfTheFilterChains) {
  // The literal with lone surrogates is split before its "a", which the hex escape would otherwise
  // read as one more digit.
  const Text texts[] = {
      U(u"abcabc"),
      U(u"a\U0001F600b\U0001F600"),
      U(u"\xD83D"
        u"a\xDE00\xD83D"),             // lone surrogates, one at the very end
      U(u"\xD83D\xD83D\xDE00\xDE00"),  // lead, pair, trail
      U(u"KELVIN \u212A, long \u017F, \u03A3\u03C2\u03C3 \u00B5"),
      U(u"hay hay hay NEEDLE"),
      N("caf\xE9 \x80 end \xB5"),
      N("Kelvin \xC5ngstr\xF6m"),
      N("needle"),
      N(""),
  };
  // Lone leads and trails are here because the reference also starts inside pairs. The needle
  // U+DE00 is found at unit 2 of the second text, on the trail of the pair that starts at 1, so a
  // search that steps over whole pairs would disagree.
  const Text needles[] = {
      U(u"bc"),
      N("BC"),
      U(u"c"),
      N("a"),
      U(u"\U0001F600"),
      U(u"\U0001F600b"),
      U(u"\xD83D"),
      U(u"\xDE00"),
      U(u"\xDE00\xDE00"),
      U(u"\xD83D\xDE00"),
      U(u"b\xD83D"),
      U(u"\xDE00\xD83D"),
      U(u"a\xDE00"),
      U(u"k, LONG s"),
      N("K, LONG S"),
      U(u"\u03C3\u03C3\u03A3"),
      N("\x80 END"),
      U(u"\u20AC end \u039C"),
      N("needle"),
      U(u"NEEDLE"),
      U(u"zzz"),
      N("needles!"),
      U(u""),
      N(""),
  };
  for (uint32_t options : {kExact, kNormalised, kCaseless, kFolded}) {
    bool normalises = options == kNormalised || options == kFolded;
    for (size_t t = 0; t < std::size(texts); ++t) {
      for (size_t n = 0; n < std::size(needles); ++n) {
        const Text &a = texts[t];
        const Text &b = needles[n];
        // Normalising chains report approximate positions inside changed segments; the cases
        // here are about the chains that only decode and fold.
        if (normalises && (!a.native || !b.native)) continue;
        SCOPED_TRACE(testing::Message()
                     << "options " << options << ", text " << t << ", needle " << n);
        Reference any = ChainSearch(a, b, options);
        QdRange range = {99, 99};
        // A disagreement ends the test at once, with the trace naming the options, text and
        // needle, instead of repeating itself over the remaining combinations.
        ASSERT_EQ(QdUnicodeFind(a.chars, a.length, a.native, b.chars, b.length, b.native, options,
                                &range),
                  any.found);
        if (any.found) {
          EXPECT_EQ(range.offset, any.offset);
          EXPECT_EQ(range.length, any.length);
        }
        uint32_t offset = 99;
        ASSERT_EQ(QdUnicodeFirstIndexOf(a.chars, a.length, a.native, b.chars, b.length, b.native,
                                        options, &offset),
                  any.found);
        if (any.found) {
          EXPECT_EQ(offset, any.offset);
        }
        // The same reference run from the back, as the last match cannot be worked out from the
        // first.
        Reference last = ChainSearch(a, b, options, true);
        ASSERT_EQ(QdUnicodeLastIndexOf(a.chars, a.length, a.native, b.chars, b.length, b.native,
                                       options, &offset),
                  last.found);
        if (last.found) {
          EXPECT_EQ(offset, last.offset);
        }
      }
      // Besides plain letters these are characters that fold or normalise to others, the two
      // halves of a pair on their own, and 0x110000, one past the last code point, which must be
      // found nowhere.
      const uint32_t codepoints[] = {'a',    'C',   'k',    's',     0x212A,      0x212B,
                                     0x17F,  0x3C2, 0x39C,  0x20AC,  0x1F600,     0xD83D,
                                     0xDE00, 0xE9,  0x0344, 0x1D15E, 0x10FFFF + 1};
      for (uint32_t codepoint : codepoints) {
        const Text &a = texts[t];
        // Only the text has to be native here. The sought code point may still normalise: U+212B
        // becomes U+00C5 and is found at byte 7 of the text that begins with "Kelvin".
        if (normalises && !a.native) continue;
        SCOPED_TRACE(testing::Message()
                     << "options " << options << ", text " << t << ", code point " << codepoint);
        Reference expected = ChainIndexOfChar(a, codepoint, options);
        uint32_t offset = 99;
        ASSERT_EQ(
            QdUnicodeFirstIndexOfChar(a.chars, a.length, a.native, codepoint, options, &offset),
            expected.found);
        if (expected.found) {
          EXPECT_EQ(offset, expected.offset);
        }
      }
    }
  }
}

// Runs that compare equal under some options must hash alike under the same options, or a hash
// table would miss equal keys. The unequal pairs are checks on these particular strings, since
// different text may share a hash in general.
TEST(UnicodeHash, AgreesWithEqualityUnderEachOption) {
  auto hash = [](std::u16string_view text, uint32_t options) {
    return QdUnicodeHash(text.data(), static_cast<uint32_t>(text.size()), options);
  };
  // Exact hashing is FNV-1a over the little-endian bytes of the units.
  EXPECT_EQ(hash(u"abc\U0001F600", kExact), QdHashChars(u"abc\U0001F600", 5));
  EXPECT_EQ(hash(u"ABC", kCaseless), hash(u"abc", kCaseless));
  EXPECT_NE(hash(u"ABC", kExact), hash(u"abc", kExact));
  EXPECT_EQ(hash(u"e\u0301", kNormalised), hash(u"\u00E9", kNormalised));
  EXPECT_NE(hash(u"e\u0301", kExact), hash(u"\u00E9", kExact));
  EXPECT_EQ(hash(u"E\u0301", kFolded), hash(u"\u00E9", kFolded));
  // The two sides use different options on purpose: the caseless hash is that of the folded text,
  // with nothing of the options mixed in.
  EXPECT_EQ(hash(u"\u00B5", kCaseless), hash(u"\u03BC", kExact));
  // With no bytes to mix in, FNV-1a returns its 32-bit starting value.
  EXPECT_EQ(hash(u"", kExact), 0x811C9DC5u);
}

TEST(UnicodeWildcard, Patterns) {
  struct Case {
    Text source, pattern;
    uint32_t options;
    bool matches;
  };
  // A star takes any run, even an empty one, a question mark takes exactly one code point, and a
  // set may be negated by "!". A "]" right after the opening bracket and a "-" right before the
  // closing one are ordinary members, and a set that is not closed matches nothing. A star may
  // have to give up its first fit: in "abcbc" against "a*bc" the early "bc" leaves text over, so
  // the star must grow to take it.
  const Case cases[] = {
      {U(u"abbbc"), U(u"a*c"), kExact, true},
      {U(u"ac"), U(u"a*c"), kExact, true},
      {U(u"ab"), U(u"a*c"), kExact, false},
      {U(u"abcbc"), U(u"a*bc"), kExact, true},
      {U(u"dx"), U(u"[!a-c]x"), kExact, true},
      {U(u"bx"), U(u"[!a-c]x"), kExact, false},
      {U(u"bx"), U(u"[a-c]x"), kExact, true},
      {U(u"a"), U(u"[a-"), kExact, false},
      {U(u"a"), U(u"[abc"), kExact, false},
      {U(u""), U(u"*"), kExact, true},
      {U(u""), U(u"*x"), kExact, false},
      {U(u"abc"), U(u"a?c"), kExact, true},
      {U(u"ac"), U(u"a?c"), kExact, false},
      {U(u"ab"), U(u"ab**"), kExact, true},
      {U(u"-"), U(u"[a-]"), kExact, true},
      {U(u"]"), U(u"[]a]"), kExact, true},
      {U(u"x"), U(u"[]a]"), kExact, false},
      {U(u"zx"), U(u"*[xy]"), kExact, true},
      {U(u"ABC"), N("a*c"), kCaseless, true},
      {U(u"ABC"), N("a*c"), kExact, false},
      {U(u"\u00C9t\u00C9"), U(u"e\u0301*"), kFolded, true},
      {U(u"\U0001F600"), U(u"?"), kExact, true},  // one code point, two units
      {N("abc"), N("abc"), kExact, true},
      {N("abcd"), N("abc"), kExact, false},
      {U(u"abcabd"), U(u"*abd"), kExact, true},
      {U(u"aXbXc"), U(u"*X*c"), kExact, true},
      {U(u"aXbXd"), U(u"*X*c"), kExact, false},
      // A NUL in the pattern matches a NUL and ends the match.
      {U(std::u16string_view(u"a\0x", 3)), U(std::u16string_view(u"*\0", 2)), kExact, true},
      {U(u"ab"), U(std::u16string_view(u"a\0", 2)), kExact, false},
  };
  // The rows with a NUL give their views an explicit length, because a view made from the bare
  // literal would end before it.
  for (const Case &c : cases)
    EXPECT_EQ(
        QdUnicodeWildcardMatch(c.source.chars, c.source.length, c.source.native, c.pattern.chars,
                               c.pattern.length, c.pattern.native, c.options),
        c.matches);
}

TEST(UnicodeWildcard, LongPatternsNeitherExhaustTheStackNorTakeExponentialTime) {
  std::u16string pattern;
  // Each star can match nothing here, so the 50000 letters pair off one to one. A matcher that
  // called itself for each star would nest 50000 calls deep.
  for (int i = 0; i < 50000; ++i) pattern += u"*a";
  std::u16string source(50000, u'a');
  EXPECT_TRUE(QdUnicodeWildcardMatch(source.data(), static_cast<uint32_t>(source.size()), false,
                                     pattern.data(), static_cast<uint32_t>(pattern.size()), false,
                                     kExact));
  // The text has no "z", so the match must fail however the stars are stretched. Trying each way
  // to place 30 letters among 200 would take more than 10^35 attempts, so the test finishes only
  // if the matcher avoids going back over earlier stars.
  std::u16string stars;
  for (int i = 0; i < 30; ++i) stars += u"*a";
  stars += u"z";
  std::u16string many(200, u'a');
  EXPECT_FALSE(QdUnicodeWildcardMatch(many.data(), static_cast<uint32_t>(many.size()), false,
                                      stars.data(), static_cast<uint32_t>(stars.size()), false,
                                      kExact));
}

}  // namespace
