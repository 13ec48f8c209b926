// Font files in a real installer: the engine program, run with "-u" (no user interface, so
// fontNames holds the theme names alone) over a font configuration that lists no installed
// fonts, starts using a copy of an installed font, which lets measureText lay text out in it,
// and stops using it again; stopping a file not in use is reported.
#include <stdlib.h>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

using FontProgramTest = StackScriptProgramTest;

TEST_F(FontProgramTest, StartedFontsAreListedAndMeasured) {
  TemporaryFolder fonts;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &bytes));
  const std::string file = fonts / "sans.ttf";
  WriteWholeFile(file, bytes);
  WriteWholeFile(fonts / "fonts.conf", Bytes("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" +
                                             fonts.path() + "/cache</cachedir></fontconfig>\n"));
  const std::string path = "\"" + file + "\"";
  const std::string body =
      "  set the textFont of this card to \"DejaVu Sans\"\n"
      "  set the textSize of this card to 20\n"
      "  put \"before:\" && line 1 of the fontNames && line 7 of the fontNames && "
      "measureText(empty, this card, \"bounds\") into msg\n"
      "  start using font file " +
      path +
      "\n"
      "  put \"started:\" && the result && the fontFilesInUse into msg\n"
      "  put \"bounds:\" && measureText(empty, this card, \"bounds\") && "
      "(measureText(\"Hello\", this card) > 40) into msg\n"
      "  start using font file " +
      path +
      " globally\n"
      "  put \"globally:\" && the result into msg\n"
      "  stop using font file " +
      path +
      "\n"
      "  put \"stopped:\" && the result & \"[\" & the fontFilesInUse & \"]\" && "
      "measureText(empty, this card, \"bounds\") into msg\n"
      // Stopping a file no longer in use, or never started, does nothing and says so.
      "  stop using font file " +
      path +
      "\n"
      "  put \"again:\" && the result into msg\n"
      "  stop using font file \"" +
      fonts.path() +
      "/never.ttf\"\n"
      "  put \"never:\" && the result into msg\n";
  setenv("FONTCONFIG_FILE", (fonts / "fonts.conf").c_str(), 1);
  RunResult run = Run(body);
  unsetenv("FONTCONFIG_FILE");
  ExpectLines(run,
              "before: (Default) (System) 0,0,0,0\n"
              "started:  " +
                  file +
                  "\n"
                  "bounds: 0,-18,0,5 true\n"
                  "globally: can't load font file\n"
                  "stopped: [] 0,0,0,0\n"
                  "again: can't unload font file\n"
                  "never: can't unload font file\n");
}

}  // namespace
