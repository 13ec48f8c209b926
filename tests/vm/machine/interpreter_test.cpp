// The interpreter through modules the builder assembles: loops over the builtin counted repeat
// calling C functions, conditions on foreign booleans, calls between handlers with out
// parameters, backtraces of failures, lists, arrays, groups and handler values.
#include "tests/vm/machine/machine_fixture.h"

namespace {

// Runs the bytecode interpreter on modules written as text: Load assembles, binds and instantiates
// one, then handlers are called through the instance and the test looks at the result or the
// error. Call drops the previous result and releases the arguments it is given, so those must be
// owned references. A failed call leaves an error pending, which the test takes with
// QdTestCaughtMessage or QdErrorCatch because TearDown expects none. In the module text an invoke
// names its result register first and then the arguments.
class InterpreterTest : public VmRunTest {};

// The type code tells only that the value is foreign, not which foreign type it has, so the caller
// must know from the handler's signature that the contents are a double.
double DoubleOf(QdValueRef value) {
  EXPECT_EQ(QdValueGetTypeCode(value), kQdValueTypeCodeForeignValue);
  return *static_cast<double *>(QdForeignValueGetContentsPtr(value));
}

// A handler value from outside the machine that counts its calls.
uint32_t gTicks = 0;
// Gives back a retained null because the receiver of a result owns it and will release it.
// Returning true reports success; the context and the arguments are ignored.
bool Tick(void *, QdValueRef *, uint32_t, QdValueRef *r_result) {
  gTicks++;
  *r_result = QdValueRetain(kQdNull);
  return true;
}
const QdHandlerCallbacks kTickCallbacks = {0, nullptr, Tick, nullptr, nullptr};

// The reference returned belongs to the caller. The test passes it straight to Call, which
// releases it after the run, while the type is released when this scope ends.
QdValueRef CreateTicker() {
  QdAutoRef<QdTypeInfoRef> type;
  // No parameters and a result of any type match "invoke-value tick ignored", which names a result
  // register and no arguments.
  EXPECT_TRUE(QdHandlerTypeInfoCreate(nullptr, 0, kQdAnyTypeInfo, &type));
  QdHandlerRef handler = nullptr;
  EXPECT_TRUE(QdHandlerCreate(type, &kTickCallbacks, nullptr, &handler));
  return handler;
}

// RepeatCounted takes count in and out and answers in more whether to go round again. With count
// starting at 3, three answers let the body run and the fourth leaves through jump-if-false. The
// constants 3 and 0 are plain numbers stored into uint.t and double.t registers, so the C
// functions receive C values.
TEST_F(InterpreterTest, CountedRepeatCallsCosineThreeTimes) {
  Load(R"(module loop.test
dependency __builtin__
import RepeatCounted from __builtin__ handler RepeatCounted
type any.t foreign "0"
type bool.t foreign "8"
type uint.t foreign "10"
type double.t foreign "12"
type cos.type foreign-handler (in x as double.t) returns double.t
type run.type handler (in tick as any.t) returns double.t
value three 3
value zero 0
foreign-handler cos cos.type "c:libm.so.6>cos"
handler run run.type
  local count as uint.t
  local more as bool.t
  local x as double.t
  local y as double.t
  local ignored as any.t
  assign-constant count three
  assign-constant x zero
top:
  invoke RepeatCounted more count
  jump-if-false more done
  invoke cos y x
  invoke-value tick ignored
  jump top
done:
  return y
end
export run
)");
  // The counter outlives a test, so it starts from zero here and not from what an earlier run
  // left.
  gTicks = 0;
  ASSERT_TRUE(Call("run", {CreateTicker()})) << QdTestCaughtMessage();
  // The ticker is invoked once in each pass, right after cos, so its count is the number of
  // passes.
  EXPECT_EQ(gTicks, 3u);
  // x stays 0 throughout and the cosine of 0 is exactly 1, so comparing doubles for equality is
  // fine here.
  EXPECT_EQ(DoubleOf(result_), 1.0);
}

// A C bool byte of 2 is neither false nor true, so neither jump is taken.
TEST_F(InterpreterTest, ForeignBoolOfTwoTakesNeitherJump) {
  // Both jumps in test lead to the same label, so "fell through" can come back only when neither
  // was taken. In plain the jump's target is the next instruction, so the outcome depends solely
  // on whether the value is accepted as a condition.
  Load(R"(module condition.test
type any.t foreign "0"
type bool.t foreign "8"
type test.type handler (in flag as bool.t) returns any.t
type plain.type handler (in flag as any.t) returns any.t
value fell "fell through"
value jumped "jumped"
handler test test.type
  local text as any.t
  jump-if-false flag away
  jump-if-true flag away
  assign-constant text fell
  return text
away:
  assign-constant text jumped
  return text
end
handler plain plain.type
  jump-if-false flag away2
away2:
  return flag
end
export test
export plain
)");
  // Byte 0 takes the first jump; 1 passes it and takes the second; 2 passes both and reaches the
  // constant "fell through".
  const struct {
    uint8_t byte;
    const char *expected;
  } cases[] = {{0, "jumped"}, {1, "jumped"}, {2, "fell through"}};
  for (const auto &entry : cases) {
    // The contents are given as a uint8_t, not a bool: converting 2 to bool would make it 1 and
    // the third case would be lost.
    ASSERT_TRUE(Call("test", {QdTestForeign(kQdBoolTypeInfo, entry.byte)}))
        << QdTestCaughtMessage();
    EXPECT_EQ(QdTestText(static_cast<QdStringRef>(result_.get())), entry.expected);
  }
  // The parameter of plain is any.t, so the string gets past the argument check and it is the jump
  // that must refuse it.
  EXPECT_FALSE(Call("plain", {QdValueRetain(kQdEmptyString)}));
  EXPECT_EQ(QdTestCaughtMessage(), "Value is not a boolean");
}

// A builtin bool's byte is read in place by the jumps, the boolean constants the general way,
// and both agree: 0 and false take jump-if-false only, 1 and true jump-if-true only, any other
// byte neither.
TEST_F(InterpreterTest, JumpsReadBoolBytesAndBooleansAlike) {
  // The same instructions serve byte and plain, so the two differ in nothing but the type of flag.
  // The text carries its own "end", and its labels can appear twice in the module because they
  // belong to the handler around them.
  std::string body = R"(
  local text as any.t
  jump-if-false flag isfalse
  jump-if-true flag istrue
  assign-constant text neither
  return text
isfalse:
  assign-constant text no
  return text
istrue:
  assign-constant text yes
  return text
end
)";
  // The loop handler goes forwards to done, back to top, and with a true flag forwards again to
  // finish, so a wrong offset in either direction would miss the text "true".
  Load((R"(module jumps.test
type any.t foreign "0"
type bool.t foreign "8"
type byte.type handler (in flag as bool.t) returns any.t
type plain.type handler (in flag as any.t) returns any.t
value neither "neither"
value no "false"
value yes "true"
handler byte byte.type)" +
        body + "handler plain plain.type" + body + R"(handler loop byte.type
  local text as any.t
  jump done
top:
  jump-if-true flag finish
  assign-constant text neither
  return text
done:
  jump top
finish:
  assign-constant text yes
  return text
end
export byte
export plain
export loop
)")
           .c_str());
  // The flags are owned references made when the table is built. Call releases the one it is
  // given, so an entry can be run once.
  const struct {
    const char *handler;
    QdValueRef flag;
    const char *expected;
  } cases[] = {
      {"byte", QdTestForeign(kQdBoolTypeInfo, uint8_t{0}), "false"},
      {"byte", QdTestForeign(kQdBoolTypeInfo, uint8_t{1}), "true"},
      {"byte", QdTestForeign(kQdBoolTypeInfo, uint8_t{2}), "neither"},
      {"byte", QdTestForeign(kQdBoolTypeInfo, uint8_t{255}), "neither"},
      {"plain", QdValueRetain(kQdFalse), "false"},
      {"plain", QdValueRetain(kQdTrue), "true"},
      // Jumps forwards and backwards land on their targets.
      {"loop", QdTestForeign(kQdBoolTypeInfo, uint8_t{1}), "true"},
  };
  for (const auto &entry : cases) {
    ASSERT_TRUE(Call(entry.handler, {entry.flag})) << QdTestCaughtMessage();
    EXPECT_EQ(QdTestText(static_cast<QdStringRef>(result_.get())), entry.expected) << entry.handler;
  }
  // The number 1 is not taken for true: a condition must be a boolean constant or a builtin bool.
  EXPECT_FALSE(Call("plain", {QdTestNumber(1)}));
  EXPECT_EQ(QdTestCaughtMessage(), "Value is not a boolean");
}

// The handler set assigns y only when its second argument is not false. Both outer handlers pass
// their own value register for y and differ in the flag: outer takes the assignment, outerUnset
// jumps over it and reaches the return with y still unset.
constexpr const char *kOutModule = R"(module out.test
type any.t foreign "0"
type set.type handler (out y as any.t, in assign as any.t) returns any.t
type outer.type handler () returns any.t
value yes true
value no false
value text "set"
handler set set.type
  jump-if-false assign skip
  assign-constant y text
skip:
  return
end
handler outer outer.type
  local value as any.t
  local flag as any.t
  local ignored as any.t
  assign-constant flag yes
  invoke set ignored value flag
  return value
end
handler outerUnset outer.type
  local value as any.t
  local flag as any.t
  local ignored as any.t
  assign-constant flag no
  invoke set ignored value flag
  return value
end
export set
export outer
export outerUnset
)";

// The out parameter is tried along two paths: outer invokes set from a running frame, and then the
// test calls set itself, which makes it the first frame and sends y back through the argument
// array.
TEST_F(InterpreterTest, OutParameterComesBackToTheCallerAndTheFirstFrame) {
  Load(kOutModule);
  ASSERT_TRUE(Call("outer")) << QdTestCaughtMessage();
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(result_.get())), "set");
  // Slot 0 is the out parameter and has nothing to pass in, so it starts as null. kQdTrue is not
  // retained, since this call goes around the fixture's Call and nothing releases the arguments
  // afterwards.
  std::vector<QdValueRef> arguments = {nullptr, kQdTrue};
  QdValueRef result = nullptr;
  ASSERT_TRUE(QdScriptInstanceCallHandler(instance_, QdNAME("set"), arguments.data(), 2, &result));
  // A bare return gives the null value, which is an object and not a null pointer.
  EXPECT_EQ(result, kQdNull);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(arguments[0])), "set");
  // After a successful call the caller owns both the value written into the out slot and the
  // result.
  QdValueRelease(arguments[0]);
  QdValueRelease(result);
}

// A false flag makes set skip its assignment, so the bare return finds y unset and the call must
// fail instead of handing back an empty slot.
TEST_F(InterpreterTest, ReturningBeforeAssigningAnOutParameterFails) {
  Load(kOutModule);
  std::vector<QdValueRef> arguments = {nullptr, kQdFalse};
  QdValueRef result = nullptr;
  EXPECT_FALSE(QdScriptInstanceCallHandler(instance_, QdNAME("set"), arguments.data(), 2, &result));
  // A failed call leaves the result and the out slot null, so there is nothing to release here.
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(arguments[0], nullptr);
  EXPECT_EQ(QdTestCaughtMessage(),
            "Variables must be assigned before being used - variable y in out.test.set");
  // The same from a frame the run pushed.
  EXPECT_FALSE(Call("outerUnset"));
  // The message names set and not outerUnset, because the return that fails runs in the callee's
  // frame.
  EXPECT_EQ(QdTestCaughtMessage(),
            "Variables must be assigned before being used - variable y in out.test.set");
}

// A frame is reported at the line in force at its invoke. In first that is 11, not the 10 before
// it or the 12 after it; second is at 20, and third is at 31, where Throw is called.
TEST_F(InterpreterTest, FailureThreeFramesDeepHasThreeBacktraceEntries) {
  Load(R"(module trace.test
dependency __builtin__
import Throw from __builtin__ handler Throw
type any.t foreign "0"
type call.type handler () returns any.t
value reason "deep failure"
handler first call.type
  source first.qdx
  local ignored as any.t
  line 10
  reset ignored
  line 11
  invoke second ignored
  line 12
  return ignored
end
handler second call.type
  source second.qdx
  local ignored as any.t
  line 20
  invoke third ignored
  return ignored
end
handler third call.type
  source third.qdx
  local reason as any.t
  local ignored as any.t
  line 30
  assign-constant reason reason
  line 31
  invoke Throw ignored reason
  line 32
  return ignored
end
export first
)");
  EXPECT_FALSE(Call("first"));
  // Catching the error takes it out of the pending state and gives the test a reference to it, so
  // the backtrace can be read as well as the message.
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "deep failure");
  // The loop below reads levels 0 to 2, so a shallower backtrace has to stop the test here.
  ASSERT_EQ(QdErrorGetDepth(error), 3u);
  // Level 0 is the innermost frame, so the order runs from the handler that threw out to the one
  // the test called.
  const struct {
    const char *file;
    uint32_t line;
  } expected[] = {{"third.qdx", 31}, {"second.qdx", 20}, {"first.qdx", 11}};
  for (uint32_t level = 0; level < 3; level++) {
    QdValueRef file = QdErrorGetTargetAtLevel(error, level);
    EXPECT_EQ(QdTestText(static_cast<QdStringRef>(file)), expected[level].file);
    EXPECT_EQ(QdErrorGetRowAtLevel(error, level), expected[level].line);
    // The descriptions set lines but no columns, and such positions report column 1.
    EXPECT_EQ(QdErrorGetColumnAtLevel(error, level), 1u);
  }
}

// A handler's lines come from its own positions only: one without any adds no entry, however
// many positions the handlers around it have.
TEST_F(InterpreterTest, BacktraceTakesLinesOnlyFromTheFailingHandler) {
  Load(R"(module lines.test
dependency __builtin__
import Throw from __builtin__ handler Throw
type any.t foreign "0"
type call.type handler () returns any.t
value reason "no lines here"
handler before call.type
  source before.qdx
  local ignored as any.t
  line 5
  invoke bare ignored
  line 6
  return ignored
end
handler bare call.type
  local reason as any.t
  local ignored as any.t
  assign-constant reason reason
  invoke Throw ignored reason
  return ignored
end
handler after call.type
  source after.qdx
  local ignored as any.t
  line 40
  return ignored
end
export before
)");
  EXPECT_FALSE(Call("before"));
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdTestText(QdErrorGetMessage(error)), "no lines here");
  // Two handlers were running, bare and before, yet there is one entry, since bare has no position
  // to report.
  ASSERT_EQ(QdErrorGetDepth(error), 1u);
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(QdErrorGetTargetAtLevel(error, 0))), "before.qdx");
  EXPECT_EQ(QdErrorGetRowAtLevel(error, 0), 5u);
}

// A return that fails is placed at its own line: one before an out parameter is set fails in
// the callee's frame; a result the caller's register refuses fails in the caller's, at the call.
TEST_F(InterpreterTest, FailedReturnsNameTheirLines) {
  // The text that give returns fits its own result type any.t, so the return is sound on the
  // callee's side. It is register n of storesText, a number.t, that cannot take it.
  Load(R"(module returns.test
type any.t foreign "0"
type number.t foreign "3"
type unset.type handler (out y as any.t) returns any.t
type call.type handler () returns any.t
value text "text"
handler unset unset.type
  source unset.qdx
  line 7
  return
end
handler give call.type
  source give.qdx
  local t as any.t
  line 3
  assign-constant t text
  return t
end
handler callsUnset call.type
  source outer.qdx
  local y as any.t
  local ignored as any.t
  line 1
  invoke unset ignored y
  line 2
  return ignored
end
handler storesText call.type
  source outer.qdx
  local n as number.t
  line 4
  invoke give n
  line 5
  return n
end
export callsUnset
export storesText
)");
  const struct {
    const char *handler;
    const char *message;
    std::vector<std::pair<std::string, uint32_t>> entries;
  } cases[] = {
      {"callsUnset", "variable y in returns.test.unset", {{"unset.qdx", 7}, {"outer.qdx", 1}}},
      {"storesText", "assigning to variable n in returns.test.storesText", {{"outer.qdx", 4}}},
  };
  for (const auto &entry : cases) {
    EXPECT_FALSE(Call(entry.handler));
    QdAutoRef<QdErrorRef> error;
    ASSERT_TRUE(QdErrorCatch(&error));
    // The expected text is a part of the message, so it is searched for and not compared whole.
    EXPECT_NE(QdTestText(QdErrorGetMessage(error)).find(entry.message), std::string::npos)
        << QdTestText(QdErrorGetMessage(error));
    // Stops the test before the loop could ask for levels the error does not have.
    ASSERT_EQ(QdErrorGetDepth(error), entry.entries.size()) << entry.handler;
    for (uint32_t level = 0; level < entry.entries.size(); level++) {
      EXPECT_EQ(QdTestText(static_cast<QdStringRef>(QdErrorGetTargetAtLevel(error, level))),
                entry.entries[level].first);
      EXPECT_EQ(QdErrorGetRowAtLevel(error, level), entry.entries[level].second);
    }
  }
}

// Goes through the places where a value meets a declared type: a parameter on entry, the result on
// return and a store into a local. The message tells which of them refused, so each check looks
// for its own wording.
TEST_F(InterpreterTest, StoresCheckTypesAndArgumentCounts) {
  Load(R"(module types.test
type any.t foreign "0"
type number.t foreign "3"
type string.t foreign "4"
type take.type handler (in n as number.t) returns string.t
type pass.type handler (in value as any.t) returns any.t
handler take take.type
  return
end
handler pass pass.type
  local ignored as any.t
  invoke take ignored value
  return ignored
end
handler badLocal pass.type
  local n as number.t
  assign n value
  return n
end
export take
export pass
export badLocal
)");
  EXPECT_FALSE(Call("take", {QdValueRetain(kQdTrue)}));
  EXPECT_NE(QdTestCaughtMessage().find("passing to parameter n of types.test.take"),
            std::string::npos);
  // The number of arguments has a message of its own, without a parameter name.
  EXPECT_FALSE(Call("take", {}));
  EXPECT_EQ(QdTestCaughtMessage(), "Wrong number of arguments passed to handler types.test.take");
  // The callee's return of nothing does not conform to a string.
  EXPECT_FALSE(Call("pass", {QdValueRetain(kQdOne)}));
  EXPECT_NE(QdTestCaughtMessage().find("when returning from types.test.take"), std::string::npos);
  // The string enters through an any.t parameter, so the refusal comes from the assign into the
  // number.t local.
  EXPECT_FALSE(Call("badLocal", {QdValueRetain(kQdEmptyString)}));
  EXPECT_NE(QdTestCaughtMessage().find("assigning to variable n in types.test.badLocal"),
            std::string::npos);
}

// Typed stores through a module's own alias of number and through optional types take values
// of the type (and the null value where optional) and refuse everything else, however often
// the same store runs.
TEST_F(InterpreterTest, AliasedAndOptionalStoresTakeOnlyTheirValues) {
  // In each handler the parameter and the local have the same type, so a value the parameter
  // accepts must also pass the assign, and a refused one does not get that far.
  Load(R"(module stores.test
type any.t foreign "0"
type number.f foreign "3"
type pointer.t foreign "13"
typedef num number.f
type num.t defined num
type onum.t optional num.t
type opointer.t optional pointer.t
type num.type handler (in value as num.t) returns any.t
type onum.type handler (in value as onum.t) returns any.t
type opointer.type handler (in value as opointer.t) returns opointer.t
handler number num.type
  local copy as num.t
  assign copy value
  return copy
end
handler maybeNumber onum.type
  local copy as onum.t
  assign copy value
  return copy
end
handler maybePointer opointer.type
  local copy as opointer.t
  assign copy value
  return copy
end
export number
export maybeNumber
export maybePointer
)");
  static const char kText[] = "x";
  struct Case {
    const char *handler;
    // Borrowed, not owned; null stands for a foreign pointer made freshly for the case.
    QdValueRef argument;
    bool taken;
  };
  // Good and bad values alternate through the same handler: number gets 1, then null and true,
  // then 1 again. A check that carried over the outcome of an earlier run would give a wrong
  // answer in one of these.
  const Case cases[] = {
      {"number", kQdOne, true},
      {"number", kQdNull, false},
      {"number", kQdTrue, false},
      {"number", kQdOne, true},
      {"maybeNumber", kQdNull, true},
      {"maybeNumber", kQdOne, true},
      {"maybeNumber", kQdEmptyString, false},
      {"maybePointer", kQdNull, true},
      {"maybePointer", nullptr, true},  // a foreign pointer
      {"maybePointer", kQdOne, false},
      {"maybePointer", kQdNull, true},
  };
  for (const Case &entry : cases) {
    // Call releases its argument, so a shared constant is retained first, while the new foreign
    // value is simply handed over. The array decays to a pointer here, so the value holds the
    // address of the text and not its characters.
    QdValueRef argument = entry.argument != nullptr ? QdValueRetain(entry.argument)
                                                    : QdTestForeign(kQdPointerTypeInfo, kText);
    bool called = Call(entry.handler, {argument});
    EXPECT_EQ(called, entry.taken) << entry.handler;
    if (!called) {
      std::string message = QdTestCaughtMessage();
      // Refusals must come from the parameter, before the assign in the body is reached.
      EXPECT_NE(message.find("passing to parameter value"), std::string::npos)
          << entry.handler << ": " << message;
      continue;
    }
    // An accepted constant must come back as the same object, not as an equal copy. The foreign
    // pointer has no constant in the table to compare with.
    if (entry.argument != nullptr) EXPECT_EQ(result_.get(), entry.argument) << entry.handler;
  }
}

TEST_F(InterpreterTest, ListsArraysAndModuleVariables) {
  // assign-array takes a key and a value by turns after its target, so "made name second first
  // first" puts second under "Size" and first under its own text. keep writes the module variable
  // and reads it back through another register.
  Load(R"(module values.test
type any.t foreign "0"
type number.t foreign "3"
type make.type handler (in first as any.t, in second as any.t) returns any.t
value key "Size"
variable total number.t
handler list make.type
  local made as any.t
  assign-list made first second
  return made
end
handler array make.type
  local made as any.t
  local name as any.t
  assign-constant name key
  assign-array made name second first first
  return made
end
handler keep make.type
  local read as any.t
  store first total
  fetch read total
  return read
end
export list
export array
export keep
)");
  ASSERT_TRUE(Call("list", {QdValueRetain(kQdOne), QdValueRetain(kQdTrue)}));
  ASSERT_EQ(QdValueGetTypeCode(result_), kQdValueTypeCodeProperList);
  EXPECT_EQ(QdProperListGetLength(static_cast<QdProperListRef>(result_.get())), 2u);
  ASSERT_TRUE(Call("array", {QdTestString("label").take(), QdValueRetain(kQdOne)}))
      << QdTestCaughtMessage();
  QdValueRef size;
  // The key was stored as "Size" and is asked for as "size", so this lookup has to disregard case.
  // The value found is not released here; the array in result_ keeps it.
  ASSERT_TRUE(
      QdArrayFetchValue(static_cast<QdArrayRef>(result_.get()), false, QdNAME("size"), &size));
  // Getting 1, the second argument, shows which operand went with the key; the first was "label".
  EXPECT_EQ(size, kQdOne);
  // A key that is a name, not a string, is refused.
  EXPECT_FALSE(Call("array", {QdValueRetain(QdNAME("key")), QdValueRetain(kQdOne)}));
  EXPECT_EQ(QdTestCaughtMessage(), "Value is not a string");
  // keep does not use its second argument, but the shared type make.type has two parameters, so
  // both must be given.
  ASSERT_TRUE(Call("keep", {QdValueRetain(kQdOne), QdValueRetain(kQdNull)}));
  EXPECT_EQ(result_.get(), kQdOne);
  EXPECT_FALSE(Call("keep", {QdValueRetain(kQdTrue), QdValueRetain(kQdNull)}));
  // first is any.t and lets true in; the number.t of the module variable is what refuses it.
  EXPECT_NE(QdTestCaughtMessage().find("assigning to variable total in values.test"),
            std::string::npos);
}

// The choice goes by the value at run time, as both callers hold it in an any.t register. true
// fits onAny and onBoolean and the narrower one wins; 1 fits onAny alone. The members of tied have
// the same type, so neither is cheaper and the call fails.
TEST_F(InterpreterTest, GroupsPickTheCheapestHandlerAndRefuseTies) {
  Load(R"(module group.test
type any.t foreign "0"
type boolean.t foreign "2"
type string.t foreign "4"
type any.type handler (in value as any.t) returns any.t
type boolean.type handler (in value as boolean.t) returns any.t
type string.type handler (in value as string.t) returns any.t
value anyText "any"
value booleanText "boolean"
handler onAny any.type
  local text as any.t
  assign-constant text anyText
  return text
end
handler onBoolean boolean.type
  local text as any.t
  assign-constant text booleanText
  return text
end
handler onAnyAgain any.type
  return
end
group pick onAny onBoolean
group tied onAny onAnyAgain
handler callPick any.type
  local result as any.t
  invoke pick result value
  return result
end
handler callTied any.type
  local result as any.t
  invoke tied result value
  return result
end
export callPick
export callTied
)");
  ASSERT_TRUE(Call("callPick", {QdValueRetain(kQdTrue)})) << QdTestCaughtMessage();
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(result_.get())), "boolean");
  ASSERT_TRUE(Call("callPick", {QdValueRetain(kQdOne)})) << QdTestCaughtMessage();
  EXPECT_EQ(QdTestText(static_cast<QdStringRef>(result_.get())), "any");
  EXPECT_FALSE(Call("callTied", {QdValueRetain(kQdOne)}));
  // The message lists the candidates in the order the group names them.
  EXPECT_NE(QdTestCaughtMessage().find("possible handlers (onAny,onAnyAgain)"), std::string::npos);
}

// Fetching a handler by name puts a handler value into a register, which invoke-value then calls.
// identity is not exported, yet code in its own module can fetch it. notHandler uses its argument
// as the target, so a boolean arrives where a handler is needed.
TEST_F(InterpreterTest, HandlerValuesAreFetchedAndInvoked) {
  Load(R"(module values.test
type any.t foreign "0"
type one.type handler (in value as any.t) returns any.t
handler identity one.type
  return value
end
handler through one.type
  local target as any.t
  local result as any.t
  fetch target identity
  invoke-value target result value
  return result
end
handler notHandler one.type
  local result as any.t
  invoke-value value result value
  return result
end
export through
export notHandler
)");
  ASSERT_TRUE(Call("through", {QdValueRetain(kQdTrue)})) << QdTestCaughtMessage();
  EXPECT_EQ(result_.get(), kQdTrue);
  EXPECT_FALSE(Call("notHandler", {QdValueRetain(kQdTrue)}));
  EXPECT_EQ(QdTestCaughtMessage(), "Value is not a handler");
}

}  // namespace
