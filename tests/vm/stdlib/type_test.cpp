// Type tests, nothing comparisons, splitting and joining, and sorting through the machine.
#include "vm/stdlib/type.h"
#include "tests/vm/stdlib/stdlib_fixture.h"
#include "vm/stdlib/arithmetic.h"

namespace {

// Checks type tests, comparisons with nothing, splitting, joining and sorting, mostly from tables
// whose rows name a handler, its input and the expected text. The simpler handlers are bound and
// called directly. The sorts that take a comparison handler need small modules written in the
// machine's own language, because their comparison is itself a handler that the native sort calls
// back into. The last test lets such calls nest until the machine refuses them, then checks that
// ordinary calls still work.
class TypeTest : public StdlibTest {};

QdValueRef EmptyArray() {
  // The empty array is a shared constant, so the caller gets a reference of its own, as it does
  // from the functions that make new values.
  return QdValueRetain(kQdEmptyArray);
}

TEST_F(TypeTest, EmptinessAndTypes) {
  // Only strings, names, data, arrays and lists without content are empty. 0, false and nothing
  // are not, and for nothing the negated handler gives true. A name is not a string, though both
  // hold text.
  const struct {
    const char *handler;
    // A function instead of a value, so a row's argument is made when the row runs and its
    // reference can be given to the call.
    QdValueRef (*make)();
    const char *expected;
  } cases[] = {
      {"QdTypeEvalIsEmpty", [] { return QdTestInt(0); }, "false"},
      {"QdTypeEvalIsEmpty", [] { return QdValueRetain(kQdFalse); }, "false"},
      {"QdTypeEvalIsEmpty", QdTestNothing, "false"},
      {"QdTypeEvalIsEmpty", [] { return QdTestStr(""); }, "true"},
      {"QdTypeEvalIsEmpty", [] { return QdTestList({}); }, "true"},
      {"QdTypeEvalIsEmpty", EmptyArray, "true"},
      {"QdTypeEvalIsEmpty", [] { return QdValueRetain(kQdEmptyName); }, "true"},
      {"QdTypeEvalIsEmpty", [] { return QdTestBytesValue({}); }, "true"},
      {"QdTypeEvalIsNotEmpty", [] { return QdTestStr("a"); }, "true"},
      {"QdTypeEvalIsNotEmpty", QdTestNothing, "true"},
      {"QdTypeEvalIsAString", [] { return QdValueRetain(QdNAME("x")); }, "false"},
      {"QdTypeEvalIsAString", [] { return QdTestStr("x"); }, "true"},
      {"QdTypeEvalIsANumber", [] { return QdTestReal(1.5); }, "true"},
      {"QdTypeEvalIsABoolean", QdTestNothing, "false"},
      {"QdTypeEvalIsAList", [] { return QdTestList({}); }, "true"},
      {"QdTypeEvalIsAnArray", EmptyArray, "true"},
      {"QdTypeEvalIsAData", [] { return QdTestBytesValue({1}); }, "true"},
      {"QdTypeEvalIsDefined", QdTestNothing, "false"},
      {"QdTypeEvalIsNotDefined", QdTestNothing, "true"},
      {"QdTypeEvalIsDefined", [] { return QdTestInt(0); }, "true"},
  };
  for (const auto &c : cases) {
    Bind("com.zortavel.type", c.handler, "in out");
    EXPECT_EQ(Outcome({c.make(), QdTestNothing()}), c.expected) << c.handler;
  }
}

TEST_F(TypeTest, ComparisonsWithNothing) {
  const struct {
    const char *handler;
    // A false flag puts the integer 1 on that side.
    bool left_nothing, right_nothing;
    const char *expected;
  } cases[] = {
      {"QdNothingEvalIsEqualToNothing", true, true, "true"},
      {"QdNothingEvalIsEqualToNothing", false, true, "false"},
      {"QdNothingEvalIsNothingEqualTo", true, false, "false"},
      {"QdNothingEvalIsNotEqualToNothing", false, true, "true"},
      {"QdNothingEvalIsNothingNotEqualTo", true, true, "false"},
      {"QdNothingEvalIsNothingEqualToNothing", true, true, "true"},
      {"QdNothingEvalIsNothingNotEqualToNothing", true, true, "false"},
  };
  for (const auto &c : cases) {
    // Handlers whose names speak of nothing on both sides still take two operands, so one mode
    // text serves all rows.
    Bind("com.zortavel.type", c.handler, "in in out");
    EXPECT_EQ(Outcome({c.left_nothing ? QdTestNothing() : QdTestInt(1),
                       c.right_nothing ? QdTestNothing() : QdTestInt(1), QdTestNothing()}),
              c.expected)
        << c.handler;
  }
}

TEST_F(TypeTest, SplitAndCombine) {
  Bind("com.zortavel.typeconvert", "QdTypeConvertExecSplitStringByDelimiter", "in in");
  ASSERT_TRUE(Run({QdTestStr("a,b"), QdTestStr(",")})) << QdTestCaughtMessage();
  // The list is the handler's return value and not an out argument, so it is read with
  // ShownResult.
  EXPECT_EQ(ShownResult(), "[\"a\", \"b\"]");
  Bind("com.zortavel.typeconvert", "QdTypeConvertExecCombineListWithDelimiter", "in in");
  ASSERT_TRUE(Run({QdTestList({QdTestStr("a"), QdTestStr("b"), QdTestStr("c")}), QdTestStr(",")}));
  EXPECT_EQ(ShownResult(), "\"a,b,c\"");
  // Delimiters stand only between elements: three elements take two, and an empty list gives an
  // empty string.
  ASSERT_TRUE(Run({QdTestList({}), QdTestStr(",")}));
  EXPECT_EQ(ShownResult(), "\"\"");
  // One element that is not a string fails the whole call; the number is not converted to text.
  EXPECT_FALSE(Run({QdTestList({QdTestStr("a"), QdTestInt(1)}), QdTestStr(",")}));
  EXPECT_EQ(QdTestCaughtMessage(), "cannot combine list with non-string elements");
}

QdValueRef Strings(std::vector<const char *> texts) {
  std::vector<QdValueRef> elements;
  for (const char *text : texts) elements.push_back(QdTestStr(text));
  return QdTestList(elements);
}

QdValueRef Numbers(std::vector<double> values) {
  std::vector<QdValueRef> elements;
  // The numbers are reals, but whole ones are shown without a fraction, so 3.0 appears as 3 in the
  // expected lists.
  for (double value : values) elements.push_back(QdTestReal(value));
  return QdTestList(elements);
}

TEST_F(TypeTest, SortsByTheirComparisons) {
  const struct {
    const char *handler;
    QdValueRef (*make)();
    const char *expected;
  } cases[] = {
      {"QdSortExecSortListAscendingText",
       [] {
         // Text is ordered by character code, so B (66) comes before a (97) and b (98).
         return Strings({"b", "a", "B"});
       },
       "[\"B\", \"a\", \"b\"]"},
      {"QdSortExecSortListDescendingText",
       [] {
         return Strings({"b", "a", "B"});
       },
       "[\"b\", \"a\", \"B\"]"},
      {"QdSortExecSortListDescendingNumeric",
       [] {
         return Numbers({3, 1, 2});
       },
       "[3, 2, 1]"},
      {"QdSortExecSortListAscending",
       [] {
         // The plain ascending sort picks its comparison from the type of the elements, here
         // numbers.
         return Numbers({3, 1, 2});
       },
       "[1, 2, 3]"},
      {"QdSortExecSortListAscending",
       [] {
         // Data is compared byte by byte, and when one value is the start of the other the shorter
         // comes first: 01, then 01 00, then 02.
         return QdTestList(
             {QdTestBytesValue({2}), QdTestBytesValue({1, 0}), QdTestBytesValue({1})});
       },
       "[0x01, 0x01 0x00, 0x02]"},
      {"QdSortExecSortListAscendingBinary", [] { return QdTestList({QdTestStr("a")}); }, "[\"a\"]"},
      {"QdSortExecSortListAscending",
       [] {
         // The elements must share one type, because a single comparison has to serve every pair.
         return QdTestList({QdTestInt(1), QdTestStr("a")});
       },
       "error: list elements are not all of the same type"},
      {"QdSortExecSortListAscending",
       [] {
         // Booleans do share a type, but that type has no order to sort by.
         return QdTestList({QdValueRetain(kQdTrue), QdValueRetain(kQdFalse)});
       },
       "error: list type does not have default comparison operator"},
      {"QdSortExecSortListAscending", [] { return QdTestList({}); }, "[]"},
      {"QdSortExecSortListAscendingText",
       [] {
         return QdTestList({QdTestStr("a"), QdTestInt(1)});
       },
       "error: list contains non-string element"},
      {"QdSortExecSortListAscendingNumeric",
       [] {
         return Strings({"a", "b"});
       },
       "error: list contains non-numeric element"},
      {"QdSortExecSortListDescendingBinary",
       [] {
         // Two elements are needed to see this error. The single string in the ascending binary
         // row above comes back unchanged because there is nothing to compare it with.
         return Strings({"a", "b"});
       },
       "error: list contains non-data element"},
      {"QdSortExecSortListAscendingDateTime",
       [] {
         // Numbers given to the date sort raise no error and keep their order.
         return Numbers({3, 1, 2});
       },
       "[3, 1, 2]"},
  };
  for (const auto &c : cases) {
    Bind("com.zortavel.sort", c.handler, "inout");
    EXPECT_EQ(Outcome({c.make()}), c.expected) << c.handler;
  }
}

// Equal numbers keep their order, told apart here by their form (the integer 1 and the real 1).
TEST_F(TypeTest, NumericSortIsStable) {
  Bind("com.zortavel.sort", "QdSortExecSortListAscendingNumeric", "inout");
  // The sorted order is the integer 1, the real 1, then 2. Both ones look the same as text, so the
  // checks below ask for their form.
  ASSERT_TRUE(Run({QdTestList({QdTestInt(2), QdTestInt(1), QdTestReal(1)})}));
  auto list = static_cast<QdProperListRef>(arguments_[0].get());
  EXPECT_TRUE(
      QdNumberIsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 0))));
  EXPECT_TRUE(QdNumberIsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 1))));
}

// The comparison handler is a handler of the language, called by the sort for each pair.
TEST_F(TypeTest, SortsByAHandler) {
  // The flag given to run chooses the comparison handler, which is fetched as a value and handed
  // to the sort. The sign of the returned number decides the order: difference gives Left minus
  // Right, so 3 and 1 give 2 and the 3 goes behind. The handler same returns 0 for each pair,
  // which calls all elements equal.
  Load(R"(module sorter.test
dependency com.zortavel.sort
dependency com.zortavel.arithmetic
import sort from com.zortavel.sort foreign-handler QdSortExecSortListUsingHandler
import minus from com.zortavel.arithmetic foreign-handler QdArithmeticEvalNumberMinusNumber
type any.t foreign "0"
type number.t foreign "3"
type compare.t handler (in Left as any.t, in Right as any.t) returns number.t
type run.type handler (inout list as any.t, in which as any.t) returns any.t
value zero 0
handler difference compare.t
  local value as any.t
  local ignored as any.t
  invoke minus ignored Left Right value
  return value
end
handler same compare.t
  local value as any.t
  assign-constant value zero
  return value
end
handler run run.type
  local result as any.t
  local by as any.t
  jump-if-true which by-difference
  fetch by same
  jump call
by-difference:
  fetch by difference
call:
  invoke sort result list by
  return result
end
export run
)");
  QdValueRef arguments[] = {Numbers({3, 1, 2}), QdValueRetain(kQdTrue)};
  QdValueRef result = nullptr;
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance_, QdNAME("run"), arguments, 2, &result))
      << QdTestCaughtMessage();
  // The list is an inout parameter, so the call replaces the entry in the caller's array and the
  // sorted list is read from there.
  EXPECT_EQ(QdTestShow(arguments[0]), "[1, 2, 3]");
  QdValueRelease(result);
  QdValueRelease(arguments[1]);
  arguments[1] = QdValueRetain(kQdFalse);
  // The sorted list is released before the entry is reused, or its reference would be lost.
  QdValueRelease(arguments[0]);
  arguments[0] = Numbers({3, 1, 2});
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance_, QdNAME("run"), arguments, 2, &result))
      << QdTestCaughtMessage();
  // With each comparison 0, a stable sort must leave the list as it came.
  EXPECT_EQ(QdTestShow(arguments[0]), "[3, 1, 2]");
  QdValueRelease(result);
  // The array still owns one reference to each entry, including the list that the call put back.
  for (QdValueRef argument : arguments) QdValueRelease(argument);
}

// A comparison that sorts again by itself nests runs of the machine inside native calls without
// end; the nesting is refused with an error before the native stack runs out.
TEST_F(TypeTest, ComparisonThatSortsWithoutEndFails) {
  // The handler builds a list of its own two operands and sorts it with itself as the comparison.
  // Two elements force at least one comparison, so each level starts another and the line that
  // returns 0 is not reached.
  Load(R"(module resort.test
dependency com.zortavel.sort
import sort from com.zortavel.sort foreign-handler QdSortExecSortListUsingHandler
type any.t foreign "0"
type number.t foreign "3"
type compare.t handler (in Left as any.t, in Right as any.t) returns number.t
value zero 0
handler again compare.t
  local list as any.t
  local by as any.t
  local ignored as any.t
  local value as any.t
  assign-list list Left Right
  fetch by again
  invoke sort ignored list by
  assign-constant value zero
  return value
end
export again
)");
  EXPECT_FALSE(Call("again", {QdTestInt(1), QdTestInt(2)}));
  // The error raised at the deepest level passes out through all the nested sorts and reaches the
  // first caller unchanged.
  EXPECT_EQ(QdTestCaughtMessage(), "handler calls nested too deeply");
  // The outermost run's mark is gone: a run that nests nothing goes ahead.
  Bind("com.zortavel.arithmetic", "QdArithmeticEvalNumberPlusNumber", "in in out");
  EXPECT_EQ(Outcome({QdTestInt(1), QdTestInt(2), QdTestNothing()}), "3");
}

}  // namespace
