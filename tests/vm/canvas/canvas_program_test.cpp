// The canvas module through the real program: an installer made by the packaging tool runs with
// -u a stack whose script loads an extension built on "com.zortavel.canvas", makes a rectangle
// from a list, moves its right edge and reads it back; a malformed list reaches the script as
// the extension errors 863 and 864 with the type's message, as does an image path that names
// no picture.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tools/module_assembler.h"

namespace {

const char kExtension[] = R"(module canvas.program kind 2
dependency __builtin__
dependency com.zortavel.canvas
dependency com.zortavel.foreign
import make from com.zortavel.canvas foreign-handler QdCanvasRectangleMakeWithList
import setright from com.zortavel.canvas foreign-handler QdCanvasRectangleSetRight
import getleft from com.zortavel.canvas foreign-handler QdCanvasRectangleGetLeft
import imagefile from com.zortavel.canvas foreign-handler QdCanvasImageMakeWithPath
import Rectangle from com.zortavel.canvas type Rectangle
import string from __builtin__ type string
import list from __builtin__ type list
type any.t foreign "QdAnyTypeInfo"
type list.t defined list
type string.t defined string
type oany.t optional any.t
type rectangle.t defined Rectangle
type move.type handler (in pList as list.t, in pRight as any.t) returns oany.t
handler moveRight move.type
  local rect as rectangle.t
  local left as oany.t
  local ignored as oany.t
  invoke make ignored pList rect
  invoke setright ignored pRight rect
  invoke getleft ignored rect left
  return left
end
type image.type handler (in pPath as string.t) returns oany.t
handler imageOf image.type
  local image as oany.t
  local ignored as oany.t
  invoke imagefile ignored pPath image
  return image
end
export moveRight
export imageOf
)";

class CanvasProgramTest : public StackScriptProgramTest {};

TEST_F(CanvasProgramTest, AnExtensionMakesAndChangesRectangles) {
  std::vector<uint8_t> module;
  std::string error;
  ASSERT_TRUE(QdModuleAssemble(kExtension, &module, &error)) << error;
  const std::string path = work_ / "canvas.qdm";
  WriteWholeFile(path, module);
  RunResult run =
      Run("  load extension from file \"" + path +
              "\"\n"
              "  put \"loaded:\" && the loadedExtensions into msg\n"
              "  moveRight numbers(\"10,10,30,30\"), 50 + 0\n"
              "  put \"left:\" && the result into msg\n"
              "  try\n"
              "    moveRight numbers(\"1,2\"), 50 + 0\n"
              "    put \"short: accepted\" into msg\n"
              "  catch tError\n"
              "    repeat for each line tLine in tError\n"
              "      if item 1 of tLine is among the items of \"863,864\" then\n"
              "        put \"error\" && item 1 of tLine & \":\" && item -1 of tLine into "
              "msg\n"
              "      end if\n"
              "    end repeat\n"
              "  end try\n"
              "  try\n"
              "    imageOf \"missing.png\"\n"
              "    put \"image: made\" into msg\n"
              "  catch tError\n"
              "    put \"image:\" && item -1 of line 2 of tError into msg\n"
              "  end try\n",
          "function numbers pText\n"
          "  repeat with i = 1 to the number of items of pText\n"
          "    put item i of pText + 0 into tList[i]\n"
          "  end repeat\n"
          "  return tList\n"
          "end numbers\n");
  ExpectLines(run, "loaded: canvas.program\n");
  ExpectLines(run, "left: 30\n");
  ExpectLines(run, "error 863: canvas\n");
  ExpectLines(run, "error 864: Rectangle parameter must be a list of 4 numbers.\n");
  // A relative path is taken from the stack's folder, where no such picture is.
  ExpectLines(run, "image: Unable to create image from reference.\n");
}

}  // namespace
