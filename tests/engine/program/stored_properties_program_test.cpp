// Custom properties saved with a stack in a real installer: cards whose sets share their keys,
// and cards whose sets part from them, read back the same after the stack is opened again.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class StoredPropertiesProgramTest : public StackScriptProgramTest {};

TEST_F(StoredPropertiesProgramTest, SetsSharingKeysOrNotReadBackAfterASave) {
  const RunResult run = Run(
      "  put the tempName into tPath\n"
      "  create stack \"Probe\"\n"
      "  set the defaultStack to \"Probe\"\n"
      "  repeat with i = 1 to 6\n"
      "    if i > 1 then create card\n"
      "    set the cAlpha of this card to \"alpha\" & i\n"
      "    if i is not 4 then set the cBeta of this card to i * 10\n"
      "    if i is 4 then set the cDelta of this card to \"d\"\n"
      "    set the cGamma of this card to \"g\" & i\n"
      "    if i is 5 then set the cEpsilon of this card to \"e\"\n"
      "  end repeat\n"
      "  save stack \"Probe\" as tPath\n"
      "  delete stack \"Probe\"\n"
      "  go stack tPath\n"
      "  repeat with i = 1 to 6\n"
      "    put the customKeys of card i of stack tPath into tKeys\n"
      "    sort lines of tKeys\n"
      "    replace return with \",\" in tKeys\n"
      "    put i & \":\" & tKeys & \":\" & the cAlpha of card i of stack tPath & \",\" & "
      "the cBeta of card i of stack tPath & \",\" & the cGamma of card i of stack tPath\n"
      "  end repeat\n"
      "  delete file tPath\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "1:cAlpha,cBeta,cGamma:alpha1,10,g1\n"
              "2:cAlpha,cBeta,cGamma:alpha2,20,g2\n"
              "3:cAlpha,cBeta,cGamma:alpha3,30,g3\n"
              "4:cAlpha,cDelta,cGamma:alpha4,,g4\n"
              "5:cAlpha,cBeta,cEpsilon,cGamma:alpha5,50,g5\n"
              "6:cAlpha,cBeta,cGamma:alpha6,60,g6\n");
}

}  // namespace
