// Images in a real installer: a script creates an image, gives it pixels, a file and encoded
// bytes, and reads its size, frame, angle and compression back; a stack holding an image is
// saved, and its image reads back with its picture's pixels.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Runs script text through Run and compares what it printed, line by line, with ExpectLines. Each
// script does its work in the engine and reports through "put ... into msg", so one such statement
// accounts for one expected line, or for a block when the text was gathered first. Values meant to
// prove a save are read through the file's path after the stack in memory has been deleted, so
// they can only come from the file.
class ImageProgramTest : public StackScriptProgramTest {};

TEST_F(ImageProgramTest, AScriptMakesAndReadsImages) {
  const std::string png = std::string(QD_TEST_DATA_DIR) + "/engine/image/data/gamma0.png";
  // The 2 by 1 image takes eight bytes of imagedata, four per pixel, and gives back one byte of
  // alphadata per pixel. Setting the filename is tried with a good path and then a bad one, so the
  // result is seen both empty and filled. The label that starts most lines shows which step went
  // wrong when the output differs.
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
  // Some values come back changed: the angle -90 reads as 270, and the xhot set to 0 reads as 1
  // after the reload. On the "missing" line the result is "could not open image" and the rest is
  // the filename, which the image keeps although the file could not be opened.
  ExpectLines(run,
              "16 8 2\n2 1 1 rle\nangle 270\nfile 1 1 true\nbytes png 1\n"
              "missing could not open image /nonexistent/none.png\nreloaded 1 png 1 255\n");
}

TEST_F(ImageProgramTest, ButtonsShowImagesNamedAsTheirIcons) {
  // The image is 64 high and the label a single letter, so the formatted height shows whether the
  // icon was counted in the button's size.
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
  // An icon set by name is stored as the image's id. A name that matches no image stores 0 and
  // turns showicon off.
  ExpectLines(run, "true true 64\n0 false\n");
}

// A run-length picture with a palette keeps it in the image's object record, seven colour slots
// and every colour after them; each palette size, with and without a transparent pixel, must
// come back from a saved stack with the same pixels.
TEST_F(ImageProgramTest, SavedPalettesOfEverySizeReload) {
  // Sizes 7, 8 and 9 lie around the seven slots, and 300 goes past what one byte can index. Pixel
  // i puts its low and high bytes in separate channels, so all n colours differ: i = 299 gives 43
  // and 1. The pixels to compare are read back after the mask is set, not taken from d. Every pass
  // reuses the same path and stack name, so the loaded stack is deleted at the end; otherwise a
  // later pass could meet the earlier one.
  const RunResult run =
      Run("  repeat for each item n in \"2,7,8,9,16,20,255,300\"\n"
          "    repeat for each item tr in \"0,1\"\n"
          "      create stack \"Pal\"\n"
          "      go stack \"Pal\"\n"
          "      create image \"x\"\n"
          "      set the rect of image \"x\" to 0,0,n,1\n"
          "      put empty into d\n"
          "      repeat with i = 0 to n - 1\n"
          "        put numToByte(255) & numToByte(i mod 256) & numToByte(i div 256) & numToByte(7) "
          "after d\n"
          "      end repeat\n"
          "      set the imagedata of image \"x\" to d\n"
          "      if tr = 1 then set the maskdata of image \"x\" to numToByte(0)\n"
          "      put the imagedata of image \"x\" into tPixels\n"
          "      put the alphadata of image \"x\" into tAlpha\n"
          "      put the temporary folder & \"/palette.qd\" into tPath\n"
          "      save stack \"Pal\" as tPath\n"
          "      delete stack \"Pal\"\n"
          "      put n & \"/\" & tr && the number of images of stack tPath && "
          "(the imagedata of image 1 of stack tPath = tPixels) && "
          "(the alphadata of image 1 of stack tPath = tAlpha) & return after tLines\n"
          "      delete stack tPath\n"
          "    end repeat\n"
          "  end repeat\n"
          "  put tLines into msg\n");
  // Each line reads size/transparency, number of images, pixels equal, alpha equal; eight sizes
  // with two settings make sixteen lines.
  ExpectLines(run,
              "2/0 1 true true\n2/1 1 true true\n7/0 1 true true\n7/1 1 true true\n"
              "8/0 1 true true\n8/1 1 true true\n9/0 1 true true\n9/1 1 true true\n"
              "16/0 1 true true\n16/1 1 true true\n20/0 1 true true\n20/1 1 true true\n"
              "255/0 1 true true\n255/1 1 true true\n300/0 1 true true\n300/1 1 true true\n");
}

}  // namespace
