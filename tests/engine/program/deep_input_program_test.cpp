// Large and deep input in a real installer (packed by the packaging tool, run with "-u"):
// statements and expressions nested or chained to the engine's limits compile and run, one
// step past them fails with a numbered error, and far past them nothing crashes; chunk
// indexes beyond 32 bits stand past the end; a NUL is a character like any other.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

constexpr int kNesting = 1000;          // statements in statements, expressions in expressions
constexpr int kExpressionDepth = 3000;  // one expression's tree

std::string Repeat(const std::string &text, int count) {
  std::string out;
  out.reserve(text.size() * size_t(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// Script text as a quoted literal of the stack's script, with "|" for the line breaks.
std::string Literal(const std::string &text) {
  return "\"" + text + "\"";
}

std::string NestedIfs(int count) {
  return Repeat("if true then|", count) + "put 7 into gDeep|" + Repeat("end if|", count);
}

std::string Sum(int terms) {
  return "1" + Repeat("+1", terms - 1);
}

// `count` calls each inside the next's parentheses: count + 1 expressions in one another.
std::string NestedCalls(int count) {
  return Repeat("abs(", count) + "1" + Repeat(")", count);
}

class DeepInputProgramTest : public StackScriptProgramTest {
 protected:
  // Runs the text with "do" and puts the label with "ran" and gDeep, or the error's code.
  static std::string Do(const std::string &label, const std::string &text) {
    return "  put empty into gDeep\n"
           "  put " + Literal(text) + " into t\n"
           "  replace \"|\" with return in t\n"
           "  try\n"
           "    do t\n"
           "    put \"" + label + " ran\" && gDeep\n"
           "  catch e\n"
           "    put \"" + label + " error\" && item 1 of line 1 of e\n"
           "  end try\n";
  }
  // Puts the label with the value of the text, or the error's code.
  static std::string Value(const std::string &label, const std::string &text) {
    return "  try\n"
           "    put \"" + label + "\" && value(" + Literal(text) + ")\n"
           "  catch e\n"
           "    put \"" + label + " error\" && item 1 of line 1 of e\n"
           "  end try\n";
  }
};

TEST_F(DeepInputProgramTest, NestingAtTheLimitRunsAndOnePastItFails) {
  RunResult run = Run(
      "  global gDeep\n" + Do("ifs", NestedIfs(kNesting)) + Do("ifs+1", NestedIfs(kNesting + 1)) +
      Do("ifs far", NestedIfs(100000)) + Do("sum", "put " + Sum(kExpressionDepth) + " into gDeep") +
      Do("sum+1", "put " + Sum(kExpressionDepth + 1) + " into gDeep") +
      Value("value sum", Sum(kExpressionDepth)) + Value("value sum+1", Sum(kExpressionDepth + 1)) +
      Value("value sum far", Sum(100000)) + Value("calls", NestedCalls(kNesting - 1)) +
      Value("calls+1", NestedCalls(kNesting)) + Value("calls far", NestedCalls(100000)) +
      Value("groups", Repeat("(", kExpressionDepth - 1) + "2" + Repeat(")", kExpressionDepth - 1)) +
      Value("groups+1", Repeat("(", kExpressionDepth) + "2" + Repeat(")", kExpressionDepth)) +
      Value("nots", Repeat("not ", kExpressionDepth - 1) + "true") +
      Value("nots+1", Repeat("not ", kExpressionDepth) + "true"));
  ExpectLines(run,
              "ifs ran 7\n"
              "ifs+1 error 161\n"
              "ifs far error 161\n"
              "sum ran 3000\n"
              "sum+1 error 161\n"
              "value sum 3000\n"
              "value sum+1 error 618\n"
              "value sum far error 618\n"
              "calls 1\n"
              "calls+1 error 618\n"
              "calls far error 618\n"
              "groups 2\n"
              "groups+1 error 618\n"
              "nots false\n"
              "nots+1 error 618\n");
  EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output.substr(0, 4000);
}

TEST_F(DeepInputProgramTest, ADeepHandlerNeverCalledFailsToCompileWithItsNumber) {
  std::string deep = NestedIfs(100000);
  for (char &c : deep)
    if (c == '|') c = '\n';
  RunResult run = Run("  put \"opened\"\n", "on never\n" + deep + "end never\n");
  // "on never" is line 6 of the stack's script: the if one past the limit stands on line 1007.
  EXPECT_NE(run.output.find("Script parse error at line 1007, column "), std::string::npos)
      << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("in stack \"Main\": error 2 "), std::string::npos)
      << run.output.substr(0, 4000);
  EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output.substr(0, 4000);
}

TEST_F(DeepInputProgramTest, ChunkIndexesBeyond32BitsStandPastTheEnd) {
  std::string expected;
  std::string body = PutEachBracketed({{"item 1 to 2147483648 of \"a,b,c\"", "a,b,c"},
                                       {"item 2 to 4294967297 of \"a,b,c\"", "b,c"},
                                       {"item 2147483648 of \"a,b,c\"", ""},
                                       {"word 4294967297 of \"a b\"", ""},
                                       {"char 1 to 3e9 of \"abc\"", "abc"},
                                       {"line -3e9 of (\"a\" & return & \"b\")", ""},
                                       {"char 2 to 1e300 of \"abc\"", "bc"},
                                       {"char -2 to 3e9 of \"abc\"", "bc"},
                                       {"byte 2 to 2147483648 of \"abc\"", "bc"}},
                                      &expected);
  // A put past the end adds the delimiters up to the item; one no index could reach the end
  // of is refused before any of it is made.
  body +=
      "  put \"a,b\" into y\n"
      "  put \"q\" into item 4 of y\n"
      "  put y\n"
      "  try\n"
      "    put \"q\" into item 3e9 of y\n"
      "  catch e\n"
      "    put \"3e9:\" && item 1 of line 1 of e && y\n"
      "  end try\n";
  expected += "a,b,,q\n3e9: 83 a,b,,q\n";
  RunResult run = Run(body);
  ExpectLines(run, expected);
}

TEST_F(DeepInputProgramTest, ANulIsACharacterLikeAnyOther) {
  RunResult run = Run(
      "  put \"a\" & numToChar(0) & \"b\"\n"
      "  put \"length:\" && the length of (\"a\" & numToChar(0) & \"b\")\n"
      "  try\n"
      "    get value(\"1\" & numToChar(0) & \"+1\")\n"
      "    put \"value:\" && it\n"
      "  catch e\n"
      "    put \"value error\" && item 1 of line 1 of e\n"
      "  end try\n"
      "  try\n"
      "    do \"put 1\" & numToChar(0) & \"put 2\"\n"
      "    put \"do ran\"\n"
      "  catch e\n"
      "    put \"do error\" && item 1 of line 1 of e\n"
      "  end try\n");
  ExpectLines(run, std::string("a\0b\n", 4) +
                       "length: 3\n"
                       "value error 618\n"
                       "do error 161\n");
  EXPECT_EQ(run.output.find("\n1\n"), std::string::npos) << run.output;
}

// Under the sanitizer the run is held to 16 MB blocks, so the 16 MB of the 8 MB text as
// UTF-16 cannot be had: a "do" whose text could not be taken fails instead of running nothing.
// Without the limit the text is an unknown command, which fails as well.
TEST_F(DeepInputProgramTest, ADoWhoseTextCannotBeTakenFails) {
  const std::string stack =
      "script \"Main\"\n"
      "on openStack\n"
      "  put \"a\" into t\n"
      "  repeat 23\n"
      "    put t after t\n"
      "  end repeat\n"
      "  put \"length:\" && the length of t\n"
      "  try\n"
      "    do t\n"
      "    put \"do ran\"\n"
      "  catch e\n"
      "    put \"do error\"\n"
      "  end try\n"
      "end openStack\n";
  PackScriptOnlyStack(work_, stack);
  RunResult run = RunProgram(
      {"env", "ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:max_allocation_size_mb=16",
       work_ / "setup", "-u"});
  // The sanitizer's notes of the refused blocks come between the lines.
  ExpectLines(run, "length: 8388608\n");
  ExpectLines(run, "do error\n");
  EXPECT_EQ(run.output.find("do ran"), std::string::npos) << run.output;
}

}  // namespace
