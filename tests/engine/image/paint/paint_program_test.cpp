// Painting in a real installer: a script chooses the pencil and the rectangle tools, drags over
// an image with the grid off and 1-pixel lines, reads the painted pixels back through the image's
// data, and undoes the last stroke.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class PaintProgramTest : public StackScriptProgramTest {};

TEST_F(PaintProgramTest, AScriptPaintsWithTheToolsAndUndoes) {
  const RunResult run =
      Run("  create image \"pic\"\n"
          "  set the rect of image \"pic\" to 0,0,20,20\n"
          "  put empty into tData\n"
          "  repeat 400 times\n"
          "    put numToByte(255) & numToByte(255) & numToByte(255) & numToByte(255) after tData\n"
          "  end repeat\n"
          "  set the imagedata of image \"pic\" to tData\n"
          "  set the grid to false\n"
          "  set the linesize to 1\n"
          "  choose pencil tool\n"
          "  drag from 2,2 to 12,2\n"
          "  choose rectangle tool\n"
          "  drag from 4,6 to 9,10\n"
          "  choose browse tool\n"
          "  put the imagedata of image \"pic\" into tData\n"
          "  put \"pencil\" && byteToNum(byte (2 * 20 + 5) * 4 + 2 of tData) && "
          "byteToNum(byte (3 * 20 + 5) * 4 + 2 of tData) into msg\n"
          "  put \"rectangle\" && byteToNum(byte (6 * 20 + 4) * 4 + 2 of tData) && "
          "byteToNum(byte (8 * 20 + 6) * 4 + 2 of tData) && "
          "byteToNum(byte (10 * 20 + 9) * 4 + 2 of tData) into msg\n"
          "  choose rectangle tool\n"
          "  drag from 12,12 to 16,16\n"
          "  undo\n"
          "  choose browse tool\n"
          "  put the imagedata of image \"pic\" into tData\n"
          "  put \"undone\" && byteToNum(byte (12 * 20 + 12) * 4 + 2 of tData) && "
          "byteToNum(byte (6 * 20 + 4) * 4 + 2 of tData) into msg\n");
  ExpectLines(run, "pencil 0 255\nrectangle 0 255 0\nundone 255 0\n");
}

}  // namespace
