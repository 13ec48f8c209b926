// import and export: the parse of every form with its error codes, and execution: operands and
// objects first, the destination kind, the palette checks, then the source (no display here,
// so screens and windows give no snapshot).
#include <string>

#include "tests/engine/stack/sample_stack_script_fixture.h"
#include "tests/engine/syntax/command_fixture.h"

namespace {

constexpr QdCommandId kImport = QdCommandId(53);
constexpr QdCommandId kExport = QdCommandId(40);

using ImageTransferParseTest = CommandParseTest;

TEST_F(ImageTransferParseTest, ImportFormsAndTheirCodes) {
  const EvalCase cases[] = {
      {"import", "197"},
      {"import picture from file \"a.png\"", "193"},
      {"import paint file \"a.png\"", "195"},
      {"import paint from \"a.png\"", "194"},
      {"import paint from file", "114,191"},
      {"import paint from file \"a.png\" with", "196"},
      {"import paint from file \"a.png\" with mask", "114,192"},
      {"import widget from array", "114,565"},
      {"import paint from file \"a.png\" into", "41,65"},
      {"import snapshot from rect", "114,191"},
      {"import snapshot from window", "114,191"},
      {"import snapshot from button 1 with", "191"},
      {"import snapshot at 10,10", "191"},
      {"import snapshot at size", "114,191"},
      {"import paint from file \"a.png\"", ""},
      {"import paint from file \"a.png\" into group \"Background\"", ""},
      {"import gif from file \"a.gif\" with mask \"m.pbm\" in card 2", ""},
      {"import audioclip from file \"a.wav\"", ""},
      {"import widget from array tA into group \"g\"", ""},
      {"import snapshot", ""},
      {"import snapshot at size 20,20", ""},
      {"import snapshot from rect 0,0,10,10", ""},
      {"import snapshot from rect 0,0,10,10 of window 1 of display \":0\" at size 5,5", ""},
      {"import snapshot from button 1 without effects", ""},
      {"import snapshot from rect 1,1,2,2 of button 1 with effects", ""},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(ParseCodes(kImport, c.script), c.expected) << c.script;
}

TEST_F(ImageTransferParseTest, ExportFormsAndTheirCodes) {
  const EvalCase cases[] = {
      {"export", "108"},
      {"export ( to file \"a.png\"", "117,36,104"},
      {"export snapshot from rect to file \"a.png\"", "117,104"},
      {"export snapshot from window to file \"a.png\"", "117,191"},
      {"export snapshot from button 1 with to file \"a.png\"", "191"},
      {"export snapshot with metadata to file \"a.png\"", "117,191"},
      {"export snapshot into tVar", "107"},
      {"export button 1 to array", "41,566"},
      {"export snapshot to file", "114,102"},
      {"export snapshot to 1 + 2", "35,105"},
      {"export snapshot to tVar with", "106"},
      {"export snapshot to tVar with mask", "114,103"},
      {"export snapshot to tVar as", "104"},
      {"export snapshot to tVar as picture", "104"},
      {"export snapshot to tVar as png with palette", "114,482"},
      {"export snapshot to tVar as png with standard", "482"},
      {"export snapshot to tVar as gif with 16", "482"},
      {"export snapshot to tVar as gif with 16 color", "482"},
      {"export image 1 to file \"a.png\" as png with standard palette", ""},
      {"export snapshot to tVar as gif", ""},
      {"export snapshot from rect 0,0,10,10 of window 1 to file \"a.png\" as png", ""},
      {"export snapshot from button 1 with metadata tMeta to tVar as jpeg", ""},
      {"export snapshot from button 1 with effects at size 4,4 to tVar", ""},
      {"export image 1 and metadata tMeta to file \"a.jpg\" with mask \"m.pbm\" as jpeg", ""},
      {"export widget 1 to array tOut", ""},
      {"export snapshot to tVar as raw bgra with palette \"red\"", ""},
      {"export snapshot to tVar as gif with 16 color optimized palette", ""},
      {"export snapshot to tVar as png with optimized palette", ""},
  };
  for (const EvalCase &c : cases) EXPECT_EQ(ParseCodes(kExport, c.script), c.expected) << c.script;
}

// Runs on the sample stack, whose first card shows the group "Background"; this
// build has no buttons, so a stack stands for an object of the wrong kind.
class ImageTransferRunTest : public SampleStackScriptTest {
 protected:
  struct Case {
    const char *script;
    const char *expected;
  };

  // The codes of the error lines and the first line's hint, or gOut when nothing fails.
  std::string Failure(const std::string &statement) {
    return Run("put \"none\" into gOut\ntry\n  " + statement +
               "\ncatch e\n  put empty into gOut\n"
               "  repeat for each line l in e\n    put item 1 of l & \",\" after gOut\n"
               "  end repeat\n  put \"|\" & item 4 of line 1 of e after gOut\nend try");
  }
};

TEST_F(ImageTransferRunTest, ImportResolvesItsDestinationThenAnswersItsCodes) {
  const Case cases[] = {
      {"import paint from file \"a.png\" into button 1", "89,131,|"},
      {"import paint from file \"a.png\" into group 7", "87,131,|"},
      {"import paint from file \"a.png\" into this stack", "131,|"},
      {"import widget from array \"x\" into stack \"Main\"", "131,|"},
      // A file that is not there cannot be opened.
      {"import paint from file \"a.png\" into group \"Background\"", "262,|"},
      {"import paint from file \"a.png\" into this card", "262,|"},
      {"import paint from file \"a.png\"", "262,|"},
      {"import audioclip from file \"a.wav\"", "262,|"},
      {"import videoclip from file \"a.avi\"", "262,|"},
      {"import eps from file \"a.eps\"", "262,|"},
      {"import stack from file \"a.stack\"", "262,|"},
      {"import widget from array tArray into group \"Background\"", "873,|"},
      // Without a display there is no screen or window to take.
      {"import snapshot", "903,|"},
      {"import snapshot from rect 1,2 at size 3,3", "261,|"},
      {"import snapshot at size \"x\"", "812,|"},
      {"import snapshot from window 1", "903,|"},
      {"import snapshot from window \"w\"", "261,|"},
      {"import snapshot from group \"Background\"", "none"},
      {"import snapshot from group \"Missing\"", "87,261,|"},
  };
  for (const Case &c : cases) EXPECT_EQ(Failure(c.script), c.expected) << c.script;
}

TEST_F(ImageTransferRunTest, ExportChecksObjectsAndPaletteBeforeItsSource) {
  const Case cases[] = {
      {"export snapshot to tVar as png with palette \"red\" & return & \"nocolour\"", "705,|"},
      {"export snapshot to tVar as png with palette empty", "705,|"},
      {"export snapshot to tVar as gif with 300 color palette", "706,|"},
      {"export snapshot to tVar as gif with -1 color palette", "706,|"},
      {"export snapshot to tVar as gif with \"many\" color palette", "706,|"},
      {"export snapshot to tVar as gif with palette \"red\" & return & \"0,0,255\"", "191,|"},
      {"export snapshot to tVar as gif with 0 color palette", "191,|"},
      {"export group \"Missing\" to file \"a.png\" as png with palette \"x\"", "87,191,|"},
      {"export snapshot from group \"Background\" to tVar", "none"},
      {"export snapshot from rect 0,0,10,10 of window 1 to file \"a.png\" as png", "191,|"},
      {"export snapshot from window \"w\" to tVar", "191,|"},
      {"export snapshot from rect 1,2 to tVar", "261,|"},
      {"export group \"Background\" to file \"a.png\" as png with standard palette", "192,|"},
      {"export group \"Background\" to array tOut", "none"},
      {"export group \"Missing\" to array tOut", "87,191,|"},
  };
  for (const Case &c : cases) EXPECT_EQ(Failure(c.script), c.expected) << c.script;
}

TEST_F(ImageTransferRunTest, AFailedExportLeavesTheDestinationAndTheFileAlone) {
  EXPECT_EQ(Run("put \"kept\" into tVar\ntry\n  export snapshot to tVar as gif\ncatch e\nend try\n"
                "put tVar & \"|\" & there is a file \"never-written.gif\" into gOut"),
            "kept|false");
}

}  // namespace
