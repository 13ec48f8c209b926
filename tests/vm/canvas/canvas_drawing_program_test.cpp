// Paths and canvases through the real program: an installer made by the packaging tool runs
// with -u a stack whose script loads an extension that reads SVG path data and writes it back,
// and fills a path on an offscreen canvas and reads its pixels; a malformed text reaches the
// script as the extension errors with the reader's reason and position. The internal command
// "vectorpath getbbox" measures path data for scripts.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

const char kExtension[] = R"(module canvas.drawing kind 2
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.foreign
import pathmake from com.zortavel.canvas foreign-handler QdCanvasPathMakeWithInstructionsAsString
import pathtext from com.zortavel.canvas foreign-handler QdCanvasPathGetInstructionsAsString
import newcanvas from com.zortavel.canvas foreign-handler QdCanvasNewCanvasWithSize
import rgba from com.zortavel.canvas foreign-handler QdCanvasColorMakeRGBA
import solid from com.zortavel.canvas foreign-handler QdCanvasSolidPaintMakeWithColor
import setpaint from com.zortavel.canvas foreign-handler QdCanvasSetPaint
import setantialias from com.zortavel.canvas foreign-handler QdCanvasSetAntialias
import fillpath from com.zortavel.canvas foreign-handler QdCanvasFillPath
import pixels from com.zortavel.canvas foreign-handler QdCanvasGetPixelDataOfCanvas
import Path from com.zortavel.canvas type Path
import Canvas from com.zortavel.canvas type Canvas
import string from __builtin__ type string
import list from __builtin__ type list
type any.t foreign "QdAnyTypeInfo"
type list.t defined list
type string.t defined string
type oany.t optional any.t
type path.t defined Path
type canvas.t defined Canvas
type text.type handler (in pText as string.t) returns oany.t
handler pathText text.type
  local path as path.t
  local text as oany.t
  local ignored as oany.t
  invoke pathmake ignored pText path
  invoke pathtext ignored path text
  return text
end
type fill.type handler (in pSize as list.t, in pText as string.t, in pRed as any.t, in pZero as any.t, in pOff as any.t) returns oany.t
handler fillPixels fill.type
  local canvas as canvas.t
  local path as path.t
  local color as oany.t
  local paint as oany.t
  local data as oany.t
  local ignored as oany.t
  invoke newcanvas ignored pSize canvas
  invoke rgba ignored pRed pZero pZero pRed color
  invoke solid ignored color paint
  invoke setpaint ignored paint canvas
  invoke setantialias ignored pOff canvas
  invoke pathmake ignored pText path
  invoke fillpath ignored path canvas
  invoke pixels ignored canvas data
  return data
end
export pathText
export fillPixels
)";

class CanvasDrawingProgramTest : public StackScriptProgramTest {};

TEST_F(CanvasDrawingProgramTest, AnExtensionReadsPathDataAndFillsACanvas) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kExtension, &module, &error)) << error;
  const std::string path = work_ / "drawing.qdm";
  WriteWholeFile(path, module);
  RunResult run =
      Run("  load extension from file \"" + path +
              "\"\n"
              "  put \"text:\" && pathText(\"M1 -2 L3,4 5 6\") into msg\n"
              "  try\n"
              "    get pathText(\"L10 10\")\n"
              "    put \"bad: accepted\" into msg\n"
              "  catch tError\n"
              "    put \"bad:\" && item -1 of line 2 of tError into msg\n"
              "  end try\n"
              "  put fillPixels(numbers(\"3,2\"), \"M0 0 L3 0 L3 2 L0 2 Z\", 1 + 0, 0 + 0, false)"
              " into tData\n"
              "  put \"bytes:\" && the length of tData into msg\n"
              "  put \"first:\" && charToNum(char 1 of tData) && charToNum(char 2 of "
              "tData) && charToNum(char 3 of tData) into msg\n",
          "function numbers pText\n"
          "  repeat with i = 1 to the number of items of pText\n"
          "    put item i of pText + 0 into tList[i]\n"
          "  end repeat\n"
          "  return tList\n"
          "end numbers\n");
  ExpectLines(run, "text: M1.000000-2.000000L3.000000 4.000000 5.000000 6.000000\n");
  ExpectLines(run,
              "bad: Unable to parse path data: \"Path must begin with moveto command\" at "
              "position 2\n");
  ExpectLines(run, "bytes: 24\n");
  ExpectLines(run, "first: 255 255 0\n");
}

// The internal command reads path data into a canvas path and puts its box into the result;
// path data it cannot read is an error status with the result left alone.
TEST_F(CanvasDrawingProgramTest, VectorPathBoundsThroughTheInternalCommand) {
  RunResult run =
      Run("  _internal vectorpath getbbox \"M0 0 L10 20\"\n"
          "  put \"box:\" && the result into msg\n"
          "  _internal vectorpath getbbox \"M5 5 C0 0 20 0 15 15\"\n"
          "  put \"curve:\" && the result into msg\n"
          "  try\n"
          "    _internal vectorpath getbbox \"L1 1\"\n"
          "    put \"bad: accepted\" into msg\n"
          "  catch tError\n"
          "    put \"bad: refused\" into msg\n"
          "  end try\n",
          "");
  ExpectLines(run, "box: 0.0000000000,0.0000000000,10.0000000000,20.0000000000\n");
  ExpectLines(run, "curve: ");
  ExpectLines(run, "bad: refused\n");
}

}  // namespace
