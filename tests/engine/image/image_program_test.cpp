// Images in a real installer: a script creates an image, gives it pixels, a file and encoded
// bytes, and reads its size, frame, angle and compression back; a stack holding an image is
// saved, and its image reads back with its picture's pixels.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ImageProgramTest : public StackScriptProgramTest {};

TEST_F(ImageProgramTest, AScriptMakesAndReadsImages) {
  const std::string png = std::string(QD_TEST_DATA_DIR) + "/engine/image/data/gamma0.png";
  const RunResult run = Run(
      "  create image \"pic\"\n"
      "  set the rect of image \"pic\" to 0,0,2,1\n"
      "  set the imagedata of image \"pic\" to numToByte(0) & numToByte(16) & numToByte(32) & "
      "numToByte(48) & numToByte(0) & numToByte(1) & numToByte(2) & numToByte(3)\n"

      "  put the imagedata of image \"pic\" into tData\n"
      "  put byteToNum(byte 2 of tData) && the number of bytes in tData && "
      "the number of bytes in the alphadata of image \"pic\" into msg\n"
      "  put the width of image \"pic\" && the height of image \"pic\" && the currentframe of "
      "image \"pic\" && the paintcompression of image \"pic\" into msg\n"
      "  set the angle of image \"pic\" to -90\n"
      "  put \"angle\" && the angle of image \"pic\" into msg\n"
      "  create image \"file\"\n"
      "  set the filename of image \"file\" to \"" + png + "\"\n"
      "  put \"file\" && the width of image \"file\" && the formattedwidth of image \"file\" "
      "&& (the result is empty) into msg\n"
      "  create image \"bytes\"\n"
      "  set the text of image \"bytes\" to url (\"binfile:" + png + "\")\n"
      "  put \"bytes\" && the paintcompression of image \"bytes\" && the width of image "
      "\"bytes\" into msg\n"
      "  set the filename of image \"file\" to \"/nonexistent/none.png\"\n"
      "  put \"missing\" && the result && (the filename of image \"file\") into msg\n"
      "  create stack \"Pics\"\n"
      "  go stack \"Pics\"\n"
      "  create image \"saved\"\n"
      "  set the text of image \"saved\" of stack \"Pics\" to url (\"binfile:" + png + "\")\n"
      "  set the xhot of image \"saved\" of stack \"Pics\" to 0\n"
      "  put the temporary folder & \"/pics.qd\" into tPath\n"
      "  save stack \"Pics\" as tPath\n"
      "  delete stack \"Pics\"\n"
      "  put \"reloaded\" && the width of image \"saved\" of stack tPath && "
      "the paintcompression of image \"saved\" of stack tPath && "
      "the xhot of image \"saved\" of stack tPath && "
      "byteToNum(byte 1 of the imagedata of image \"saved\" of stack tPath) into msg\n");
  ExpectLines(run,
              "16 8 2\n2 1 1 rle\nangle 270\nfile 1 1 true\nbytes png 1\n"
              "missing could not open image /nonexistent/none.png\nreloaded 1 png 1 255\n");
}

TEST_F(ImageProgramTest, ButtonsShowImagesNamedAsTheirIcons) {
  const RunResult run = Run(
      "  create image \"pic\"\n"
      "  set the rect of image \"pic\" to 0,0,30,64\n"
      "  create button \"b\"\n"
      "  set the label of button \"b\" to \"x\"\n"
      "  set the icon of button \"b\" to \"pic\"\n"
      "  put (the icon of button \"b\" is the id of image \"pic\") && "
      "the showicon of button \"b\" && the formattedheight of button \"b\" into msg\n"
      "  set the icon of button \"b\" to \"none such\"\n"
      "  put the icon of button \"b\" && the showicon of button \"b\" into msg\n");
  ExpectLines(run, "true true 64\n0 false\n");
}

}  // namespace
