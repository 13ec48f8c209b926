// The operator classes evaluated from script text: comparisons under the engine's tolerance
// and options, the short-circuits of "and" and "or", arithmetic on numbers and arrays with its
// numbered errors, concatenation, the bitwise operators and the result types.
#include "engine/syntax/operators.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "engine/script/expression_parser.h"
#include "engine/script/script_error_list.h"
#include "tests/engine/syntax/eval_fixture.h"

namespace {

// A script function call that only counts its evaluations and gives "true".
int gCalls = 0;

class CountingCall : public QdExpression {
 public:
  ~CountingCall() override { QdExpressionDeleteAll(params_, count_); }
  QdParseStatus parse(QdScriptPoint &point, bool) override {
    initPoint(point);
    return parseParameterList(point, params_, count_);
  }
  void eval(QdExecContext &, QdExecValue &r_value) override {
    gCalls++;
    r_value.type = kQdExecValueTypeBool;
    r_value.payload.boolValue = 1;
  }

 private:
  QdExpression *params_[7] = {};
  uint16_t count_ = 0;
};

class OperatorsTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    gFunctionCallMaker = [](QdNameRef) -> QdExpression * { return new CountingCall; };
    gCalls = 0;
  }
  void TearDown() override {
    gFunctionCallMaker = nullptr;
    EvalTest::TearDown();
  }

  // The codes an evaluation raises, from the cause outwards, each followed by a space.
  std::string Codes(const std::string &script) {
    QdExpression *expression = Parse(script);
    std::string all;
    QdExecValue value;
    if (expression != nullptr) expression->eval(ctx, value);
    QdExecValueRelease(value);
    std::string text = ListText(gExecErrors);
    gExecErrors->clear();
    ctx.setStatus(kQdExecStatusNormal);
    for (size_t at = 0; at < text.size();) {
      size_t line_end = text.find('\n', at);
      if (line_end == std::string::npos) line_end = text.size();
      all += text.substr(at, text.find(',', at) - at) + " ";
      at = line_end + 1;
    }
    return all;
  }

  // The number of elements of the array variable `name`.
  uint32_t CountOf(const std::string &name) {
    QdContainer container;
    QdExpression *reference = Parse(name);
    if (reference == nullptr || !reference->evalContainer(ctx, container)) return 0;
    QdValueRef value = container.getValueRef();
    return QdValueGetTypeCode(value) == kQdValueTypeCodeArray
               ? QdArrayGetCount(static_cast<QdArrayRef>(value))
               : 0;
  }
};

TEST_F(OperatorsTest, ComparisonsAreNumericWithinTheToleranceElseTextual) {
  const EvalCase kCases[] = {
      {"\"10\" = \"10.0\"", "true"},
      {"\"abc\" < \"abd\"", "true"},
      {"\"abc\" = \"ABC\"", "true"},
      {"\"\" = 0", "false"},
      {"\"\" < 1", "true"},
      {"\"\" >= 0", "true"},
      {"\"2.0\" = 2", "true"},
      {"\"1a\" = 1", "false"},
      {"1 = 1.000000000000001", "true"},
      {"1 = 1.00000000000001", "false"},
      {"0 = 1e-16", "true"},
      {"0 = 1e-14", "false"},
      {"\"10\" > \"9\"", "true"},
      {"2 < 10", "true"},
      {"1.50 = 1.5", "true"},
      {"2 < \"abc\"", "true"},
      {"10 < \"9x\"", "true"},
      {"\"a10\" < \"a9\"", "true"},
      {"true = \"TRUE\"", "true"},
      {"3 <> 3.0", "false"},
      {"2 <= 2", "true"},
      {"\"b\" > \"A\"", "true"},
      {"1 < 2 = true", "true"},
      {"\"abc\" contains \"B\"", "true"},
  };
  ExpectAll(kCases);
}

TEST_F(OperatorsTest, CaseSensitivityChangesTextAndKeyComparison) {
  Set("tLeft[\"a\"]", "1");
  Set("tRight[\"A\"]", "1");
  EXPECT_EQ(Eval("tLeft = tRight"), "true");
  ctx.setCaseSensitive(true);
  EXPECT_EQ(Eval("\"abc\" = \"ABC\""), "false");
  EXPECT_EQ(Eval("tLeft = tRight"), "false");
  ctx.setCaseSensitive(false);
}

// A number literal caches its decimal value when parsed; with convertOctals on, "010" and 010
// read as eight all the same, in arithmetic and in comparisons.
TEST_F(OperatorsTest, ConvertOctalsReadsLeadingZerosAsOctalEvenWhenCached) {
  EXPECT_EQ(Eval("010 + 0"), "10");
  ctx.setConvertOctals(true);
  const EvalCase kCases[] = {
      {"010 + 0", "8"},
      {"\"010\" + 0", "8"},
      {"010 = 8", "true"},
      {"\"010\" = 8", "true"},
      {"10 = 10", "true"},
  };
  ExpectAll(kCases);
  ctx.setConvertOctals(false);
  EXPECT_EQ(Eval("\"010\" = 10"), "true");
}

TEST_F(OperatorsTest, ArraysCompareElementByElement) {
  Set("tOne[\"x\"]", "1");
  Set("tOne[\"y\"]", "\"b\"");
  Set("tTwo[\"y\"]", "\"B\"");
  Set("tTwo[\"x\"]", "\"1.0\"");
  Set("tNested[\"k\"]", "tOne");
  Set("tOther[\"k\"]", "tTwo");
  const EvalCase kCases[] = {
      {"tOne = tTwo", "true"},
      {"tNested = tOther", "true"},
      {"tOne = \"\"", "false"},
      {"tOne <> 1", "true"},
  };
  ExpectAll(kCases);
}

TEST_F(OperatorsTest, AndAndOrSkipTheRightOperandWhenTheLeftDecides) {
  const EvalCase kCases[] = {
      {"false and f()", "false"}, {"true or f()", "true"}, {"1 and true", "false"},
      {"not false", "true"},      {"not \"x\"", "true"},   {"true and 1/0", "error 153"},
  };
  ExpectAll(kCases);
  EXPECT_EQ(gCalls, 0);
  EXPECT_EQ(Eval("true and f()"), "true");
  EXPECT_EQ(Eval("false or f()"), "true");
  EXPECT_EQ(gCalls, 2);
}

TEST_F(OperatorsTest, ArithmeticChecksItsResults) {
  const EvalCase kCases[] = {
      {"1 + 2 * 3", "7"},
      {"+5", "5"},
      {"-(2)", "-2"},
      {"7 / 2", "3.5"},
      {"1 / 0", "error 153"},
      {"0 / 0", "error 153"},
      {"1e308 * 10", "error 152"},
      {"1e308 + 1e308", "error 152"},
      {"7 div 2", "3"},
      {"-7 div 2", "-3"},
      {"7 div 0", "error 153"},
      {"7 mod 3", "1"},
      {"-7 mod 3", "-1"},
      {"7 mod 0", "error 153"},
      {"5 wrap 5", "5"},
      {"6 wrap 5", "1"},
      {"0 wrap 5", "0"},
      {"-1 wrap 5", "-1"},
      {"1 wrap 0", "error 153"},
      {"2 ^ 10", "1024"},
      {"0 ^ -1", "error 153"},
      {"-8 ^ (1/3)", "error 7"},
      {"2 ^ 2000", "error 152"},
      {"\"x\" + 1", "error 394"},
      {"1 * \"y\"", "error 595"},
      {"\"a\" ^ 2", "error 400"},
      {"bitnot 0", "4294967295"},
      {"12 bitand 10", "8"},
      {"12 bitxor 10", "6"},
      {"12 bitor 3", "15"},
      {"\"a\" bitand 1", "error 16"},
  };
  ExpectAll(kCases);
}

TEST_F(OperatorsTest, ArithmeticOnArraysWorksElementByElement) {
  Set("tLeft[\"a\"]", "1");
  Set("tLeft[\"b\"]", "2");
  Set("tRight[\"a\"]", "10");
  Set("tWide[\"a\"]", "1");
  Set("tWide[\"c\"]", "1");
  Set("tText[\"a\"]", "\"x\"");
  struct Case {
    const char *script;
    const char *key;
    const char *expected;
  };
  const Case kArrayCases[] = {
      {"tLeft + tRight", "a", "11"}, {"tLeft + tRight", "b", "2"},   {"2 + tLeft", "b", "4"},
      {"tLeft * 3", "b", "6"},       {"tLeft - 1", "a", "0"},        {"tLeft / 2", "a", "0.5"},
      {"tLeft mod 2", "b", "0"},     {"tLeft div tRight", "a", "0"},
  };
  for (const Case &c : kArrayCases) {
    QdExpression *expression = Parse(c.script);
    ASSERT_NE(expression, nullptr) << c.script;
    QdExecValue value;
    expression->eval(ctx, value);
    ASSERT_EQ(value.type, kQdExecValueTypeArrayRef) << c.script;
    QdValueRef element = nullptr;
    QdAutoRef<QdNameRef> key;
    ASSERT_TRUE(QdNameCreateWithNativeChars(c.key, 1, &key));
    ASSERT_TRUE(QdArrayFetchValue(value.payload.arrayRef, false, key, &element)) << c.script;
    QdAutoRef<QdStringRef> text;
    ASSERT_TRUE(ctx.convertToString(element, &text));
    EXPECT_EQ(Text(text), c.expected) << c.script;
    QdExecValueRelease(value);
  }
  const EvalCase kErrors[] = {
      {"-tLeft", "error 314"},
      {"2 / tLeft", "error 377"},
      {"tLeft + tWide", "error 8"},
      // A walk over a non-numeric element raises nothing itself: the caller's code comes first.
      {"tText * 2", "error 1"},
      {"tLeft - tWide", "error 311"},
      {"tLeft / 0", "error 153"},
  };
  ExpectAll(kErrors);
}

TEST_F(OperatorsTest, ResultTypesFollowTheOperator) {
  EXPECT_EQ(TypeOf("3 + 4"), kQdExecValueTypeDouble);
  EXPECT_EQ(TypeOf("3 = 4"), kQdExecValueTypeBool);
  EXPECT_EQ(TypeOf("3 bitand 4"), kQdExecValueTypeUInt);
  EXPECT_EQ(TypeOf("3 & 4"), kQdExecValueTypeStringRef);
  EXPECT_EQ(TypeOf("(\"a\")"), kQdExecValueTypeStringRef);
  // Two data values join as data; data and text join as text.
  EXPECT_EQ(TypeOf("compress(\"a\") & compress(\"b\")"), kQdExecValueTypeDataRef);
  EXPECT_EQ(TypeOf("compress(\"a\") & \"b\""), kQdExecValueTypeStringRef);
}

TEST_F(OperatorsTest, ConcatenationJoinsTextOrBytes) {
  const EvalCase kCases[] = {
      {"\"a\" & \"b\"", "ab"},
      {"1 & 2", "12"},
      {"\"a\" && \"b\"", "a b"},
      {"1.5 & \"\"", "1.5"},
  };
  ExpectAll(kCases);
}

// A chain of "&" gives what joining two operands at a time gives (the form in brackets): the
// same text and type, including chains longer than the texts held before a join.
TEST_F(OperatorsTest, ChainsOfConcatenationJoinAsPairsDo) {
  Set("tData", "compress(\"a\")");
  std::vector<std::string> chains = {
      "\"line \" & 12 & \" of the text\" & return",
      "1.5 & \"\" & 2 & \"\xc3\xa9\" & 3 & empty",
      "tData & tData & tData",
      "tData & tData & \"x\"",
      "\"x\" & tData & tData",
  };
  std::string long_chain = "\"\xce\xa9\"";
  for (int k = 1; k <= 40; ++k) long_chain += " & " + std::to_string(k);
  chains.push_back(long_chain);
  for (const std::string &chain : chains) {
    // "a & b & c" as "(a & b) & c".
    size_t start = chain.find(" & ");
    std::string paired = chain.substr(0, start);
    for (size_t at = chain.find(" & ", start + 3); at != std::string::npos;
         at = chain.find(" & ", at + 3)) {
      paired = "(" + paired + chain.substr(start, at - start) + ")";
      start = at;
    }
    paired += chain.substr(start);
    EXPECT_EQ(TypeOf(chain.c_str()), TypeOf(paired.c_str())) << chain;
    EXPECT_EQ(Eval(chain), Eval(paired)) << chain << " | " << paired;
  }
  std::string joined = Eval(long_chain);
  EXPECT_EQ(joined.substr(0, 6), "\xce\xa9" "1234") << joined;
  EXPECT_EQ(joined.size(), 2 + 9 + 31 * 2u) << joined;
}

// Computed numbers joined in a chain read as the number format prints them on their own:
// integral results, reals, negative zero and numbers past 32 bits, under formats that force
// fraction digits, pad with zeros or do neither; beside native, UTF-16 and long texts, and in
// chains longer than the pieces held before a join.
TEST_F(OperatorsTest, NumbersInChainsReadAsTheyPrintAlone) {
  Set("tLong", "\"" + std::string(600, 'w') + "\"");
  const char *const kNumbers[] = {"(2 + 3)", "(0 - 7)",     "(10 / 4)", "(2 ^ 31)",
                                  "(0 - 2 ^ 31)", "(2 ^ 31 - 1)", "(0 * -1)", "(1e15 + 1)",
                                  "(3 - 3)", "(1 / 3)"};
  const QdNumberFormat kFormats[] = {kQdDefaultNumberFormat, {4, 2, 2}, {2, 0, 0}, {4, 2, 0},
                                     {1, 0, 0}};
  for (QdNumberFormat format : kFormats) {
    ctx.setNumberFormat(format);
    for (const char *number : kNumbers) {
      std::string alone = Eval(number);
      SCOPED_TRACE(testing::Message() << number << " in format " << format.width << ","
                                      << format.trailing << "," << format.forced);
      EXPECT_EQ(Eval(std::string("\"a\" & ") + number + " & \"b\" & " + number),
                "a" + alone + "b" + alone);
      EXPECT_EQ(Eval(std::string("\"\xce\xa9\" & ") + number), "\xce\xa9" + alone);
      EXPECT_EQ(Eval(std::string("tLong & ") + number + " & tLong"),
                std::string(600, 'w') + alone + std::string(600, 'w'));
      std::string chain = "\"\"", expected;
      for (int k = 0; k < 20; ++k) {
        chain += std::string(" & ") + number + " & \",\"";
        expected += alone + ",";
      }
      EXPECT_EQ(Eval(chain), expected);
    }
  }
  ctx.setNumberFormat(kQdDefaultNumberFormat);
  EXPECT_EQ(Eval("\"x\" & (2 + 3) & \"y\" & (0 * -1) & (10 / 4)"), "x5y02.5");
}

// A failing operand in a chain raises, from the cause outwards, the code of each join it
// passes, as nested joins do.
TEST_F(OperatorsTest, ChainsOfConcatenationRaiseEachJoinsCode) {
  Set("tArray[\"k\"]", "1");
  EXPECT_EQ(Codes("(1 / 0) & \"a\" & \"b\""), "153 239 118 118 ");
  EXPECT_EQ(Codes("\"a\" & (1 / 0) & \"b\" & \"c\""), "153 239 119 118 118 ");
  EXPECT_EQ(Codes("\"a\" & \"b\" & tArray & \"c\""), Codes("(\"a\" & \"b\") & tArray & \"c\""));
}

// Each kind of operand a chain reads without converting it gives the text converting it gives:
// literal texts and numbers as written, constants that are names or integers, texts held by
// variables (immutable and grown in place), names held by variables, and UTF-16 text.
TEST_F(OperatorsTest, ChainOperandsReadAsTheirTexts) {
  Set("tText", "\"held\"");
  Set("tGrown", "\"ab\"");
  QdAutoRef<QdStringRef> more;
  ASSERT_TRUE(QdStringCreateWithCString("cd", &more));
  ASSERT_TRUE(Parse("tGrown")->getRootVarRef()->set(ctx, more, kQdPutAfter));
  Set("tName", "return");
  Set("tNumber", "6 * 2");
  const EvalCase kCases[] = {
      {"\"a\" & return & quote & empty & space & \"b\"", "a\n\" b"},
      {"five & \"x\" & zero & ten", "5x010"},
      {"\"x\" & pi & \"y\"", "x3.141593y"},
      {"1.50 & \"|\" & 007 & \"|\" & -0", "1.50|007|0"},
      {"\"<\" & tText & tGrown & tText & \">\"", "<heldabcdheld>"},
      {"\"<\" & tName & tNumber & \">\"", "<\n12>"},
      {"tGrown & tGrown", "abcdabcd"},
      {"\"\xce\xa9\" & tText & 1 & return", "\xce\xa9held1\n"},
  };
  ExpectAll(kCases);
  EXPECT_EQ(Eval("\"[\" & tGrown & \"]\""), "[abcd]");
  ASSERT_TRUE(Parse("tGrown")->getRootVarRef()->set(ctx, more, kQdPutAfter));
  EXPECT_EQ(Eval("\"[\" & tGrown & \"]\""), "[abcdcd]");
}

// A key made by joining texts names the element the key of the same text names, under the
// case rule in force: fetched and stored by text that fits the key buffer and by text that
// does not, index keys, UTF-16 and byte keys, paths of several keys, and arrays that are none.
// A store adds the one key its text names.
TEST_F(OperatorsTest, KeysMadeByConcatenationNameTheElementsOfTheirTexts) {
  Set("a[\"k1\"]", "\"one\"");
  Set("a[5]", "\"five\"");
  Set("tLong", "\"" + std::string(300, 'w') + "\"");
  Set("tLongKey", "tLong & 1");
  Set("a[tLongKey]", "\"long\"");
  Set("a[\"\xce\xa9\" & 1]", "\"omega\"");
  Set("tData", "compress(\"a\")");
  Set("a[tData & tData]", "\"bytes\"");
  Set("tPlain", "\"text\"");
  const EvalCase kCaseless[] = {
      {"a[\"k\" & 1]", "one"},
      {"a[\"K\" & 1]", "one"},
      {"a[\"k\" & \"1\"]", "one"},
      {"a[\"\" & \"k1\"]", "one"},
      {"a[\"k\" & (0 + 1)]", "one"},
      {"a[\"k\" & 2]", ""},
      {"a[\"\" & 5]", "five"},
      {"a[2 & 3]", ""},
      {"a[\"0\" & 5]", ""},
      {"a[tLong & 1]", "long"},
      {"a[\"\xce\xa9\" & \"1\"]", "omega"},
      {"a[tData & tData]", "bytes"},
      {"tPlain[\"k\" & 1]", ""},
      {"a[\"\" & \"\"]", ""},
  };
  ExpectAll(kCaseless);
  ctx.setCaseSensitive(true);
  EXPECT_EQ(Eval("a[\"K\" & 1]"), "");
  EXPECT_EQ(Eval("a[\"k\" & 1]"), "one");
  ctx.setCaseSensitive(false);

  uint32_t count = CountOf("a");
  Set("a[\"s\" & 2]", "\"two\"");
  Set("a[\"S\" & 2]", "\"TWO\"");
  Set("a[tLong & 2]", "\"long two\"");
  EXPECT_EQ(CountOf("a"), count + 2);
  EXPECT_EQ(Eval("a[\"s2\"]"), "TWO");
  EXPECT_EQ(Eval("a[tLong & 2]"), "long two");
  Set("a[\"x\" & 1][\"y\" & 2]", "\"deep\"");
  EXPECT_EQ(Eval("a[\"x1\"][\"y2\"]"), "deep");
  EXPECT_EQ(Eval("a[\"x\" & 1][\"y\" & 2]"), "deep");

  // A failing key raises the codes of its joins, then the key's.
  EXPECT_EQ(Codes("a[(1 / 0) & \"k\"]"), "153 239 118 620 ");
  EXPECT_EQ(Codes("a[\"k\" & (1 / 0)]"), "153 239 119 620 ");
  uint32_t before = CountOf("a");
  EXPECT_FALSE(Parse("a[\"k\" & (1 / 0)]")->getRootVarRef()->set(ctx, kQdEmptyString, kQdPutInto));
  EXPECT_EQ(FirstCode(gExecErrors), "153");
  ctx.setStatus(kQdExecStatusNormal);
  EXPECT_EQ(CountOf("a"), before);
}

TEST_F(OperatorsTest, IsComparesTestsTypesAndSearches) {
  Set("tArray[\"k\"]", "1");
  const EvalCase kCases[] = {
      {"1 is 1.0", "true"},
      {"\"a\" is not \"b\"", "true"},
      {"\"3.0\" is an integer", "true"},
      {"\"3.5\" is an integer", "false"},
      {"\"\" is a number", "false"},
      {"\"x\" is not a number", "true"},
      {"\"FALSE\" is a boolean", "true"},
      {"1 is a logical", "false"},
      {"tArray is an array", "true"},
      {"tArray is not an array", "false"},
      {"\"abc\" is an ascii string", "true"},
      {"\"b\" is in \"abc\"", "true"},
      {"\"d\" is not in \"abc\"", "true"},
      {"\"b\" is among the chars of \"abc\"", "true"},
      {"\"two\" is among the items of \"one,two\"", "true"},
      {"\"tw\" is among the items of \"one,two\"", "false"},
      {"\"two\" is not among the words of \"one two\"", "false"},
      {"\"k\" is among the keys of tArray", "true"},
      {"\"j\" is among the keys of tArray", "false"},
      {"\"k\" is among the keys of \"text\"", "false"},
      {"\"b\" is among the cards of \"b\"", "false"},
      {"x is integer", "parse 206"},
      {"x is an thing", "parse 204"},
      {"x is strictly a number", "parse 564"},
      {"x is strictly a binary", "parse 563"},
      {"x is among the things", "parse 203"},
      {"1 + 1 is 2", "true"},
      {"\"abc\" begins with \"ab\"", "true"},
      {"\"abc\" ends with \"ab\"", "false"},
      {"\"abc\" begins \"a\"", "parse 473"},
      {"\"ab\" & \"c\" ends with \"bc\"", "true"},
  };
  ExpectAll(kCases);
}

// "is" with a literal of plain text on the right answers as the same comparison with the text
// in a variable, whatever the left operand holds from run to run, the result among them.
TEST_F(OperatorsTest, IsWithALiteralTextAnswersAsWithTheTextInAVariable) {
  const char *literals[] = {"eof", "EOF", "inf", "1", "", "true"};
  const char *values[] = {"\"eof\"", "\"EoF\"", "\"eof \"", "\"\"", "5", "\"1.0\"", "\"INF\"",
                          "tArray", "numToByte(101) & \"of\"", "true", "\"1\""};
  Set("tArray[\"eof\"]", "1");
  for (const char *literal : literals) {
    Set("tText", std::string("\"") + literal + "\"");
    QdExpression *forms[] = {
        Parse(std::string("tValue is \"") + literal + "\""),
        Parse(std::string("tValue is not \"") + literal + "\""),
        Parse(std::string("the result is \"") + literal + "\""),
    };
    QdExpression *general[] = {Parse("tValue is tText"), Parse("tValue is not tText"),
                               Parse("the result is tText")};
    for (bool case_sensitive : {false, true}) {
      ctx.setCaseSensitive(case_sensitive);
      for (const char *value : values) {
        Set("tValue", value);
        QdAutoRef<QdValueRef> held;
        ASSERT_TRUE(ctx.evalExprAsValue(Parse(value), 1, &held));
        QdResultSetValue(held);
        for (size_t i = 0; i < 3; ++i) {
          bool fast = false, slow = false;
          ASSERT_TRUE(ctx.evalExprAsBool(forms[i], 1, &fast));
          ASSERT_TRUE(ctx.evalExprAsBool(general[i], 1, &slow));
          EXPECT_EQ(fast, slow) << value << " form " << i << " \"" << literal << "\" "
                                << case_sensitive;
        }
      }
    }
    ctx.setCaseSensitive(false);
  }
  QdResultSetDouble(5);
  EXPECT_EQ(Eval("the result is \"five\""), "false");
  QdResultClear();
  EXPECT_EQ(Eval("the result is \"eof\""), "false");
  EXPECT_EQ(Eval("the result is not \"eof\""), "true");
}

TEST_F(OperatorsTest, IsTestsTheFormsOfPointsRectanglesAndColours) {
  const EvalCase kCases[] = {
      {"\"3,4\" is a point", "true"},
      {"\"3,4,5\" is a point", "false"},
      {"\"1,2,3,4\" is a rect", "true"},
      {"\"1,2\" is not a rectangle", "true"},
      {"\"red\" is a color", "true"},
      {"\"x\" is a color", "false"},
      {"\"x\" is not a color", "true"},
      // The left and top edges are inside, the right and bottom edges outside.
      {"\"10,20\" is within \"10,20,30,40\"", "true"},
      {"\"29,39\" is within \"10,20,30,40\"", "true"},
      {"\"30,25\" is within \"10,20,30,40\"", "false"},
      {"\"15,40\" is within \"10,20,30,40\"", "false"},
      {"\"-5,-5\" is within \"-10,-10,0,0\"", "true"},
      {"\"0,0\" is not within \"10,20,30,40\"", "true"},
      {"\"0\" is within \"10,20,30,40\"", "error 268"},
      {"\"1,1\" is within \"10,20\"", "error 269"},
  };
  ExpectAll(kCases);
}

TEST_F(OperatorsTest, IsStrictlyTestsTheKindOfTheValueItself) {
  Set("tArray[\"k\"]", "1");
  Set("tText", "\"12\"");
  Set("tSum", "2 + 3");
  const EvalCase kCases[] = {
      {"tText is strictly a string", "true"},
      {"tText is strictly an integer", "false"},
      {"tSum is strictly a real", "true"},
      {"tSum is not strictly a string", "true"},
      {"tArray is strictly an array", "true"},
      {"tText is strictly an array", "false"},
      {"(1 = 1) is strictly a boolean", "true"},
      {"\"true\" is strictly a boolean", "false"},
      {"tText is strictly nothing", "false"},
      {"tText is strictly a binary string", "false"},
      {"tText is strictly a thing", "parse 564"},
  };
  ExpectAll(kCases);
}

TEST_F(OperatorsTest, ThereIsTestsFilesFoldersProcessesAndObjects) {
  char folder[] = "/tmp/qd_there_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string file = std::string(folder) + "/note.txt";
  FILE *out = fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  fclose(out);
  Set("tFolder", "\"" + std::string(folder) + "\"");
  Set("tFile", "\"" + file + "\"");
  const EvalCase kCases[] = {
      {"there is a file tFile", "true"},
      {"there is a file tFolder", "false"},
      {"there is no file tFile", "false"},
      {"there is a folder tFolder", "true"},
      {"there is a folder tFile", "false"},
      {"there is a directory (tFolder & \"/\")", "true"},
      {"there is not a folder tFile", "true"},
      {"there is a url tFolder", "true"},
      {"there is a file (tFolder & \"/none\")", "false"},
      {"there is a file empty", "false"},
      // The path is one factor: the concatenation applies to the boolean.
      {"there is a file tFile & \"!\"", "true!"},
      {"there is a process \"sleeper\"", "false"},
      {"there is no process \"sleeper\"", "true"},
      // No stack is open here, so no reference finds its object, and none raises an error.
      {"there is a button \"go\"", "false"},
      {"there is no card 2", "true"},
      {"there file tFile", "parse 417"},
      {"there is", "parse 418"},
  };
  ExpectAll(kCases);
  EXPECT_EQ(gExecErrors->getCount(), 0);
  EXPECT_EQ(Parse("there is a file"), nullptr);
  EXPECT_NE(ListText(gParseErrors).find("416"), std::string::npos);
  gParseErrors->clear();
  remove(file.c_str());
  rmdir(folder);
}

}  // namespace
