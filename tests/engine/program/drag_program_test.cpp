// The drag properties and dropChunk as a stack's own script uses them in a real installer
// (packed by the packaging tool, run with "-u", no display): each reads back what was set, an
// accepted drop asks for a copy, the image offset shows only with a drag image and setting it
// to empty keeps it, and nothing dropped leaves dropChunk empty.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class DragProgramTest : public StackScriptProgramTest {};

TEST_F(DragProgramTest, DragPropertiesReadBackWhatTheScriptSet) {
  RunResult run =
      Run("  put \"start:\" && the dragAction && the acceptDrop && the allowableDragActions "
          "into msg\n"
          "  set the dragAction to \"move\"\n"
          "  put \"move:\" && the dragAction && the acceptDrop into msg\n"
          "  set the acceptDrop to false\n"
          "  put \"refused:\" && the dragAction && the acceptDrop into msg\n"
          "  set the acceptDrop to true\n"
          "  put \"accepted:\" && the dragAction into msg\n"
          "  set the allowableDragActions to \"link,move\"\n"
          "  put \"allowed:\" && the allowableDragActions into msg\n"
          "  set the dragImageOffset to \"3,4\"\n"
          "  put \"offset:\" & the dragImageOffset & \":\" & the dragImage into msg\n"
          "  set the dragImage to 7\n"
          "  put \"image:\" && the dragImage && the dragImageOffset into msg\n"
          "  set the dragImageOffset to empty\n"
          "  put \"kept:\" && the dragImageOffset into msg\n"
          "  tryIt \"set the dragAction to \" & quote & \"sideways\" & quote\n"
          "  put \"chunk:\" & the dropChunk & \":\" into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "start: none false copy\n"
              "move: move true\n"
              "refused: none false\n"
              "accepted: copy\n"
              "allowed: move,link\n"
              "offset::0\n"
              "image: 7 3,4\n"
              "kept: 3,4\n");
  EXPECT_NE(run.output.find("chunk::\n"), std::string::npos) << run.output;
  // An action outside the enumeration is refused.
  EXPECT_EQ(run.output.find("no error: set the dragAction"), std::string::npos) << run.output;
}

}  // namespace
