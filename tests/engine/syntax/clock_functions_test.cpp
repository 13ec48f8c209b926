// The parameterless date and time function classes: "the" and call forms parse alike,
// parameters are refused, and the clock and date texts come from the date engine.
#include "engine/syntax/clock_functions.h"

#include "tests/engine/syntax/eval_fixture.h"

namespace {

class ClockFunctionsTest : public EvalTest {};

TEST_F(ClockFunctionsTest, TheAndCallFormsParseAlike) {
  const EvalCase kCases[] = {
      {"the seconds > 1e9", "true"},
      {"seconds() > 1e9", "true"},
      {"the milliseconds >= the seconds * 1000", "true"},
      {"ticks() > 0", "true"},
      {"the date = date()", "true"},
      {"the time is not empty", "true"},
      {"the monthnames begins with \"January\"", "true"},
      {"the weekdaynames begins with \"Sunday\"", "true"},
      {"the dateformat is not empty", "true"},
      {"date(1)", "parse 141"},
  };
  ExpectAll(kCases);
}

}  // namespace
