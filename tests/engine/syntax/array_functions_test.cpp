// The baseConvert, arrayEncode, messageDigest and uuid functions called from scripts: their
// parameter rules, the order their parameters are checked in, and their results.
#include "engine/syntax/array_functions.h"

#include "tests/engine/syntax/eval_fixture.h"

namespace {

// Evaluates each call as a single expression in the fixture's running handler and compares the
// text of the value or the first error code. A "parse" prefix means the call was refused before
// evaluation and an "error" prefix that it parsed and then failed, so the table also pins the
// stage at which a bad parameter is caught.
class ArrayFunctionsTest : public EvalTest {};

TEST_F(ArrayFunctionsTest, CallsAndErrors) {
  Set("a[1]", "\"x\"");
  // The source base is checked before the target base: with both out of range, "1", 37, 37 gives
  // 41, the code of 37, 10, and not the 39 of 10, 37.
  const EvalCase cases[] = {
      {"baseConvert(\"FF\", 16, 10)", "255"},
      {"baseConvert(\"-101\", 2, 10)", "-5"},
      {"baseConvert(\"1G\", 16, 10)", "error 42"},
      {"baseConvert(\"1\", 37, 37)", "error 41"},
      {"baseConvert(\"1\", 10, 37)", "error 39"},
      {"baseConvert(\"1\", 37, 10)", "error 41"},
      {"baseConvert(\"FF\", 16)", "parse 27"},
      {"uuid(\"md5\", \"6ba7b810-9dad-11d1-80b4-00c04fd430c8\", \"abc\")",
       "5bd670ce-29c8-3369-a8a1-10ce44c7259e"},
      {"uuid(\"SHA1\", \"6ba7b810-9dad-11d1-80b4-00c04fd430c8\", \"abc\")",
       "6cb8e707-0fc5-5f55-88d4-d4fed43e64a8"},
      {"uuid(\"md5\", \"not an id\", \"abc\")", "error 787"},
      {"uuid(\"md5\")", "error 784"},
      {"uuid(\"random\", 1, 2)", "error 784"},
      {"uuid(\"other\")", "error 785"},
      {"uuid(\"a\", \"b\")", "parse 524"},
      {"messageDigest(\"abc\", \"sha256\")", "error 901"},
      {"messageDigest(\"abc\")", "parse 578"},
      {"arrayEncode(a, \"9.0\")", "error 632"},
      {"arrayEncode()", "parse 477"},
  };
  ExpectAll(cases);
  EXPECT_EQ(Eval("uuid()").size(), 36u);
  // Offset 14 is the first digit of the third group (8 + 1 + 4 + 1), where a UUID carries its
  // version.
  EXPECT_EQ(Eval("uuid(\"random\")").substr(14, 1), "4");
  EXPECT_EQ(Eval("messageDigest(\"abc\", \"MD5\")"), Eval("messageDigest(\"abc\", \"md5\")"));
  EXPECT_NE(Eval("messageDigest(\"abc\", \"md5\")"), Eval("messageDigest(\"abd\", \"md5\")"));
  EXPECT_EQ(Eval("arrayEncode(a)").substr(0, 1), "\x06");
}

}  // namespace
