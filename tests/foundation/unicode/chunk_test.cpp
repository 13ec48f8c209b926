// Chunk range resolution (lenient and strict, from either end, within sub-ranges) and the text
// chunk iterators: how each unit cuts a text, and the search operations over the chunks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/support/value_text.h"

namespace {

using Iterator = std::unique_ptr<QdTextChunkIterator>;

// A null range means the whole text. The result owns the iterator and stands before the first
// chunk, so next() has to succeed before getChunk() means anything. The holder is null when the
// factory has no iterator for the unit, which UnitReductionAndFactoryGaps relies on.
Iterator Make(QdStringRef text, QdTextUnit unit, const QdRange *range = nullptr,
              QdStringRef line = kQdLineEndString, QdStringRef item = kQdCommaString,
              QdStringOptions options = kQdStringOptionCompareCaselessNormalized) {
  return Iterator(QdChunkCreateTextIterator(text, range, unit, line, item, options));
}

// Copies code units rather than comparing strings, so a lone surrogate or a decomposed accent
// shows up exactly as it stands in the text.
std::u16string Units(QdStringRef text, QdRange range) {
  std::u16string units(range.length, u'\0');
  QdStringGetChars(text, range, units.data());
  return units;
}

// Uses up the iterator from wherever it stands: a chunk already reached by an earlier next() is
// not repeated. Tests that advance once and then call this therefore see just the remainder.
std::vector<std::u16string> Chunks(QdTextChunkIterator *iterator) {
  std::vector<std::u16string> chunks;
  while (iterator->next()) chunks.push_back(Units(iterator->getText(), iterator->getChunk()));
  return chunks;
}

using U = std::vector<std::u16string>;

// ---- Range resolution ----

struct RangeCase {
  // Chunk numbers counted from 1, or from the end when negative: over five units, -1 is the fifth
  // and -5 the first.
  int32_t first, last;
  // Lenient resolution (strict false) accepts positions outside the text. Under strict, before and
  // after each allow one position beyond that end, so in "hello" 0 and -6 need before, 6 needs
  // after, and -7 and 7 fail in either case.
  bool strict, before, after;
  bool ok;
  // The expected result is a zero-based offset and a length, so chunks 2 to -1 of five give 1 and
  // 4. Rows with ok false hold zeros here that are not compared.
  uint32_t start, count;
};

// Lenient resolution moves a start before the text up to 0 but does not cut the end: 4 to 6 gives
// start 3 and count 3, reaching one unit past "hello". Callers that read the text with such a
// result have to cut it themselves.
TEST(ChunkResolve, CodeunitRangesOverHello) {
  auto hello = QdTestString("hello");
  const RangeCase cases[] = {
      {2, -1, false, false, false, true, 1, 4},
      {-2, -1, false, false, false, true, 3, 2},
      {0, 2, false, false, false, true, 0, 2},
      {0, 2, true, false, false, false, 0, 0},
      {0, 2, true, true, false, true, 0, 2},
      {4, 6, true, false, false, false, 0, 0},
      {4, 6, false, false, false, true, 3, 3},
      {4, 6, true, false, true, true, 3, 3},
      {4, 7, true, false, true, false, 0, 0},
      {3, 2, true, false, false, false, 0, 0},  // empty
      {3, 1, true, false, false, true, 2, 0},   // reversed
      {-1, -3, false, false, false, true, 4, 0},
      {-7, -1, true, true, false, false, 0, 0},  // starts two before the first
      {-7, -1, false, false, false, true, 0, 5},
      {-6, -1, true, true, false, true, 0, 5},
      {1, 5, true, false, false, true, 0, 5},
      // Before the first and past the end at once: the end is checked itself.
      {0, 6, true, true, false, false, 0, 0},
      {0, 6, true, true, true, true, 0, 6},
  };
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " to " << c.last << " strict " << c.strict);
    // No row expects 99, so an output left unwritten on success shows up as a mismatch.
    uint32_t start = 99, count = 99;
    ASSERT_EQ(c.ok, QdChunkResolveCodeunitRange(hello, nullptr, c.first, c.last, c.strict, c.before,
                                                c.after, &start, &count));
    // The outputs carry no promise after a refusal, so they are checked on success alone.
    if (c.ok) {
      EXPECT_EQ(c.start, start);
      EXPECT_EQ(c.count, count);
    }
  }
}

// Chunk numbers and results are both relative to the sub-range, not to the whole string. A caller
// has to add the range's offset to get back to a position in the text.
TEST(ChunkResolve, SubRangeCountsWithinIt) {
  auto hello = QdTestString("hello");
  uint32_t start, count;
  QdRange middle = QdRangeMake(1, 3);  // "ell"
  // The last of the three units in "ell" is number 3, hence start 2; in "hello" that same unit
  // sits at offset 3.
  ASSERT_TRUE(
      QdChunkResolveCodeunitRange(hello, &middle, -1, -1, false, false, false, &start, &count));
  EXPECT_EQ(2u, start);
  EXPECT_EQ(1u, count);
  // "hello" has a fourth unit, but the sub-range holds three, so a strict end of 4 is refused.
  EXPECT_FALSE(
      QdChunkResolveCodeunitRange(hello, &middle, 2, 4, true, false, false, &start, &count));
  // A sub-range running past the text counts only what the text holds.
  QdRange tail = QdRangeMake(3, 100);
  // Two units remain from offset 3, so -1 resolves to the second of them, at 1. Counting with the
  // stated length of 100 would have given 99.
  ASSERT_TRUE(QdChunkResolveCodeunitIndex(hello, &tail, -1, true, false, false, &start, &count));
  EXPECT_EQ(1u, start);
  EXPECT_EQ(1u, count);
}

// A single index normally gives a count of 1. A position before the first byte gives an empty
// range at 0 instead, as 0 and -6 show, while one past the end keeps its count: lenient 9 over
// five bytes gives start 8 and count 1.
TEST(ChunkResolve, ByteIndexes) {
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  QdDataRef data = nullptr;
  ASSERT_TRUE(QdDataCreateWithBytes(bytes, 5, &data));
  struct {
    int32_t index;
    bool strict, before, after, ok;
    uint32_t start, count;
  } cases[] = {
      {-1, false, false, false, true, 4, 1}, {0, false, false, false, true, 0, 0},
      {9, true, false, false, false, 0, 0},  {9, false, false, false, true, 8, 1},
      {0, true, false, false, false, 0, 0},  {0, true, true, false, true, 0, 0},
      {6, true, false, false, false, 0, 0},  {6, true, false, true, true, 5, 1},
      {-6, true, true, false, true, 0, 0},   {-7, true, true, false, false, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.index);
    uint32_t start = 99, count = 99;
    ASSERT_EQ(c.ok, QdChunkResolveByteIndex(data, nullptr, c.index, c.strict, c.before, c.after,
                                            &start, &count));
    if (c.ok) {
      EXPECT_EQ(c.start, start);
      EXPECT_EQ(c.count, count);
    }
  }
  QdValueRelease(data);
}

// Stands in for a text whose chunks are costly to count: it hands back a fixed result and records
// how often it was asked.
struct CountingContext {
  int32_t result;
  int calls = 0;
};

// The range is ignored, so the tests using this callback check when the count is requested and how
// it is used, not what is counted.
int32_t CountingCallback(void *context, const QdRange *) {
  CountingContext *counting = static_cast<CountingContext *>(context);
  ++counting->calls;
  return counting->result;
}

TEST(ChunkResolve, CountIsFetchedOnlyWhenNeeded) {
  CountingContext context{10};
  uint32_t start, count;
  // Both ends count from the front and resolution is lenient, so 2 to 4 can be worked out without
  // knowing how many chunks there are.
  ASSERT_TRUE(QdChunkResolveRange(CountingCallback, &context, nullptr, 2, 4, false, false, false,
                                  &start, &count));
  EXPECT_EQ(0, context.calls);
  // Ends counted from the back need the total: 10 - 2 gives start 8, and -1 is the tenth chunk,
  // which leaves a count of 2.
  ASSERT_TRUE(QdChunkResolveRange(CountingCallback, &context, nullptr, -2, -1, false, false, false,
                                  &start, &count));
  EXPECT_EQ(1, context.calls);  // fetched once for both ends
  EXPECT_EQ(8u, start);
  EXPECT_EQ(2u, count);
  // A negative count stands for the largest signed 32-bit value.
  CountingContext unknown{-1};
  // With the total taken as INT32_MAX, -1 names the chunk of that number, whose zero-based start
  // is one less.
  ASSERT_TRUE(QdChunkResolveIndex(CountingCallback, &unknown, nullptr, -1, false, false, false,
                                  &start, &count));
  EXPECT_EQ(uint32_t(INT32_MAX) - 1, start);
}

// Character results are counted in characters, not code units. The letter x is the second
// character, so its start is 1, although it stands at unit offset 2.
TEST(ChunkResolve, CharactersAndElements) {
  auto text = QdTestString(u"e\u0301xy");  // four units, three characters
  uint32_t start, count;
  ASSERT_TRUE(QdChunkResolveCharRange(text, nullptr, -2, -1, true, false, false, &start, &count));
  EXPECT_EQ(1u, start);
  EXPECT_EQ(2u, count);
  // The text has four units but three characters, so a strict character index of 4 is out of
  // range.
  EXPECT_FALSE(QdChunkResolveCharIndex(text, nullptr, 4, true, false, false, &start, &count));

  QdValueRef elements[] = {kQdTrue, kQdFalse, kQdTrue};
  QdProperListRef list = nullptr;
  ASSERT_TRUE(QdProperListCreate(elements, 3, &list));
  ASSERT_TRUE(QdChunkResolveElementIndex(list, nullptr, -3, true, false, false, &start, &count));
  EXPECT_EQ(0u, start);
  EXPECT_EQ(1u, count);
  // The two ends may count from different sides: 2 is the second element and -1 the third, giving
  // start 1 and count 2.
  ASSERT_TRUE(QdChunkResolveElementRange(list, nullptr, 2, -1, true, false, false, &start, &count));
  EXPECT_EQ(1u, start);
  EXPECT_EQ(2u, count);
  QdValueRelease(list);
}

// ---- Cutting texts ----

TEST(ChunkIterator, Lines) {
  // A delimiter ends a line rather than separating two. Text after the last delimiter forms a line
  // of its own, but a final delimiter adds no empty one: "\n" is one empty line, and the empty
  // text has none.
  struct {
    const char *text;
    U lines;
  } cases[] = {
      {"a\n\nb", {u"a", u"", u"b"}}, {"a\nb\n", {u"a", u"b"}}, {"", {}}, {"\n", {u""}},
      {"a\n\n", {u"a", u""}},        {"abc", {u"abc"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    auto text = QdTestString(c.text);
    Iterator lines = Make(text, kQdTextUnitLine);
    ASSERT_TRUE(lines);
    EXPECT_EQ(c.lines, Chunks(lines.get()));
    EXPECT_FALSE(lines->next());  // stays at the end
  }
  // UTF-16 text is cut the same way.
  auto wide = QdTestString(u"\u4E2D\n\n\u6587\n");
  // The temporary iterator lives until the end of the full expression, so passing its raw pointer
  // to Chunks is valid here. The pointer must not be kept beyond the statement.
  EXPECT_EQ((U{u"\u4E2D", u"", u"\u6587"}), Chunks(Make(wide, kQdTextUnitLine).get()));
}

TEST(ChunkIterator, ItemsWithCustomAndCaselessDelimiters) {
  auto text = QdTestString("a;;bc::d::");
  auto semicolon = QdTestString(";"), pair = QdTestString("::");
  // Two delimiters in a row enclose an empty item, unlike white space between words.
  EXPECT_EQ((U{u"a", u"", u"bc::d::"}),
            Chunks(Make(text, kQdTextUnitItem, nullptr, kQdLineEndString, semicolon).get()));
  // The delimiter may be longer than one unit. The closing "::" ends "d" without adding an empty
  // item, just as a final line feed does for lines.
  EXPECT_EQ((U{u"a;;bc", u"d"}),
            Chunks(Make(text, kQdTextUnitItem, nullptr, kQdLineEndString, pair).get()));

  // The same text is cut at both "X" and "x" when case is ignored, but under exact comparison the
  // capital stays inside the first item.
  auto mixed = QdTestString("aXbxc"), x = QdTestString("x");
  EXPECT_EQ((U{u"a", u"b", u"c"}), Chunks(Make(mixed, kQdTextUnitItem, nullptr, kQdLineEndString, x,
                                               kQdStringOptionCompareCaseless)
                                              .get()));
  EXPECT_EQ((U{u"aXb", u"c"}), Chunks(Make(mixed, kQdTextUnitItem, nullptr, kQdLineEndString, x,
                                           kQdStringOptionCompareExact)
                                          .get()));
  // A delimiter matched in another length (normalised: the text's decomposed "e" and acute
  // accent for the delimiter's precomposed letter) is stepped over by what it covered.
  auto composed = QdTestString(u"ae\u0301b\u00E9c"), acute = QdTestString(u"\u00E9");
  // The first match covers units 1 and 2, so the next item begins at 3. Stepping by the
  // delimiter's own length of one would leave the accent at the front of "b".
  EXPECT_EQ((U{u"a", u"b", u"c"}), Chunks(Make(composed, kQdTextUnitItem, nullptr, kQdLineEndString,
                                               acute, kQdStringOptionCompareNormalized)
                                              .get()));
}

TEST(ChunkIterator, ParagraphsAlwaysCutAtLineFeeds) {
  auto text = QdTestString("p1\np2;p3"), semicolon = QdTestString(";");
  // The semicolon is passed as the line delimiter, yet the paragraph unit ignores it and "p2;p3"
  // stays whole.
  EXPECT_EQ((U{u"p1", u"p2;p3"}),
            Chunks(Make(text, kQdTextUnitParagraph, nullptr, semicolon).get()));
}

TEST(ChunkIterator, SubRanges) {
  // Eight units: "aa" at 0, "bb" at 3 and "cc" at 6, with line feeds at 2 and 5. The ranges below
  // start on and inside lines, at the text's end and beyond it.
  auto text = QdTestString("aa\nbb\ncc");
  struct {
    // Offset 1 with length UINT32_MAX would wrap to 0 if the end were added up in 32 bits. It has
    // to be cut against what remains of the text, here seven units.
    QdRange range;
    U lines;
  } cases[] = {
      {QdRangeMake(3, 5), {u"bb", u"cc"}},
      {QdRangeMake(3, 2), {u"bb"}},
      {QdRangeMake(6, 100), {u"cc"}},  // cut to the text
      {QdRangeMake(1, UINT32_MAX), {u"a", u"bb", u"cc"}},
      {QdRangeMake(3, 0), {}},
      {QdRangeMake(8, UINT32_MAX), {}},
      {QdRangeMake(50, 3), {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.range.offset << "," << c.range.length);
    Iterator lines = Make(text, kQdTextUnitLine, &c.range);
    // Ranges that hold no text still produce an iterator, one whose first next() fails; Chunks
    // would otherwise be given a null pointer.
    EXPECT_EQ(c.lines, Chunks(lines.get()));
  }
  // Iterators of other units stay inside the range too.
  QdRange inner = QdRangeMake(1, 3);
  // Units 1 to 3 are "a", the line feed and "b". Walking by code units keeps the line feed as a
  // chunk, while walking by words drops it as white space.
  EXPECT_EQ((U{u"a", u"\n", u"b"}), Chunks(Make(text, kQdTextUnitCodeunit, &inner).get()));
  EXPECT_EQ((U{u"a", u"b"}), Chunks(Make(text, kQdTextUnitWord, &inner).get()));
  EXPECT_EQ(3u, Make(text, kQdTextUnitCodeunit, &inner)->countChunks());
}

TEST(ChunkIterator, Words) {
  // A run of white space counts as one separator and gives no empty words at either end. A quote
  // groups words just when it opens a word, and the quotes stay in the chunk; in "a\"b c" the
  // quote comes after a letter, so the space still cuts.
  struct {
    const char *text;
    U words;
  } cases[] = {
      {"one \"two three\" four", {u"one", u"\"two three\"", u"four"}},
      {"  lead\tand trail  ", {u"lead", u"and", u"trail"}},
      // An unclosed quote runs to and includes the next line delimiter.
      {"a \"b c\nd e", {u"a", u"\"b c\n", u"d", u"e"}},
      {"x \"open to the end", {u"x", u"\"open to the end"}},
      {"a\"b c", {u"a\"b", u"c"}},
      {"   ", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    auto text = QdTestString(c.text);
    EXPECT_EQ(c.words, Chunks(Make(text, kQdTextUnitWord).get()));
  }
  auto nbsp = QdTestString(u"a\u00A0b\u2003c");  // Unicode white space separates words too
  EXPECT_EQ((U{u"a", u"b", u"c"}), Chunks(Make(nbsp, kQdTextUnitWord).get()));
  // Native bytes are white space by the character they stand for: 0xA0 is U+00A0, but 0x85 is
  // U+2026, although U+0085 is white space.
  auto native = QdTestNativeString("g\xA0h\x85i");
  // The chunk is read back widened, so byte 0x85 appears as U+2026. The letters after the escapes
  // matter as well: a following a to f would be taken as another hex digit.
  EXPECT_EQ((U{u"g", u"h\u2026i"}), Chunks(Make(native, kQdTextUnitWord).get()));
  auto next_line = QdTestString(u"b\u0085c");
  EXPECT_EQ((U{u"b", u"c"}), Chunks(Make(next_line, kQdTextUnitWord).get()));
}

// The index is read and updated in place. The flag decides whether the white space after the word
// is passed too: from 0, false stops at 2, right after "ab", and true goes on to 5, where the
// quoted word begins.
TEST(ChunkIterator, SkipWord) {
  auto text = QdTestString("ab   \"c d\" e");
  uint32_t index = 0;
  QdChunkSkipWord(text, kQdLineEndString, 3, false, &index);
  EXPECT_EQ(2u, index);
  index = 0;
  QdChunkSkipWord(text, kQdLineEndString, 3, true, &index);
  EXPECT_EQ(5u, index);
  // Carries on from 5. The space inside the quotes does not end the word, so the skip passes the
  // closing quote at 9 and the space at 10 and stops on "e".
  QdChunkSkipWord(text, kQdLineEndString, 3, true, &index);
  EXPECT_EQ(11u, index);
}

TEST(ChunkIterator, TrueWordsAndSentences) {
  auto text = QdTestString("Hello, world! It's 42 today.  Bye");
  // True words leave out punctuation and spaces but keep an inner apostrophe. Sentences, by
  // contrast, keep their trailing spaces, so joined together they give back the whole text.
  EXPECT_EQ((U{u"Hello", u"world", u"It's", u"42", u"today", u"Bye"}),
            Chunks(Make(text, kQdTextUnitTrueWord).get()));
  EXPECT_EQ((U{u"Hello, world! ", u"It's 42 today.  ", u"Bye"}),
            Chunks(Make(text, kQdTextUnitSentence).get()));
  // Ranges found in a sub-range's text point back into the whole string.
  QdRange tail = QdRangeMake(7, 12);  // "world! It's "
  Iterator words = Make(text, kQdTextUnitTrueWord, &tail);
  ASSERT_TRUE(words->next());
  // "world" starts at 0 in the sub-range's text but at 7 in the string. Resolved chunk numbers are
  // relative to a sub-range, whereas iterator chunks are absolute.
  EXPECT_EQ(7u, words->getChunk().offset);
  // "world" was consumed by the next() above, so one word is left.
  EXPECT_EQ((U{u"It's"}), Chunks(words.get()));
  auto empty = QdTestString("");
  EXPECT_EQ(U{}, Chunks(Make(empty, kQdTextUnitSentence).get()));
}

TEST(ChunkIterator, CharactersCodepointsAndCodeunits) {
  auto combining = QdTestString(u"e\u0301x");
  Iterator chars = Make(combining, kQdTextUnitCharacter);
  // The combining accent makes one character span two units, so the character unit cannot be
  // reduced to code units here.
  EXPECT_EQ(kQdTextUnitCharacter, chars->getUnit());
  EXPECT_EQ((U{u"e\u0301", u"x"}), Chunks(chars.get()));
  EXPECT_EQ((U{u"e", u"\u0301", u"x"}), Chunks(Make(combining, kQdTextUnitCodepoint).get()));

  // The literal is split before "b" because that letter is a hex digit and would be read as part
  // of the preceding escape.
  auto astral = QdTestString(
      u"\U0001F600a\xD800"
      u"b");  // a pair, a letter, a lone surrogate, a letter
  EXPECT_EQ((U{u"\U0001F600", u"a", u"\xD800", u"b"}),
            Chunks(Make(astral, kQdTextUnitCodepoint).get()));
  // The pair counts as two units, and the three remaining units bring the total to five.
  EXPECT_EQ(5u, Make(astral, kQdTextUnitCodeunit)->countChunks());
  // A pair cut by the end of the range is not read past it.
  QdRange half = QdRangeMake(0, 1);
  // With one unit in range, the lead surrogate comes out alone, although its trail stands next in
  // the string.
  EXPECT_EQ((U{u"\xD83D"}), Chunks(Make(astral, kQdTextUnitCodepoint, &half).get()));

  // Strings whose every unit is a whole character are walked by code units.
  auto plain = QdTestString("abc");
  Iterator plain_chars = Make(plain, kQdTextUnitCharacter);
  // The unit an iterator reports can differ from the one asked for, so code that branches on
  // getUnit() must expect the reduced unit.
  EXPECT_EQ(kQdTextUnitCodeunit, plain_chars->getUnit());
  EXPECT_EQ((U{u"a", u"b", u"c"}), Chunks(plain_chars.get()));
}

TEST(ChunkIterator, UnitReductionAndFactoryGaps) {
  auto plain = QdTestString("abc"), combining = QdTestString(u"e\u0301"),
       astral = QdTestString(u"\U0001F600");
  // Characters and code points reduce to code units when each is one unit long in this string. An
  // accent blocks that for characters and a surrogate pair for code points; lines are not reduced
  // at all.
  EXPECT_EQ(kQdTextUnitCodeunit, QdChunkReduceTextUnit(plain, kQdTextUnitCharacter));
  EXPECT_EQ(kQdTextUnitCharacter, QdChunkReduceTextUnit(combining, kQdTextUnitCharacter));
  EXPECT_EQ(kQdTextUnitCodeunit, QdChunkReduceTextUnit(plain, kQdTextUnitCodepoint));
  EXPECT_EQ(kQdTextUnitCodepoint, QdChunkReduceTextUnit(astral, kQdTextUnitCodepoint));
  EXPECT_EQ(kQdTextUnitLine, QdChunkReduceTextUnit(plain, kQdTextUnitLine));

  EXPECT_EQ(kQdTextUnitCodeunit, QdChunkTextUnitFromIndexKind(0));
  EXPECT_EQ(kQdTextUnitCodepoint, QdChunkTextUnitFromIndexKind(1));
  EXPECT_EQ(kQdTextUnitCharacter, QdChunkTextUnitFromIndexKind(2));
  // A kind outside 0 to 2 falls back to characters.
  EXPECT_EQ(kQdTextUnitCharacter, QdChunkTextUnitFromIndexKind(77));

  // Units without a text iterator give a null holder and leave no error pending, so callers have
  // to test the pointer itself.
  EXPECT_FALSE(Make(plain, kQdTextUnitToken));
  EXPECT_FALSE(Make(plain, kQdTextUnitByte));
  EXPECT_FALSE(QdErrorIsPending());
}

TEST(ChunkIterator, DelimiterChangedDuringAWalk) {
  auto text = QdTestString("a\nb;c"), semicolon = QdTestString(";");
  Iterator lines = Make(text, kQdTextUnitLine);
  // This step passes "a" and the line feed that ends it, so the new delimiter applies from "b"
  // onwards. With the old one, the rest would be a single line, "b;c".
  ASSERT_TRUE(lines->next());
  lines->setDelimiter(semicolon);
  EXPECT_EQ((U{u"b", u"c"}), Chunks(lines.get()));
}

// ---- Searching the chunks ----

TEST(ChunkSearch, AmongItems) {
  auto ab_cd = QdTestString("ab,cd"), abc_bc = QdTestString("abc,bc"),
       with_empty = QdTestString("a,,b"), trailing = QdTestString("a,b,"),
       mixed = QdTestString("Ab,CD");
  auto cd = QdTestString("cd"), c = QdTestString("c"), bc = QdTestString("bc"),
       empty = QdTestString(""), upper_cd = QdTestString("CD");
  struct {
    QdStringRef text, needle;
    // The rows use 3, 2 and 0. Under 2 "cd" matches "CD"; under 0 it does not.
    QdStringOptions options;
    bool among;
  } cases[] = {
      {ab_cd, cd, 3, true},         {ab_cd, c, 3, false},        {abc_bc, bc, 3, true},
      {with_empty, empty, 3, true}, {trailing, empty, 3, false}, {ab_cd, empty, 3, false},
      {mixed, cd, 2, true},         {mixed, cd, 0, false},       {ab_cd, upper_cd, 2, true},
  };
  // Within the loop c is the table row and hides the needle string of the same name. The first
  // occurrence of "bc" in "abc,bc" lies inside an item, so the search has to carry on to the
  // bounded one. An empty needle matches between two commas but not after a final one, in line
  // with how items are cut.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // Each row gets a fresh iterator, because a search starts from where the walk stands.
    Iterator items =
        Make(c.text, kQdTextUnitItem, nullptr, kQdLineEndString, kQdCommaString, c.options);
    EXPECT_EQ(c.among, items->isAmong(c.needle));
  }
}

TEST(ChunkSearch, AmongLinesWithCaselessDelimiter) {
  // The delimiter itself is compared caselessly when deciding whether an occurrence is bounded.
  auto text = QdTestString("oneXtwoxthree"), x = QdTestString("x"), two = QdTestString("TWO"),
       wo = QdTestString("wo");
  Iterator items =
      Make(text, kQdTextUnitItem, nullptr, kQdLineEndString, x, kQdStringOptionCompareCaseless);
  // "two" has a capital "X" before it and a small "x" after it, and both must count as delimiters
  // for it to be a whole item.
  EXPECT_TRUE(items->isAmong(two));
  Iterator again =
      Make(text, kQdTextUnitItem, nullptr, kQdLineEndString, x, kQdStringOptionCompareCaseless);
  // "wo" has a delimiter after it but the letter "t" before it, so it is part of an item and not a
  // member.
  EXPECT_FALSE(again->isAmong(wo));
}

TEST(ChunkSearch, FindItem) {
  auto text = QdTestString("a,bb,b,B"), b = QdTestString("b"), bb = QdTestString("bb"),
       empty = QdTestString(""), abc = QdTestString("ab,a,,x");
  auto wide = QdTestString(u"\u4E2D,bb,b"), wide_needle = QdTestString(u"\u4E2D");
  struct {
    QdStringRef text, needle;
    // The skip passes over that many items first, and the limit is how many may then be examined.
    // With a limit of 2, the search in "a,bb,b,B" ends at "bb" and never reaches "b".
    uint32_t skip, limit;
    bool whole;
    // The number counts from 1 after the skipped items, and 0 means not found. Item 3 is therefore
    // reported as 3 with no skip and as 1 after skipping two. Without whole matching, "bb"
    // contains "b" and item 2 is found first.
    uint32_t number;
  } cases[] = {
      {text, b, 0, UINT32_MAX, true, 3},
      {text, b, 0, UINT32_MAX, false, 2},
      {text, b, 0, 2, true, 0},
      {text, b, 2, UINT32_MAX, true, 1},
      {text, b, 3, UINT32_MAX, true, 1},  // caseless: "B" is "b"
      {text, bb, 1, UINT32_MAX, true, 1},
      {text, b, 9, UINT32_MAX, false, 0},
      {abc, empty, 0, UINT32_MAX, true, 3},
      {abc, empty, 0, 2, true, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "skip " << c.skip << " whole " << c.whole);
    Iterator items = Make(c.text, kQdTextUnitItem);
    EXPECT_EQ(c.number, items->findChunk(c.needle, c.skip, c.limit, c.whole));
  }
}

TEST(ChunkSearch, FindWordAndLineThroughTheSharedSearch) {
  auto words = QdTestString("one two three"), two = QdTestString("two"), thr = QdTestString("thr");
  // The number is relative to the skip here too: "two" is word 2 from the start but 1 once a word
  // is skipped.
  EXPECT_EQ(1u, Make(words, kQdTextUnitWord)->findMatch(two, 1, true));
  EXPECT_EQ(2u, Make(words, kQdTextUnitWord)->findMatch(two, 0, true));
  EXPECT_EQ(0u, Make(words, kQdTextUnitWord)->findMatch(thr, 0, true));
  EXPECT_EQ(3u, Make(words, kQdTextUnitWord)->findMatch(thr, 0, false));
  EXPECT_EQ(0u, Make(words, kQdTextUnitWord)->findMatch(two, 2, false));
  EXPECT_TRUE(Make(words, kQdTextUnitWord)->isAmong(two));
  // Membership needs the whole word, although a partial findMatch does find "thr" in the third.
  EXPECT_FALSE(Make(words, kQdTextUnitWord)->isAmong(thr));
  EXPECT_EQ(3u, Make(words, kQdTextUnitWord)->countChunks());
  auto lines = QdTestString("a\nb\n");
  EXPECT_EQ(2u, Make(lines, kQdTextUnitLine)->countChunks());
}

TEST(ChunkSearch, Codeunits) {
  auto text = QdTestString("abcb"), b = QdTestString("b"), bc = QdTestString("bc"),
       upper_b = QdTestString("B"), empty = QdTestString("");
  Iterator units = Make(text, kQdTextUnitCodeunit);
  EXPECT_EQ(2u, units->findChunk(b, 0, UINT32_MAX, true));
  // Skipping two units leaves "cb", in which "b" is second.
  EXPECT_EQ(2u, Make(text, kQdTextUnitCodeunit)->findChunk(b, 2, UINT32_MAX, true));
  EXPECT_EQ(0u, Make(text, kQdTextUnitCodeunit)->findChunk(b, 0, 1, true));
  EXPECT_EQ(0u, Make(text, kQdTextUnitCodeunit)->findChunk(bc, 0, UINT32_MAX, true));
  // A partial match may run past the unit it starts in: "bc" begins at unit 2 and is reported
  // there, while whole matching can never equal a two-unit needle.
  EXPECT_EQ(2u, Make(text, kQdTextUnitCodeunit)->findChunk(bc, 0, UINT32_MAX, false));
  EXPECT_EQ(0u, Make(text, kQdTextUnitCodeunit)->findChunk(b, 9, UINT32_MAX, false));
  // Membership is equality with one unit, not occurrence of a longer text.
  EXPECT_TRUE(Make(text, kQdTextUnitCodeunit)->isAmong(b));
  EXPECT_FALSE(Make(text, kQdTextUnitCodeunit)->isAmong(bc));
  EXPECT_FALSE(Make(text, kQdTextUnitCodeunit)->isAmong(empty));
  EXPECT_TRUE(Make(text, kQdTextUnitCodeunit, nullptr, kQdLineEndString, kQdCommaString,
                   kQdStringOptionCompareCaseless)
                  ->isAmong(upper_b));
  EXPECT_FALSE(Make(text, kQdTextUnitCodeunit, nullptr, kQdLineEndString, kQdCommaString,
                    kQdStringOptionCompareExact)
                   ->isAmong(upper_b));
  // Counting goes on from where the walk stands.
  Iterator walked = Make(text, kQdTextUnitCodeunit);
  ASSERT_TRUE(walked->next());
  EXPECT_EQ(3u, walked->countChunks());
}

// A skip of -1 advances nothing: the current chunk is numbered 1 and the search goes on from it.
TEST(ChunkSearch, FindWithoutSkippingStartsAtTheCurrentChunk) {
  auto items = QdTestString("a,b,c"), with_empty = QdTestString("a,,b"),
       words = QdTestString("one two three"), units = QdTestString("abcb");
  auto a = QdTestString("a"), b = QdTestString("b"), two = QdTestString("two"),
       empty = QdTestString("");
  struct {
    QdStringRef text;
    QdTextUnit unit;
    // At least one step is needed for there to be a current chunk. The search does not look back:
    // after three steps through "a,b,c" the earlier "b" is no longer found.
    uint32_t steps;  // advances before the search
    QdStringRef needle;
    uint32_t number;
  } cases[] = {
      {items, kQdTextUnitItem, 1, a, 1},          {items, kQdTextUnitItem, 1, b, 2},
      {items, kQdTextUnitItem, 2, b, 1},          {items, kQdTextUnitItem, 3, b, 0},
      {with_empty, kQdTextUnitItem, 1, empty, 2}, {words, kQdTextUnitWord, 1, two, 2},
      {words, kQdTextUnitWord, 2, two, 1},        {units, kQdTextUnitCodeunit, 1, b, 2},
      {units, kQdTextUnitCodeunit, 2, b, 1},      {units, kQdTextUnitCodeunit, 3, b, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    Iterator iterator = Make(c.text, c.unit);
    for (uint32_t i = 0; i < c.steps; ++i) ASSERT_TRUE(iterator->next());
    // On "abcb" after one step the walk stands on "a", so "b" is number 2; after two steps it
    // stands on "b" itself, number 1.
    EXPECT_EQ(c.number, iterator->findChunk(c.needle, kQdChunkSkipNone, UINT32_MAX, true));
  }
}

TEST(ChunkSearch, AmongCharactersAndCodepoints) {
  auto decomposed = QdTestString(u"xe\u0301"), e = QdTestString("e"),
       e_acute = QdTestString(u"e\u0301"), precomposed = QdTestString(u"\u00E9"),
       empty = QdTestString("");
  // The letter is part of the character "e" plus accent and not a character on its own, so it is
  // no member. A partial search does find it there, as number 2.
  EXPECT_FALSE(Make(decomposed, kQdTextUnitCharacter)->isAmong(e));
  EXPECT_TRUE(Make(decomposed, kQdTextUnitCharacter)->isAmong(e_acute));
  EXPECT_TRUE(Make(decomposed, kQdTextUnitCharacter)->isAmong(precomposed));  // normalised
  EXPECT_FALSE(Make(decomposed, kQdTextUnitCharacter, nullptr, kQdLineEndString, kQdCommaString,
                    kQdStringOptionCompareExact)
                   ->isAmong(precomposed));
  EXPECT_FALSE(Make(decomposed, kQdTextUnitCharacter)->isAmong(empty));
  EXPECT_EQ(2u, Make(decomposed, kQdTextUnitCharacter, nullptr, kQdLineEndString, kQdCommaString,
                     kQdStringOptionCompareExact)
                    ->findMatch(e, 0, false));

  auto astral = QdTestString(u"a\U0001F600"), face = QdTestString(u"\U0001F600"),
       half = QdTestString(u"\xD83D");
  EXPECT_TRUE(Make(astral, kQdTextUnitCodepoint)->isAmong(face));
  // Half of a surrogate pair does not equal the code point the pair encodes, so it is not a
  // member.
  EXPECT_FALSE(Make(astral, kQdTextUnitCodepoint)->isAmong(half));
  EXPECT_EQ(2u, Make(astral, kQdTextUnitCodepoint)->countChunks());
}

}  // namespace
