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

// One call site called again after what its call reaches has changed: a front script inserted
// and then removed, a behaviour set, and the script of an owner replaced by the running
// handler. An object whose handler runs is not deleted, so its calls go on.
TEST_F(HandlerCallsProgramTest, OneCallSiteSeesChangesBetweenItsCalls) {
  RunResult run = Run(
      "  global gNewCard\n"
      "  create button \"Front\"\n"
      "  set the script of button \"Front\" to \"on f pN\" & return & \"put \" & quote & "
      "\"front\" & quote & \" & pN\" & return & \"pass f\" & return & \"end f\"\n"
      "  create button \"Beh\"\n"
      "  set the script of button \"Beh\" to \"before f pN\" & return & \"put \" & quote & "
      "\"before\" & quote & \" & pN\" & return & \"end f\"\n"
      "  repeat with i = 1 to 3\n"
      "    f i\n"
      "    if i = 1 then insert the script of button \"Front\" into front\n"
      "    if i = 2 then\n"
      "      remove the script of button \"Front\" from front\n"
      "      set the behavior of me to the long id of button \"Beh\"\n"
      "    end if\n"
      "  end repeat\n"
      "  set the behavior of me to empty\n"
      "  set the script of this card to \"function tw pN\" & return & \"return pN * 2\" & "
      "return & \"end tw\"\n"
      "  put \"function tw pN\" & return & \"return pN * 3\" & return & \"end tw\" into gNewCard\n"
      "  put \"global gNewCard\" & return into tScript\n"
      "  put \"on twoCalls\" & return after tScript\n"
      "  put \"repeat with i = 1 to 2\" & return after tScript\n"
      "  put \"put tw(i)\" & return after tScript\n"
      "  put \"h i\" & return after tScript\n"
      "  put \"if i = 1 then\" & return after tScript\n"
      "  put \"try\" & return after tScript\n"
      "  put \"delete me\" & return after tScript\n"
      "  put \"catch tError\" & return after tScript\n"
      "  put \"put item 1 of line 1 of tError\" & return after tScript\n"
      "  put \"end try\" & return after tScript\n"
      "  put \"set the script of this card to gNewCard\" & return after tScript\n"
      "  put \"end if\" & return after tScript\n"
      "  put \"end repeat\" & return after tScript\n"
      "  put \"end twoCalls\" & return after tScript\n"
      "  put \"on h pN\" & return after tScript\n"
      "  put \"put \" & quote & \"h\" & quote & \" & pN\" & return after tScript\n"
      "  put \"end h\" & return after tScript\n"
      "  create button \"Kept\"\n"
      "  set the script of button \"Kept\" to tScript\n"
      "  send \"twoCalls\" to button \"Kept\"\n"
      "  put \"buttons \" & the number of buttons\n",
      "on f pN\n"
      "  put \"own\" & pN\n"
      "end f\n");
  ExpectLines(run, "own1\nfront2\nown2\nbefore3\nown3\n2\nh1\n347\n6\nh2\nbuttons 3\n");
}

}  // namespace
