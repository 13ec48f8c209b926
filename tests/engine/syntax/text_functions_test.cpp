// The text function classes parsed from script text and evaluated in a handler: their parse
// rules and codes, their operands, and the variables matchText and binaryDecode fill.
#include "engine/syntax/text_functions.h"

#include "engine/exec/exec.h"
#include "engine/script/handler.h"
#include "tests/engine/script/script_fixture.h"
#include "tests/support/value_text.h"

namespace {

class TextFunctionsTest : public SyntaxTest {
 protected:
  void SetUp() override {
    SyntaxTest::SetUp();
    ASSERT_TRUE(handler.beginActivation(ctx, nullptr));
  }
  void TearDown() override {
    handler.endActivation();
    for (QdExpression *e : parsed_) delete e;
    QdRegexCacheFlush();
  }

  // Parses in the handler; null (and the parse errors kept) when it fails.
  QdExpression *Parse(const std::string &script) {
    QdScriptPoint point(nullptr, nullptr, Utf8(script));
    point.setHandler(&handler);
    QdExpression *root = nullptr;
    QdParseStatus status = point.parseExpression(false, true, root);
    if (status != kQdParseStatusNormal) {
      delete root;
      return nullptr;
    }
    parsed_.push_back(root);
    return root;
  }

  // The text of the evaluated expression, or "error " and the first error code.
  std::string Eval(const std::string &script) {
    QdExpression *expression = Parse(script);
    if (expression == nullptr) return "parse " + FirstCode(gParseErrors);
    ctx.setStatus(kQdExecStatusNormal);
    QdStringRef text = nullptr;
    if (!ctx.evalExprAsString(expression, 1, &text)) return "error " + FirstCode(gExecErrors);
    std::string result = Text(text);
    QdValueRelease(text);
    return result;
  }

  static std::string FirstCode(QdScriptErrorList *list) {
    std::string all = ListText(list);
    list->clear();
    return all.substr(0, all.find(','));
  }

  struct EvalCase {
    const char *script;
    const char *expected;
  };

  // In order, since later scripts read the variables earlier ones fill.
  template <size_t kCount>
  void ExpectAll(const EvalCase (&cases)[kCount]) {
    for (const EvalCase &c : cases) EXPECT_EQ(Eval(c.script), c.expected) << c.script;
  }

  QdHandler handler{kQdHandlerTypeMessage, false};
  QdExecContext ctx{nullptr, nullptr, &handler};
  std::vector<QdExpression *> parsed_;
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
