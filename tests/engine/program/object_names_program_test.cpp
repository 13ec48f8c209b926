// Names of stacks, cards and controls set by a stack's own script in a real installer: every
// character a script writes is kept, found again by name and read back from a saved file.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ObjectNamesProgramTest : public StackScriptProgramTest {};

// Names beyond the native character set (Greek, Japanese, an emoji outside the basic plane)
// stay whole, answer references by name, and survive a save and a reload; a return character
// still becomes "_".
TEST_F(ObjectNamesProgramTest, NamesKeepEveryCharacterThroughLookupAndSave) {
  const std::string path = work_ / "names.qd";
  RunResult run =
      Run("  create stack \"Σtack😀\"\n"
          "  go stack \"Σtack😀\"\n"
          "  create button \"Κουμπί😀\"\n"
          "  set the name of this card to \"カード\"\n"
          "  put \"kept:\" && the short name of this stack && the short name of button 1 && "
          "the short name of this card && (the length of the short name of button 1) into msg\n"
          "  put \"found:\" && exists(button \"Κουμπί😀\" of card \"カード\" of stack \"Σtack😀\") "
          "into msg\n"
          "  save stack \"Σtack😀\" as \"" +
          path +
          "\"\n"
          "  delete stack \"Σtack😀\"\n"
          "  put \"reloaded:\" && the short name of stack \"" +
          path +
          "\" && exists(button \"Κουμπί😀\" of card \"カード\" of stack \"Σtack😀\") into msg\n"
          "  set the name of button 1 of stack \"Σtack😀\" to \"a😀\" & return & \"b\"\n"
          "  put \"returns:\" && the short name of button 1 of stack \"Σtack😀\" into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "kept: Σtack😀 Κουμπί😀 カード 7\n"
              "found: true\n"
              "reloaded: Σtack😀 true\n"
              "returns: a😀_b\n");
}

}  // namespace
