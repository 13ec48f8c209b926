// Sorting cards through the real program by a key that changes the stack while the keys are
// made: a card the walk holds cannot be deleted, and a card a key makes stays in the stack.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class CardSortingProgramTest : public StackScriptProgramTest {};

TEST_F(CardSortingProgramTest, AKeyThatDeletesOrMakesCardsLeavesEveryCardInTheStack) {
  RunResult run =
      Run("  set the name of card 1 to \"c1\"\n"
          "  create card \"c2\"\n"
          "  create card \"c3\"\n"
          "  create card \"c4\"\n"
          // The walk starts at c4; the key of c2 tries to delete it, which is refused, so c2 has
          // the empty key and sorts first.
          "  tryIt \"sort cards by deletingKey(the short name of this card)\"\n"
          "  put the number of cards && namesInOrder()\n"
          "  tryIt \"sort cards by makingKey(the short name of this card)\"\n"
          "  put the number of cards && namesInOrder()\n"
          "  quit\n",
          "function deletingKey pName\n"
          "  if pName is \"c2\" then delete card \"c4\"\n"
          "  return pName\n"
          "end deletingKey\n"
          "function makingKey pName\n"
          "  global gMade\n"
          "  if gMade is empty then\n"
          "    put true into gMade\n"
          "    create card \"n1\"\n"
          "  end if\n"
          "  return pName\n"
          "end makingKey\n"
          "function namesInOrder\n"
          "  repeat with i = 1 to the number of cards\n"
          "    put the short name of card i & \",\" after tNames\n"
          "  end repeat\n"
          "  return tNames\n"
          "end namesInOrder\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "no error: sort cards by deletingKey(the short name of this card)\n"
              "4 c2,c1,c3,c4,\n"
              "no error: sort cards by makingKey(the short name of this card)\n"
              "5 c1,c2,c3,c4,n1,\n");
}

}  // namespace
