// Calls between bytecode handlers: arguments of the parameters' very types handed over as they
// are give what converted ones give, with the same errors; returned plain values copied into a
// value the result register holds alone leave every other holder alone; out and inout values
// come back; frames deeper than those kept for reuse come and go; a run refuses to nest calls
// without bound.
#include "tests/vm/machine/machine_fixture.h"

namespace {

class InterpreterFramesTest : public VmRunTest {
 protected:
  void SetUp() override {
    Load(R"(module frames.test
dependency __builtin__
import RepeatCounted from __builtin__ handler RepeatCounted
type any.t foreign "0"
type bool.t foreign "8"
type uint.t foreign "10"
type identity.type handler (in value as uint.t) returns uint.t
type step.type handler (inout a as uint.t, out b as uint.t) returns any.t
type run.type handler (in count as uint.t) returns any.t
type loose.type handler (in count as any.t) returns any.t
handler identity identity.type
  return value
end
handler step step.type
  local more as bool.t
  assign b a
  invoke RepeatCounted more a
  return
end
handler viaUInt run.type
  local result as uint.t
  invoke identity result count
  return result
end
handler viaAny loose.type
  local result as uint.t
  invoke identity result count
  return result
end
handler unset run.type
  local result as uint.t
  local missing as uint.t
  invoke identity result missing
  return result
end
handler tooFew run.type
  local result as uint.t
  invoke identity result
  return result
end
handler keep run.type
  local more as bool.t
  local result as uint.t
  local other as uint.t
  local first as any.t
  local list as any.t
  assign other count
  invoke RepeatCounted more count
  assign result other
  invoke identity result count
  assign first result
  invoke RepeatCounted more count
  invoke identity result count
  invoke RepeatCounted more count
  assign-list list other first result count
  return list
end
handler outputs run.type
  local b as uint.t
  local ignored as any.t
  local list as any.t
  invoke step ignored count b
  assign-list list count b
  return list
end
handler down run.type
  local more as bool.t
  local ignored as any.t
  invoke RepeatCounted more count
  jump-if-false more done
  invoke down ignored count
done:
  return count
end
handler forever run.type
  local ignored as any.t
  invoke forever ignored count
  return ignored
end
handler foreverConverting loose.type
  local ignored as any.t
  invoke foreverConverted ignored count
  return ignored
end
handler foreverConverted run.type
  local ignored as any.t
  invoke foreverConverting ignored count
  return ignored
end
export viaUInt
export viaAny
export unset
export tooFew
export keep
export outputs
export down
export forever
export foreverConverting
)");
  }

  QdValueRef UInt(uint32_t count) { return QdTestForeign(kQdUIntTypeInfo, count); }
  // The integers of a list the run returned (its elements are plain numbers).
  std::vector<int32_t> Integers() {
    std::vector<int32_t> integers;
    auto *list = static_cast<QdProperListRef>(result_.get());
    for (uint32_t i = 0; i < QdProperListGetLength(list); i++)
      integers.push_back(QdNumberFetchAsInteger(
          static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, i))));
    return integers;
  }
};

// A uint register hands its value over as it is; an any register's number is converted by the
// general call; both come back as the same count, and what neither takes fails alike.
TEST_F(InterpreterFramesTest, HandedOverAndConvertedArgumentsAgree) {
  const struct {
    const char *handler;
    QdValueRef argument;
    int32_t count;  // -1 for the invalid-argument error
  } cases[] = {
      {"viaUInt", UInt(7), 7},
      {"viaAny", QdTestNumber(7), 7},
      {"viaAny", UInt(7), 7},
      {"viaAny", QdValueRetain(kQdTrue), -1},
  };
  for (const auto &entry : cases) {
    bool called = Call(entry.handler, {entry.argument});
    if (entry.count < 0) {
      EXPECT_FALSE(called);
      EXPECT_NE(QdTestCaughtMessage().find("passing to parameter value of frames.test.identity"),
                std::string::npos);
      continue;
    }
    ASSERT_TRUE(called) << QdTestCaughtMessage();
    ASSERT_EQ(QdValueGetTypeCode(result_.get()), kQdValueTypeCodeForeignValue);
    EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(result_.get())),
              uint32_t(entry.count));
  }
}

TEST_F(InterpreterFramesTest, UnassignedArgumentsAndMissingOnesFail) {
  EXPECT_FALSE(Call("unset", {UInt(1)}));
  EXPECT_EQ(QdTestCaughtMessage(),
            "Variables must be assigned before being used - variable missing in frames.test.unset");
  EXPECT_FALSE(Call("tooFew", {UInt(1)}));
  EXPECT_EQ(QdTestCaughtMessage(),
            "Wrong number of arguments passed to handler frames.test.identity");
}

// The first call returns into a register that shares its value with another, which keeps 5;
// the second returns into the value the result register then holds alone, and the count,
// changed where it lies after, does not take the result with it.
TEST_F(InterpreterFramesTest, ReturnedValuesLeaveOtherHoldersAlone) {
  QdValueRef argument = UInt(5);
  ASSERT_TRUE(Call("keep", {QdValueRetain(argument)})) << QdTestCaughtMessage();
  EXPECT_EQ(Integers(), (std::vector<int32_t>{5, 4, 3, 2}));
  EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(argument)), 5u);
  QdValueRelease(argument);
}

TEST_F(InterpreterFramesTest, OutAndInOutValuesComeBack) {
  ASSERT_TRUE(Call("outputs", {UInt(5)})) << QdTestCaughtMessage();
  EXPECT_EQ(Integers(), (std::vector<int32_t>{4, 5}));
}

// A hundred nested frames outnumber those kept for reuse; a second run takes the kept ones.
TEST_F(InterpreterFramesTest, DeepRecursionReturnsThroughEveryFrame) {
  for (int run = 0; run < 2; run++) {
    ASSERT_TRUE(Call("down", {UInt(100)})) << QdTestCaughtMessage();
    EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(result_.get())), 99u);
  }
}

// Calls that never return fail at the depth limit, by either way of pushing a frame, instead of
// taking memory until the process dies; frames that returned no longer count.
TEST_F(InterpreterFramesTest, EndlessRecursionFailsAtTheDepthLimit) {
  for (const char *handler : {"forever", "foreverConverting"}) {
    EXPECT_FALSE(Call(handler, {UInt(1)})) << handler;
    EXPECT_EQ(QdTestCaughtMessage(), "handler calls nested too deeply") << handler;
  }
  ASSERT_TRUE(Call("down", {UInt(kQdScriptMaxFrameDepth)})) << QdTestCaughtMessage();
  EXPECT_FALSE(Call("down", {UInt(kQdScriptMaxFrameDepth + 1)}));
  EXPECT_EQ(QdTestCaughtMessage(), "handler calls nested too deeply");
  ASSERT_TRUE(Call("down", {UInt(kQdScriptMaxFrameDepth)})) << QdTestCaughtMessage();
}

}  // namespace
