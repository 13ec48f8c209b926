// Calls of a script's own handlers in a real installer (packed by the packaging tool, run with
// "-u"): the stack's script calling its commands and functions with parameters, recursion, a
// pass that goes on past the stack to a back script, and a card's script calling its own
// handlers and passing to the stack's.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class HandlerCallsProgramTest : public StackScriptProgramTest {};

TEST_F(HandlerCallsProgramTest, TheStackScriptCallsItsOwnHandlers) {
  RunResult run =
      Run("  f 1, \"b\"\n"
          "  f\n"
          "  put twice(21) & \",\" & the result\n"
          "  put fact(10)\n"
          "  v\n"
          "  put it\n"
          "  repeat with i = 1 to 3\n"
          "    put twice(i) after s\n"
          "  end repeat\n"
          "  put s\n",
          "on f pA, pB\n"
          "  put the paramCount & \",\" & param(2) & \",\" & pA & \",\" & the params\n"
          "end f\n"
          "function twice pN\n"
          "  return pN * 2\n"
          "end twice\n"
          "function fact pN\n"
          "  if pN <= 1 then return 1\n"
          "  return pN * fact(pN - 1)\n"
          "end fact\n"
          "on v\n"
          "  return \"x\" for value\n"
          "end v\n");
  ExpectLines(run, "2,b,1,f \"1\",\"b\"\n0,,,f \n42,42\n3628800\nx\n246\n");
}

TEST_F(HandlerCallsProgramTest, APassGoesOnPastTheStackAndFromTheCardToTheStack) {
  RunResult run =
      Run("  set the script of this card to \"on enterBack\" & return & "
          "\"insert the script of me into back\" & return & \"end enterBack\" & return & "
          "\"on g\" & return & \"put \" & quote & \"back\" & quote & return & \"end g\" & return & "
          "\"on c\" & return & \"h\" & return & \"end c\" & return & "
          "\"on h\" & return & \"put \" & quote & \"card h\" & quote & return & \"pass h\" & "
          "return & \"end h\"\n"
          "  send \"enterBack\" to this card\n"
          "  g\n"
          "  send \"c\" to this card\n",
          "on g\n"
          "  put \"stack g\"\n"
          "  pass g\n"
          "end g\n"
          "on h\n"
          "  put \"stack h\"\n"
          "end h\n");
  ExpectLines(run, "stack g\nback\ncard h\nstack h\n");
}

}  // namespace
