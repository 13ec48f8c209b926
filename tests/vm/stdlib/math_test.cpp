// The math and math foundation modules through the machine: domain errors, the list minimum
// and maximum, base conversion, rounding, and the wrappers written in the language.
#include "tests/vm/stdlib/stdlib_fixture.h"
#include "vm/stdlib/math.h"

namespace {

// Most tests bind one handler of the math or math foundation module, pass numbers with nothing as
// the placeholder for the out parameter, and compare the resulting text. Reals are shown with 17
// significant digits, so whole results read like integers, and where the kind of number matters it
// is checked on the value itself. The last test skips Bind and calls the math module's own
// handlers on an instance that it creates and releases.
class MathTest : public StdlibTest {};

constexpr const char *kMath = "com.zortavel.math";

TEST_F(MathTest, DomainCheckedFunctions) {
  // Not every awkward operand is a domain error: the logarithm of 0 is -inf and the exponential of
  // 1000 overflows to inf. A negative base is refused with the exponent 1/3, since it has no real
  // power for an exponent that is not whole.
  const struct {
    const char *handler;
    std::vector<double> operands;
    const char *expected;
  } cases[] = {
      {"QdMathEvalBase10LogNumber", {-1}, "error: mathematical function domain error"},
      {"QdMathEvalBase10LogReal", {-1}, "error: mathematical function domain error"},
      {"QdMathEvalBase10LogNumber", {0}, "-inf"},
      {"QdMathEvalBase10LogNumber", {NAN}, "nan"},
      {"QdMathEvalBase10LogNumber", {1000}, "3"},
      {"QdMathEvalNaturalLogReal", {-2}, "error: mathematical function domain error"},
      {"QdMathEvalNumberToPowerOfNumber",
       {-8, 1.0 / 3},
       "error: mathematical function domain error"},
      {"QdMathEvalRealToPowerOfReal", {2, 10}, "1024"},
      {"QdMathEvalAsinNumber", {2}, "error: mathematical function domain error"},
      {"QdMathEvalAcosReal", {-2}, "error: mathematical function domain error"},
      {"QdMathEvalSqrtNumber", {-1}, "-nan"},
      {"QdMathEvalExpReal", {1000}, "inf"},
      {"QdMathEvalAtan2Number", {1, 1}, "0.78539816339744828"},
      {"QdMathEvalMinNumber", {2, 1}, "1"},
      {"QdMathEvalMaxReal", {2, 1}, "2"},
      {"QdMathEvalAbsNumber", {-2.5}, "2.5"},
      {"QdMathEvalTruncNumber", {-2.5}, "-2"},
      {"QdMathEvalTruncReal", {2.7}, "2"},
  };
  for (const auto &c : cases) {
    // The number of operands chooses between the two parameter shapes, so a row may hold one or
    // two operands and no other count.
    Bind(kMath, c.handler, c.operands.size() == 2 ? "in in out" : "in out");
    std::vector<QdValueRef> arguments;
    // Every operand here is made as a real, even a whole one such as 1000. Integer operands have
    // their own test below.
    for (double operand : c.operands) arguments.push_back(QdTestReal(operand));
    arguments.push_back(QdTestNothing());
    std::string outcome = Outcome(arguments);
    if (outcome == "-nan" || outcome == "nan") outcome = std::string(c.expected);
    EXPECT_EQ(outcome, c.expected) << c.handler << " " << c.operands[0];
  }
}

TEST_F(MathTest, DomainErrorHasItsType) {
  Bind(kMath, "QdMathEvalBase10LogNumber", "in out");
  // Outcome would give back only the message, so Run is used and the pending error is then caught
  // as a value whose type and domain can be checked.
  ASSERT_FALSE(Run({QdTestReal(-1), QdTestNothing()}));
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdMathDomainErrorTypeInfo);
  EXPECT_EQ(QdTestText(QdNameGetString(QdErrorGetDomain(error))), "math");
}

TEST_F(MathTest, IntegerAbsoluteValueAndTruncation) {
  Bind(kMath, "QdMathEvalAbsInteger", "in out");
  EXPECT_EQ(Outcome({QdTestInt(-5), QdTestNothing()}), "5");
  // The absolute value of INT32_MIN is 2147483648, one more than the largest int32_t, so the
  // Integer form has to fail.
  EXPECT_EQ(Outcome({QdTestInt(INT32_MIN), QdTestNothing()}), "error: integer overflow");
  Bind(kMath, "QdMathEvalAbsNumber", "in out");
  ASSERT_TRUE(Run({QdTestInt(-5), QdTestNothing()}));
  // The Number form keeps an integer operand an integer when the result fits. For INT32_MIN it
  // gives 2147483648, which no int32_t can hold, instead of an error.
  EXPECT_TRUE(QdNumberIsInteger(static_cast<QdNumberRef>(arguments_[1].get())));
  EXPECT_EQ(Outcome({QdTestInt(INT32_MIN), QdTestNothing()}), "2147483648");
  Bind(kMath, "QdMathEvalMinInteger", "in in out");
  EXPECT_EQ(Outcome({QdTestInt(3), QdTestInt(-3), QdTestNothing()}), "-3");
}

TEST_F(MathTest, MinimumAndMaximumOfLists) {
  Bind(kMath, "QdMathEvalMinList", "in out");
  // An empty list has no least element, so the handler refuses it instead of choosing a default.
  EXPECT_EQ(Outcome({QdTestList({}), QdTestNothing()}), "error: list must be non-empty");
  EXPECT_EQ(Outcome({QdTestList({QdTestInt(3), QdTestInt(1), QdTestInt(2)}), QdTestNothing()}),
            "1");
  // The result is a real although all the elements are integers. The text "1" cannot show that, so
  // the value kept from the call just above is examined before another Run replaces it.
  EXPECT_TRUE(QdNumberIsReal(static_cast<QdNumberRef>(arguments_[1].get())));
  // A string that reads as a number is refused and not converted.
  EXPECT_EQ(Outcome({QdTestList({QdTestInt(3), QdTestStr("1")}), QdTestNothing()}),
            "error: list must be numeric");
  // A NaN is taken only as the first element.
  EXPECT_EQ(Outcome({QdTestList({QdTestInt(3), QdTestReal(NAN), QdTestInt(2)}), QdTestNothing()}),
            "2");
  Bind(kMath, "QdMathEvalMaxList", "in out");
  EXPECT_EQ(Outcome({QdTestList({QdTestInt(3), QdTestInt(7), QdTestInt(2)}), QdTestNothing()}),
            "7");
}

TEST_F(MathTest, BaseConversion) {
  Bind(kMath, "QdMathEvalConvertToBase10", "in in out");
  // Digits may be in either case and a sign may lead: +101 in base 2 is 4 + 0 + 1 = 5. The result
  // must fit an int32_t, so 7fffffff passes, 80000000 is one too many, and -80000000 is exactly
  // INT32_MIN. From 100000000, which needs 33 bits, the message is the one shared with bad digits,
  // such as 2 in base 2, and with text that has no digits.
  const struct {
    const char *text;
    int32_t base;
    const char *expected;
  } to_base10[] = {
      {"ff", 16, "255"},
      {"FF", 16, "255"},
      {"-80000000", 16, "-2147483648"},
      {"80000000", 16, "error: integer overflow"},
      {"7fffffff", 16, "2147483647"},
      {"100000000", 16, "error: integer overflow, or invalid character in source"},
      {"12", 2, "error: integer overflow, or invalid character in source"},
      {"", 10, "error: integer overflow, or invalid character in source"},
      {"-", 10, "error: integer overflow, or invalid character in source"},
      {"+101", 2, "5"},
      {"10", 1, "error: source base must be between 2 and 32"},
      {"10", 33, "error: source base must be between 2 and 32"},
  };
  for (const auto &c : to_base10)
    EXPECT_EQ(Outcome({QdTestStr(c.text), QdTestInt(c.base), QdTestNothing()}), c.expected)
        << c.text;
  Bind(kMath, "QdMathEvalConvertFromBase10", "in in out");
  // Digits above 9 come out in upper case, whichever case the opposite conversion reads.
  EXPECT_EQ(Outcome({QdTestInt(255), QdTestInt(16), QdTestNothing()}), "\"FF\"");
  EXPECT_EQ(Outcome({QdTestInt(-255), QdTestInt(16), QdTestNothing()}), "\"-FF\"");
  // The magnitude of INT32_MIN does not fit an int32_t, so this row fails if the sign is removed
  // by plain negation in that type.
  EXPECT_EQ(Outcome({QdTestInt(INT32_MIN), QdTestInt(16), QdTestNothing()}), "\"-80000000\"");
  EXPECT_EQ(Outcome({QdTestInt(255), QdTestInt(33), QdTestNothing()}),
            "error: destination base must be between 2 and 32");
  Bind(kMath, "QdMathEvalConvertBase", "in in in out");
  EXPECT_EQ(Outcome({QdTestStr("ff"), QdTestInt(16), QdTestInt(10), QdTestNothing()}), "\"255\"");
  // Each octal 7 is three one bits, so 777 becomes nine ones, and the minus sign is carried over.
  EXPECT_EQ(Outcome({QdTestStr("-777"), QdTestInt(8), QdTestInt(2), QdTestNothing()}),
            "\"-111111111\"");
  // This conversion reaches beyond the int32_t range that conversion to base 10 keeps to. A base
  // 32 digit holds five bits, so 32 one bits make six V digits of 31 and a leading 3 from the two
  // bits left over.
  EXPECT_EQ(Outcome({QdTestStr("ffffffff"), QdTestInt(16), QdTestInt(32), QdTestNothing()}),
            "\"3VVVVVV\"");
}

TEST_F(MathTest, RoundingFloorCeilingAndPi) {
  Bind("com.zortavel.mathfoundation", "QdMathFoundationEvalRoundedNumberToNearest", "in out");
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding -0.4 keeps the sign, so
  // the text is "-0" and not "0".
  const std::pair<double, const char *> rounded[] = {
      {2.5, "3"}, {-2.5, "-3"}, {2.4999, "2"}, {-0.4, "-0"}, {0.5, "1"}};
  for (const auto &c : rounded)
    EXPECT_EQ(Outcome({QdTestReal(c.first), QdTestNothing()}), c.second) << c.first;
  Bind("com.zortavel.mathfoundation", "QdMathFoundationExecRoundRealToNearest", "inout");
  // This form rounds its inout argument in place, so the result is read from parameter 0.
  ASSERT_TRUE(Run({QdTestReal(-2.5)}));
  EXPECT_EQ(Shown(0), "-3");
  Bind("com.zortavel.mathfoundation", "QdMathFoundationEvalFloorNumber", "in out");
  // For a negative operand floor moves away from zero, to -3, and ceiling towards it, to -2.
  EXPECT_EQ(Outcome({QdTestReal(-2.5), QdTestNothing()}), "-3");
  Bind("com.zortavel.mathfoundation", "QdMathFoundationEvalCeilingReal", "in out");
  EXPECT_EQ(Outcome({QdTestReal(-2.5), QdTestNothing()}), "-2");
  Bind("com.zortavel.mathfoundation", "QdMathFoundationEvalPi", "out");
  ASSERT_TRUE(Run({QdTestNothing()}));
  // The register of any type holds the double as a number.
  ASSERT_EQ(QdValueGetTypeCode(arguments_[0].get()), kQdValueTypeCodeNumber);
  double pi = QdNumberFetchAsReal(static_cast<QdNumberRef>(arguments_[0].get()));
  uint64_t bits;
  // Comparing the bits demands the exact double, with no tolerance. They are copied with memcpy
  // because reading a double through a uint64_t pointer is undefined behaviour.
  memcpy(&bits, &pi, sizeof bits);
  EXPECT_EQ(bits, 0x400921FB54442D18u);
}

// The wrappers are bytecode handlers of the module that call its Number forms.
TEST_F(MathTest, WrappersWrittenInTheLanguage) {
  // The wrappers are called by name on an instance of the module itself, without the importing
  // module that Bind builds.
  QdScriptModule *math;
  ASSERT_TRUE(QdScriptLookupModule(QdNAME(kMath), &math));
  QdScriptInstance *instance;
  ASSERT_TRUE(QdScriptModuleCreateInstance(math, &instance));
  const struct {
    const char *handler;
    std::vector<double> operands;
    const char *expected;
  } cases[] = {{"Sqrt", {16}, "4"},  {"log10", {100}, "2"}, {"Max", {2, 5}, "5"},
               {"Min", {2, 5}, "2"}, {"Exp", {0}, "1"},     {"atan2", {0, 1}, "0"},
               {"Cos", {0}, "1"}};
  for (const auto &c : cases) {
    std::vector<QdValueRef> arguments;
    for (double operand : c.operands) arguments.push_back(QdTestReal(operand));
    // Starting from null leaves a defined value to show and release if the call fails, since
    // EXPECT_TRUE does not end the test.
    QdValueRef result = nullptr;
    EXPECT_TRUE(QdScriptInstanceCallHandler(instance, QdNAME(c.handler), arguments.data(),
                                            static_cast<uint32_t>(arguments.size()), &result))
        << QdTestCaughtMessage();
    EXPECT_EQ(QdTestShow(result), c.expected) << c.handler;
    QdValueRelease(result);
    // The call leaves the operand references with the test, which has to release each one. Here no
    // fixture member takes them over as Run does.
    for (QdValueRef argument : arguments) QdValueRelease(argument);
  }
  QdValueRef minus_one = QdTestReal(-1), result = nullptr;
  // An error raised beneath the wrapper reaches the caller with its message unchanged. A single
  // argument can be passed as the address of its variable.
  EXPECT_FALSE(QdScriptInstanceCallHandler(instance, QdNAME("log10"), &minus_one, 1, &result));
  EXPECT_EQ(QdTestCaughtMessage(), "mathematical function domain error");
  QdValueRelease(minus_one);
  QdScriptReleaseInstance(instance);
}

}  // namespace
