// The text function classes parsed from script text and evaluated in a handler: their parse
// rules and codes, their operands, and the variables matchText and binaryDecode fill.
#include "engine/syntax/text_functions.h"

#include "engine/commands/commands.h"
#include "engine/exec/exec.h"
#include "tests/engine/syntax/eval_fixture.h"
#include "tests/support/value_text.h"

namespace {

class TextFunctionsTest : public EvalTest {
 protected:
  void TearDown() override {
    EvalTest::TearDown();
    QdRegexCacheFlush();
  }
};

TEST_F(TextFunctionsTest, OffsetsAndReplace) {
  const EvalCase kCases[] = {
      {"offset(\"c\", \"abcabc\", 3)", "3"},      {"offset(\"c\", \"abcabc\")", "3"},
      {"byteoffset(\"zz\", \"azzbzz\", 2)", "3"}, {"itemoffset(\"ab\", \"xab,ab\")", "1"},
      {"wordoffset(\"two\", \"one two\")", "2"},  {"offset(\"a\")", "parse 258"},
      {"the offset of \"a\"", "parse 258"},       {"replacetext(\"aaa\", \"^a\", \"b\")", "baa"},
      {"replacetext(\"a\", \"b\")", "parse 342"}, {"replacetext(\"a\", \"(\", \"b\")", "error 501"},
  };
  ExpectAll(kCases);
}

TEST_F(TextFunctionsTest, TokensAreReadAsTheScriptTokenizerReadsThem) {
  Set("t", "\"put x+1 into \" & quote & \"the box\" & quote & return & \"-- note\" & return & \"go\"");
  const EvalCase kCases[] = {
      // put, x, +, 1, into, the box (one literal without its quotes); the comment is no token.
      {"tokenoffset(\"+\", t)", "3"},
      {"tokenoffset(\"the box\", t)", "6"},
      {"tokenoffset(\"go\", t)", "7"},
      {"tokenoffset(\"note\", t)", "0"},
      {"tokenoffset(\"into\", t, 4)", "1"},
      {"\"x\" is among the tokens of t", "true"},
      {"\"the\" is among the tokens of t", "false"},
      {"\"box\" is not among the tokens of t", "true"},
  };
  ExpectAll(kCases);
}

TEST_F(TextFunctionsTest, FormatKeepsEscapedQuotesInItsLiterals) {
  const EvalCase kCases[] = {
      {"format(\"%5.2f|%s\", 3.14159, \"x\")", " 3.14|x"},
      {"format(\"say \\\"hi\\\"\")", "say \"hi\""},
      {"format()", "parse 140"},
      {"format(\"%d\")", "error 218"},
  };
  ExpectAll(kCases);
}

TEST_F(TextFunctionsTest, MatchTextFillsItsVariables) {
  const EvalCase kCases[] = {
      {"matchtext(\"abc\", \"a(b)(x)?\", tFirst, tSecond)", "true"},
      {"tFirst", "b"},
      {"tSecond", ""},
      {"matchchunk(\"hello\", \"(l+)\", tStart, tEnd)", "true"},
      {"tStart", "3"},
      {"tEnd", "4"},
      {"matchtext(\"abc\", \"q(b)\", tFirst)", "false"},
      {"tFirst", "b"},  // no match: the variables are left alone
      {"matchtext(\"abc\", \"(b)\", \"literal\")", "error 299"},
      {"matchtext(\"abc\")", "parse 237"},
      {"matchtext(\"abc\", \"(\")", "error 301"},
  };
  ExpectAll(kCases);
}

TEST_F(TextFunctionsTest, BinaryEncodeAndDecode) {
  const EvalCase kCases[] = {
      {"binarydecode(\"a1a1\", binaryencode(\"a2\", \"xy\"), tX, tY)", "2"},
      {"tX", "x"},
      {"tY", "y"},
      {"binarydecode(\"a1x1\", binaryencode(\"a2\", \"pq\"), tX, tY)", "1"},
      {"tX", "p"},
      {"tY", "y"},  // the skipped field leaves tY as it was
      // A skipped field before a value: the value goes to the variable after the skipped one.
      {"binarydecode(\"x2a1\", binaryencode(\"a3\", \"pqr\"), tX, tY)", "1"},
      {"tX", "p"},
      {"tY", "r"},
      {"binarydecode(\"x1a1x1n\", binaryencode(\"a3n\", \"pqr\", 7), tX, tY, tZ, tW)", "2"},
      {"tY", "q"},
      {"tW", "7"},
      {"binaryencode(\"i3\", 1, 2)", "error 50"},
      {"binaryencode()", "parse 29"},
      {"binarydecode(\"a1\")", "error 47"},
  };
  ExpectAll(kCases);
}

TEST_F(TextFunctionsTest, EncodingsAndProperties) {
  const EvalCase kCases[] = {
      {"textdecode(textencode(\"abc\", \"UTF-16LE\"), \"utf_16le\")", "abc"},
      {"textdecode(textencode(\"abc\"))", "abc"},
      {"textencode(\"abc\", \"latin1\")", "error 836"},
      {"normalizetext(\"abc\", \"NFX\")", "error 838"},
      {"normalizetext(\"abc\")", "parse 544"},
      {"codepointproperty(\"a\", \"Name\")", "LATIN SMALL LETTER A"},
      {"unidecode(uniencode(\"hi\"))", "hi"},
      // With a language the bytes are in its character set: 0xC0 is Cyrillic A in Russian's.
      {"textdecode(uniencode(numtobyte(192), \"Russian\"), \"UTF-16LE\")", "\xD0\x90"},
      {"bytetonum(unidecode(textencode(\"\xD0\x96\", \"UTF-16LE\"), \"russian\"))", "198"},
      {"textdecode(uniencode(textencode(\"\xC3\xA9\", \"UTF-8\"), \"utf8\"), \"UTF-16LE\")",
       "\xC3\xA9"},
      {"bytetonum(unidecode(textencode(\"\xC3\xA9\", \"UTF-16LE\"), \"klingon\"))", "233"},
  };
  ExpectAll(kCases);
}

}  // namespace
