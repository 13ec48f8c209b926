// String comparison, ordering, prefixes, searching and hashing under the four compare options,
// on native text, UTF-16 text and mixes of the two.
#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

// Checks the string functions by building small texts in native (one byte per character) or UTF-16
// storage and running them through equality, ordering, hashing, prefix, search, count and wildcard
// calls. Two helpers build the texts and verify which storage they ended up in, so that a test
// meant for one storage cannot quietly exercise the other. Some tests walk tables of cases, some
// use worked single examples, and two compare one route through the library with another: native
// storage against UTF-16, and the caseless search against a position-by-position scan. The tests
// share only constants and helpers, so they can run in any order.
constexpr QdStringOptions kExact = kQdStringOptionCompareExact;
constexpr QdStringOptions kNormalized = kQdStringOptionCompareNormalized;
constexpr QdStringOptions kCaseless = kQdStringOptionCompareCaseless;
constexpr QdStringOptions kCaselessNormalized = kQdStringOptionCompareCaselessNormalized;
// The option values serve as array indices 0 to 3 in EqualityCase::equal, so an option with a
// larger value cannot be added here without widening that array.
constexpr QdStringOptions kAllOptions[] = {kExact, kNormalized, kCaseless, kCaselessNormalized};

// The storage check is an EXPECT, so a text that is not native is reported and the calling test
// still goes on. Bytes above 0x7F stand for characters whose code point may differ from the byte:
// 0x80 is the euro sign U+20AC, 0xE9 is U+00E9.
QdAutoRef<QdStringRef> Native(const std::string &text) {
  QdAutoRef<QdStringRef> string = QdTestNativeString(text);
  EXPECT_TRUE(QdStringIsNative(string));
  return string;
}

// The text held as UTF-16, even when every character has a native form.
QdAutoRef<QdStringRef> Utf16(const std::u16string &text) {
  QdAutoRef<QdStringRef> unicode;
  // QdTestString may choose either storage, so the explicit copy is what puts plain text such as
  // "abc" into UTF-16.
  EXPECT_TRUE(QdStringUnicodeCopy(QdTestString(text), &unicode));
  // Empty text is exempt because it has no characters that could tell the storages apart; for all
  // other text a native result would defeat the purpose of the helper.
  EXPECT_TRUE(text.empty() || !QdStringIsNative(unicode));
  return unicode;
}

// One row of the equality table. The expected results belong to the pair and not to a direction,
// since the test also compares b with a.
struct EqualityCase {
  const char *name;
  QdAutoRef<QdStringRef> a, b;
  // The columns are exact, normalised, caseless and caseless normalised. Native e-acute against e
  // + U+0301 reads {false, true, false, true}: only normalisation joins the two spellings.
  bool equal[4];  // under options 0-3
};

// Several rows mark the limits of each option. Sharp s does not expand to "ss", so Strasse written
// with it differs from STRASSE even caselessly. The Kelvin and Angstrom signs normalise to K and
// A-ring, so they match without caseless comparison. The micro sign becomes Greek mu only by case
// folding, so normalisation alone leaves the two unequal, and it never equals the letter M.
std::vector<EqualityCase> EqualityCases() {
  // The literal with sharp s is split in two because a hex escape takes as many hex digits as
  // follow: written in one piece, the final "e" would become part of the escape.
  return {
      {"native ABC, UTF-16 abc", Native("ABC"), Utf16(u"abc"), {false, false, true, true}},
      {"native abc, UTF-16 abc", Native("abc"), Utf16(u"abc"), {true, true, true, true}},
      {"native e-acute, UTF-16 e + U+0301",
       Native("\xE9"),
       Utf16(u"e\u0301"),
       {false, true, false, true}},
      {"UTF-16 E + U+0301, UTF-16 U+00E9",
       Utf16(u"E\u0301"),
       Utf16(u"\u00E9"),
       {false, false, false, true}},
      {"native Strasse with sharp s, STRASSE",
       Native("Stra\xDF"
              "e"),
       Native("STRASSE"),
       {false, false, false, false}},
      {"native S-caron, s-caron", Native("\x8A"), Native("\x9A"), {false, false, true, true}},
      {"native Y-diaeresis 0x9F, 0xFF", Native("\x9F"), Native("\xFF"), {false, false, true, true}},
      {"native micro sign, UTF-16 mu",
       Native("\xB5"),
       Utf16(u"\u03BC"),
       {false, false, true, true}},
      {"native micro sign, UTF-16 capital mu",
       Native("x\xB5"),
       Utf16(u"X\u039C"),
       {false, false, true, true}},
      {"native micro sign, native M", Native("\xB5"), Native("M"), {false, false, false, false}},
      {"native K, UTF-16 Kelvin sign", Native("K"), Utf16(u"\u212A"), {false, true, true, true}},
      {"native A-ring, UTF-16 Angstrom sign",
       Native("\xC5"),
       Utf16(u"\u212B"),
       {false, true, true, true}},
      {"native CR LF, UTF-16 CR LF", Native("\r\n"), Utf16(u"\r\n"), {true, true, true, true}},
      {"native abc, UTF-16 CJK", Native("abc"), Utf16(u"\u4E2D"), {false, false, false, false}},
      {"UTF-16 pair, same", Utf16(u"\U0001F600"), Utf16(u"\U0001F600"), {true, true, true, true}},
      {"empty native, empty UTF-16", Native(""), Utf16(u""), {true, true, true, true}},
  };
}

TEST(StringCompareTest, EqualityUnderEachOptionAndHashesAgree) {
  for (const EqualityCase &c : EqualityCases()) {
    for (QdStringOptions options : kAllOptions) {
      SCOPED_TRACE(std::string(c.name) + ", options " + std::to_string(options));
      // The option value picks the expected column directly.
      EXPECT_EQ(QdStringIsEqualTo(c.a, c.b, options), c.equal[options]);
      // Swapping the operands matters because the two sides often have different storage, and the
      // result must not depend on which side is native.
      EXPECT_EQ(QdStringIsEqualTo(c.b, c.a, options), c.equal[options]);
      // Ordering must give zero exactly when equality holds, or sorted lookups and equality would
      // disagree.
      EXPECT_EQ(QdStringCompareTo(c.a, c.b, options) == 0, c.equal[options]);
      // Hashes are compared only for equal pairs. Equal strings must hash alike under the same
      // option, while unequal strings are allowed to collide.
      if (c.equal[options]) {
        EXPECT_EQ(QdStringHash(c.a, options), QdStringHash(c.b, options));
      }
    }
  }
}

TEST(StringCompareTest, NativeBytePathAgreesWithTheCodePointPath) {
  // Every pair of native characters, caselessly: byte loop against the UTF-16 path.
  std::vector<QdAutoRef<QdStringRef>> natives, unicodes;
  // The counter is an int because an 8-bit type could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    char c = char(byte);
    // The count-and-character constructor keeps byte 0 as a real one-character string; a C string
    // would turn it into empty text.
    natives.push_back(Native(std::string(1, c)));
    unicodes.push_back(Utf16(std::u16string(1, QdUnicodeMapFromNative(c))));
  }
  // Only the two options without normalisation are covered, giving 2 x 256 x 256 pairs.
  for (QdStringOptions options : {kExact, kCaseless}) {
    for (int a = 0; a < 256; ++a) {
      // A text must hash the same in either storage, otherwise a table keyed by one form would
      // miss the other.
      EXPECT_EQ(QdStringHash(natives[a], options), QdStringHash(unicodes[a], options));
      for (int b = 0; b < 256; ++b) {
        bool bytes = QdStringIsEqualTo(natives[a], natives[b], options);
        // ASSERT stops at the first mismatch, since one wrong folding entry could otherwise print
        // a long run of failures. The left side stays native and only the right side changes
        // storage, so the same pair is compared by both routes.
        ASSERT_EQ(bytes, QdStringIsEqualTo(natives[a], unicodes[b], options))
            << a << " " << b << " options " << options;
      }
    }
  }
}

TEST(StringCompareTest, HashIsFnvOverTheUtf16Form) {
  // The last two units are the surrogate pair of U+1F600. The hash runs over code units, so the
  // pair counts as two and the length passed is 4.
  const char16_t units[] = {'a', 0x20AC, 0xD83D, 0xDE00};
  QdAutoRef<QdStringRef> unicode = Utf16(std::u16string(units, 4));
  EXPECT_EQ(QdStringHash(unicode, kExact), QdHashChars(units, 4));
  const char16_t euro[] = {'a', 0x20AC};
  // Byte 0x80 has to be widened to U+20AC before hashing; hashing the raw byte would give a
  // different value from the UTF-16 form.
  EXPECT_EQ(QdStringHash(Native("a\x80"), kExact), QdHashChars(euro, 2));
  // Units of one byte and of two in one text, either way round.
  const char16_t mixed[] = {'k', 0x20AC, '1', '2', 0x20AC};
  // The literal is split so that the digits "12" are not read as part of the escape before them.
  EXPECT_EQ(QdStringHash(Native("k\x80"
                                "12\x80"),
                         kExact),
            QdHashChars(mixed, 5));
  // An exact hash must not fold case. The inputs are fixed, so this check cannot fail by a chance
  // collision on some runs only.
  EXPECT_NE(QdStringHash(Native("abc"), kExact), QdStringHash(Native("ABC"), kExact));
}

TEST(StringCompareTest, EqualityWithNativeCharsAndRanges) {
  QdAutoRef<QdStringRef> text = Native("Hello World");
  EXPECT_TRUE(QdStringIsEqualToCString(text, "hello world", kCaseless));
  EXPECT_FALSE(QdStringIsEqualToCString(text, "hello world", kExact));
  EXPECT_TRUE(QdStringIsEqualToNativeChars(Utf16(u"\u00E9t\u00E9"), "\xE9t\xE9", 3, kExact));
  // The length is clipped to the text: from offset 6 of 11 characters, 100 becomes 5, which leaves
  // "World".
  EXPECT_TRUE(QdStringSubstringIsEqualToCString(text, QdRangeMake(6, 100), "WORLD", kCaseless));
  EXPECT_TRUE(QdStringSubstringIsEqualToNativeChars(text, QdRangeMake(0, 5), "Hello", 5, kExact));
  QdAutoRef<QdStringRef> other = Utf16(u"say hello");
  EXPECT_TRUE(QdStringSubstringIsEqualToSubstring(text, QdRangeMake(0, 5), other, QdRangeMake(4, 5),
                                                  kCaseless));
  EXPECT_TRUE(QdStringSubstringIsEqualTo(other, QdRangeMake(4, 5), Native("HELLO"), kCaseless));
  // A range past the end is the empty range at the end.
  EXPECT_TRUE(QdStringSubstringIsEqualTo(text, QdRangeMake(20, 2), kQdEmptyString, kExact));
  // Offset 10 plus UINT32_MAX wraps to 9 in 32 bits, so clipping has to compare the length with
  // what remains (11 - 10 = 1) instead of computing the end of the range.
  EXPECT_TRUE(QdStringSubstringIsEqualToCString(text, QdRangeMake(10, UINT32_MAX), "d", kExact));
}

// The answer is one-sided. True promises that no native text equals the string under the option,
// so a caller may skip the comparison; false only means that a match is possible.
TEST(StringCompareTest, CantBeEqualToNativeRulesOutOnlyWhatNoNativeTextMatches) {
  EXPECT_FALSE(QdStringCantBeEqualToNative(Native("abc"), kExact));
  EXPECT_FALSE(QdStringCantBeEqualToNative(Utf16(u"abc"), kExact));
  for (QdStringOptions options : kAllOptions)
    EXPECT_TRUE(QdStringCantBeEqualToNative(Utf16(u"a\u4E2D"), options)) << options;
  QdAutoRef<QdStringRef> mu = Utf16(u"\u03BC");
  EXPECT_TRUE(QdStringCantBeEqualToNative(mu, kExact));
  // Caselessly mu equals the micro sign, which is native byte 0xB5, so it can no longer be ruled
  // out.
  EXPECT_FALSE(QdStringCantBeEqualToNative(mu, kCaseless));
  QdAutoRef<QdStringRef> angstrom = Utf16(u"\u212B");
  EXPECT_TRUE(QdStringCantBeEqualToNative(angstrom, kExact));
  // Normalised, U+212B becomes U+00C5, which is native byte 0xC5.
  EXPECT_FALSE(QdStringCantBeEqualToNative(angstrom, kNormalized));
  // Two units can still equal one native character, because e + U+0301 composes to e-acute.
  EXPECT_FALSE(QdStringCantBeEqualToNative(Utf16(u"e\u0301"), kNormalized));
}

TEST(StringCompareTest, UnmarkedUtf16TextStillEqualsNativeText) {
  // A UTF-16 substring of text with a CJK character need not be marked can-be-native; its
  // characters all have native forms all the same.
  QdAutoRef<QdStringRef> source = Utf16(u"\r\n\u00B5\u4E2D");
  QdStringRef part = nullptr;
  // The range stops before the CJK character at index 3, leaving CR, LF and the micro sign.
  ASSERT_TRUE(QdStringCopySubstring(source, QdRangeMake(0, 3), &part));
  QdAutoRef<QdStringRef> held(part);
  // The library is free to return native storage here. The checks below would then say nothing
  // about UTF-16 text, so the test is skipped and not counted as passed.
  if (QdStringIsNative(held)) GTEST_SKIP() << "substring was made native";
  for (QdStringOptions options : kAllOptions) {
    EXPECT_FALSE(QdStringCantBeEqualToNative(held, options)) << options;
    EXPECT_TRUE(QdStringIsEqualTo(held, Native("\r\n\xB5"), options)) << options;
    EXPECT_EQ(QdStringHash(held, options), QdStringHash(Native("\r\n\xB5"), options));
  }
  uint32_t index = 0;
  // The search must not give up early because the needle is UTF-16 and the text native; the match
  // starts after "ab", at 2.
  EXPECT_TRUE(QdStringFirstIndexOf(Native("ab\r\n\xB5"), held, 0, kExact, &index));
  EXPECT_EQ(index, 2u);
}

TEST(StringCompareTest, Ordering) {
  // When one text is the beginning of the other, the shorter sorts first.
  EXPECT_LT(QdStringCompareTo(Native("abc"), Native("abcd"), kExact), 0);
  EXPECT_GT(QdStringCompareTo(Native("b"), Native("a"), kExact), 0);
  EXPECT_EQ(QdStringCompareTo(Native("abc"), Native("abc"), kExact), 0);
  EXPECT_LT(QdStringCompareTo(Utf16(u"abc"), Utf16(u"abcd"), kExact), 0);
  EXPECT_GT(QdStringCompareTo(Utf16(u"abcd"), Native("abc"), kExact), 0);
  // 'a' sorts after 'B' exactly, before it caselessly.
  EXPECT_GT(QdStringCompareTo(Native("a"), Native("B"), kExact), 0);
  // In code order 'a' (0x61) follows 'B' (0x42); folding both to one case leaves the alphabetical
  // order.
  EXPECT_LT(QdStringCompareTo(Native("a"), Native("B"), kCaseless), 0);
  EXPECT_LT(QdStringCompareTo(Utf16(u"a"), Native("B"), kCaseless), 0);
  // Native texts sort by byte, UTF-16 texts by code point: the euro sign (0x80, U+20AC)
  // against y-diaeresis (0xFF, U+00FF).
  EXPECT_LT(QdStringCompareTo(Native("\x80"), Native("\xFF"), kExact), 0);
  EXPECT_GT(QdStringCompareTo(Utf16(u"\u20AC"), Utf16(u"\u00FF"), kExact), 0);
}

TEST(StringCompareTest, PrefixesAndSuffixes) {
  uint32_t length = 0;
  EXPECT_TRUE(QdStringBeginsWith(Native("Hello"), Utf16(u"hE"), kCaseless, &length));
  EXPECT_EQ(length, 2u);
  // The length pointer is optional; null is passed where only the answer matters.
  EXPECT_FALSE(QdStringBeginsWith(Native("Hello"), Utf16(u"hE"), kExact, nullptr));
  EXPECT_FALSE(QdStringBeginsWith(Native("He"), Native("Hello"), kExact, nullptr));
  // Empty text is a prefix of everything, with matched length 0. Searches treat an empty needle
  // the other way and never find it.
  EXPECT_TRUE(QdStringBeginsWith(Native("Hello"), kQdEmptyString, kExact, &length));
  EXPECT_EQ(length, 0u);
  // The matched length counts the string's units, not the prefix's.
  EXPECT_TRUE(QdStringBeginsWith(Utf16(u"e\u0301x"), Native("\xE9"), kNormalized, &length));
  EXPECT_EQ(length, 2u);
  // Here the suffix has two units but matches a single byte of the text, so the reported length is
  // 1. A caller cutting off the suffix must use this length and not the suffix's own.
  EXPECT_TRUE(QdStringEndsWith(Native("caf\xE9"), Utf16(u"E\u0301"), kCaselessNormalized, &length));
  EXPECT_EQ(length, 1u);
  EXPECT_TRUE(QdStringEndsWith(Native("file.TXT"), Native(".txt"), kCaseless, &length));
  EXPECT_EQ(length, 4u);
  EXPECT_FALSE(QdStringEndsWith(Native("abc"), Utf16(u"\u4E2Dc"), kCaseless, nullptr));
  EXPECT_TRUE(QdStringBeginsWithCString(Utf16(u"\u4E2D"), "", kExact));
  EXPECT_TRUE(QdStringBeginsWithCString(Utf16(u"Abc\u4E2D"), "aB", kCaseless));
  EXPECT_TRUE(QdStringEndsWithCString(Native("Abc"), "BC", kCaseless));
  EXPECT_FALSE(QdStringEndsWithCString(Native("Abc"), "BC", kExact));
}

TEST(StringCompareTest, SharedPrefixAndSuffixOfARange) {
  // Starting from 99 shows whether the first call, which returns false, still writes the length.
  uint32_t length = 99;
  QdAutoRef<QdStringRef> text = Native("abcdef");
  // The result says whether the whole prefix matched, while the length is set either way. The
  // range clips to "bcdef", which shares "bc" with "bcx": false, with length 2.
  EXPECT_FALSE(QdStringSharedPrefix(text, QdRangeMake(1, 100), Native("bcx"), kExact, &length));
  EXPECT_EQ(length, 2u);
  EXPECT_TRUE(QdStringSharedPrefix(text, QdRangeMake(1, 100), Utf16(u"BC"), kCaseless, &length));
  EXPECT_EQ(length, 2u);
  // The suffix is measured from the end of the range, not of the text: the first five characters
  // are "abcde", which ends in "de".
  EXPECT_TRUE(QdStringSharedSuffix(text, QdRangeMake(0, 5), Native("DE"), kCaseless, &length));
  EXPECT_EQ(length, 2u);
  EXPECT_FALSE(
      QdStringSharedSuffix(Utf16(u"x\u4E2Dz"), kQdRangeAll, Native("az"), kExact, &length));
  EXPECT_EQ(length, 1u);
}

TEST(StringCompareTest, FirstAndLastIndexOf) {
  uint32_t index = 99;
  EXPECT_TRUE(QdStringFirstIndexOf(Native("aaaa"), Native("aa"), 1, kExact, &index));
  EXPECT_EQ(index, 1u);
  // The number given to the backward search is an end bound that the whole match must fit below.
  // "bc" occupies 1 and 2, so bound 3 finds it and bound 2 does not.
  EXPECT_TRUE(QdStringLastIndexOf(Native("abc"), Native("bc"), 3, kExact, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(QdStringLastIndexOf(Native("abc"), Native("bc"), 2, kExact, &index));
  EXPECT_TRUE(QdStringLastIndexOf(Native("abcABC"), Native("bc"), 100, kCaseless, &index));
  EXPECT_EQ(index, 4u);
  EXPECT_TRUE(QdStringLastIndexOf(Utf16(u"ab\u4E2Dab"), Native("AB"), 100, kCaseless, &index));
  EXPECT_EQ(index, 3u);
  EXPECT_TRUE(QdStringFirstIndexOfStringInRange(Native("abcabc"), Native("c"), QdRangeMake(3, 100),
                                                kExact, &index));
  EXPECT_EQ(index, 5u);
  // The range covers "bcab". The index found is counted from the start of the text, so it is 3 and
  // not 2.
  EXPECT_TRUE(QdStringLastIndexOfStringInRange(Native("abcabc"), Native("ab"), QdRangeMake(1, 4),
                                               kExact, &index));
  EXPECT_EQ(index, 3u);
  // A start beyond the end of the text is an ordinary miss, not an error.
  EXPECT_FALSE(QdStringFirstIndexOf(Native("abc"), Native("a"), 7, kExact, &index));
  EXPECT_FALSE(QdStringFirstIndexOf(Native("abc"), Native("abcd"), 0, kExact, &index));
}

TEST(StringCompareTest, CaselessSearchInNativeAndUtf16Text) {
  const std::string needle = "Needle";
  // Forty filler characters put the match well past the first few positions tried.
  std::string haystack = std::string(40, 'x') + "nEEDLE" + "xx";
  uint32_t index = 0;
  EXPECT_TRUE(QdStringFirstIndexOf(Native(haystack), Native(needle), 0, kCaseless, &index));
  EXPECT_EQ(index, 40u);
  EXPECT_FALSE(QdStringContains(Native(haystack), Native(needle), kExact));

  // Two CJK characters and a space come first, so the match is at 3.
  std::u16string wide = u"\u4E2D\u6587 " + std::u16string(u"nEEDLE") + u" \U0001F600";
  EXPECT_TRUE(QdStringFirstIndexOf(Utf16(wide), Native(needle), 0, kCaseless, &index));
  EXPECT_EQ(index, 3u);
  EXPECT_TRUE(QdStringFirstIndexOf(Utf16(wide), Utf16(u"NEEDLE \U0001F600"), 0, kCaseless, &index));
  EXPECT_EQ(index, 3u);

  // Needles longer than the folding scratch buffer, with case differences at the end.
  std::string long_needle(100, 'q');
  // The needle is 101 characters and differs from the text in case up to the last one, so the part
  // beyond the buffer must be folded as well.
  long_needle += "Z";
  std::string long_text = "ab" + std::string(100, 'Q') + "z";
  EXPECT_TRUE(QdStringFirstIndexOf(Native(long_text), Native(long_needle), 0, kCaseless, &index));
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(QdStringLastIndexOf(Native(long_text), Native(long_needle), 200, kCaseless, &index));
  EXPECT_EQ(index, 2u);

  // Native micro sign and Greek mu find each other caselessly.
  EXPECT_TRUE(QdStringFirstIndexOf(Native("ab\xB5"), Utf16(u"\u039C"), 0, kCaseless, &index));
  EXPECT_EQ(index, 2u);
  EXPECT_TRUE(QdStringFirstIndexOf(Utf16(u"x\u03BC"), Native("\xB5"), 0, kCaseless, &index));
  EXPECT_EQ(index, 1u);
}

TEST(StringCompareTest, EmptyAndNullNeedlesAreNeverFound) {
  uint32_t index = 0;
  QdRange found;
  for (QdStringOptions options : kAllOptions) {
    EXPECT_FALSE(QdStringContains(Native("abc"), nullptr, options));
    EXPECT_FALSE(QdStringContains(Native("abc"), kQdEmptyString, options));
    EXPECT_FALSE(QdStringContains(Utf16(u"\u4E2D"), kQdEmptyString, options));
    // Empty text contains no needle either, so neither side being empty can produce a match.
    EXPECT_FALSE(QdStringContains(kQdEmptyString, Native("a"), options));
    EXPECT_FALSE(QdStringFirstIndexOf(Native("abc"), kQdEmptyString, 0, options, &index));
    EXPECT_FALSE(QdStringLastIndexOf(Utf16(u"\u4E2D"), kQdEmptyString, 1, options, &index));
    EXPECT_FALSE(QdStringFind(Native("abc"), kQdRangeAll, kQdEmptyString, options, &found));
    EXPECT_EQ(QdStringCount(Native("abc"), kQdRangeAll, kQdEmptyString, options), 0u);
    // A null needle is never found by any search, over native and UTF-16 text alike.
    QdAutoRef<QdStringRef> native = Native("abc"), unicode = Utf16(u"a\u4E2D");
    // The explicit conversions give the list a single element type of plain references. The two
    // owners are declared outside the loop and keep the strings alive during it.
    for (QdStringRef text : {QdStringRef(native), QdStringRef(unicode)}) {
      EXPECT_FALSE(QdStringSubstringContains(text, kQdRangeAll, nullptr, options));
      EXPECT_FALSE(QdStringFirstIndexOf(text, nullptr, 0, options, &index));
      EXPECT_FALSE(QdStringLastIndexOf(text, nullptr, 2, options, &index));
      EXPECT_FALSE(QdStringFind(text, kQdRangeAll, nullptr, options, &found));
      EXPECT_EQ(QdStringCount(text, kQdRangeAll, nullptr, options), 0u);
    }
  }
}

TEST(StringCompareTest, FindReportsMatchedLengthInTheText) {
  QdRange found{};
  // The needle is one native character, yet the match covers e and U+0301 in the text, hence
  // length 2.
  ASSERT_TRUE(QdStringFind(Utf16(u"xe\u0301y"), kQdRangeAll, Native("\xE9"), kNormalized, &found));
  EXPECT_EQ(found.offset, 1u);
  EXPECT_EQ(found.length, 2u);
  ASSERT_TRUE(QdStringFind(Native("a,b,c"), QdRangeMake(2, 10), Native(","), kCaseless, &found));
  EXPECT_EQ(found.offset, 3u);
  EXPECT_EQ(found.length, 1u);
  ASSERT_TRUE(QdStringFind(Native("xABy"), kQdRangeAll, Native("ab"), kCaseless, &found));
  EXPECT_EQ(found.offset, 1u);
  // The match at 1 begins before the range, and a range starting inside it must not report it.
  EXPECT_FALSE(QdStringFind(Native("xABy"), QdRangeMake(2, 10), Native("ab"), kCaseless, &found));
}

TEST(StringCompareTest, CountsDoNotOverlap) {
  // Counting resumes after each match: 0 and 2 are counted, the overlapping match at 1 is not.
  EXPECT_EQ(QdStringCount(Native("aaaa"), kQdRangeAll, Native("aa"), kExact), 2u);
  EXPECT_EQ(QdStringCount(Native("aaaaa"), QdRangeMake(1, 100), Native("AA"), kCaseless), 2u);
  EXPECT_EQ(QdStringCount(Utf16(u"a\u4E2Da\u4E2Da"), kQdRangeAll, Native("A"), kCaseless), 3u);
  EXPECT_EQ(QdStringCount(Native("abc"), kQdRangeAll, Utf16(u"\u4E2D"), kExact), 0u);
  // A decomposed needle matches each precomposed character of the text once.
  EXPECT_EQ(QdStringCount(Native("\xE9\xE9"), kQdRangeAll, Utf16(u"e\u0301"), kNormalized), 2u);
  EXPECT_EQ(QdStringCountChar(Native("a,b,,c"), kQdRangeAll, u',', kExact), 3u);
  // The range holds "Ab", so the matching letters at 0 and 3 stay out of the count.
  EXPECT_EQ(QdStringCountChar(Native("aAbA"), QdRangeMake(1, 2), u'a', kCaseless), 1u);
  EXPECT_EQ(QdStringCountChar(Utf16(u"\u4E2Da\u4E2D"), kQdRangeAll, u'\u4E2D', kExact), 2u);
}

TEST(StringCompareTest, CodePointSearch) {
  uint32_t index = 0;
  // A character with no native form cannot occur in native text, so these two searches must fail
  // without matching some truncated value.
  EXPECT_FALSE(QdStringFirstIndexOfChar(Native("abc"), 0x4E2D, 0, kExact, &index));
  EXPECT_FALSE(QdStringFirstIndexOfChar(Native("abc"), 0x1F600, 0, kCaseless, &index));
  EXPECT_TRUE(QdStringFirstIndexOfChar(Native("abcABC"), 'B', 2, kCaseless, &index));
  EXPECT_EQ(index, 4u);
  EXPECT_TRUE(QdStringFirstIndexOfChar(Native("a\x80"), 0x20AC, 0, kExact, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(QdStringFirstIndexOfChar(Native("a\xB5"), 0x03BC, 0, kCaseless, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(QdStringFirstIndexOfChar(Native("a\xB5"), 0x03BC, 0, kExact, &index));
  // Bound 4 excludes index 4 itself, so the 'B' there is passed over and the 'b' at 1 is found.
  EXPECT_TRUE(QdStringLastIndexOfChar(Native("abcABC"), 'b', 4, kCaseless, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(QdStringLastIndexOfChar(Native("abcABC"), 'b', 100, kCaseless, &index));
  EXPECT_EQ(index, 4u);
  // Indices count code units: x is 0, the first pair 1 and 2, y is 3, the second pair 4 and 5. A
  // pair is reported at its first unit.
  QdAutoRef<QdStringRef> wide = Utf16(u"x\U0001F600y\U0001F600");
  EXPECT_TRUE(QdStringFirstIndexOfChar(wide, 0x1F600, 0, kExact, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_TRUE(QdStringLastIndexOfChar(wide, 0x1F600, 100, kExact, &index));
  EXPECT_EQ(index, 4u);
  // The range starts on the second half of a pair, which must not upset the search for the y after
  // it.
  EXPECT_TRUE(QdStringFirstIndexOfCharInRange(wide, 'Y', QdRangeMake(2, 3), kCaseless, &index));
  EXPECT_EQ(index, 3u);
  EXPECT_FALSE(QdStringFirstIndexOfCharInRange(wide, 'y', QdRangeMake(4, 3), kExact, &index));
}

TEST(StringCompareTest, WildcardMatch) {
  // The pattern has to cover the whole text, so "a*c" fails on "ab". A hyphen last in a set and a
  // "]" first in it stand for themselves, an exclamation mark first negates the set, and "*" also
  // matches nothing at all.
  struct Case {
    const char *text;
    const char *pattern;
    bool matches;
  } cases[] = {
      {"abbc", "a*c", true},  {"abc", "a?c", true},     {"ac", "a?c", false},
      {"bx", "[a-c]x", true}, {"bx", "[!a-c]x", false}, {"dx", "[!a-c]x", true},
      {"ax", "[abc", false},  {"", "*", true},          {"ab", "a*c", false},
      {"-", "[a-]", true},    {"]", "[]]", true},       {"abc", "a**", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + c.pattern);
    EXPECT_EQ(QdStringWildcardMatch(Native(c.text), kQdRangeAll, Native(c.pattern), kExact),
              c.matches);
    // Widening each char separately is correct because the texts in the table are plain ASCII.
    std::u16string wide(c.text, c.text + strlen(c.text));
    EXPECT_EQ(QdStringWildcardMatch(Utf16(wide), kQdRangeAll, Native(c.pattern), kExact),
              c.matches);
  }
  EXPECT_TRUE(QdStringWildcardMatch(Native("ABBC"), kQdRangeAll, Native("a*c"), kCaseless));
  EXPECT_FALSE(QdStringWildcardMatch(Native("ABBC"), kQdRangeAll, Native("a*c"), kExact));
  // The pattern is anchored to the range and not to the text: "abc" in the middle matches although
  // x's surround it.
  EXPECT_TRUE(QdStringWildcardMatch(Native("xxabcxx"), QdRangeMake(2, 3), Native("a?c"), kExact));
}

}  // namespace

// Every search tries a match at each code unit of the text, so a needle that matches from the
// middle of a surrogate pair or of a combining sequence is found there by all of them alike.
TEST(StringCompareTest, EverySearchTriesEachStartPosition) {
  struct Case {
    const char *name;
    std::u16string text, needle;
    QdStringOptions options;
    std::u16string replaced;  // the text after replacing the needle by "x"
  };
  // Each text has two units and each needle is the second one, so all searches must agree on index
  // 1 and length 1.
  const Case cases[] = {
      {"trail of a pair, exact", u"\U0001F600", u"\xDE00", kExact, u"\xD83Dx"},
      {"combining mark, normalised", u"a\u0301", u"\u0301", kNormalized, u"ax"},
      {"combining mark, caseless normalised", u"A\u0301", u"\u0301", kCaselessNormalized, u"Ax"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The needle may be in whichever storage QdTestString picks; only the text is required to be
    // UTF-16.
    QdAutoRef<QdStringRef> text = Utf16(c.text), needle = QdTestString(c.needle);
    uint32_t index = 99;
    QdRange found{};
    EXPECT_TRUE(QdStringContains(text, needle, c.options));
    EXPECT_TRUE(QdStringSubstringContains(text, kQdRangeAll, needle, c.options));
    ASSERT_TRUE(QdStringFirstIndexOf(text, needle, 0, c.options, &index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(QdStringLastIndexOf(text, needle, 100, c.options, &index));
    EXPECT_EQ(index, 1u);
    // Passing the first unit as the character searches for the same thing, since each needle is a
    // single unit.
    ASSERT_TRUE(QdStringFirstIndexOfChar(text, c.needle[0], 0, c.options, &index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(QdStringLastIndexOfChar(text, c.needle[0], 100, c.options, &index));
    EXPECT_EQ(index, 1u);
    ASSERT_TRUE(QdStringFind(text, kQdRangeAll, needle, c.options, &found));
    EXPECT_EQ(found.offset, 1u);
    EXPECT_EQ(found.length, 1u);
    EXPECT_EQ(QdStringCount(text, kQdRangeAll, needle, c.options), 1u);
    QdAutoRef<QdStringRef> edited;
    // Replacement edits its argument in place, so it works on a copy and leaves the text as it
    // was.
    ASSERT_TRUE(QdStringMutableCopy(text, &edited));
    ASSERT_TRUE(QdStringFindAndReplace(edited, needle, Native("x"), c.options));
    // The comparison is by unit because the first result keeps a lone lead surrogate, 0xD83D, in
    // front of the x.
    EXPECT_EQ(QdTestUnits(edited), c.replaced);
  }
}

// The caseless byte search, which tests sixteen start positions at a time, finds the first
// position where the needle equals the text caselessly, near the end of the text as well.
TEST(StringCompareTest, CaselessNativeSearchFindsTheFirstCaselessMatch) {
  // Few characters, mostly in upper and lower case pairs, make near misses and repeated matches
  // frequent. Sharp s has no partner among them.
  const char alphabet[] = "aAbB\x8A\x9A\xFF\x9F\xDF";
  // The fixed seed repeats the same texts on every run, so the round number in a failure message
  // is enough to reproduce it.
  std::mt19937 random(11);
  for (int round = 0; round < 3000; ++round) {
    // Texts run from 0 to 79 characters, covering ends that do not fill a block of sixteen and
    // texts shorter than the needle. The needle has at least one character, because the scan below
    // would accept an empty one while the search never finds it.
    std::string text(random() % 80, ' '), needle(1 + random() % 5, ' ');
    for (char &c : text) c = alphabet[random() % (sizeof alphabet - 1)];
    for (char &c : needle) c = alphabet[random() % (sizeof alphabet - 1)];
    QdAutoRef<QdStringRef> haystack = Native(text), wanted = Native(needle);
    bool expected = false;
    uint32_t expected_index = 0;
    // Adding the needle's size on the left avoids an unsigned subtraction that would wrap when the
    // needle is longer, such as 5 against a text of 3.
    for (uint32_t p = 0; p + needle.size() <= text.size() && !expected; ++p) {
      expected = QdStringSubstringIsEqualTo(haystack, QdRangeMake(p, uint32_t(needle.size())),
                                            wanted, kCaseless);
      // This is set on misses too, so it means something only when expected is true; the loop then
      // stops with the first matching position kept.
      expected_index = p;
    }
    uint32_t index = 0;
    ASSERT_EQ(QdStringFirstIndexOf(haystack, wanted, 0, kCaseless, &index), expected) << round;
    if (expected) {
      ASSERT_EQ(index, expected_index) << round;
    }
  }
}
