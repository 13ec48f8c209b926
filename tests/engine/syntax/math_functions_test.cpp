// The numeric function classes evaluated from script text: their call and "the" forms and
// parse codes, rounding, the checked math functions, statistics over parameters, arrays and
// comma-separated text, and random numbers under a fixed seed.
#include "engine/syntax/math_functions.h"

#include "engine/object/number_text.h"
#include "tests/engine/syntax/eval_fixture.h"

namespace {

// Evaluates numeric functions from script text and compares the answer as text. Expected strings
// carry three kinds of outcome: a plain value, "parse N" for text refused by the parser, and
// "error N" for an expression that parses but fails when evaluated. ExpectAll goes through such a
// table, while a few tests also call the C++ functions directly to see digits or error records
// that the printed value hides.
class MathFunctionsTest : public EvalTest {};

// "the abs of -2 + 3" is abs(-2) + 3 = 5, while the call form takes the whole sum and gives abs(1)
// = 1. Likewise "the sqrt of 4 & 5" joins 2 and 5 into "25", but sqrt(4 & 5) is the root of 45.
TEST_F(MathFunctionsTest, TheFormTakesOneFactorAndTheCallFormAWholeExpression) {
  const EvalCase kCases[] = {
      {"the abs of -2 + 3", "5"},
      {"abs(-2 + 3)", "1"},
      {"the sqrt of 4 & 5", "25"},
      {"sqrt(4 & 5)", "6.708204"},
      {"abs(1, 2)", "parse 3"},
      {"abs()", "parse 3"},
      {"the annuity of 1, 2", "parse 124"},
      {"the sum of 1", "parse 124"},
      {"sum()", "0"},
      {"sum(1, 2, )", "3"},
      {"round(1, 2, 3)", "parse 354"},
      {"abs\n", "parse 123"},
  };
  ExpectAll(kCases);
}

TEST_F(MathFunctionsTest, RoundingHalvesAwayOrToEven) {
  const EvalCase kCases[] = {
      {"round(2.5)", "3"},
      {"round(-2.5)", "-3"},
      {"round(0.5)", "1"},
      {"statround(2.5)", "2"},
      {"statround(-2.5)", "-2"},
      {"statround(0.5)", "0"},
      {"statround(1.5)", "2"},
      {"round(1.005, 2)", "1.01"},
      {"round(1234.5678, -2)", "1200"},
      {"statround(0.125, 2)", "0.13"},
      {"trunc(-2.7)", "-2"},
      {"floor(-2.5)", "-3"},
      {"ceiling(2.1)", "3"},
      {"the ceil of 2.1", "3"},
  };
  ExpectAll(kCases);
  // The scale base just above 10 keeps 1.005 below the half it reads as.
  double rounded = 0;
  QdExecMathEvalRoundToPrecision(ctx, 1.005, 2, rounded);
  // Dividing 101 by a scale slightly above 100 lands just under 1.01, so the exact double is
  // compared; the script's printed "1.01" would hide a change of base.
  EXPECT_EQ(rounded, 1.0099999999999996);
  // A true tie at 12.5 would go to the even 0.12; the enlarged scale puts the value just past the
  // half, hence 0.13.
  QdExecMathEvalStatRoundToPrecision(ctx, 0.125, 2, rounded);
  EXPECT_NEAR(rounded, 0.13, 1e-12);
}

// At a rate of 0 the annuity formula (1 - (1 + r)^-n) / r is 0/0, and its limit n = 12 is
// expected. At a rate of -1 the base is 0, so a negative power has no finite value and gives 153.
TEST_F(MathFunctionsTest, MathFunctionsRaiseTheCheckErrors) {
  const EvalCase kCases[] = {
      {"sqrt(-1)", "error 7"},
      {"acos(2)", "error 7"},
      {"exp(1000)", "error 152"},
      {"ln(0)", "error 153"},
      {"log2(0)", "error 153"},
      {"log10(0)", "error 153"},
      {"ln(-1)", "error 7"},
      {"ln1(-1)", "error 153"},
      {"annuity(0, 12)", "12"},
      {"annuity(-1, 5)", "error 153"},
      {"compound(-1, -2)", "error 153"},
      {"compound(0.05, 10) = 1.05 ^ 10", "true"},
      {"atan2(1, 0) = pi / 2", "true"},
      {"exp2(10)", "1024"},
      {"exp10(3)", "1000"},
      {"log10(1000)", "3"},
      {"sqrt(\"x\")", "error 554"},
      {"abs(\"x\")", "error 3"},
  };
  ExpectAll(kCases);
}

// An empty item counts as 0 and still counts as an item: "1,,3" sums to 4 and averages 4 / 3. For
// 1, 2, 3, 4 the squared deviations add up to 5, giving 5 / 4 = 1.25 for the population and 5 / 3
// for the sample; a single value gives 0 where n - 1 would divide by zero.
TEST_F(MathFunctionsTest, StatisticsTakeParametersArraysOrCommaText) {
  Set("tList", "\"1,,3\"");
  Set("tBad", "\"1,x\"");
  Set("tArray[\"a\"]", "2");
  Set("tArray[\"b\"]", "4");
  const EvalCase kCases[] = {
      {"average(1, 2, 3)", "2"},
      {"average(\"1,2,3\")", "2"},
      {"average(tList)", "1.333333"},
      {"sum(tList)", "4"},
      {"average(tArray)", "3"},
      {"average(tBad)", "error 220"},
      {"average(1, \"x\")", "error 220"},
      {"populationvariance(1, 2, 3, 4)", "1.25"},
      {"samplevariance(1, 2, 3, 4)", "1.666667"},
      {"samplevariance(5)", "0"},
      {"stddev(5)", "0"},
      {"median(3, 1, 2)", "2"},
      {"median(4, 1, 3, 2)", "2.5"},
      {"min(3, 1, 2)", "1"},
      {"max(3, 1, 2)", "3"},
      {"geometricmean(2, 8)", "4"},
      {"harmonicmean(1, 4, 4)", "2"},
      {"avgdev(1, 3)", "1"},
      {"popstddev(1, 3)", "1"},
      {"sum(1e308, 1e308)", "error 152"},
      {"median()", "0"},
      {"variance()", "0"},
  };
  ExpectAll(kCases);
  // A failing item records 220 and then the function's own code.
  EXPECT_EQ(Parse("average(tBad)") != nullptr, true);
  // The next evaluation calls eval directly on the fixture's context, so it has to start from a
  // normal status.
  ctx.setStatus(kQdExecStatusNormal);
  QdExecValue value;
  Parse("sum(tBad)")->eval(ctx, value);
  EXPECT_EQ(ListText(gExecErrors).substr(0, 7), "220,0,0");
  EXPECT_NE(ListText(gExecErrors).find("584"), std::string::npos);
}

TEST_F(MathFunctionsTest, RandomStaysInRangeAndRepeatsUnderTheSameSeed) {
  const EvalCase kCases[] = {
      {"random(0.4)", "error 469"},
      {"random(0.5)", "1"},
      {"random(1e300)", "error 469"},
  };
  ExpectAll(kCases);
  uint32_t seed = 1234;
  QdExecMathSetRandomSeed(ctx, seed);
  std::string first;
  for (int i = 0; i < 20; i++) {
    std::string drawn = Eval("random(3)");
    EXPECT_TRUE(drawn == "1" || drawn == "2" || drawn == "3") << drawn;
    first += drawn;
  }
  QdExecMathSetRandomSeed(ctx, seed);
  std::string second;
  for (int i = 0; i < 20; i++) second += Eval("random(3)");
  EXPECT_EQ(first, second);
  uint32_t read = 0;
  QdExecMathGetRandomSeed(ctx, read);
  // After twenty draws the seed read back is still the one that was set, not a running generator
  // state.
  EXPECT_EQ(read, seed);
}

}  // namespace
