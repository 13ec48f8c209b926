// Script text evaluated while a handler runs: the value function in its call and "the" forms,
// and merge's [[expression]] and <?statements?> constructs, which see the handler's variables.
#include "engine/script/eval_result.h"
#include "engine/script/variable.h"
#include "tests/engine/syntax/eval_fixture.h"

namespace {

class ValueMergeTest : public EvalTest {};

TEST_F(ValueMergeTest, ValueEvaluatesTextInTheRunningHandler) {
  Set("x", "5");
  const EvalCase kCases[] = {
      {"value(\"1 + 2\")", "3"},       {"the value of \"3 * 3\"", "9"},
      {"value(\"x * 2\")", "10"},      {"value(\"\")", ""},
      {"value(\"1 +\")", "error 618"}, {"value()", "parse 114"},
      {"value(\"1\", )", "parse 114"}, {"value(\"1\" 2)", "parse 125"},
  };
  ExpectAll(kCases);
}

TEST_F(ValueMergeTest, MergeReplacesConstructsWithTheirValues) {
  Set("x", "5");
  Set("a", "\"one\"");
  Set("t", "\"[[x]]\"");
  const EvalCase kCases[] = {
      {"merge(\"x=[[x]], twice [[x * 2]]\")", "x=5, twice 10"},
      {"merge(\"<[[]]>\")", "<>"},
      {"merge(\"keep [[1 +]] as is\")", "keep [[1 +]] as is"},
      // Text put in is not scanned again.
      {"merge(\"[[t]]\")", "[[x]]"},
      {"merge(\"a<?return x + 1?>b\")", "a6b"},
      {"merge(\"<?put 1 into y?>|\")", "|"},
      {"merge(\"[[a]] [[a & a]]\")", "one oneone"},
  };
  ExpectAll(kCases);
  // The statements' result is taken and cleared.
  EXPECT_EQ(Eval("merge(\"<?return 3?>\")"), "3");
  EXPECT_TRUE(QdExecValueIsEmpty(gResult->getValueRef()));
}

}  // namespace
