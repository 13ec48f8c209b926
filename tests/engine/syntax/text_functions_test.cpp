// The text function classes parsed from script text and evaluated in a handler: their parse
// rules and codes, their operands, and the variables matchText and binaryDecode fill.
#include "engine/syntax/text_functions.h"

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
      {"uniencode(\"hi\", \"Japanese\")", "error 856"},
  };
  ExpectAll(kCases);
}

}  // namespace
