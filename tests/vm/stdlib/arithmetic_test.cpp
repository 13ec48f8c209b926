// Arithmetic, logic and bitwise handlers called through the machine: the three forms of the
// operators, overflow and division by zero in the Integer form, formatting and parsing of
// numbers and booleans, and the shifts.
#include "tests/vm/stdlib/stdlib_fixture.h"
#include "vm/stdlib/arithmetic.h"

namespace {

// A test binds one handler with its parameter modes, then runs it. Bind must come first, and the
// modes string needs one word for each argument passed. Outcome yields the changed argument as
// text, or "error: " and the message, so one table column can hold either ending. Run only tells
// whether the call succeeded, and the tests then look into arguments_ or the result. The two tests
// with script text go through Load and Call instead, because what they check is how registers
// share numbers.
class ArithmeticTest : public StdlibTest {};

constexpr const char *kArithmetic = "com.zortavel.arithmetic";

// Operands are doubles so that integer and real cases fit one table; a double holds every 32-bit
// integer exactly, -2147483648 included.
struct BinaryCase {
  const char *handler;
  std::vector<double> operands;  // two, or one for the unary operators
  // When set, the operands are cast to int32_t, so they must be whole and within 32 bits.
  bool integer;                  // pass integer numbers
  const char *expected;
};

// Integer division drops the fraction toward zero, so -7 over 2 is -3, and mod takes the sign of
// the dividend, so -7 mod 3 is -1 while 7 mod -3 is 1. Wrap maps a magnitude into 1 to the divisor
// and keeps the sign: 5 wrap 3 is 2, 3 wrap 3 stays 3 rather than 0, and -4 wrap 3 is -1. Zero
// stays zero.
TEST_F(ArithmeticTest, OperatorsInTheirThreeForms) {
  // The last row negates the smallest 32-bit integer through the Number form, which gives
  // 2147483648 where the Integer form raises an overflow. Real and Number division by zero give an
  // infinity or NaN, not an error.
  const BinaryCase cases[] = {
      {"QdArithmeticEvalNumberOverNumber", {7, 2}, true, "3.5"},
      {"QdArithmeticEvalIntegerOverInteger", {7, 2}, true, "3"},
      {"QdArithmeticEvalIntegerOverInteger", {-7, 2}, true, "-3"},
      {"QdArithmeticEvalRealOverReal", {-7, 2}, false, "-3.5"},
      {"QdArithmeticEvalIntegerModInteger", {-7, 3}, true, "-1"},
      {"QdArithmeticEvalIntegerModInteger", {7, -3}, true, "1"},
      {"QdArithmeticEvalNumberModNumber", {-7, 3}, true, "-1"},
      {"QdArithmeticEvalRealModReal", {1, 0}, false, "-nan"},
      {"QdArithmeticEvalIntegerWrapInteger", {5, 3}, true, "2"},
      {"QdArithmeticEvalIntegerWrapInteger", {3, 3}, true, "3"},
      {"QdArithmeticEvalIntegerWrapInteger", {0, 3}, true, "0"},
      {"QdArithmeticEvalIntegerWrapInteger", {-1, 3}, true, "-1"},
      {"QdArithmeticEvalIntegerWrapInteger", {-4, 3}, true, "-1"},
      {"QdArithmeticEvalNumberWrapNumber", {5, 3}, true, "2"},
      {"QdArithmeticEvalRealWrapReal", {-4, 3}, false, "-1"},
      {"QdArithmeticEvalNumberOverNumber", {1, 0}, true, "inf"},
      {"QdArithmeticEvalNumberOverNumber", {-1, 0}, true, "-inf"},
      {"QdArithmeticEvalRealOverReal", {1, 0}, false, "inf"},
      {"QdArithmeticEvalNumberPlusNumber", {1, 2}, true, "3"},
      {"QdArithmeticEvalIntegerMinusInteger", {1, 2}, true, "-1"},
      {"QdArithmeticEvalIntegerTimesInteger", {-6, 7}, true, "-42"},
      {"QdArithmeticEvalRealTimesReal", {1.5, 2}, false, "3"},
      {"QdArithmeticEvalMinusInteger", {5}, true, "-5"},
      {"QdArithmeticEvalMinusNumber", {2.5}, false, "-2.5"},
      {"QdArithmeticEvalPlusNumber", {2.5}, false, "2.5"},
      {"QdArithmeticEvalMinusNumber", {-2147483648.0}, true, "2147483648"},
  };
  for (const BinaryCase &c : cases) {
    // The operand count picks the modes: a unary operator has one input before its output.
    Bind(kArithmetic, c.handler, c.operands.size() == 2 ? "in in out" : "in out");
    std::vector<QdValueRef> arguments;
    for (double operand : c.operands)
      arguments.push_back(c.integer ? QdTestInt(static_cast<int32_t>(operand))
                                    : QdTestReal(operand));
    // The output slot still needs an argument, and it starts as nothing.
    arguments.push_back(QdTestNothing());
    std::string outcome = Outcome(arguments);
    // NaN prints with or without its sign depending on the operation's bits.
    if (std::string(c.expected) == "-nan" && outcome == "nan") outcome = "-nan";
    // Many rows share a handler, so the first operand is printed to help tell them apart.
    EXPECT_EQ(outcome, c.expected) << c.handler << " " << c.operands[0];
  }
}

// An integer and a whole real print alike, 3 in both cases, so the text of the table above cannot
// show which one came back. The kind of number is asked for directly here.
TEST_F(ArithmeticTest, NumberFormsGiveRealsExceptUnaryMinusOfAnInteger) {
  Bind(kArithmetic, "QdArithmeticEvalNumberPlusNumber", "in in out");
  ASSERT_TRUE(Run({QdTestInt(1), QdTestInt(2), QdTestNothing()})) << QdTestCaughtMessage();
  // The output is the third argument, and after Run its slot holds what the handler stored.
  EXPECT_TRUE(QdNumberIsReal(static_cast<QdNumberRef>(arguments_[2].get())));
  Bind(kArithmetic, "QdArithmeticEvalMinusNumber", "in out");
  ASSERT_TRUE(Run({QdTestInt(4), QdTestNothing()})) << QdTestCaughtMessage();
  // Negating 4 fits in 32 bits, so the result stays an integer even though the handler is the
  // Number form.
  EXPECT_TRUE(QdNumberIsInteger(static_cast<QdNumberRef>(arguments_[1].get())));
}

// The Integer form refuses what 32 bits cannot hold instead of giving an operand back, and a
// zero divisor instead of trapping; an inout target keeps its value.
TEST_F(ArithmeticTest, IntegerOverflowAndDivisionByZeroRaise) {
  // The rows sit on the edge of the range. 65536 times 65536 is 2 to the 32nd, whose low 32 bits
  // are all zero, so a check of the wrapped product alone would miss it. -2147483648 over -1 would
  // be 2147483648, one too many, yet the same pair under mod gives 0, which fits and must not
  // raise. -1 times 2147483647 is in range and must pass too.
  const BinaryCase cases[] = {
      {"QdArithmeticEvalIntegerPlusInteger", {2147483647, 1}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerMinusInteger", {-2147483648.0, 1}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerTimesInteger", {-2147483648.0, -1}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerTimesInteger", {65536, 65536}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerOverInteger", {-2147483648.0, -1}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerOverInteger", {1, 0}, true, "error: division by zero"},
      {"QdArithmeticEvalIntegerModInteger", {1, 0}, true, "error: division by zero"},
      {"QdArithmeticEvalIntegerModInteger", {-2147483648.0, -1}, true, "0"},
      {"QdArithmeticEvalIntegerWrapInteger", {1, 0}, true, "error: division by zero"},
      {"QdArithmeticEvalMinusInteger", {-2147483648.0}, true, "error: integer overflow"},
      {"QdArithmeticEvalIntegerTimesInteger", {-1, 2147483647}, true, "-2147483647"},
  };
  for (const BinaryCase &c : cases) {
    Bind(kArithmetic, c.handler, c.operands.size() == 2 ? "in in out" : "in out");
    std::vector<QdValueRef> arguments;
    // All operands go in as integers, since only the Integer handlers are listed.
    for (double operand : c.operands) arguments.push_back(QdTestInt(static_cast<int32_t>(operand)));
    arguments.push_back(QdTestNothing());
    EXPECT_EQ(Outcome(arguments), c.expected) << c.handler << " " << c.operands[0];
  }
  // The divide command takes its target first, so 9 is the target and 0 the divisor.
  Bind(kArithmetic, "QdArithmeticExecDivideIntegerByInteger", "inout in");
  EXPECT_FALSE(Run({QdTestInt(9), QdTestInt(0)}));
  EXPECT_EQ(QdTestCaughtMessage(), "division by zero");
  // The add command takes its target last: 1 is added to 2147483647, one past the largest value.
  Bind(kArithmetic, "QdArithmeticExecAddIntegerToInteger", "in inout");
  EXPECT_FALSE(Run({QdTestInt(1), QdTestInt(2147483647)}));
  EXPECT_EQ(QdTestCaughtMessage(), "integer overflow");
}

// Subtracting 2 from 5 must give 3 and not -3, and dividing -9 by 2 must give -4, so a handler
// that mixed up target and operand would show.
TEST_F(ArithmeticTest, CommandsChangeTheirTarget) {
  const struct {
    const char *handler;
    const char *modes;
    // Add and subtract name the operand first, multiply and divide the target first. The flag sets
    // both the order of the arguments and the slot read afterwards, and must agree with modes.
    bool target_first;
    double target, operand;
    bool integer;
    const char *expected;
  } cases[] = {
      {"QdArithmeticExecAddIntegerToInteger", "in inout", false, 5, 2, true, "7"},
      {"QdArithmeticExecSubtractNumberFromNumber", "in inout", false, 5, 2, true, "3"},
      {"QdArithmeticExecSubtractRealFromReal", "in inout", false, 5, 2, false, "3"},
      {"QdArithmeticExecMultiplyNumberByNumber", "inout in", true, 5, 2, true, "10"},
      {"QdArithmeticExecDivideIntegerByInteger", "inout in", true, -9, 2, true, "-4"},
      {"QdArithmeticExecDivideNumberByNumber", "inout in", true, 9, 2, true, "4.5"},
      {"QdArithmeticExecDivideRealByReal", "inout in", true, 1, 0, false, "inf"},
  };
  for (const auto &c : cases) {
    Bind(kArithmetic, c.handler, c.modes);
    // Target and operand are made the same way, so a row is wholly integer or wholly real.
    auto make = [&](double value) {
      return c.integer ? QdTestInt(static_cast<int32_t>(value)) : QdTestReal(value);
    };
    // A failed run ends the test here, because the slot read next would not hold a result.
    ASSERT_TRUE(c.target_first ? Run({make(c.target), make(c.operand)})
                               : Run({make(c.operand), make(c.target)}))
        << QdTestCaughtMessage();
    // The changed value is read from the inout slot itself: the first for a target that comes
    // first, otherwise the second.
    EXPECT_EQ(Shown(c.target_first ? 0 : 1), c.expected) << c.handler;
  }
}

// A command changes its target's number where it lies only while the target's register holds
// it alone: a copy keeps the number it shared, and a target that is also the operand is read
// before it changes.
TEST_F(ArithmeticTest, TargetsSharedWithOtherRegistersKeepTheirNumbers) {
  // With start at 1, total shares its number and the first add makes total 2 while start stays 1.
  // copy takes the 2, and the next add makes total 3. square takes the 3 and is multiplied by
  // itself to 9, which must not reach total. Two more adds bring total to 5. A change made in a
  // shared number would show in the list, for example as a start of 2.
  Load(R"(module number.sharing
dependency com.zortavel.arithmetic
import add from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddNumberToNumber
import times from com.zortavel.arithmetic foreign-handler QdArithmeticExecMultiplyNumberByNumber
type any.t foreign "0"
type oany.t optional any.t
type run.type handler (in start as any.t) returns any.t
value unit 1
handler run run.type
  local total as any.t
  local copy as any.t
  local square as any.t
  local ignored as oany.t
  local result as any.t
  local one as any.t
  assign-constant one unit
  assign total start
  invoke add ignored one total
  assign copy total
  invoke add ignored one total
  assign square total
  invoke times ignored square square
  invoke add ignored one total
  invoke add ignored one total
  assign-list result start copy total square
  return result
end
export run
)");
  ASSERT_TRUE(Call("run", {QdTestInt(1)})) << QdTestCaughtMessage();
  // The list holds start, copy, total and square in that order.
  EXPECT_EQ(QdTestShow(result_.get()), "[1, 2, 5, 9]");
}

// The number commands' sites change a real target where it lies when its register holds it
// alone and otherwise go the general way, with the same outcome either way: a target another
// register holds keeps its number there, an integer target becomes a real, a result register
// in use is emptied, and an operand that is not a number is refused at the call's line. The
// target is a new number of the command's own making (the negation of the argument), so only
// the register holds it; each case runs twice on one loaded module.
TEST_F(ArithmeticTest, CommandSitesChangeOnlyTargetsHeldAlone) {
  // Values are given before negation: a target of -2.5 becomes 2.5 in the script, and adding 2
  // gives 4.5. In the kept rows the second list element must still be the negated value, 2.5 or
  // -1, after the command has run.
  const struct {
    const char *handler;
    bool target_first;
    // Adds an assignment to copy before the command, so that two registers hold the number when it
    // runs.
    bool kept;  // another register holds the target too
    // The values are made by functions because each case is called twice and each call needs fresh
    // arguments.
    QdValueRef (*negated_target)();
    QdValueRef (*operand)();
    // The command's result goes to this register, so the third list element has to be nothing even
    // if it held 7 or a string before.
    QdValueRef (*used)();  // what the result register holds before the call
    const char *expected;  // [target, the other register, result], or the start of the error
  } cases[] = {
      {"QdArithmeticExecAddNumberToNumber", false, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestInt(2); }, QdTestNothing, "[4.5, nothing, nothing]"},
      {"QdArithmeticExecAddNumberToNumber", false, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestReal(0.25); }, QdTestNothing, "[2.75, nothing, nothing]"},
      {"QdArithmeticExecAddNumberToNumber", false, false, [] { return QdTestInt(-2); },
       [] { return QdTestInt(3); }, QdTestNothing, "[5, nothing, nothing]"},
      {"QdArithmeticExecAddNumberToNumber", false, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestInt(1); }, [] { return QdTestInt(7); }, "[3.5, nothing, nothing]"},
      {"QdArithmeticExecAddNumberToNumber", false, true, [] { return QdTestReal(-2.5); },
       [] { return QdTestInt(1); }, QdTestNothing, "[3.5, 2.5, nothing]"},
      {"QdArithmeticExecAddNumberToNumber", false, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestStr("x"); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber"},
      {"QdArithmeticExecSubtractNumberFromNumber", false, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestInt(2); }, QdTestNothing, "[0.5, nothing, nothing]"},
      {"QdArithmeticExecSubtractNumberFromNumber", false, true, [] { return QdTestInt(1); },
       [] { return QdTestReal(0.5); }, QdTestNothing, "[-1.5, -1, nothing]"},
      {"QdArithmeticExecMultiplyNumberByNumber", true, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestInt(-2); }, QdTestNothing, "[-5, nothing, nothing]"},
      {"QdArithmeticExecMultiplyNumberByNumber", true, false, [] { return QdTestReal(-2.5); },
       [] { return QdTestReal(2); }, [] { return QdTestStr("in use"); }, "[5, nothing, nothing]"},
      {"QdArithmeticExecMultiplyNumberByNumber", true, false, [] { return QdTestReal(-2.5); },
       [] { return QdValueRetain(kQdTrue); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecMultiplyNumberByNumber"},
  };
  for (const auto &c : cases) {
    // The handler name repeats across rows, so the expected text marks the case in a failure.
    SCOPED_TRACE(c.expected);
    // Each case loads a module under the same name, so the module and instance of the case before
    // are dropped first. The instance pointer is cleared so that it does not dangle while Load
    // runs.
    module_.out();
    QdScriptReleaseInstance(instance_);
    instance_ = nullptr;
    Load(std::string("module number.sites\ndependency com.zortavel.arithmetic\n") +
         "import command from com.zortavel.arithmetic foreign-handler " + c.handler + R"(
import negate from com.zortavel.arithmetic foreign-handler QdArithmeticEvalMinusNumber
type any.t foreign "0"
type oany.t optional any.t
type run.type handler (in target as any.t, in operand as any.t, in used as oany.t) returns any.t
value nothing null
handler run run.type
  local total as oany.t
  local copy as oany.t
  local ignored as oany.t
  local result as any.t
  source sites.qdx
  assign-constant copy nothing
  invoke negate ignored target total
)" + (c.kept ? "  assign copy total\n" : "") +
         R"(  assign ignored used
  line 5
  invoke command ignored )" +
         (c.target_first ? "total operand" : "operand total") + R"(
  assign-list result total copy ignored
  return result
end
export run
)");
    // The second run reuses the loaded module and must come out like the first, whatever the first
    // left at the call site.
    for (int run = 0; run < 2; run++) {
      // A success is compared with the whole list and an error with its opening words. A case that
      // ends the wrong way fails either comparison, since no list text starts like an error.
      if (Call("run", {c.negated_target(), c.operand(), c.used()})) {
        EXPECT_EQ(QdTestShow(result_.get()), c.expected) << "run " << run;
        // The first element is total. It must be a real even where target and operand were both
        // integers, as in 2 plus 3, which prints as 5 either way.
        auto total = static_cast<QdNumberRef>(
            QdProperListFetchElementAtIndex(static_cast<QdProperListRef>(result_.get()), 0));
        EXPECT_TRUE(QdNumberIsReal(total));
        continue;
      }
      // Catching the error takes it out of the pending state, so the second run starts without it.
      QdAutoRef<QdErrorRef> error;
      ASSERT_TRUE(QdErrorCatch(&error));
      std::string message = QdTestText(QdErrorGetMessage(error));
      // Only the start is compared, because the expected text leaves off the end of the message.
      EXPECT_TRUE(("error: " + message).starts_with(c.expected)) << message;
      // Level 0 can be read only if the error recorded at least one level, so this check stops the
      // test before the next line asks for it.
      ASSERT_GT(QdErrorGetDepth(error), 0u);
      // The row comes from the line directive in the script, which shows that the error is
      // reported at the command and not at the negation before it.
      EXPECT_EQ(QdErrorGetRowAtLevel(error, 0), 5u);
    }
  }
}

// NaN is unequal even to itself, so the equality handlers must answer false and the inequality
// handler true for the same pair.
TEST_F(ArithmeticTest, ComparisonsAndNaN) {
  const struct {
    const char *handler;
    double left, right;
    const char *expected;
  } cases[] = {
      {"QdArithmeticEvalEqualToNumber", NAN, NAN, "false"},
      {"QdArithmeticEvalNotEqualToNumber", NAN, NAN, "true"},
      {"QdArithmeticEvalEqualToReal", NAN, NAN, "false"},
      {"QdArithmeticEvalEqualToInteger", 3, 3, "true"},
      {"QdArithmeticEvalNumberIsLessThanNumber", 2, 3, "true"},
      {"QdArithmeticEvalIntegerIsGreaterThanOrEqualToInteger", 3, 3, "true"},
      {"QdArithmeticEvalRealIsLessThanOrEqualToReal", 4, 3, "false"},
      {"QdArithmeticEvalNumberIsGreaterThanNumber", 4, 3, "true"},
  };
  for (const auto &c : cases) {
    Bind(kArithmetic, c.handler, "in in out");
    // Operands are passed as reals throughout, even to the Integer handlers, which take 3.0 as the
    // integer 3.
    EXPECT_EQ(Outcome({QdTestReal(c.left), QdTestReal(c.right), QdTestNothing()}), c.expected)
        << c.handler;
  }
}

// Text that is no number parses to nothing rather than raising an error, whereas an element of the
// wrong type in a list does raise one.
TEST_F(ArithmeticTest, NumbersFormatAndParse) {
  Bind(kArithmetic, "QdArithmeticEvalNumberFormattedAsString", "in out");
  EXPECT_EQ(Outcome({QdTestReal(0.1), QdTestNothing()}), "\"0.1\"");
  EXPECT_EQ(Outcome({QdTestInt(5), QdTestNothing()}), "\"5\"");
  EXPECT_EQ(Outcome({QdTestReal(1e20), QdTestNothing()}), "\"1e+20\"");
  // The text remembers the exact number it was made from.
  ASSERT_TRUE(Run({QdTestReal(1.0 / 3), QdTestNothing()}));
  // The next calls replace arguments_, so the formatted text is held here by a reference of its
  // own.
  QdAutoRef<QdValueRef> third = QdAutoRef<QdValueRef>::Retained(arguments_[1].get());
  Bind(kArithmetic, "QdArithmeticEvalStringParsedAsNumber", "in out");
  // The call is handed a reference of its own, and third keeps the one it has.
  EXPECT_EQ(Outcome({QdValueRetain(third), QdTestNothing()}), "0.33333333333333331");
  EXPECT_EQ(Outcome({QdTestStr("5"), QdTestNothing()}), "5");
  // The text "5" has no fraction, yet the parsed number is a real.
  EXPECT_TRUE(QdNumberIsReal(static_cast<QdNumberRef>(arguments_[1].get())));
  EXPECT_EQ(Outcome({QdTestStr("abc"), QdTestNothing()}), "nothing");
  // The Exec form has no output parameter and delivers its value as the command's result. Spaces
  // around the text are allowed and hexadecimal is read, so " 0x10 " gives 16.
  Bind(kArithmetic, "QdArithmeticExecParseStringAsNumber", "in");
  ASSERT_TRUE(Run({QdTestStr(" 0x10 ")})) << QdTestCaughtMessage();
  EXPECT_EQ(ShownResult(), "16");

  // An element that does not parse leaves nothing in its place, so the positions still match the
  // input. The integer 2 in the second list makes the whole call fail instead.
  Bind(kArithmetic, "QdArithmeticEvalListOfStringParsedAsListOfNumber", "in out");
  EXPECT_EQ(Outcome({QdTestList({QdTestStr("1"), QdTestStr("x")}), QdTestNothing()}),
            "[1, nothing]");
  EXPECT_EQ(Outcome({QdTestList({QdTestStr("1"), QdTestInt(2)}), QdTestNothing()}),
            "error: not a list of string");
}

// Letter case is ignored when parsing, and a word other than true or false gives nothing, not an
// error.
TEST_F(ArithmeticTest, BooleansFormatAndParse) {
  Bind("com.zortavel.logic", "QdLogicEvalStringParsedAsBool", "in out");
  EXPECT_EQ(Outcome({QdTestStr("TRUE"), QdTestNothing()}), "true");
  EXPECT_EQ(Outcome({QdTestStr("False"), QdTestNothing()}), "false");
  EXPECT_EQ(Outcome({QdTestStr("yes"), QdTestNothing()}), "nothing");
  Bind("com.zortavel.logic", "QdLogicExecFormatBoolAsString", "in");
  // The boolean constants are shared values, so a reference is added before one is given away as
  // an argument.
  ASSERT_TRUE(Run({QdValueRetain(kQdFalse)})) << QdTestCaughtMessage();
  EXPECT_EQ(ShownResult(), "\"false\"");
  Bind("com.zortavel.logic", "QdLogicEvalIsNotEqualTo", "in in out");
  EXPECT_EQ(Outcome({QdValueRetain(kQdTrue), QdValueRetain(kQdFalse), QdTestNothing()}), "true");
  Bind("com.zortavel.logic", "QdLogicEvalNot", "in out");
  EXPECT_EQ(Outcome({QdValueRetain(kQdTrue), QdTestNothing()}), "false");
}

// A left shift raises when the result leaves the signed 32-bit range: 1 shifted by 31 would be
// 2147483648, but -1 shifted by 31 is exactly -2147483648 and passes. A right shift copies the
// sign bit, so -8 shifted by 40, more than the width, ends at -1.
TEST_F(ArithmeticTest, BitOperationsAndShifts) {
  const struct {
    const char *handler;
    int32_t left;
    // The right operand is passed as a real, so a whole real has to be accepted as a shift count
    // or a bit pattern.
    double right;
    const char *expected;
  } cases[] = {
      {"QdBitwiseEvalBitwiseShiftLeft", 1, 31, "error: overflow in bitwise operation"},
      {"QdBitwiseEvalBitwiseShiftLeft", -1, 31, "-2147483648"},
      {"QdBitwiseEvalBitwiseShiftLeft", 3, 2, "12"},
      {"QdBitwiseEvalBitwiseShiftLeft", 0x40000000, 1, "error: overflow in bitwise operation"},
      {"QdBitwiseEvalBitwiseShiftRight", -8, 40, "-1"},
      {"QdBitwiseEvalBitwiseShiftRight", 8, 2, "2"},
      {"QdBitwiseEvalBitwiseAnd", 12, 10, "8"},
      {"QdBitwiseEvalBitwiseOr", 12, 10, "14"},
      {"QdBitwiseEvalBitwiseXor", 12, 10, "6"},
  };
  for (const auto &c : cases) {
    Bind("com.zortavel.bitwise", c.handler, "in in out");
    EXPECT_EQ(Outcome({QdTestInt(c.left), QdTestReal(c.right), QdTestNothing()}), c.expected)
        << c.handler << " " << c.left;
  }
  // Inverting 0 sets all 32 bits, which reads as -1 in a signed integer.
  Bind("com.zortavel.bitwise", "QdBitwiseEvalBitwiseNot", "in out");
  EXPECT_EQ(Outcome({QdTestInt(0), QdTestNothing()}), "-1");
}

}  // namespace
