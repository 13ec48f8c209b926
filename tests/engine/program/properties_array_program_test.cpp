// The "properties" array of stacks and cards read and set by a stack's own script in a real
// installer: a read gives the values of the class's list under its keys, the name as the short
// name, and setting an array read from one object gives another the same values.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class PropertiesArrayProgramTest : public StackScriptProgramTest {};

TEST_F(PropertiesArrayProgramTest, StacksAndCardsReadAndSetTheirListsOfProperties) {
  RunResult run = Run(
      "  create stack \"Source\"\n"
      "  set the title of stack \"Source\" to \"Shown\"\n"
      "  set the cantDelete of stack \"Source\" to true\n"
      "  put the properties of stack \"Source\" into tStack\n"
      "  put \"stack:\" && tStack[\"name\"] && "
      "tStack[\"title\"] && tStack[\"cantDelete\"] into msg\n"
      "  set the name of card 1 of stack \"Source\" to \"Front\"\n"
      "  set the dontSearch of card 1 of stack \"Source\" to true\n"
      "  put the properties of card 1 of stack \"Source\" into tCard\n"
      "  put \"card:\" && tCard[\"name\"] && "
      "tCard[\"dontSearch\"] && (tCard[\"id\"] = the id of card 1 of stack \"Source\") into msg\n"
      "  create stack \"Target\"\n"
      "  delete local tStack[\"name\"]\n"
      "  set the properties of stack \"Target\" to tStack\n"
      "  set the properties of card 1 of stack \"Target\" to tCard\n"
      "  put \"set:\" && the title of stack \"Target\" && the cantDelete of stack \"Target\" && "
      "the short name of card 1 of stack \"Target\" && the dontSearch of card 1 of stack "
      "\"Target\" into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "stack: Source Shown true\n"
              "card: Front true true\n"
              "set: Shown true Front true\n");
}

}  // namespace
