// getProp and setProp in a real installer: the messages for a custom property travel the
// object's message path, so the handlers of a card or of the stack serve the custom properties
// of the objects they hold, and lock messages reaches the stored values.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class CustomPropertyMessagesProgramTest : public StackScriptProgramTest {};

TEST_F(CustomPropertyMessagesProgramTest, OwnersHandlersServeTheCustomPropertiesOfWhatTheyHold) {
  RunResult run = Run(
      "  set the name of this card to \"One\"\n"
      "  create group \"Outer\"\n"
      "  create button \"Inside\" in group \"Outer\"\n"
      "  create card \"Two\"\n"
      "  create button \"Elsewhere\"\n"
      "  set the script of card \"One\" to \"getProp uCard\" & return & "
      "\"  return \" & quote & \"card:\" & quote & \" & the short name of the target\" & return & "
      "\"end uCard\"\n"
      "  go card \"One\"\n"
      "  put the uWho of button \"Inside\" && the uWho of group \"Outer\" && the uWho of this card "
      "&& the uWho of button \"Elsewhere\" of card \"Two\" into msg\n"
      "  put the uCard of button \"Inside\" && \"[\" & the uCard of card \"Two\" & \"]\" into msg\n"
      "  set the uWho of button \"Inside\" to 7\n"
      "  lock messages\n"
      "  put \"stored:\" && the uWho of button \"Inside\" into msg\n"
      "  unlock messages",
      "getProp uWho\n"
      "  return \"stack:\" & the short name of the target\n"
      "end uWho\n"
      "setProp uWho pValue\n"
      "  put \"setProp:\" && pValue && the short name of the target into msg\n"
      "  pass uWho\n"
      "end uWho\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "stack:Inside stack:Outer stack:One stack:Elsewhere\n"
              "card:Inside []\n"
              "setProp: 7 Inside\n"
              "stored: 7\n");
}

}  // namespace
