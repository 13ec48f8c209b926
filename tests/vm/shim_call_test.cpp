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
import add from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddNumberToNumber
import addInteger from com.zortavel.arithmetic foreign-handler QdArithmeticExecAddIntegerToInteger
type any.t foreign "0"
type oany.t optional any.t
type bool.t foreign "8"
type sint.t foreign "9"
type uint.t foreign "10"
type pointer.t foreign "13"
type opointer.t optional pointer.t
type two.type handler (in first as any.t, in second as any.t) returns any.t
value nothing null
value yes true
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
export countAny
export walk
export sum
export addInt
export popTwice
export sizes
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

QdValueRef Sint(int32_t value) {
  return QdTestForeign(kQdSIntTypeInfo, value);
}

TEST_F(ShimCallTest, DirectCallsMatchTheGeneralCall) {
  struct Case {
    const char *handler;
    QdValueRef (*first)();
    QdValueRef (*second)();
    const char *outcome;  // ending in "..." for the start of it
  };
  const Case cases[] = {
      // An inout count changed where it lies, a bool result copied into its register.
      {"count", [] { return QdTestInt(5); }, QdTestNothing, "[true, 3]"},
      {"count", [] { return QdTestInt(1); }, QdTestNothing, "[false, 0]"},
      // Plain contents another register holds too are copied in and come back as a new value.
      {"countShared", [] { return QdTestInt(5); }, QdTestNothing, "[true, 4, 5]"},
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
      // An in reference borrowed, an inout number moved out of its register and back.
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestReal(2.5); }, "6"},
      {"sum", [] { return QdTestInt(1); }, [] { return QdTestStr("x"); },
       "error: Value is not of correct type for passing as argument - expected type <type: "
       "zortavel.lang.number> for passing to parameter Value of "
       "com.zortavel.arithmetic.QdArithmeticExecAddNumberToNumber @40"},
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
    std::string expected = entry.outcome;
    if (expected.ends_with("..."))
      EXPECT_TRUE(first.starts_with(expected.substr(0, expected.size() - 3))) << first;
    else
      EXPECT_EQ(first, expected);
    for (int run = 1; run < 3; run++)
      EXPECT_EQ(Outcome(entry.handler, entry.first(), entry.second()), first) << "run " << run;
  }
}

// An input held elsewhere is never changed by a call that changes contents where they lie.
TEST_F(ShimCallTest, CallerValuesStayAsTheyWere) {
  Load(kModule);
  QdValueRef count = QdTestForeign(kQdUIntTypeInfo, uint32_t(4));
  QdValueRef list = QdTestList({QdTestInt(1), QdTestInt(2)});
  for (int run = 0; run < 3; run++) {
    ASSERT_TRUE(Call("count", {QdValueRetain(count), QdTestNothing()})) << QdTestCaughtMessage();
    EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(count)), 4u);
    ASSERT_TRUE(Call("popTwice", {QdValueRetain(list), QdTestNothing()})) << QdTestCaughtMessage();
    EXPECT_EQ(QdTestShow(list), "[1, 2]");
  }
  QdValueRelease(count);
  QdValueRelease(list);
}

}  // namespace
