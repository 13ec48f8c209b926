// The one-parameter conversion function classes evaluated from script text: their call and
// "the" forms, their parameter codes, the routines' own errors and the result types.
#include "engine/syntax/conversion_functions.h"

#include "tests/engine/syntax/eval_fixture.h"

namespace {

// Runs each conversion through the expression parser and evaluator, comparing text in one test and
// the value's type in the other. The error rows tell a wrong number of parameters, refused in
// parsing, from a value the routine itself refuses.
class ConversionFunctionsTest : public EvalTest {};

TEST_F(ConversionFunctionsTest, ConvertTextCharactersAndBytes) {
  // The "of" form takes only the next operand, so the length of "ab" & "c" is 2 followed by c, not
  // 3.
  const EvalCase kCases[] = {
      {"length(\"abc\")", "3"},
      {"the length of \"ab\" & \"c\"", "2c"},
      {"len(\"\")", "0"},
      {"toupper(\"abc\")", "ABC"},
      {"the lower of \"AB\"", "ab"},
      {"numtochar(65)", "A"},
      {"chartonum(\"A\")", "65"},
      {"chartonum(\"\")", ""},
      {"nativechartonum(\"A\")", "65"},
      {"codepointtonum(\"\xC3\xA9\")", "233"},
      {"numtocodepoint(233)", "\xC3\xA9"},
      {"numtobyte(66)", "B"},
      {"bytetonum(\"A\")", "65"},
      {"base64encode(\"hi\")", "aGk="},
      {"base64decode(\"aGk=\")", "hi"},
      {"urlencode(\"a b&\")", "a+b%26"},
      {"urldecode(\"a+b%26\")", "a b&"},
      {"decompress(compress(\"abcabc\"))", "abcabc"},
      {"numtochar(\"x\")", "error 341"},
      {"bytetonum(\"ab\")", "error 667"},
      {"length()", "parse 213"},
      {"upper(1, 2)", "parse 422"},
  };
  ExpectAll(kCases);
}

TEST_F(ConversionFunctionsTest, ResultTypesFollowTheRow) {
  // TypeOf reads the value before it becomes text, so it sees what Eval hides: length and
  // codepointtonum both print digits, yet one answers a signed and the other an unsigned integer.
  EXPECT_EQ(TypeOf("length(\"abc\")"), kQdExecValueTypeInt);
  EXPECT_EQ(TypeOf("codepointtonum(\"a\")"), kQdExecValueTypeUInt);
  EXPECT_EQ(TypeOf("numtochar(65)"), kQdExecValueTypeStringRef);
  EXPECT_EQ(TypeOf("chartonum(\"A\")"), kQdExecValueTypeNumberRef);
  EXPECT_EQ(TypeOf("compress(\"a\")"), kQdExecValueTypeDataRef);
}

}  // namespace
