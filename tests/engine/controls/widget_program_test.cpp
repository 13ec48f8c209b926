// A widget through the real program: an installer made by the packaging tool runs with -u a
// stack whose script loads a widget module from a file, creates a widget of that kind in a new
// stack, sets a property the module keeps as its state, saves the stack and reads the widget
// back from the saved file; a card with a painting widget prints into a PDF that shows the
// widget's picture; and a widget whose painting fails is reported while the card still draws.
#include <algorithm>
#include <string>

#include "tests/engine/print/print_test_support.h"
#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

const char kWidgetModule[] = R"(module program.widget kind 3
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type save.type handler (out state as oany.t) returns oany.t
type load.type handler (in state as oany.t) returns oany.t
variable kept oany.t
handler OnSave save.type
  fetch state kept
  return
end
handler OnLoad load.type
  store state kept
  return
end
property Label kept kept
export OnSave
export OnLoad
export Label
)";

// A widget that paints all of itself red.
const char kPainterModule[] = R"(module program.painter kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value zero 0
value one 1
value far 10000
import thiscanvas from com.zortavel.canvas foreign-handler QdCanvasThisCanvas
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import solid from com.zortavel.canvas foreign-handler QdCanvasSolidPaintMakeWithColor
import setpaint from com.zortavel.canvas foreign-handler QdCanvasSetPaint
import rectpath from com.zortavel.canvas foreign-handler QdCanvasPathMakeWithRectangle
import fill from com.zortavel.canvas foreign-handler QdCanvasFillPath
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
handler OnPaint run.type
  local canvas as oany.t
  local color as oany.t
  local paint as oany.t
  local rect as oany.t
  local path as oany.t
  local r as oany.t
  local z as oany.t
  local f as oany.t
  local ignored as oany.t
  assign-constant r one
  assign-constant z zero
  assign-constant f far
  invoke thiscanvas ignored canvas
  invoke rgba ignored r z z r color
  invoke solid ignored color paint
  invoke setpaint ignored paint canvas
  invoke ltrb ignored z z f f rect
  invoke rectpath ignored rect path
  invoke fill ignored path canvas
  return
end
export OnPaint
)";

// The same red, after which it asks for a picture that is not there, failing its "OnPaint".
const char kFailingPainterModule[] = R"(module program.failing kind 3
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.widget
value zero 0
value one 1
value far 10000
value missing "/no/such/picture.png"
import thiscanvas from com.zortavel.canvas foreign-handler QdCanvasThisCanvas
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import solid from com.zortavel.canvas foreign-handler QdCanvasSolidPaintMakeWithColor
import setpaint from com.zortavel.canvas foreign-handler QdCanvasSetPaint
import savestate from com.zortavel.canvas foreign-handler QdCanvasSaveState
import rectpath from com.zortavel.canvas foreign-handler QdCanvasPathMakeWithRectangle
import fill from com.zortavel.canvas foreign-handler QdCanvasFillPath
import ltrb from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithLTRB
import imagefile from com.zortavel.canvas foreign-handler QdCanvasImageMakeWithPath
type any.t foreign "QdAnyTypeInfo"
type oany.t optional any.t
type run.type handler () returns oany.t
handler OnPaint run.type
  local canvas as oany.t
  local color as oany.t
  local paint as oany.t
  local rect as oany.t
  local path as oany.t
  local r as oany.t
  local z as oany.t
  local f as oany.t
  local m as oany.t
  local image as oany.t
  local ignored as oany.t
  assign-constant r one
  assign-constant z zero
  assign-constant f far
  assign-constant m missing
  invoke thiscanvas ignored canvas
  invoke savestate ignored canvas
  invoke rgba ignored r z z r color
  invoke solid ignored color paint
  invoke setpaint ignored paint canvas
  invoke ltrb ignored z z f f rect
  invoke rectpath ignored rect path
  invoke fill ignored path canvas
  invoke imagefile ignored m image
  return
end
export OnPaint
)";

class WidgetProgramTest : public StackScriptProgramTest {
 protected:
  // Assembles the module into a file the stack's script loads.
  static bool WriteModule(const char *text, const std::string &path) {
    std::vector<uint8_t> module;
    std::string error;
    if (!QdModuleAssemble(text, &module, &error)) {
      ADD_FAILURE() << error;
      return false;
    }
    WriteWholeFile(path, module);
    return true;
  }
};

TEST_F(WidgetProgramTest, AWidgetIsCreatedSavedAndLoadedThroughTheProgram) {
  const std::string path = work_ / "widget.qdm";
  ASSERT_TRUE(WriteModule(kWidgetModule, path));
  const std::string saved = work_ / "saved.qd";
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  create stack \"Saved\"\n"
                      "  go stack \"Saved\"\n"
                      "  create widget \"w\" as \"program.widget\"\n"
                      "  put \"kind:\" && the kind of widget \"w\" into msg\n"
                      "  set the Label of widget \"w\" to \"kept text\"\n"
                      "  save stack \"Saved\" as \"" +
                      saved +
                      "\"\n"
                      "  delete stack \"Saved\"\n"
                      "  put \"again:\" && the Label of widget \"w\" of card 1 of stack \"" +
                      saved +
                      "\" into msg\n"
                      "  put \"kind again:\" && the kind of widget \"w\" of card 1 of stack \"" +
                      saved + "\" into msg\n");
  ExpectLines(run, "kind: program.widget\n");
  ExpectLines(run, "again: kept text\n");
  ExpectLines(run, "kind again: program.widget\n");
}

// An older stackFileVersion cannot hold a widget: the save writes the version the widget needs
// rather than leave it out of the file.
TEST_F(WidgetProgramTest, AWidgetSavedAtAnOlderVersionIsKept) {
  const std::string path = work_ / "widget.qdm";
  ASSERT_TRUE(WriteModule(kWidgetModule, path));
  const std::string folder = work_.path();
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  repeat for each item tVersion in \"2.4,5.5,7.0\"\n"
                      "    create stack \"Old\"\n"
                      "    go stack \"Old\"\n"
                      "    create widget \"w\" as \"program.widget\"\n"
                      "    set the Label of widget \"w\" to \"kept\"\n"
                      "    set the stackFileVersion to tVersion\n"
                      "    put \"" +
                      folder +
                      "/old\" & tVersion into tFile\n"
                      "    save stack \"Old\" as tFile\n"
                      "    delete stack \"Old\"\n"
                      "    put tVersion & \":\" && byte 1 to 8 of URL (\"binfile:\" & tFile) && "
                      "the Label of widget \"w\" of card 1 of stack tFile into msg\n"
                      "    delete stack tFile\n"
                      "  end repeat\n");
  ExpectLines(run,
              "2.4: QUAV8000 kept\n"
              "5.5: QUAV8000 kept\n"
              "7.0: QUAV8000 kept\n");
}

TEST_F(WidgetProgramTest, APrintedCardShowsWhatItsWidgetPaints) {
  const std::string path = work_ / "painter.qdm";
  ASSERT_TRUE(WriteModule(kPainterModule, path));
  const std::string pdf = work_ / "card.pdf";
  RunResult run = Run("  load extension from file \"" + path +
                      "\"\n"
                      "  create stack \"Printed\"\n"
                      "  go stack \"Printed\"\n"
                      "  set the rect of this stack to 100,100,400,300\n"
                      "  create widget \"w\" as \"program.painter\"\n"
                      "  set the rect of widget \"w\" to 40,30,140,90\n"
                      "  open printing to pdf \"" +
                      pdf +
                      "\"\n"
                      "  print this card\n"
                      "  close printing\n"
                      "  put \"printed:\" && the result into msg\n");
  ExpectLines(run, "printed: \n");
  const PagePixels page = RenderPageWithPoppler(pdf, work_.path());
  // The widget's 100 x 60 points come out red; nothing else on the card is.
  int red = 0, left = page.width, top = page.height, right = -1, bottom = -1;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const uint8_t *p = &page.rgb[(size_t(y) * page.width + x) * 3];
      if (p[0] < 200 || p[1] > 60 || p[2] > 60) continue;
      red++;
      left = std::min(left, x), top = std::min(top, y);
      right = std::max(right, x), bottom = std::max(bottom, y);
    }
  EXPECT_NEAR(right - left + 1, 100, 2) << run.output;
  EXPECT_NEAR(bottom - top + 1, 60, 2);
  EXPECT_GE(red, 98 * 58);
}

// A widget whose "OnPaint" fails, leaving a saved state open, keeps what it drew before the
// error, the controls drawn after it still show, and the error is reported on the widget.
TEST_F(WidgetProgramTest, AFailingOnPaintIsReportedAndTheCardStillDraws) {
  const std::string path = work_ / "failing.qdm";
  ASSERT_TRUE(WriteModule(kFailingPainterModule, path));
  RunResult run =
      Run("  load extension from file \"" + path +
          "\"\n"
          "  create stack \"Failing\"\n"
          "  go stack \"Failing\"\n"
          "  set the rect of this stack to 100,100,300,200\n"
          "  create widget \"w\" as \"program.failing\"\n"
          "  set the rect of widget \"w\" to 10,10,60,60\n"
          "  create graphic \"g\"\n"
          "  set the style of graphic \"g\" to \"rectangle\"\n"
          "  set the filled of graphic \"g\" to true\n"
          "  set the backColor of graphic \"g\" to \"0,0,255\"\n"
          "  set the rect of graphic \"g\" to 30,20,90,50\n"
          "  export snapshot from this card to tShot as raw argb\n"
          "  repeat for each item tX in \"20,80\"\n"
          "    put (30 * the width of this card + tX) * 4 into tAt\n"
          "    put \"pixel\" && tX & \":\" && byteToNum(byte tAt + 2 of tShot) & \",\" & "
          "byteToNum(byte tAt + 3 of tShot) & \",\" & byteToNum(byte tAt + 4 of tShot) "
          "into msg\n"
          "  end repeat\n");
  ExpectLines(run, "pixel 20: 255,0,0\n");
  ExpectLines(run, "pixel 80: 0,0,255\n");
  ExpectLines(run, "in widget \"w\": error 863 \"canvas\"\n");
}

}  // namespace
