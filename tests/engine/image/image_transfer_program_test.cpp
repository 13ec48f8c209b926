// Import and export through a real installer: a script exports an image as PNG, GIF and JPEG
// (and PPM with a PBM mask), then imports a picture file into a new image, which keeps the
// PNG's bytes and takes its name from the file.
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ImageTransferProgramTest : public StackScriptProgramTest {};

TEST_F(ImageTransferProgramTest, AScriptExportsAndImportsPictures) {
  const std::string out = work_ / "out";
  const std::string png = std::string(QD_TEST_DATA_DIR) + "/engine/image/data/gamma0.png";
  const RunResult run = Run(
      "  create image \"pic\"\n"
      "  set the rect of image \"pic\" to 0,0,2,1\n"
      "  set the imagedata of image \"pic\" to numToByte(0) & numToByte(255) & numToByte(0) & "
      "numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255)\n"
      "  export image \"pic\" to file \"" + out + ".png\" as png\n"
      "  put \"png\" && (the result is empty) && (char 2 to 4 of url \"binfile:" + out +
      ".png\") into msg\n"
      "  export image \"pic\" to file \"" + out + ".gif\" as gif\n"
      "  put \"gif\" && (char 1 to 3 of url \"binfile:" + out + ".gif\") into msg\n"
      "  export image \"pic\" to file \"" + out + ".jpg\" as jpeg\n"
      "  put \"jpeg\" && byteToNum(byte 1 of url \"binfile:" + out + ".jpg\") into msg\n"
      "  export image \"pic\" to file \"" + out + ".ppm\" with mask \"" + out + ".pbm\" as paint\n"
      "  put \"paint\" && (line 1 of url \"binfile:" + out + ".ppm\") && (line 1 of url "
      "\"binfile:" + out + ".pbm\") into msg\n"
      "  tryIt \"export image 1 to file\" && quote & \"/nonexistent/x.png\" & quote\n"
      "  import paint from file \"" + png + "\"\n"
      "  put \"import\" && the number of images && the short name of last image && the "
      "paintcompression of last image && (the text of last image is url \"binfile:" + png +
      "\") into msg\n"
      "  tryIt \"import paint from file\" && quote & \"/nonexistent/none.png\" & quote\n"
      "  put \"missing\" && the number of images into msg\n");
  ExpectLines(run,
              "png true PNG\ngif GIF\njpeg 255\npaint P6 P4\n189\n"
              "import 2 gamma0.png png true\n262\nmissing 2\n");
}

}  // namespace
