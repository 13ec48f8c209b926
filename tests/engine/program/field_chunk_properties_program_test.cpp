// Properties of chunks of a field's text through the real program: a script-only stack packed
// by the packaging tool and run with "-u" styles words and characters of a field it creates and
// reads the runs back, and a text range of an object without text fails with error 65.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class FieldChunkPropertiesProgramTest : public StackScriptProgramTest {};

TEST_F(FieldChunkPropertiesProgramTest, ScriptsStyleAndReadTheRunsOfAField) {
  const RunResult run = Run(
      "  create field \"Notes\"\n"
      "  put \"one two three\" into field 1\n"
      "  set the textStyle of word 2 of field 1 to bold\n"
      "  set the textStyle[\"italic\"] of char 1 to 7 of field 1 to true\n"
      "  set the textSize of field 1 to 12\n"
      "  set the textSize of char 1 of field 1 to 12\n"
      "  set the linkText of word 3 of field \"Notes\" to \"go\"\n"
      "  put \"style:\" && the textStyle of word 2 of field 1 & \"/\" & "
      "the textStyle of char 1 to 3 of field 1 & \"/\" & the textStyle of word 1 to 2 of field 1 "
      "into msg\n"
      "  put \"size:\" && the effective textSize of char 1 to 2 of field 1 & \"/\" & "
      "the textSize of char 2 of field 1 into msg\n"
      "  put \"link:\" && the linkText of word 3 of field 1 & \"/\" & "
      "the textFont of char 1 of field 1 into msg\n"
      "  tryIt \"get the textFont of char 1 of this card\"\n");
  ExpectLines(run,
              "style: bold,italic/italic/mixed\n"
              "size: mixed/\n"
              "link: go/\n"
              "65\n");
}

}  // namespace
