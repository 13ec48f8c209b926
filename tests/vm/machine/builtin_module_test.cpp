// The __builtin__ operations and their shims: counted and stepped repeats, throwing, and the
// type shims the module's foreign types bind to.
#include <math.h>

#include "tests/vm/machine/machine_fixture.h"

namespace {

// Checks the repeat and throw operations first by direct call and then through the numbered
// entries of kQdScriptBuiltinShims, where results and arguments are passed as untyped pointers. A
// failed throw call is the expected outcome, since false is how it reports that an error was
// raised.
class BuiltinModuleTest : public VmTest {};

TEST_F(BuiltinModuleTest, CountedRepeatRunsDownToZero) {
  uint32_t count = 3;
  std::vector<bool> results;
  for (int i = 0; i < 4; i++) results.push_back(QdScriptBuiltinRepeatCounted(&count));
  // The count goes 3, 2, 1, 0 over three true answers. The fourth call finds zero and leaves it
  // there instead of wrapping round.
  EXPECT_EQ(results, (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(count, 0u);
}

TEST_F(BuiltinModuleTest, SteppedRepeatConditionsAndIterations) {
  EXPECT_TRUE(QdScriptBuiltinRepeatUpToCondition(2, 2));
  EXPECT_FALSE(QdScriptBuiltinRepeatUpToCondition(3, 2));
  EXPECT_TRUE(QdScriptBuiltinRepeatDownToCondition(2, 2));
  EXPECT_FALSE(QdScriptBuiltinRepeatDownToCondition(1, 2));
  // Comparisons with NaN are false in both directions, so such a repeat ends at once rather than
  // running for ever.
  EXPECT_FALSE(QdScriptBuiltinRepeatUpToCondition(NAN, 2));
  EXPECT_FALSE(QdScriptBuiltinRepeatDownToCondition(2, NAN));
  EXPECT_EQ(QdScriptBuiltinRepeatUpToIterate(1.5, 2), 3.5);
  // The step carries its own sign and is added in both directions: 1.5 + -2 is -0.5.
  EXPECT_EQ(QdScriptBuiltinRepeatDownToIterate(1.5, -2), -0.5);
}

TEST_F(BuiltinModuleTest, ThrowRaisesTheReasonEvenWhenEmpty) {
  EXPECT_FALSE(QdScriptBuiltinThrow(QdSTR("stop here")));
  EXPECT_EQ(QdTestCaughtMessage(), "stop here");
  EXPECT_FALSE(QdScriptBuiltinThrow(kQdEmptyString));
  // With an empty reason the message can't show that something was raised, so the pending flag is
  // checked as well.
  EXPECT_TRUE(QdErrorIsPending());
  EXPECT_EQ(QdTestCaughtMessage(), "");
}

// Shims take the result storage and argument storages; by-reference arguments are slots
// holding their storage's address.
TEST_F(BuiltinModuleTest, ShimsUnpackTheirArguments) {
  // The entries below are picked by position, so a change in the table's size should stop the test
  // here.
  ASSERT_EQ(kQdScriptBuiltinShims.count, 20u);
  QdTypeInfoRef type = nullptr;
  kQdScriptBuiltinShims.entries[12](&type, nullptr);
  EXPECT_EQ(type, QdForeignDoubleTypeInfo());

  uint32_t count = 1;
  // One more level of address than a plain argument: the shim follows the slot to count itself,
  // which is how its decrement from 1 to 0 shows up here.
  uint32_t *count_slot = &count;
  void *counted_arguments[] = {&count_slot};
  bool result = false;
  kQdScriptBuiltinShims.entries[14](&result, counted_arguments);
  EXPECT_TRUE(result);
  EXPECT_EQ(count, 0u);

  double counter = 4, step = -1.5;
  void *iterate_arguments[] = {&counter, &step};
  double next = 0;
  kQdScriptBuiltinShims.entries[18](&next, iterate_arguments);
  EXPECT_EQ(next, 2.5);
  // The same storages now serve as counter and limit: 4 is not below -1.5, so counting down goes
  // on.
  kQdScriptBuiltinShims.entries[17](&result, iterate_arguments);
  EXPECT_TRUE(result);

  QdStringRef reason = QdSTR("shimmed");
  void *throw_arguments[] = {&reason};
  kQdScriptBuiltinShims.entries[19](nullptr, throw_arguments);
  EXPECT_EQ(QdTestCaughtMessage(), "shimmed");
}

}  // namespace
