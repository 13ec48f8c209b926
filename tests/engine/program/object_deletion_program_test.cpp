// Objects deleted while their own message runs, as a stack's own script does it in a real
// installer (packed by the packaging tool, run with "-u"): the message's handlers go on to the
// end, waits inside them leave the object alone, and the objects are freed once the message
// ends (the sanitizers of the test build report any use of one after that).
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ObjectDeletionProgramTest : public StackScriptProgramTest {};

TEST_F(ObjectDeletionProgramTest, CardsDeletedByTheirOwnMessagesGoWhenTheMessageEnds) {
  RunResult run = Run(
      "  repeat with i = 1 to 300\n"
      "    create card\n"
      "    send \"zap\" && (i mod 50 = 0) to this card\n"
      "    if i mod 20 = 0 then wait 0 with messages\n"
      "  end repeat\n"
      "  put \"cards\" && the number of cards\n",
      "on zap pWait\n"
      "  global gZapped\n"
      "  delete the target\n"
      "  if pWait then wait 0 with messages\n"
      "  add 1 to gZapped\n"
      "  if gZapped mod 100 = 0 then put \"zapped\" && gZapped\n"
      "end zap\n");
  ExpectLines(run, "zapped 100\nzapped 200\nzapped 300\ncards 1\n");
  EXPECT_EQ(run.output.find("Sanitizer"), std::string::npos) << run.output;
}

}  // namespace
