// binaryDecode through the real program: a stack packed by the packaging tool and run with -u
// decodes what binaryEncode made into its variables, skipped fields included.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class BinaryFormatProgramTest : public StackScriptProgramTest {};

// Each case decodes bytes into four variables that start as "-", and prints how many variables
// were set and what each holds.
TEST_F(BinaryFormatProgramTest, DecodedValuesReachTheirVariables) {
  struct Case {
    const char *bytes, *format, *line;
  } cases[] = {
      {"binaryEncode(\"a3\", \"pqr\")", "a1a1", "2 p q - -"},
      // A skipped field takes a variable and leaves it alone; the values after it go on.
      {"binaryEncode(\"a3\", \"pqr\")", "x2a1", "1 - r - -"},
      {"binaryEncode(\"a3n\", \"pqr\", 7)", "x1a1x1n", "2 - q - 7"},
      {"binaryEncode(\"n2\", 1, 2)", "n2", "2 1 2 - -"},
      // Fewer bytes than the directive needs: nothing more is decoded.
      {"binaryEncode(\"a1\", \"p\")", "a1n", "1 p - - -"},
  };
  std::string body, expected;
  for (const Case &c : cases) {
    body +=
        "  put \"-\" into t1\n  put \"-\" into t2\n  put \"-\" into t3\n  put \"-\" into t4\n"
        "  put binaryDecode(\"" +
        std::string(c.format) + "\", " + c.bytes +
        ", t1, t2, t3, t4) && t1 && t2 && t3 && t4 into msg\n";
    expected += std::string(c.line) + "\n";
  }
  RunResult run = Run(body);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, expected);
}

}  // namespace
