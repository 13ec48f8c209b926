// Properties of chunks of a field's text through the real program: a script-only stack packed
// by the packaging tool and run with "-u" styles words and characters of a field it creates and
// reads the runs back, and a text range of an object without text fails with error 65; the
// chunks the text functions and variables describe (the selection, the found text) are styled
// as the ranges they name.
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

TEST_F(FieldChunkPropertiesProgramTest, TextFunctionsAndDescriptionsNameTheirRanges) {
  const RunResult run = Run(
      "  create field \"Notes\"\n"
      "  put \"abcdefgh\" & return & \"second line\" into field 1\n"
      "  tryIt \"set the textStyle of the selectedChunk to bold\"\n"
      "  select char 2 to 4 of field 1\n"
      "  put \"selected:\" && the selectedChunk into msg\n"
      "  set the textStyle of the selectedChunk to \"bold\"\n"
      "  put \"bold:\" && the textStyle of char 2 to 4 of field 1 & \"/\" & "
      "the textStyle of char 1 of field 1 & \"/\" & the textStyle of char 5 of field 1 & "
      "\"/\" & the textStyle of the selectedChunk into msg\n"
      "  find \"line\" in field 1\n"
      "  put \"found:\" && the foundChunk into msg\n"
      "  set the textStyle of the foundChunk to \"italic\"\n"
      "  put \"italic:\" && the textStyle of word 2 of line 2 of field 1 & \"/\" & "
      "the textStyle of word 1 of line 2 of field 1 & \"/\" & "
      "the textStyle of the foundChunk into msg\n"
      "  set the textAlign of the foundLine to \"right\"\n"
      "  put \"align:\" && the textAlign of line 2 of field 1 & \"/\" & "
      "the textAlign of line 1 of field 1 into msg\n"
      "  put \"char 8 of field 1\" into tChunk\n"
      "  set the textSize of tChunk to 20\n"
      "  put \"size:\" && the textSize of char 8 of field 1 & \"/\" & "
      "the textSize of char 7 of field 1 & \"/\" & the textSize of tChunk into msg\n"
      // The selected field's cursor keeps the engine waiting for input.
      "  quit 0\n");
  ExpectLines(run,
              "92\n"
              "selected: char 2 to 4 of field 1\n"
              "bold: bold///bold\n"
              "found: char 17 to 20 of field 1\n"
              "italic: italic//italic\n"
              "align: right/\n"
              "size: 20//20\n");
}

}  // namespace
