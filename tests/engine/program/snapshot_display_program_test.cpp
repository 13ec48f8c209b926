// Snapshots of the screen in a real installer on a display (a private Xvfb): the stack shows a
// red card, a handler exports the screen's pixels inside the window's rectangle as PNG, and the
// picture read back from the file is red.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/xvfb.h"

namespace {

class SnapshotDisplayProgramTest : public StackScriptProgramTest {};

TEST_F(SnapshotDisplayProgramTest, ASnapshotOfARedWindowsRectangleExportsRedPixels) {
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  const std::string out = work_ / "shot.png";
  const std::string stack =
      "on openStack\n"
      "  set the backColor of this card to \"255,0,0\"\n"
      "  send \"shoot\" to me in 1 second\n"
      "end openStack\n"
      "on shoot\n"
      // Well inside the window, so no frame or border is taken.
      "  put the rect of this stack into tRect\n"
      "  add 20 to item 1 of tRect\n"
      "  add 20 to item 2 of tRect\n"
      "  put item 1 of tRect + 30 into item 3 of tRect\n"
      "  put item 2 of tRect + 30 into item 4 of tRect\n"
      "  export snapshot from rect tRect to file \"" +
      out +
      "\" as png\n"
      "  put byte 2 to 4 of url \"binfile:" +
      out +
      "\" into tMagic\n"
      "  import paint from file \"" +
      out +
      "\"\n"
      "  put the imagedata of last image into tPixels\n"
      "  put 0 into tRed\n"
      "  repeat with i = 0 to the number of bytes of tPixels div 4 - 1\n"
      "    if byteToNum(byte 4 * i + 2 of tPixels) > 240 and byteToNum(byte 4 * i + 3 of "
      "tPixels) < 16 and byteToNum(byte 4 * i + 4 of tPixels) < 16 then add 1 to tRed\n"
      "  end repeat\n"
      "  write \"shot:\" && tMagic && the width of last image && the height of last image && "
      "tRed & return to stdout\n"
      "  quit 0\n"
      "end shoot\n";
  const RunResult run = RunBinaryStackOnDisplay(work_, stack, "");
  EXPECT_NE(run.output.find("shot: PNG 30 30 900\n"), std::string::npos) << run.output;
}

}  // namespace
