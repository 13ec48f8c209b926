// Visual effects and the pixel overlap test run by a stack's own script in a real installer:
// a lock for an effect, a card change under it and an unlock that plays a wipe through the
// engine's wait loop, which holds a pending message back until the effect is over; and
// intersect of two groups by their rectangles and by the pixels they draw.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class VisualEffectsProgramTest : public StackScriptProgramTest {};

TEST_F(VisualEffectsProgramTest, AnUnlockPlaysTheEffectAndGroupsIntersectByPixels) {
  RunResult run =
      Run("  global gPinged\n"
          "  set the rect of this stack to \"100,100,400,300\"\n"
          // An empty group takes a size of its own: 12 by 12 here. The first draws nothing
          // until it is opaque; the second, over its corner, draws its border.
          "  create group \"Pane\"\n"
          "  set the rect of group \"Pane\" to \"0,0,12,12\"\n"
          "  create group \"Inner\"\n"
          "  set the rect of group \"Inner\" to \"6,6,18,18\"\n"
          "  set the showBorder of group \"Inner\" to true\n"
          "  put \"bounds:\" && intersect(group \"Pane\", group \"Inner\") into msg\n"
          "  put \"pixels:\" && intersect(group \"Pane\", group \"Inner\", \"pixels\") into msg\n"
          "  put \"beyond:\" && intersect(group \"Pane\", group \"Inner\", 256) into msg\n"
          "  set the opaque of group \"Pane\" to true\n"
          "  put \"opaque:\" && intersect(group \"Pane\", group \"Inner\", \"pixels\") into msg\n"
          "  tryIt \"get intersect(group 1, group 2, \" & quote & \"edges\" & quote & \")\"\n"
          "  create card \"Second\"\n"
          "  go to card 1\n"
          "  send \"ping\" to me in 5 milliseconds\n"
          "  lock screen for visual effect\n"
          "  go to card \"Second\"\n"
          "  put the milliseconds into tStart\n"
          "  unlock screen with visual effect wipe left very fast\n"
          "  put \"effect:\" && (the milliseconds - tStart >= 400) && the lockScreen "
          "&& the short name of this card && \"[\" & gPinged & \"]\" into msg\n"
          "  wait 20 milliseconds with messages\n"
          "  put \"after:\" && gPinged into msg\n",
          "on ping\n"
          "  global gPinged\n"
          "  put \"pinged\" into gPinged\n"
          "end ping\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "bounds: true\n"
              "pixels: false\n"
              "beyond: false\n"
              "opaque: true\n"
              "748\n"
              "effect: true false Second []\n"
              "after: pinged\n");
}

// A hidden stack shows no effect: a card change drops the queued effects at once instead of
// playing them out of sight, and showing the stack again leaves none to play. The effect rate
// makes each dissolve last 10 seconds, so an effect that played would show in the times.
TEST_F(VisualEffectsProgramTest, AHiddenStacksCardChangeDropsItsEffects) {
  RunResult run =
      Run("  set the rect of this stack to \"100,100,400,300\"\n"
          "  create card\n"
          "  go to card 1\n"
          "  set the effectRate to 10000\n"
          "  hide this stack\n"
          "  put the milliseconds into tStart\n"
          "  visual effect dissolve slowly\n"
          "  go next card\n"
          "  put \"hidden:\" && (the milliseconds - tStart < 5000) && the number of this card "
          "into msg\n"
          "  show this stack\n"
          "  put the milliseconds into tStart\n"
          "  go next card\n"
          "  put \"shown:\" && (the milliseconds - tStart < 5000) && the number of this card "
          "into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "hidden: true 2\nshown: true 1\n");
}

}  // namespace
