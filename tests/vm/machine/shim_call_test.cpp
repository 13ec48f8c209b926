// Builtin shims called straight from their call sites. A site's first call takes the general
// foreign call and later ones the direct way, so each case runs the same handler on a freshly
// loaded module three times: the outcomes (result, out values, errors and their backtraces)
// must match from the first run on.
#include "tests/vm/stdlib/stdlib_fixture.h"

namespace {

constexpr const char *kModule = R"(module shim.test
dependency __builtin__
dependency com.zortavel.list
dependency com.zortavel.arithmetic
import RepeatCounted from __builtin__ handler RepeatCounted
import Throw from __builtin__ handler Throw
import each from com.zortavel.list foreign-handler QdListRepeatForEachElement
import pop from com.zortavel.list foreign-handler QdListExecPopElement
import size from com.zortavel.list foreign-handler QdListEvalNumberOfElementsIn
import slice from com.zortavel.list foreign-handler QdListFetchElementRangeOf
import put from com.zortavel.list foreign-handler QdListStoreElementOf
import beginsWith from com.zortavel.list foreign-handler QdListEvalBeginsWith
import add from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddNumberToNumber
import addInteger from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddIntegerToInteger
import subtract from com.zortavel.arithmetic foreign-handler QdArithmeticExecSubtractNumberFromNumber
import multiply from com.zortavel.arithmetic foreign-handler QdArithmeticExecMultiplyNumberByNumber
import plus from com.zortavel.arithmetic foreign-handler QdArithmeticEvalNumberPlusNumber
import minus from com.zortavel.arithmetic foreign-handler QdArithmeticEvalNumberMinusNumber
type any.t foreign "0"
type oany.t optional any.t
type bool.t foreign "8"
type sint.t foreign "9"
type uint.t foreign "10"
type pointer.t foreign "13"
type opointer.t optional pointer.t
type osint.t optional sint.t
type two.type handler (in first as any.t, in second as any.t) returns any.t
value nothing null
value yes true
value one 1
handler count two.type
  local n as uint.t
  local more as bool.t
  local result as any.t
  assign n first
  invoke RepeatCounted more n
  invoke RepeatCounted more n
  assign-list result more n
  return result
end
handler countShared two.type
  local n as uint.t
  local copy as uint.t
  local more as bool.t
  local result as any.t
  assign n first
  assign copy n
  invoke RepeatCounted more n
  assign-list result more n copy
  return result
end
handler countKept two.type
  local n as uint.t
  local more as bool.t
  local kept as bool.t
  local result as any.t
  assign n first
  invoke RepeatCounted more n
  assign kept more
  invoke RepeatCounted more n
  invoke RepeatCounted more n
  assign-list result kept more n
  return result
end
handler countAny two.type
  source shim.qdx
  local more as bool.t
  line 20
  invoke RepeatCounted more first
  line 21
  invoke RepeatCounted more first
  return first
end
handler walk two.type
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local m1 as oany.t
  local e1 as oany.t
  local m2 as oany.t
  local e2 as oany.t
  local result as any.t
  assign-constant iterator nothing
  invoke each more iterator element first
  assign m1 more
  assign e1 element
  invoke each more iterator element first
  assign m2 more
  assign e2 element
  invoke each more iterator element first
  assign-list result m1 e1 m2 e2 more element
  return result
end
handler walkOnce two.type
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local result as any.t
  assign-constant iterator nothing
  assign more second
  invoke each more iterator element first
  assign-list result more element
  return result
end
handler walkShared two.type
  local iterator as opointer.t
  local kept as opointer.t
  local element as oany.t
  local more as oany.t
  local result as any.t
  assign-constant iterator nothing
  invoke each more iterator element first
  assign kept iterator
  invoke each more iterator element first
  assign-list result more element kept
  return result
end
handler walkReset two.type
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local result as any.t
  assign-constant iterator nothing
  invoke each more iterator element first
  assign more second
  invoke each more iterator element first
  assign-list result more element
  return result
end
handler total two.type
  local total as any.t
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local ignored as oany.t
  source shim.qdx
  assign total second
  assign-constant iterator nothing
top:
  line 30
  invoke each more iterator element first
  jump-if-false more done
  line 31
  invoke add ignored element total
  jump top
done:
  return total
end
handler totalUntil two.type
  local total as any.t
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local ignored as oany.t
  assign total second
  assign-constant iterator nothing
top:
  invoke each more iterator element first
  jump-if-true more body
  jump done
body:
  invoke add ignored element total
  jump top
done:
  return total
end
handler totalWatch two.type
  local total as any.t
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local going as oany.t
  local other as opointer.t
  local mark as oany.t
  local ignored as oany.t
  assign-constant total one
  assign-constant iterator nothing
  assign-constant other nothing
  assign-constant going yes
top:
  invoke each more iterator element first
  jump-if-false going done
  invoke add ignored element total
  invoke each going other mark second
  jump top
done:
  return total
end
handler totalSwap two.type
  local list as any.t
  local total as any.t
  local iterator as opointer.t
  local element as oany.t
  local more as oany.t
  local ignored as oany.t
  source shim.qdx
  assign list first
  assign-constant total one
  assign-constant iterator nothing
top:
  line 70
  invoke each more iterator element list
  jump-if-false more done
  line 71
  invoke add ignored element total
  assign list second
  jump top
done:
  return total
end
handler totalKept two.type
  local total as any.t
  local iterator as opointer.t
  local kept as opointer.t
  local element as oany.t
  local more as oany.t
  local ignored as oany.t
  local result as any.t
  assign total second
  assign-constant iterator nothing
  invoke each more iterator element first
  jump-if-false more done
  invoke add ignored element total
  assign kept iterator
top:
  invoke each more iterator element first
  jump-if-false more done
  invoke add ignored element total
  jump top
done:
  assign-list result total kept element
  return result
end
handler totalTyped two.type
  local total as any.t
  local iterator as opointer.t
  local element as osint.t
  local more as oany.t
  local ignored as oany.t
  assign total second
  assign-constant iterator nothing
top:
  invoke each more iterator element first
  jump-if-false more done
  invoke add ignored element total
  jump top
done:
  return total
end
handler sum two.type
  local total as any.t
  local ignored as oany.t
  source shim.qdx
  assign total first
  line 40
  invoke add ignored second total
  line 41
  invoke add ignored second total
  return total
end
handler less two.type
  local total as any.t
  local ignored as oany.t
  source shim.qdx
  assign total first
  line 42
  invoke subtract ignored second total
  line 43
  invoke subtract ignored second total
  return total
end
handler times two.type
  local total as any.t
  local ignored as oany.t
  assign total first
  invoke multiply ignored total second
  invoke multiply ignored total second
  return total
end
handler plusMinus two.type
  local sum as oany.t
  local difference as oany.t
  local ignored as oany.t
  local result as any.t
  source shim.qdx
  line 45
  invoke plus ignored first second sum
  line 46
  invoke minus ignored sum second difference
  assign-list result sum difference
  return result
end
handler addInt two.type
  local target as sint.t
  local step as sint.t
  local ignored as oany.t
  assign target first
  assign step second
  source shim.qdx
  line 50
  invoke addInteger ignored step target
  line 51
  invoke addInteger ignored step target
  return target
end
handler popTwice two.type
  local list as any.t
  local front as bool.t
  local a as oany.t
  local b as oany.t
  local result as any.t
  assign list first
  assign-constant front yes
  source shim.qdx
  line 60
  invoke pop a front list
  line 61
  invoke pop b front list
  assign-list result a b list
  return result
end
handler sizes two.type
  local n as uint.t
  local ignored as oany.t
  invoke size ignored first n
  invoke size ignored second n
  return n
end
handler range two.type
  local from as sint.t
  local to as sint.t
  local part as oany.t
  local ignored as oany.t
  assign-constant from one
  assign to second
  invoke slice ignored from to first part
  return part
end
handler store two.type
  local index as sint.t
  local list as any.t
  local ignored as oany.t
  assign-constant index one
  assign list first
  invoke put ignored second index list
  return list
end
handler begins two.type
  local flag as bool.t
  local ignored as oany.t
  invoke beginsWith ignored first second flag
  return flag
end
handler fail two.type
  source shim.qdx
  local ignored as oany.t
  line 7
  invoke Throw ignored first
  line 8
  return first
end
export count
export countShared
export countKept
export totalTyped
export totalUntil
export totalWatch
export totalSwap
export totalKept
export countAny
export walk
export walkOnce
export walkShared
export walkReset
export total
export sum
export less
export times
export plusMinus
export addInt
export popTwice
export sizes
export range
export store
export begins
export fail
)";

class ShimCallTest : public VmRunTest {
 protected:
  // The handler's outcome on the two arguments: the result's text, or "error: <message>" with
  // the line of each backtrace entry after it.
  std::string Outcome(const char *handler, QdValueRef first, QdValueRef second) {
    if (Call(handler, {first, second})) return QdTestShow(result_.get());
    QdAutoRef<QdErrorRef> error;
    if (!QdErrorCatch(&error)) return "error without an error";
    std::string text = "error: " + QdTestText(QdErrorGetMessage(error));
    for (uint32_t level = 0; level < QdErrorGetDepth(error); level++)
      text += " @" + std::to_string(QdErrorGetRowAtLevel(error, level));
    return text;
  }
};

// A handler, its two arguments and its outcome (ending in "..." for the start of it).
struct Case {
  const char *handler;
  QdValueRef (*first)();
  QdValueRef (*second)();
  const char *outcome;
};

void ExpectOutcome(const std::string &outcome, const std::string &expected) {
  if (expected.ends_with("..."))
    EXPECT_TRUE(outcome.starts_with(expected.substr(0, expected.size() - 3))) << outcome;
  else
    EXPECT_EQ(outcome, expected);
}

QdValueRef Sint(int32_t value) {
  return QdTestForeign(kQdSIntTypeInfo, value);
}

TEST_F(ShimCallTest, DirectCallsMatchTheGeneralCall) {
  const Case cases[] = {
      // An inout count changed where it lies, a bool result copied into its register.
      {"count", [] { return QdTestInt(5); }, QdTestNothing, "[true, 3]"},
      {"count", [] { return QdTestInt(1); }, QdTestNothing, "[false, 0]"},
      // Plain contents another register holds too are copied in and come back as a new value.
      {"countShared", [] { return QdTestInt(5); }, QdTestNothing, "[true, 4, 5]"},
      // A bool result another register holds too is replaced, not changed where it lies.
      {"countKept", [] { return QdTestInt(1); }, QdTestNothing, "[true, false, 0]"},
      {"countKept", [] { return QdTestInt(2); }, QdTestNothing, "[true, false, 0]"},
      {"countKept", [] { return QdTestInt(4); }, QdTestNothing, "[true, true, 1]"},
      // A register of another type goes the general way, which converts or refuses it.
      {"countAny", [] { return QdTestInt(3); }, QdTestNothing, "1"},
      {"countAny", [] { return QdValueRetain(kQdTrue); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "unnamed..."},
      // An inout iterator of optional contents, an out reference left empty at the end, a bool
      // result into a register of any type.
      {"walk",
       [] {
         return QdTestList({QdTestInt(7), QdTestStr("eight")});
       },
       QdTestNothing, "[true, 7, true, \"eight\", false, nothing]"},
      {"walk", [] { return QdTestList({}); }, QdTestNothing,
       "[false, nothing, false, nothing, false, nothing]"},
      // A bool result into a register of any type holding the same boolean, another one (a
      // foreign bool arrives as the plain boolean), or none.
      {"walkOnce", [] { return QdTestList({QdTestInt(7)}); }, [] { return QdValueRetain(kQdTrue); },
       "[true, 7]"},
      {"walkOnce", [] { return QdTestList({}); }, [] { return QdValueRetain(kQdTrue); },
       "[false, nothing]"},
      {"walkOnce", [] { return QdTestList({QdTestInt(7)}); },
       [] { return QdTestForeign(kQdCBoolTypeInfo, uint8_t(0)); }, "[true, 7]"},
      // An element the register holds already; an iterator another register holds too is
      // copied, and the copy comes back as a new value.
      {"walk",
       [] {
         QdValueRef seven = QdTestInt(7);
         return QdTestList({seven, QdValueRetain(seven)});
       },
       QdTestNothing, "[true, 7, true, 7, false, nothing]"},
      {"walkShared",
       [] {
         return QdTestList({QdTestInt(7), QdTestInt(8)});
       },
       QdTestNothing, "[true, 8, <foreign pointer 0x1>]"},
      // A second iteration stores its true over false, and over a foreign bool the register holds
      // alone, as the first did.
      {"walkReset",
       [] {
         return QdTestList({QdTestInt(7), QdTestInt(8)});
       },
       [] { return QdValueRetain(kQdFalse); }, "[true, 8]"},
      {"walkReset",
       [] {
         return QdTestList({QdTestInt(7), QdTestInt(8)});
       },
       [] { return QdTestForeign(kQdCBoolTypeInfo, uint8_t(0)); }, "[true, 8]"},
      // The loop of a sum: the iteration and the add take their shorter ways from the second
      // element on, the first add making a number of the caller's; an element that is not a
      // number is refused at the add's line in any round.
      {"total",
       [] {
         return QdTestList({QdTestInt(1), QdTestReal(2.5), QdTestInt(3)});
       },
       [] { return QdTestInt(10); }, "16.5"},
      {"total", [] { return QdTestList({}); }, [] { return QdTestInt(10); }, "10"},
      // A mutable list that still reads the elements of the list it was copied from.
      {"total",
       [] {
         QdValueRef list = QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
         QdProperListRef copy = nullptr;
         EXPECT_TRUE(QdProperListMutableCopy(static_cast<QdProperListRef>(list), &copy));
         QdValueRelease(list);
         return static_cast<QdValueRef>(copy);
       },
       [] { return QdTestInt(10); }, "16"},
      {"total",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestStr("x")});
       },
       [] { return QdTestInt(10); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @31"},
      {"total",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2)});
       },
       [] { return QdTestStr("x"); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Target of "
       "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @31"},
      // Loops of other shapes: a jump-if-true on the iteration's result, and a jump-if after the
      // iteration that tests the result of another list's iteration, which ends the loop first.
      {"totalUntil",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3), QdTestInt(4)});
       },
       [] { return QdTestInt(10); }, "20"},
      {"totalUntil", [] { return QdTestList({}); }, [] { return QdTestInt(10); }, "10"},
      {"totalWatch",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3), QdTestInt(4), QdTestInt(5)});
       },
       [] {
         return QdTestList({QdTestStr("a"), QdTestStr("b")});
       },
       "7"},
      // The list register changed between iterations: the walk goes on in the new list from the
      // iterator's index, ends when that is past its end, and a value that is not a list is
      // refused at the iteration's line.
      {"totalSwap",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
       },
       [] {
         return QdTestList({QdTestInt(10), QdTestInt(20), QdTestInt(30), QdTestInt(40)});
       },
       "92"},
      {"totalSwap",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
       },
       [] { return QdTestList({QdTestInt(10)}); }, "2"},
      {"totalSwap",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2)});
       },
       [] { return QdTestStr("x"); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.list> for passing to parameter Container of "
       "com.zortavel.list.QdListRepeatForEachElement @70"},
      // An iterator another register holds is copied, and the copy walks on alone.
      {"totalKept",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3), QdTestInt(4)});
       },
       [] { return QdTestInt(10); }, "[20, <foreign pointer 0x1>, nothing]"},
      // An element register of a type that does not take plain values: every element goes
      // the general way, which converts it (a real to an integer) in every round.
      {"totalTyped",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
       },
       [] { return QdTestInt(10); }, "16"},
      {"totalTyped",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestReal(2.5)});
       },
       [] { return QdTestInt(10); }, "15"},
      // Shapes of arguments the site reads as it goes (four arguments; plain in between
      // references) and a three-argument one with a plain out.
      {"range",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
       },
       [] { return Sint(2); }, "[1, 2]"},
      {"range", [] { return QdTestStr("x"); }, [] { return Sint(2); },
       "error: Value is not of correct type for passing as argument..."},
      {"store",
       [] {
         return QdTestList({QdTestStr("a"), QdTestStr("b")});
       },
       [] { return QdTestStr("z"); }, "[\"z\", \"b\"]"},
      {"begins",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2)});
       },
       [] { return QdTestList({QdTestInt(1)}); }, "true"},
      {"begins", [] { return QdTestList({QdTestInt(1)}); },
       [] { return QdTestList({QdTestInt(2)}); }, "false"},
      // An in reference borrowed, an inout number moved out of its register and back.
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "6"},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestStr("x"); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @40"},
      // Calls compiled for one native function each: commands and operators of numbers.
      {"less", [] { return QdTestInt(10); }, [] { return QdTestReal(2.5); }, "5"},
      {"less", [] { return QdTestInt(10); }, [] { return QdTestStr("x"); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecSubtractNumberFromNumber @42"},
      {"times", [] { return QdTestInt(3); }, [] { return QdTestInt(-2); }, "12"},
      {"times", [] { return QdValueRetain(kQdTrue); }, [] { return QdTestInt(2); },
       "error: Value is not of correct type for passing as argument..."},
      {"plusMinus", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "[3.5, 1]"},
      {"plusMinus", [] { return QdTestInt(1); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Right of "
       "com.zortavel.arithmetic.QdArithmeticEvalNumberPlusNumber @45"},
      // Integer overflow raised by the shim, at the line of the call that overflows.
      {"addInt", [] { return Sint(5); }, [] { return Sint(1); }, "7"},
      {"addInt", [] { return Sint(2147483646); }, [] { return Sint(1); },
       "error: integer overflow @51"},
      // A reference result, an inout list replaced by the shim, its error for an empty list.
      {"popTwice",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2), QdTestInt(3)});
       },
       QdTestNothing, "[1, 2, [3]]"},
      {"popTwice", [] { return QdTestList({QdTestInt(1)}); }, QdTestNothing,
       "error: pop from empty list @61"},
      // Out plain contents written into the register's own value.
      {"sizes",
       [] {
         return QdTestList({QdTestInt(1), QdTestInt(2)});
       },
       [] { return QdTestList({}); }, "0"},
      {"sizes", [] { return QdTestList({}); },
       [] {
         return QdTestList({QdTestInt(4), QdTestInt(5), QdTestInt(6)});
       },
       "3"},
      // An error the shim raises carries the call's line.
      {"fail", [] { return QdTestStr("no"); }, QdTestNothing, "error: no @7"},
  };
  for (const Case &entry : cases) {
    SCOPED_TRACE(entry.handler);
    module_.out();
    QdScriptReleaseInstance(instance_);
    instance_ = nullptr;
    Load(kModule);
    std::string first = Outcome(entry.handler, entry.first(), entry.second());
    ExpectOutcome(first, entry.outcome);
    for (int run = 1; run < 3; run++)
      EXPECT_EQ(Outcome(entry.handler, entry.first(), entry.second()), first) << "run " << run;
  }
}

// A site that has taken values of one type as they are still sends a value of another type the
// general way, which refuses it with the same error as a site's first call.
TEST_F(ShimCallTest, SitesStillRefuseOtherTypes) {
  Load(kModule);
  const char *refused_value =
      "error: Value is not of correct type for passing as argument - expected type <type: "
      "zortavel.lang.number> for passing to parameter Value of "
      "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @40";
  const char *refused_target =
      "error: Value is not of correct type for passing as argument - expected type <type: "
      "zortavel.lang.number> for passing to parameter Target of "
      "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @40";
  // Each refusal is asked for twice: a site learns nothing from a value it refused.
  const Case steps[] = {
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "6"},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "6"},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestStr("x"); }, refused_value},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestStr("x"); }, refused_value},
      {"sum", [] { return QdTestStr("x"); }, [] { return QdTestInt(1); }, refused_target},
      {"sum", [] { return QdTestStr("x"); }, [] { return QdTestInt(1); }, refused_target},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "6"},
      {"walk", [] { return QdTestList({QdTestInt(7)}); }, QdTestNothing,
       "[true, 7, false, nothing, false, nothing]"},
      {"walk", [] { return QdTestStr("abc"); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument..."},
      {"walk", [] { return QdTestStr("abc"); }, QdTestNothing,
       "error: Value is not of correct type for passing as argument..."},
      {"walk",
       [] {
         return QdTestList({QdTestInt(7), QdTestInt(8)});
       },
       QdTestNothing, "[true, 7, true, 8, false, nothing]"},
      {"plusMinus", [] { return QdTestInt(1); }, [] { return QdTestInt(2); }, "[3, 1]"},
      {"plusMinus", [] { return QdTestStr("x"); }, [] { return QdTestInt(2); },
       "error: Value is not of correct type for passing as argument..."},
      {"plusMinus", [] { return QdTestStr("x"); }, [] { return QdTestInt(2); },
       "error: Value is not of correct type for passing as argument..."},
      {"plusMinus", [] { return QdTestInt(4); }, [] { return QdTestInt(2); }, "[6, 4]"},
  };
  for (const Case &step : steps) {
    SCOPED_TRACE(step.outcome);
    ExpectOutcome(Outcome(step.handler, step.first(), step.second()), step.outcome);
  }
}

// An input held elsewhere is never changed by a call that changes contents where they lie.
TEST_F(ShimCallTest, CallerValuesStayAsTheyWere) {
  Load(kModule);
  QdValueRef count = QdTestForeign(kQdUIntTypeInfo, uint32_t(4));
  QdValueRef list = QdTestList({QdTestInt(1), QdTestInt(2)});
  QdValueRef total = QdTestInt(1);
  for (int run = 0; run < 3; run++) {
    ASSERT_TRUE(Call("count", {QdValueRetain(count), QdTestNothing()})) << QdTestCaughtMessage();
    EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(count)), 4u);
    ASSERT_TRUE(Call("popTwice", {QdValueRetain(list), QdTestNothing()})) << QdTestCaughtMessage();
    EXPECT_EQ(QdTestShow(list), "[1, 2]");
    // The first add makes a new number in place of the caller's, the second changes that one.
    ASSERT_TRUE(Call("sum", {QdValueRetain(total), QdTestReal(2.5)})) << QdTestCaughtMessage();
    EXPECT_EQ(QdTestShow(result_.get()), "6");
    EXPECT_EQ(QdTestShow(total), "1");
  }
  QdValueRelease(count);
  QdValueRelease(list);
  QdValueRelease(total);
}

}  // namespace
