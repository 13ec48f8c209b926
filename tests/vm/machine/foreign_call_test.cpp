// Foreign calls through libffi and the builtin shims: variadic arguments promoted as C
// promotes them, the limit of the invocation record, out parameters of foreign types, results
// of nothing, and errors the native code raises.
#include <string.h>

#include "tests/vm/machine/machine_fixture.h"

namespace {

class ForeignCallTest : public VmRunTest {
 protected:
  void SetUp() override {
    Load(R"(module variadic.test
dependency __builtin__
import RepeatCounted from __builtin__ handler RepeatCounted
type any.t foreign "0"
type undefined.t foreign "1"
type bool.t foreign "8"
type uint.t foreign "10"
type float.t foreign "11"
type pointer.t foreign "13"
type sprintf.type foreign-handler (in buffer as pointer.t, in format as pointer.t, variadic rest as any.t) returns undefined.t
type run.type handler (in buffer as pointer.t, in format as pointer.t, in x as float.t) returns any.t
type show.type handler (in buffer as pointer.t, in format as pointer.t, in x as any.t) returns any.t
type many.type handler (in buffer as pointer.t) returns any.t
type count.type handler (in count as uint.t) returns any.t
type any.type handler (in count as any.t) returns any.t
type missing.type foreign-handler () returns undefined.t
foreign-handler sprintf sprintf.type "c:libc.so.6>sprintf"
foreign-handler missing missing.type "c:libc.so.6>QdNoSuchFunctionAnywhere"
handler run run.type
  local ignored as any.t
  invoke sprintf ignored buffer format x
  return ignored
end
handler show show.type
  local ignored as any.t
  invoke sprintf ignored buffer format x
  return ignored
end
handler many many.type
  local ignored as any.t
  invoke sprintf ignored buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer buffer
  return ignored
end
handler step count.type
  local more as bool.t
  local pair as any.t
  invoke RepeatCounted more count
  assign-list pair more count
  return pair
end
handler twice count.type
  local more as bool.t
  local pair as any.t
  invoke RepeatCounted more count
  invoke RepeatCounted more count
  assign-list pair more count
  return pair
end
handler keepCopy count.type
  local more as bool.t
  local copy as uint.t
  local pair as any.t
  invoke RepeatCounted more count
  assign copy count
  invoke RepeatCounted more count
  assign-list pair copy count
  return pair
end
handler keepFlag count.type
  local more as bool.t
  local flag as bool.t
  local pair as any.t
  invoke RepeatCounted more count
  assign flag more
  invoke RepeatCounted more count
  assign-list pair flag more
  return pair
end
handler countAny any.type
  local more as bool.t
  invoke RepeatCounted more count
  return count
end
handler countUnset many.type
  local more as bool.t
  local unset as uint.t
  invoke RepeatCounted more unset
  return more
end
handler callMissing many.type
  local ignored as any.t
  invoke missing ignored
  return ignored
end
handler fetchMissing many.type
  local value as any.t
  fetch value missing
  return value
end
export run
export show
export many
export step
export twice
export keepCopy
export keepFlag
export countAny
export countUnset
export callMissing
export fetchMissing
)");
  }

  QdValueRef Pointer(const void *pointer) { return QdTestForeign(kQdPointerTypeInfo, pointer); }
  char buffer_[64] = {};
};

TEST_F(ForeignCallTest, VariadicFloatIsPromotedToDouble) {
  static const char kFormat[] = "%.2f";
  ASSERT_TRUE(
      Call("run", {Pointer(buffer_), Pointer(kFormat), QdTestForeign(kQdFloatTypeInfo, 1.5f)}))
      << QdTestCaughtMessage();
  EXPECT_STREQ(buffer_, "1.50");
  // Nothing returned gives the null value.
  EXPECT_EQ(result_.get(), kQdNull);
  // A value that is not foreign goes as a value reference; a number is not a pointer.
  static const char kPointerFormat[] = "%p";
  ASSERT_TRUE(Call("show", {Pointer(buffer_), Pointer(kPointerFormat), QdValueRetain(kQdNull)}))
      << QdTestCaughtMessage();
  EXPECT_NE(strlen(buffer_), 0u);
}

TEST_F(ForeignCallTest, ThirtyThreeArgumentsFailWithOutOfMemory) {
  EXPECT_FALSE(Call("many", {Pointer(buffer_)}));
  QdAutoRef<QdErrorRef> error;
  ASSERT_TRUE(QdErrorCatch(&error));
  EXPECT_EQ(QdValueGetTypeInfo(error), kQdOutOfMemoryErrorTypeInfo);
  EXPECT_STREQ(buffer_, "");
}

// The inout count comes back as a new foreign value, decreased, and the result as a bool.
TEST_F(ForeignCallTest, InOutForeignIntegerComesBackIntoItsRegister) {
  ASSERT_TRUE(Call("step", {QdTestForeign(kQdUIntTypeInfo, uint32_t(2))})) << QdTestCaughtMessage();
  auto *pair = static_cast<QdProperListRef>(result_.get());
  ASSERT_EQ(QdProperListGetLength(pair), 2u);
  // List elements are bridged into plain values.
  EXPECT_EQ(QdProperListFetchElementAtIndex(pair, 0), kQdTrue);
  QdValueRef count = QdProperListFetchElementAtIndex(pair, 1);
  ASSERT_EQ(QdValueGetTypeCode(count), kQdValueTypeCodeNumber);
  EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(count)), 1);
  ASSERT_TRUE(Call("step", {QdTestForeign(kQdUIntTypeInfo, uint32_t(0))}));
  EXPECT_EQ(QdProperListFetchElementAtIndex(static_cast<QdProperListRef>(result_.get()), 0),
            kQdFalse);
  // The second call finds the count held by its register alone and changes it there.
  for (uint32_t start : {5u, 1u}) {
    QdValueRef argument = QdTestForeign(kQdUIntTypeInfo, start);
    ASSERT_TRUE(Call("twice", {QdValueRetain(argument)})) << QdTestCaughtMessage();
    pair = static_cast<QdProperListRef>(result_.get());
    EXPECT_EQ(QdProperListFetchElementAtIndex(pair, 0), start > 1 ? kQdTrue : kQdFalse);
    EXPECT_EQ(
        QdNumberFetchAsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(pair, 1))),
        start > 1 ? int32_t(start) - 2 : 0);
    // The caller's value is not the one changed.
    EXPECT_EQ(*static_cast<uint32_t *>(QdForeignValueGetContentsPtr(argument)), start);
    QdValueRelease(argument);
  }
}

// An output goes into its register's own value only while nothing else holds that value.
TEST_F(ForeignCallTest, OutputLeavesAValueHeldElsewhereAlone) {
  ASSERT_TRUE(Call("keepCopy", {QdTestForeign(kQdUIntTypeInfo, uint32_t(5))}))
      << QdTestCaughtMessage();
  auto *pair = static_cast<QdProperListRef>(result_.get());
  ASSERT_EQ(QdProperListGetLength(pair), 2u);
  EXPECT_EQ(
      QdNumberFetchAsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(pair, 0))),
      4);
  EXPECT_EQ(
      QdNumberFetchAsInteger(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(pair, 1))),
      3);
}

// A result goes into its register's own value only while nothing else holds that value: the
// flag copied after the first call keeps true when the second call answers false.
TEST_F(ForeignCallTest, ResultLeavesAValueHeldElsewhereAlone) {
  ASSERT_TRUE(Call("keepFlag", {QdTestForeign(kQdUIntTypeInfo, uint32_t(1))}))
      << QdTestCaughtMessage();
  auto *pair = static_cast<QdProperListRef>(result_.get());
  ASSERT_EQ(QdProperListGetLength(pair), 2u);
  EXPECT_EQ(QdProperListFetchElementAtIndex(pair, 0), kQdTrue);
  EXPECT_EQ(QdProperListFetchElementAtIndex(pair, 1), kQdFalse);
}

// Later calls of a handler reuse what its first call worked out, yet each still converts what
// its registers hold and refuses what does not convert, whatever earlier calls passed.
TEST_F(ForeignCallTest, RepeatedCallsConvertAndRefuseEachTime) {
  struct Case {
    QdValueRef argument;
    // The count that comes back; -1 for the invalid-argument error, -2 for the export error
    // of a number the count cannot hold.
    int32_t count;
  };
  QdNumberRef three, one, negative;
  ASSERT_TRUE(QdNumberCreateWithInteger(3, &three));
  ASSERT_TRUE(QdNumberCreateWithInteger(1, &one));
  ASSERT_TRUE(QdNumberCreateWithInteger(-5, &negative));
  const Case cases[] = {
      {QdTestForeign(kQdUIntTypeInfo, uint32_t(7)), 6},
      {three, 2},
      {QdValueRetain(kQdTrue), -1},
      {negative, -2},
      {one, 0},
  };
  for (const Case &entry : cases) {
    bool called = Call("countAny", {entry.argument});
    if (entry.count == -2) {
      EXPECT_FALSE(called);
      QdAutoRef<QdErrorRef> error;
      ASSERT_TRUE(QdErrorCatch(&error));
      EXPECT_EQ(QdValueGetTypeInfo(error), kQdForeignExportErrorTypeInfo);
      continue;
    }
    if (entry.count < 0) {
      EXPECT_FALSE(called);
      QdAutoRef<QdErrorRef> error;
      ASSERT_TRUE(QdErrorCatch(&error));
      EXPECT_EQ(QdValueGetTypeInfo(error), kQdScriptArgumentValueTypeErrorTypeInfo);
      continue;
    }
    ASSERT_TRUE(called) << QdTestCaughtMessage();
    // An any register takes the foreign count back as the plain number it imports.
    ASSERT_EQ(QdValueGetTypeCode(result_.get()), kQdValueTypeCodeNumber);
    EXPECT_EQ(QdNumberFetchAsInteger(static_cast<QdNumberRef>(result_.get())), entry.count);
  }
  for (int pass = 0; pass < 2; pass++) {
    EXPECT_FALSE(Call("countUnset", {Pointer(buffer_)}));
    EXPECT_EQ(QdTestCaughtMessage(),
              "Variables must be assigned before being used - variable unset in "
              "variadic.test.countUnset");
  }
}

TEST_F(ForeignCallTest, MissingFunctionFailsACallAndFetchesAsNull) {
  EXPECT_FALSE(Call("callMissing", {Pointer(buffer_)}));
  EXPECT_EQ(QdTestCaughtMessage(), "Unable to bind foreign handler variadic.test.missing");
  ASSERT_TRUE(Call("fetchMissing", {Pointer(buffer_)})) << QdTestCaughtMessage();
  EXPECT_EQ(result_.get(), kQdNull);
}

// C functions whose parameters and result are plain bytes: arguments of the parameters' very
// types are read where they lie, others are converted, and both give the same results and errors.
class PlainForeignCallTest : public VmRunTest {
 protected:
  void SetUp() override {
    Load(R"(module plain.test
type any.t foreign "0"
type undefined.t foreign "1"
type sint.t foreign "9"
type uint.t foreign "10"
type double.t foreign "12"
type pow.type foreign-handler (in x as double.t, in y as double.t) returns double.t
type abs.type foreign-handler (in x as sint.t) returns sint.t
type srand.type foreign-handler (in seed as uint.t) returns undefined.t
type power.type handler (in x as any.t, in y as any.t) returns any.t
type exact.type handler (in x as double.t, in y as double.t) returns any.t
type absolute.type handler (in x as any.t) returns any.t
type seed.type handler (in seed as uint.t) returns any.t
foreign-handler pow pow.type "c:libm.so.6>pow"
foreign-handler abs abs.type "c:libc.so.6>abs"
foreign-handler srand srand.type "c:libc.so.6>srand"
handler power power.type
  local result as double.t
  invoke pow result x y
  return result
end
handler exact exact.type
  local result as double.t
  invoke pow result x y
  return result
end
handler unset exact.type
  local result as double.t
  local missing as double.t
  invoke pow result x missing
  return result
end
handler twice exact.type
  local result as double.t
  local kept as double.t
  local list as any.t
  invoke pow result x y
  assign kept result
  invoke pow result result y
  invoke pow result result y
  assign-list list kept result
  return list
end
handler absolute absolute.type
  local result as sint.t
  invoke abs result x
  return result
end
handler seed seed.type
  local result as any.t
  assign result seed
  invoke srand result seed
  return result
end
export power
export exact
export unset
export twice
export absolute
export seed
)");
  }

  QdValueRef Double(double number) { return QdTestForeign(kQdDoubleTypeInfo, number); }
  double DoubleResult() {
    EXPECT_EQ(QdValueGetTypeCode(result_.get()), kQdValueTypeCodeForeignValue);
    return *static_cast<double *>(QdForeignValueGetContentsPtr(result_.get()));
  }
};

TEST_F(PlainForeignCallTest, ReadInPlaceAndConvertedArgumentsAgree) {
  const struct {
    const char *handler;
    QdValueRef x, y;
    double result;  // negative for the invalid-argument error
  } cases[] = {
      {"exact", Double(2), Double(10), 1024},
      {"power", Double(2), Double(10), 1024},
      {"power", QdTestNumber(2), QdTestNumber(10), 1024},
      {"power", Double(10), QdTestNumber(2), 100},
      {"power", Double(2), QdValueRetain(kQdTrue), -1},
  };
  for (const auto &entry : cases) {
    bool called = Call(entry.handler, {entry.x, entry.y});
    if (entry.result < 0) {
      EXPECT_FALSE(called);
      EXPECT_NE(QdTestCaughtMessage().find("passing to parameter"), std::string::npos);
      continue;
    }
    ASSERT_TRUE(called) << QdTestCaughtMessage();
    EXPECT_EQ(DoubleResult(), entry.result);
  }
  EXPECT_FALSE(Call("unset", {Double(2), Double(3)}));
  EXPECT_EQ(QdTestCaughtMessage(),
            "Variables must be assigned before being used - variable missing in plain.test.unset");
}

// The result goes into the register's own value only once nothing else holds it, also when the
// call reads that same value as an argument.
TEST_F(PlainForeignCallTest, ResultsLeaveOtherHoldersAlone) {
  ASSERT_TRUE(Call("twice", {Double(2), Double(3)})) << QdTestCaughtMessage();
  auto *list = static_cast<QdProperListRef>(result_.get());
  ASSERT_EQ(QdProperListGetLength(list), 2u);
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 0))),
            8);
  EXPECT_EQ(QdNumberFetchAsReal(static_cast<QdNumberRef>(QdProperListFetchElementAtIndex(list, 1))),
            134217728);
}

// A four-byte result comes back whole from libffi's widened one, and a function returning
// nothing leaves the null value.
TEST_F(PlainForeignCallTest, NarrowAndMissingResults) {
  for (QdValueRef argument : {QdTestForeign(kQdSInt32TypeInfo, int32_t(-5)), QdTestNumber(-5)}) {
    ASSERT_TRUE(Call("absolute", {argument})) << QdTestCaughtMessage();
    EXPECT_EQ(*static_cast<int32_t *>(QdForeignValueGetContentsPtr(result_.get())), 5);
  }
  ASSERT_TRUE(Call("seed", {QdTestForeign(kQdUIntTypeInfo, uint32_t(1))})) << QdTestCaughtMessage();
  EXPECT_EQ(result_.get(), kQdNull);
}
}  // namespace
