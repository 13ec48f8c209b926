// The plain text operations: conversions between numbers and characters, encodings and normal
// forms, code point properties, containment at grapheme boundaries, is-among, the offsets and
// splitting.
#include "engine/commands/commands.h"
#include "engine/exec/exec.h"

#include <gtest/gtest.h>

#include "tests/support/value_text.h"

namespace {

// Calls the text operations directly on a hand-made context, with no script running, and compares
// what they write with known text, numbers or bytes. Options such as Unicode mode and whole
// matches are set on the context and stay in force for the later calls of the same test. A failure
// shows in two places, the context's status and the shared gExecErrors; TakeError reads and resets
// both, so it has to run between two calls that are expected to fail.
class StringsTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QdScriptStateInitialize());
    gExecErrors->clear();
  }
  void TearDown() override { QdScriptStateFinalize(); }

  // The code of the first error, or 0; the status goes back to Normal.
  uint32_t TakeError() {
    // The status is read before it is reset, and the error list is emptied even when nothing
    // failed, so one call's failure is not counted against the next.
    bool failed = context_.getStatus() == kQdExecStatusError;
    context_.setStatus(kQdExecStatusNormal);
    QdAutoRef<QdStringRef> text;
    gExecErrors->copyText(&text);
    std::string all = QdTestNativeText(text);
    gExecErrors->clear();
    if (!failed) return 0;
    // stoul stops at the first character that is not a digit, so only the leading code is taken.
    // An Error status with an empty list gives UINT32_MAX, which keeps it apart from the 0 of
    // success.
    return all.empty() ? UINT32_MAX : uint32_t(std::stoul(all));
  }

  // The test framework builds a new fixture object for each test, so options set on this context
  // do not reach another test.
  QdExecContext context_{nullptr, nullptr, nullptr};
};

TEST_F(StringsTest, CharactersAndNumbers) {
  QdAutoRef<QdStringRef> text;
  // 256 does not fit in one byte, and this form substitutes a question mark instead of wrapping.
  QdExecStringsEvalNumtonativechar(context_, 256, &text);
  EXPECT_EQ(QdTestText(text), "?");
  QdAutoRef<QdValueRef> value;
  // Outside Unicode mode the number wraps to its low eight bits: 321 - 256 = 65, which is "A".
  QdExecStringsEvalNumtochar(context_, 321, &value);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(value.get())), "A");
  // 1114112 is 0x110000, one past the last code point, so U+FFFD takes its place. The next call
  // shows that a lone surrogate, 55296 or 0xD800, is kept as it is.
  QdExecStringsEvalNumtocodepoint(context_, 1114112, &text);
  EXPECT_EQ(QdTestUnits(text), u"\uFFFD");
  QdExecStringsEvalNumtocodepoint(context_, 55296, &text);
  EXPECT_EQ(QdTestUnits(text), std::u16string(1, char16_t(0xD800)));
  // This code point needs two UTF-16 units, and converting back must join them into one number.
  QdExecStringsEvalNumtocodepoint(context_, 0x1F600, &text);
  uint32_t code = 0;
  QdExecStringsEvalCodepointtonum(context_, text, &code);
  EXPECT_EQ(code, 0x1F600u);

  // Empty input is not an error: the result is the shared empty string itself, compared by
  // pointer.
  QdExecStringsEvalChartonum(context_, kQdEmptyString, &value);
  EXPECT_EQ(value.get(), static_cast<QdValueRef>(kQdEmptyString));
  // From here on characters are passed as two-byte data. A single byte is too short for one and
  // gives 4294967295, the largest 32-bit value, while numToChar returns two bytes of data where it
  // returned a string above.
  context_.setUseUnicode(true);
  QdExecStringsEvalChartonum(context_, kQdSingleByteData[65], &value);
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(value.get())), 4294967295.0);
  QdExecStringsEvalNumtochar(context_, 0x1241, &value);
  EXPECT_EQ(QdDataGetLength(static_cast<QdDataRef>(value.get())), 2u);

  // Both conversions refuse two characters, but only the byte form records a number.
  QdAutoRef<QdStringRef> two = QdTestString("ab");
  QdExecStringsEvalBytetonum(context_, two, &code);
  EXPECT_EQ(TakeError(), 667u);
  QdExecStringsEvalNativechartonum(context_, two, &code);
  EXPECT_EQ(TakeError(), UINT32_MAX);  // the status Error without a number
  // The euro sign lies far above 255 as a code point, yet has the native byte 0x80, as in
  // Windows-1252.
  QdAutoRef<QdStringRef> euro = QdTestString(u"\u20AC");
  QdExecStringsEvalNativechartonum(context_, euro, &code);
  EXPECT_EQ(code, 0x80u);
}

TEST_F(StringsTest, EncodingsNormalFormsAndProperties) {
  QdAutoRef<QdStringRef> text = QdTestString("\xe9");
  QdAutoRef<QdDataRef> data;
  // Encoding names match without regard to case, hyphen, underscore or a leading zero in the
  // number. The accented letter becomes the two bytes C3 A9, which tells UTF-8 from a one-byte
  // encoding.
  for (const char *name : {"UTF-8", "utf_8", "Utf8", "UTF-08"}) {
    QdAutoRef<QdStringRef> encoding = QdTestString(name);
    QdExecStringsEvalTextencode(context_, encoding, text, &data);
    ASSERT_EQ(TakeError(), 0u) << name;
    EXPECT_EQ(QdDataGetLength(data), 2u) << name;
  }
  QdAutoRef<QdStringRef> latin1 = QdTestString("latin1");
  QdExecStringsEvalTextencode(context_, latin1, text, &data);
  EXPECT_EQ(TakeError(), 836u);
  QdAutoRef<QdStringRef> decoded;
  QdExecStringsEvalTextdecode(context_, latin1, data, &decoded);
  EXPECT_EQ(TakeError(), 833u);

  QdAutoRef<QdStringRef> nfkc = QdTestString("nfkc"), nfx = QdTestString("NFX");
  QdAutoRef<QdStringRef> ligature = QdTestString(u"\uFB01");
  QdAutoRef<QdStringRef> normal;
  // The compatibility form splits the ligature into "f" and "i"; a canonical form would leave it
  // whole, so the result also proves which form was chosen.
  QdExecStringsEvalNormalizetext(context_, ligature, nfkc, &normal);
  EXPECT_EQ(QdTestText(normal), "fi");
  QdExecStringsEvalNormalizetext(context_, ligature, nfx, &normal);
  EXPECT_EQ(TakeError(), 838u);

  QdAutoRef<QdStringRef> a = QdTestString("a");
  QdAutoRef<QdValueRef> value;
  QdAutoRef<QdStringRef> white = QdTestString("white_space");
  // A yes-or-no property gives the shared boolean, while those below give strings. Property names
  // may be written with underscores or spaces and in either case.
  QdExecStringsEvalCodepointproperty(context_, a, white, &value);
  EXPECT_EQ(value.get(), static_cast<QdValueRef>(kQdFalse));
  QdAutoRef<QdStringRef> category = QdTestString("General Category");
  QdExecStringsEvalCodepointproperty(context_, a, category, &value);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(value.get())), "Lowercase_Letter");
  QdAutoRef<QdStringRef> upper = QdTestString("simple uppercase mapping");
  QdExecStringsEvalCodepointproperty(context_, a, upper, &value);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(value.get())), "A");
  QdAutoRef<QdStringRef> name = QdTestString("Name");
  QdExecStringsEvalCodepointproperty(context_, a, name, &value);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(value.get())), "LATIN SMALL LETTER A");
  QdAutoRef<QdStringRef> two = QdTestString("ab");
  QdExecStringsEvalCodepointproperty(context_, two, white, &value);
  EXPECT_EQ(TakeError(), 840u);
  // A real Unicode property name is still refused with 841 when the engine does not support it;
  // 840 above is for text that is not a single code point.
  QdAutoRef<QdStringRef> ideographic = QdTestString("Ideographic");
  QdExecStringsEvalCodepointproperty(context_, a, ideographic, &value);
  EXPECT_EQ(TakeError(), 841u);
}

TEST_F(StringsTest, ContainmentRespectsClusters) {
  // The "e" and the combining accent form one cluster. A match for "e" would end inside it and is
  // refused, while "caf" ends just before it and counts.
  QdAutoRef<QdStringRef> haystack = QdTestString(u"cafe\u0301 bar");
  // Starts as true so that the first case, which expects false, can't pass on an untouched
  // variable.
  bool result = true;
  struct Case {
    const char *needle;
    bool contains;
  } cases[] = {{"e", false}, {"", false}, {"BAR", true}, {"caf", true}};
  for (const Case &c : cases) {
    QdAutoRef<QdStringRef> needle = QdTestString(c.needle);
    QdExecStringsEvalContains(context_, haystack, needle, &result);
    EXPECT_EQ(result, c.contains) << c.needle;
  }
  QdAutoRef<QdStringRef> prefix = QdTestString("CAF"), suffix = QdTestString("ar");
  QdExecStringsEvalBeginsWith(context_, haystack, prefix, &result);
  EXPECT_TRUE(result);
  QdExecStringsEvalEndsWith(context_, haystack, suffix, &result);
  EXPECT_TRUE(result);
  QdAutoRef<QdStringRef> lines = QdTestString("one\ntwo\nthree");
  // Case is ignored, but the whole line must match: "tw" is merely the start of the second line.
  QdAutoRef<QdStringRef> two_line = QdTestString("TWO"), tw = QdTestString("tw");
  QdExecStringsEvalIsAmongTheLinesOf(context_, two_line, lines, &result);
  EXPECT_TRUE(result);
  QdExecStringsEvalIsAmongTheLinesOf(context_, tw, lines, &result);
  EXPECT_FALSE(result);
  QdExecStringsEvalIsNotAmongTheWordsOf(context_, kQdEmptyString, lines, &result);
  EXPECT_TRUE(result);
  uint32_t length = 0;
  // Length counts clusters: the text has nine code points, but the accented letter counts once,
  // giving 8.
  QdExecStringsEvalLength(context_, haystack, &length);
  EXPECT_EQ(length, 8u);
  QdAutoRef<QdStringRef> accented = QdTestString("\xe9");
  // Empty text does not count as ASCII, nor does a value that is not text, such as an array.
  for (QdValueRef v :
       {static_cast<QdValueRef>(accented.get()), static_cast<QdValueRef>(kQdEmptyString),
        static_cast<QdValueRef>(kQdEmptyArray)}) {
    QdExecStringsEvalIsAscii(context_, v, &result);
    EXPECT_FALSE(result);
  }
  QdExecStringsEvalIsAscii(context_, lines, &result);
  EXPECT_TRUE(result);
}

TEST_F(StringsTest, Offsets) {
  QdAutoRef<QdStringRef> c = QdTestString("c"), abcabc = QdTestString("abcabc");
  uint32_t offset = 9;
  // The offset is counted from the end of the skipped part: after three characters "abc" is left,
  // and "c" is at 3 there, not at 6.
  QdExecStringsEvalOffset(context_, c, abcabc, 3, &offset);
  EXPECT_EQ(offset, 3u);
  QdExecStringsEvalOffset(context_, kQdEmptyString, abcabc, 0, &offset);
  EXPECT_EQ(offset, 0u);
  QdAutoRef<QdStringRef> ab = QdTestString("ab"), lines = QdTestString("xab\nab");
  QdExecStringsEvalLineoffset(context_, ab, lines, 0, &offset);
  EXPECT_EQ(offset, 1u);
  context_.setWholeMatches(true);
  QdExecStringsEvalLineoffset(context_, ab, lines, 0, &offset);
  EXPECT_EQ(offset, 2u);
  QdAutoRef<QdStringRef> items = QdTestString("a,b,ab,c,ab");
  // Skipping three items leaves "c,ab", so the match is item 2 of the rest.
  QdExecStringsEvalItemoffset(context_, ab, items, 3, &offset);
  EXPECT_EQ(offset, 2u);
  context_.setWholeMatches(false);
  QdAutoRef<QdStringRef> words = QdTestString("one two three two"), two = QdTestString("two");
  QdExecStringsEvalWordoffset(context_, two, words, 2, &offset);
  EXPECT_EQ(offset, 2u);
  QdAutoRef<QdDataRef> needle, haystack;
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("zz"), 2, &needle));
  ASSERT_TRUE(QdDataCreateWithBytes(reinterpret_cast<const uint8_t *>("azzbzz"), 6, &haystack));
  // Skipping two bytes leaves "zbzz". The pair that starts at byte 2 is cut by the skip, so the
  // next one is found, at 3.
  QdExecStringsEvalByteoffset(context_, needle, haystack, 2, &offset);
  EXPECT_EQ(offset, 3u);
  QdExecStringsEvalByteoffset(context_, kQdSingleByteData[7], haystack, 0, &offset);
  EXPECT_EQ(offset, 0u);
}

TEST_F(StringsTest, ReplaceJoinAndSplit) {
  QdAutoRef<QdStringRef> target;
  // Replace edits its target in place, so it needs a mutable copy. With case ignored, the capital
  // "A" is replaced too.
  ASSERT_TRUE(QdStringMutableCopy(QdTestString("Aaxa"), &target));
  QdAutoRef<QdStringRef> a = QdTestString("a"), b = QdTestString("b");
  QdExecStringsExecReplace(context_, a, b, target);
  EXPECT_EQ(QdTestText(target), "bbxb");
  QdAutoRef<QdStringRef> joined;
  QdExecStringsEvalConcatenateWithComma(context_, a, b, &joined);
  EXPECT_EQ(QdTestText(joined), "a,b");
  QdExecStringsEvalConcatenateWithSpace(context_, a, b, &joined);
  EXPECT_EQ(QdTestText(joined), "a b");
  // The split hands over plain references that the caller must release, as the loop at the end
  // does. A trailing delimiter yields a last, empty piece.
  std::vector<QdStringRef> pieces;
  QdAutoRef<QdStringRef> list = QdTestString("a,b,");
  ASSERT_TRUE(QdExecStringsSplitAtChar(list, ',', &pieces));
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(QdTestText(pieces[2]), "");
  for (QdStringRef p : pieces) QdValueRelease(p);
}

}  // namespace
