// The selection functions in a real installer: the hilited button of a family on a card or in a
// background, and the image being painted on as painting starts and ends and as a run ends.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class SelectionProgramTest : public StackScriptProgramTest {};

// Two radio buttons of family 1 on the card, and a background group whose second button is of
// family 2; a second card shares the background.
TEST_F(SelectionProgramTest, TheSelectedButtonOfAFamilyNamesItsHilitedButton) {
  const RunResult run =
      Run("  repeat for each item tName in \"a,b\"\n"
          "    create button tName\n"
          "    set the style of button tName to radioButton\n"
          "    set the family of button tName to 1\n"
          "  end repeat\n"
          "  put \"none: [\" & the selectedButton of family 1 & \"]\" into msg\n"
          "  set the hilite of button \"b\" to true\n"
          "  put \"card: \" & the selectedButton of family 1 & \",\" & "
          "the selectedButton of cd family 1 & \",\" & "
          "the selectedButton of bkgnd family 1 & \".\" into msg\n"
          "  set the hilite of button \"a\" to true\n"
          "  put \"other: \" & the selectedButton of family 1 into msg\n"
          "  create group \"G\"\n"
          "  create button \"c\" in group \"G\"\n"
          "  create button \"d\" in group \"G\"\n"
          "  set the family of button \"d\" of group \"G\" to 2\n"
          "  set the backgroundBehavior of group \"G\" to true\n"
          "  put \"bg none: [\" & the selectedButton of bg family 2 & \"]\" into msg\n"
          "  set the hilite of button \"d\" of group \"G\" to true\n"
          "  put \"bg: \" & the selectedButton of background family 2 & \",\" & "
          "the selectedButton of family 2 & \".\" into msg\n"
          "  put \"of: \" & the selectedButton of family 1 of this card & \",\" & "
          "the selectedButton of bg family 2 of this stack into msg\n"
          "  put \"no family: [\" & the selectedButton of family 9 & \"]\" into msg\n"
          "  new card\n"
          "  put \"card 2: \" & the selectedButton of family 1 & \",\" & "
          "the selectedButton of bg family 2 & \",\" & "
          "the selectedButton of family 1 of card 1 into msg\n"
          "  tryIt \"get the selectedButton of family 1 of button 1 of card 1\"\n");
  ExpectLines(run,
              "none: []\n"
              "card: card button 2,card button 2,.\n"
              "other: card button 1\n"
              "bg none: []\n"
              "bg: bkgnd button 2,.\n"
              "of: card button 1,bkgnd button 2\n"
              "no family: []\n"
              "card 2: ,bkgnd button 2,card button 1\n"
              "527\n");
}

// The selected image is the one painted on under the select tool; changing the tool, deleting
// the image or leaving its card ends that, and the object form then names no object (92).
TEST_F(SelectionProgramTest, TheSelectedImageEndsWithThePaintSelection) {
  const RunResult run =
      Run("  create image \"pic\"\n"
          "  set the rect of image \"pic\" to 0,0,40,40\n"
          "  choose select tool\n"
          "  drag from 2,2 to 20,20\n"
          "  put \"selecting: \" & the selectedImage & \",\" & the short name of the selectedImage "
          "into msg\n"
          "  choose browse tool\n"
          "  put \"browse: [\" & the selectedImage & \"]\" into msg\n"
          "  tryIt \"get the name of the selectedImage\"\n"
          "  choose select tool\n"
          "  drag from 2,2 to 20,20\n"
          "  delete image \"pic\"\n"
          "  put \"deleted: [\" & the selectedImage & \"]\" into msg\n"
          "  create image \"two\"\n"
          "  set the rect of image \"two\" to 0,0,40,40\n"
          "  drag from 2,2 to 20,20\n"
          "  put \"again: \" & the selectedImage into msg\n"
          "  new card\n"
          "  put \"new card: [\" & the selectedImage & \"]\" into msg\n"
          "  choose browse tool\n");
  ExpectLines(run,
              "selecting: image 1,pic\n"
              "browse: []\n"
              "92\n"
              "deleted: []\n"
              "again: image 1\n"
              "new card: []\n");
}

// The marquee of a paint selection runs on the engine's own timers, which keep no run going: a
// run whose scripts end with the selection still up ends too.
TEST_F(SelectionProgramTest, ARunEndsWithItsScriptsWhileAPaintMarqueeRuns) {
  PackScriptOnlyStack(work_,
                      "script \"Main\"\n"
                      "on openStack\n"
                      "  create image \"pic\"\n"
                      "  set the rect of image \"pic\" to 0,0,40,40\n"
                      "  choose select tool\n"
                      "  drag from 2,2 to 20,20\n"
                      "  put \"marquee:\" && the selectedImage\n"
                      "end openStack\n");
  const RunResult run = RunProgram({"timeout", "60", work_ / "setup", "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "marquee: image 1\n");
}

}  // namespace
