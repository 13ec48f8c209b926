// Locales from names and Windows locale identifiers, and break iterators over strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/unicode/locale.h"

namespace {

// The caller owns the string and must release it. EXPECT is used because the fatal ASSERT macros
// need a function returning void; a failed creation is recorded as a test failure and the value is
// still returned.
QdStringRef MakeString(std::u16string_view text) {
  QdStringRef string = nullptr;
  EXPECT_TRUE(QdStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), &string));
  return string;
}

// An iterator of the kind over the text, from the default locale.
QdBreakIteratorRef MakeIterator(QdBreakIteratorKind kind, std::u16string_view text) {
  QdBreakIteratorRef iterator = nullptr;
  EXPECT_TRUE(QdBreakIteratorCreate(kQdDefaultLocale, kind, &iterator));
  QdStringRef string = MakeString(text);
  EXPECT_TRUE(QdBreakIteratorSetText(iterator, string));
  // The tests walk the text after this release, so the iterator cannot depend on the caller's
  // reference. The iterator itself is handed to the caller, who releases it.
  QdValueRelease(string);
  return iterator;
}

// Collects from the iterator's present position up to the closing -1. The boundary at 0 is not
// listed, since Next moves before it reports, and for non-empty text the last entry is the text's
// length.
std::vector<int32_t> Boundaries(QdBreakIteratorRef iterator) {
  std::vector<int32_t> result;
  for (int32_t b = QdBreakIteratorNext(iterator); b != -1; b = QdBreakIteratorNext(iterator))
    result.push_back(b);
  return result;
}

TEST(Locale, CreateWithNameAndLcid) {
  EXPECT_STREQ(QdLocaleGetIcuLocale(kQdDefaultLocale)->getName(), "en_US");

  QdStringRef name = MakeString(u"de_DE");
  QdLocaleRef german = nullptr;
  ASSERT_TRUE(QdLocaleCreateWithName(name, &german));
  // The name is released before the locale is read, so the locale must not borrow from it.
  QdValueRelease(name);
  EXPECT_STREQ(QdLocaleGetIcuLocale(german)->getName(), "de_DE");
  // Retain returns the same reference and adds one to its count, which is why two releases follow.
  EXPECT_EQ(QdLocaleRetain(german), german);
  QdLocaleRelease(german);
  QdLocaleRelease(german);

  QdLocaleRef english = nullptr;
  ASSERT_TRUE(QdLocaleCreateWithLcid(0x0409, &english));
  EXPECT_STREQ(QdLocaleGetIcuLocale(english)->getName(), "en_US");
  QdLocaleRelease(english);

  QdLocaleRef french = nullptr;
  ASSERT_TRUE(QdLocaleCreateWithLcid(0x040C, &french));
  EXPECT_STREQ(QdLocaleGetIcuLocale(french)->getName(), "fr_FR");
  QdLocaleRelease(french);

  // An identifier ICU cannot name gives no locale.
  QdLocaleRef none = nullptr;
  EXPECT_FALSE(QdLocaleCreateWithLcid(0x1234, &none));
  // A refusal leaves the output null, so there is nothing to release.
  EXPECT_EQ(none, nullptr);

  // A name ICU does not know still gives a locale.
  QdStringRef unknown = MakeString(u"zz_QQ");
  QdLocaleRef odd = nullptr;
  EXPECT_TRUE(QdLocaleCreateWithName(unknown, &odd));
  QdValueRelease(unknown);
  QdLocaleRelease(odd);
}

TEST(BreakIterator, CharacterBoundaries) {
  QdBreakIteratorRef iterator = MakeIterator(kQdBreakIteratorKindCharacter, u"e\u0301x");
  EXPECT_TRUE(QdBreakIteratorIsBoundary(iterator, 0));
  // Offset 1 falls between the letter and its accent, inside one character.
  EXPECT_FALSE(QdBreakIteratorIsBoundary(iterator, 1));
  EXPECT_TRUE(QdBreakIteratorIsBoundary(iterator, 2));
  EXPECT_TRUE(QdBreakIteratorIsBoundary(iterator, 3));
  // Following and Preceding look strictly beyond the given offset: after 0 comes 2, and before 3
  // comes 2. Where there is nothing further, both give -1.
  EXPECT_EQ(QdBreakIteratorFollowing(iterator, 0), 2);
  EXPECT_EQ(QdBreakIteratorPreceding(iterator, 3), 2);
  EXPECT_EQ(QdBreakIteratorPreceding(iterator, 0), -1);
  EXPECT_EQ(QdBreakIteratorFollowing(iterator, 3), -1);
  QdBreakIteratorRelease(iterator);

  const struct {
    std::u16string_view text;
    // Boundaries are code unit offsets. Two regional indicators take four units and form one flag,
    // so the first boundary is 4, and the two-unit emoji after it ends at 6.
    std::vector<int32_t> boundaries;
  } cases[] = {
      {u"e\u0301x", {2, 3}},
      {u"a\r\nb", {1, 3, 4}},            // CR LF is one character for ICU
      {u"\u1100\u1161\u11A8!", {3, 4}},  // a Hangul syllable from jamo
      {u"\U0001F1E9\U0001F1EA\U0001F600", {4, 6}},
      {u"", {}},
  };
  for (const auto &c : cases) {
    iterator = MakeIterator(kQdBreakIteratorKindCharacter, c.text);
    EXPECT_EQ(Boundaries(iterator), c.boundaries);
    QdBreakIteratorRelease(iterator);
  }
}

TEST(BreakIterator, AdvanceAndTheOtherKinds) {
  QdBreakIteratorRef words = MakeIterator(kQdBreakIteratorKindWord, u"one two three");
  // Word boundaries include both sides of each space: 3, 4, 7, 8 and 13. Two steps from the start
  // reach 4.
  EXPECT_EQ(QdBreakIteratorAdvance(words, 2), 4);
  // Three boundaries remain after 4, so ten steps run off the end and give -1 rather than stopping
  // at 13.
  EXPECT_EQ(QdBreakIteratorAdvance(words, 10), -1);
  QdBreakIteratorRelease(words);

  QdBreakIteratorRef lines = MakeIterator(kQdBreakIteratorKindLine, u"hello world");
  // A line may break after the space, not before it, so the first opportunity is 6.
  EXPECT_EQ(QdBreakIteratorFollowing(lines, 0), 6);
  QdBreakIteratorRelease(lines);

  QdBreakIteratorRef sentences = MakeIterator(kQdBreakIteratorKindSentence, u"One. Two? Three");
  // Each sentence takes its trailing space with it, so the boundaries fall where the next sentence
  // starts.
  EXPECT_EQ(Boundaries(sentences), (std::vector<int32_t>{5, 10, 15}));
  QdBreakIteratorRelease(sentences);

  QdBreakIteratorRef titles = MakeIterator(kQdBreakIteratorKindTitle, u"ab cd");
  EXPECT_TRUE(QdBreakIteratorIsBoundary(titles, 3));
  QdBreakIteratorRelease(titles);

  QdBreakIteratorRef none = nullptr;
  // A value outside the known kinds is refused, and nothing is created that would need releasing.
  EXPECT_FALSE(QdBreakIteratorCreate(kQdDefaultLocale, static_cast<QdBreakIteratorKind>(5), &none));
}

TEST(BreakIterator, SetTextReplacesTheText) {
  QdBreakIteratorRef iterator = nullptr;
  ASSERT_TRUE(QdBreakIteratorCreate(kQdDefaultLocale, kQdBreakIteratorKindCharacter, &iterator));
  EXPECT_EQ(QdBreakIteratorNext(iterator), -1);  // no text yet
  QdStringRef first = MakeString(u"ab");
  QdStringRef second = MakeString(u"x\u0301yz");
  ASSERT_TRUE(QdBreakIteratorSetText(iterator, first));
  EXPECT_EQ(Boundaries(iterator), (std::vector<int32_t>{1, 2}));
  ASSERT_TRUE(QdBreakIteratorSetText(iterator, second));
  // The first walk had run to its end. Setting a text starts again from its beginning, so the
  // first boundary is 2, after "x" and its accent.
  EXPECT_EQ(Boundaries(iterator), (std::vector<int32_t>{2, 3, 4}));
  QdValueRelease(first);
  QdValueRelease(second);
  QdBreakIteratorRelease(iterator);
}

TEST(BreakIterator, IteratorsOfOneKindWalkTheirOwnTexts) {
  // Interleaved walks must not see each other's text.
  QdBreakIteratorRef outer = MakeIterator(kQdBreakIteratorKindWord, u"alpha beta");
  // Both iterators have the same kind and locale, so any state shared between them would show as
  // an offset from the wrong text. The expected walks are 5, 6, 10 and 2, 3, 4, each ending on its
  // own.
  QdBreakIteratorRef inner = MakeIterator(kQdBreakIteratorKindWord, u"xy z");
  EXPECT_EQ(QdBreakIteratorNext(outer), 5);
  EXPECT_EQ(QdBreakIteratorNext(inner), 2);
  EXPECT_EQ(QdBreakIteratorNext(outer), 6);
  EXPECT_EQ(QdBreakIteratorNext(inner), 3);
  EXPECT_EQ(QdBreakIteratorNext(outer), 10);
  EXPECT_EQ(QdBreakIteratorNext(inner), 4);
  EXPECT_EQ(QdBreakIteratorNext(outer), -1);
  QdBreakIteratorRelease(inner);
  QdBreakIteratorRelease(outer);
}

TEST(BreakIterator, NextWordSkipsSpacesAndPunctuation) {
  std::u16string_view text = u"  hello, world";
  QdStringRef string = MakeString(text);
  QdBreakIteratorRef words = MakeIterator(kQdBreakIteratorKindWord, text);
  // The same range goes into successive calls and is set back to zero before another text is
  // walked. Pieces without a letter or digit are passed over, so the comma at 7 and the space at 8
  // lie between the two words found.
  QdRange range = {0, 0};
  ASSERT_TRUE(QdBreakIteratorNextWord(string, words, &range));
  EXPECT_EQ(range.offset, 2u);
  EXPECT_EQ(range.length, 5u);
  ASSERT_TRUE(QdBreakIteratorNextWord(string, words, &range));
  EXPECT_EQ(range.offset, 9u);
  EXPECT_EQ(range.length, 5u);
  EXPECT_FALSE(QdBreakIteratorNextWord(string, words, &range));
  QdBreakIteratorRelease(words);
  QdValueRelease(string);

  // Digits are word parts, and a supplementary letter is read as one code point.
  std::u16string_view other = u"-- 42 \U00010400";
  string = MakeString(other);
  words = MakeIterator(kQdBreakIteratorKindWord, other);
  range = {0, 0};
  ASSERT_TRUE(QdBreakIteratorNextWord(string, words, &range));
  EXPECT_EQ(range.offset, 3u);
  EXPECT_EQ(range.length, 2u);
  ASSERT_TRUE(QdBreakIteratorNextWord(string, words, &range));
  // The letter's length is 2 because ranges count code units, although it is a single code point.
  EXPECT_EQ(range.offset, 6u);
  EXPECT_EQ(range.length, 2u);
  QdBreakIteratorRelease(words);
  QdValueRelease(string);
}

// A range walked in place gives the boundaries of a copy of that range, for native text (with
// characters of the code page's upper half, over more than one converted chunk) and for its
// UTF-16 twin; backward moves read the text before the chunk they stand in.
TEST(BreakIterator, RangeInPlaceMatchesACopyOfTheRange) {
  std::string native;
  // The opening quote's escape is kept in its own literal because the "C" after it would be read
  // as a hex digit. Each pass adds 23 bytes, or 24 once the number has two digits, so 30 passes
  // make 710 and every range below fits.
  for (int i = 0; i < 30; ++i)
    native += "\x93" "Caf\xe9 " + std::to_string(i) + "\x94 na\xefve, 1.5e3! ";
  QdStringRef forms[2] = {nullptr, nullptr};
  ASSERT_TRUE(QdStringCreateWithNativeChars(native.data(), uint32_t(native.size()), &forms[0]));
  ASSERT_TRUE(QdStringMutableCopy(forms[0], &forms[1]));
  // The added letter lands at offset 710, past the end of each range, so the two forms hold the
  // same text wherever they are compared.
  ASSERT_TRUE(QdStringAppendChar(forms[1], u'\u03a9'));  // no native form: the text is UTF-16
  const QdRange kRanges[] = {{0, 700}, {7, 300}, {131, 400}, {250, 0}};
  const QdBreakIteratorKind kKinds[] = {kQdBreakIteratorKindWord, kQdBreakIteratorKindSentence,
                                        kQdBreakIteratorKindLine,
                                        kQdBreakIteratorKindCharacter};
  for (QdStringRef form : forms) {
    for (QdRange range : kRanges) {
      // The copy serves as the reference: whatever is found in it must also be found in place, for
      // every form, range and kind, including the empty range at 250.
      QdStringRef part = nullptr;
      ASSERT_TRUE(QdStringCopySubstring(form, range, &part));
      for (QdBreakIteratorKind kind : kKinds) {
        QdBreakIteratorRef copied = nullptr, in_place = nullptr;
        ASSERT_TRUE(QdBreakIteratorCreate(kQdDefaultLocale, kind, &copied));
        ASSERT_TRUE(QdBreakIteratorCreate(kQdDefaultLocale, kind, &in_place));
        ASSERT_TRUE(QdBreakIteratorSetText(copied, part));
        ASSERT_TRUE(QdBreakIteratorSetTextRange(in_place, form, range));
        SCOPED_TRACE(testing::Message() << "kind " << kind << " at " << range.offset);
        // Boundaries found in place count from the start of the range, not of the string, so they
        // compare directly with the copy's.
        EXPECT_EQ(Boundaries(in_place), Boundaries(copied));
        // Both iterators now stand at the end, so these offsets force jumps back and forth. Some
        // lie past the shorter ranges, where the two still have to give the same answer.
        for (int32_t at : {int32_t(range.length), 5, 130, 260, 1}) {
          EXPECT_EQ(QdBreakIteratorPreceding(in_place, at), QdBreakIteratorPreceding(copied, at));
          EXPECT_EQ(QdBreakIteratorFollowing(in_place, at), QdBreakIteratorFollowing(copied, at));
        }
        QdBreakIteratorRelease(copied);
        QdBreakIteratorRelease(in_place);
      }
      // True words found in place are those of the copy, moved by the range's offset.
      for (QdRange units : {QdRange{0, 1}, QdRange{3, 2}, QdRange{40, 1}, QdRange{500, 1}}) {
        // The last request, unit 500, is far beyond the words and sentences in 30 passes. The
        // calls must still succeed, and the empty range at 250 is held to the same rule.
        QdRange in_place, copied;
        ASSERT_TRUE(QdStringMapTrueWordIndicesWithin(form, kQdDefaultLocale, range, units,
                                                     &in_place));
        ASSERT_TRUE(QdStringMapTrueWordIndices(part, kQdDefaultLocale, units, &copied));
        // Unlike the iterator's boundaries, these results are positions in the whole string, so
        // the range's offset is added to the copy's.
        EXPECT_EQ(in_place.offset, copied.offset + range.offset);
        EXPECT_EQ(in_place.length, copied.length);
        ASSERT_TRUE(QdStringMapSentenceIndicesWithin(form, kQdDefaultLocale, range, units,
                                                     &in_place));
        ASSERT_TRUE(QdStringMapSentenceIndices(part, kQdDefaultLocale, units, &copied));
        EXPECT_EQ(in_place.offset, copied.offset + range.offset);
        EXPECT_EQ(in_place.length, copied.length);
      }
      QdValueRelease(part);
    }
  }
  QdValueRelease(forms[0]);
  QdValueRelease(forms[1]);
}

}  // namespace
