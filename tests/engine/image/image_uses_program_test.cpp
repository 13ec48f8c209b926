// What other parts of the engine do with images, in a real installer: "resolve image" finds an
// image by id or name from an object and fetches one a URL names (not from the disk when
// secure mode denies it); copying an image alone puts its picture on the clipboard beside the
// objects, and pasting a picture makes a new image; a copy of a stack carries its images'
// pictures; a printed JPEG image keeps its file's bytes in the PDF; the image being painted on
// is the selectedImage, as a name and as an object; a paint tool pressed on a card without
// images paints on a new image.
#include <fstream>
#include <iterator>
#include <string>

#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ImageUsesProgramTest : public StackScriptProgramTest {
 protected:
  const std::string png_ = std::string(QD_TEST_DATA_DIR) + "/engine/image/data/gamma0.png";

  static std::string FileText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ImageUsesProgramTest, ResolveImageFindsImagesAndFetchesUrls) {
  const std::string text = work_ / "not-a-picture.txt";
  const RunResult run =
      Run("  create image \"pic\"\n"
          "  put the long id of image \"pic\" into tPic\n"
          "  resolve image id (the id of image \"pic\") relative to this card\n"
          "  put \"id\" && (it is tPic) into msg\n"
          "  resolve image \"pic\" relative to this stack\n"
          "  put \"name\" && (it is tPic) && the result into msg\n"
          "  put \"x\" into it\n"
          "  resolve image \"none such\" relative to this card\n"
          "  put \"none\" && (it is empty) into msg\n"
          "  resolve image id 9999 rel this card\n"
          "  put \"no id\" && (it is empty) into msg\n"
          "  resolve image (\"binfile:" +
              png_ +
              "\") relative to this card\n"
              "  put \"url\" && (it is not empty) && (the result is empty) into msg\n"
              "  put \"text\" into url (\"file:" +
              text +
              "\")\n"
              "  resolve image (\"binfile:" +
              text +
              "\") relative to this card\n"
              "  put \"not a picture\" && (it is empty) into msg\n"
              "  resolve image \"binfile:/nonexistent/none.png\" relative to this card\n"
              "  put \"missing\" && (it is empty) into msg\n"
              "  tryIt \"resolve image 1 relative to button 99\"\n"
      "  set the securityPermissions to \"network\"\n"
      "  resolve image (\"binfile:" + png_ + "\") relative to this card\n"
      "  put \"denied\" && (it is empty) into msg\n",
          "");
  ExpectLines(run,
              "id true\nname true \nnone true\nno id true\nurl true true\nnot a picture true\n"
              "missing true\n89\ndenied true\n");
}

TEST_F(ImageUsesProgramTest, CopiedImagesGoAsPicturesAndPastedPicturesBecomeImages) {
  const RunResult run = Run(
      "  choose pointer tool\n"
      "  create image \"pic\"\n"
      "  set the rect of image \"pic\" to 0,0,2,1\n"
      "  set the imagedata of image \"pic\" to numToByte(0) & numToByte(255) & numToByte(0) & "
      "numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255)\n"
      "  select image \"pic\"\n"
      "  copy\n"
      "  put \"copied\" && the clipboard && (char 2 to 4 of the fullclipboarddata[\"png\"]) && "
      "replaceText(the keys of the fullclipboarddata, return, \",\") into msg\n"
      "  create button \"b\"\n"
      "  select image \"pic\" and button \"b\"\n"
      "  copy\n"
      "  put \"two\" && replaceText(the keys of the fullclipboarddata, return, \",\") into msg\n"
      "  set the clipboarddata[\"image\"] to url (\"binfile:" +
      png_ +
      "\")\n"
      "  put \"before\" && the clipboard && the number of images into msg\n"
      "  paste\n"
      "  put \"pasted\" && the number of images && the formattedwidth of last image && "
      "the paintcompression of last image && (the selectedobject is the long id of last image) "
      "into msg\n");
  ExpectLines(run,
              "copied objects PNG image,png,windows bitmap,objects\ntwo objects\nbefore image "
              "1\npasted 2 1 png true\n");
}

TEST_F(ImageUsesProgramTest, StackCopiesCarryTheirImagesPictures) {
  const RunResult run = Run(
      "  create stack \"Pics\"\n"
      "  go stack \"Pics\"\n"
      "  create image \"pic\"\n"
      "  set the rect of image \"pic\" to 0,0,2,1\n"
      "  set the imagedata of image \"pic\" to numToByte(0) & numToByte(200) & numToByte(0) & "
      "numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(100)\n"
      "  clone stack \"Pics\" as \"Copied\"\n"
      "  set the imagedata of image \"pic\" of stack \"Pics\" to numToByte(0) & "
      "numToByte(1) & numToByte(1) & numToByte(1) & numToByte(0) & numToByte(1) & numToByte(1) & "
      "numToByte(1)\n"
      "  put the imagedata of image \"pic\" of stack \"Copied\" into tData\n"
      "  put \"copy\" && the width of image \"pic\" of stack \"Copied\" && byteToNum(byte 2 of "
      "tData) && byteToNum(byte 8 of tData) && (the id of image \"pic\" of stack \"Copied\" is "
      "the id of image \"pic\" of stack \"Pics\") into msg\n");
  ExpectLines(run, "copy 2 200 100 true\n");
}

// The selection painted on goes to the clipboard as a picture, and a picture pasted while
// painting lands in the painted image rather than in a new one.
TEST_F(ImageUsesProgramTest, PaintingOnACardWithoutImagesMakesTheSelectedImage) {
  const RunResult run = Run(
      "  put \"none [\" & the selectedImage & \"]\" into msg\n"
      "  choose select tool\n"
      "  drag from 10,10 to 30,30\n"
      "  put \"painted\" && the number of images && (the rect of image 1 is "
      "(0,0, the width of this card, the height of this card)) && the selectedImage into msg\n"
      "  copy\n"
      "  put \"copied\" && the clipboard && (char 2 to 4 of the clipboarddata[\"image\"]) into "
      "msg\n"
      "  set the clipboarddata[\"image\"] to url (\"binfile:" + png_ + "\")\n"
      "  paste\n"
      "  put \"pasted\" && the number of images && the selectedImage into msg\n"
      "  choose pencil tool\n"
      "  click at 50,50\n"
      "  put \"again\" && the number of images into msg\n");
  ExpectLines(run,
              "none []\npainted 1 true image 1\ncopied image PNG\npasted 1 image 1\nagain 1\n");
}

// A printed card embeds a JPEG image's stored bytes unchanged, as the PDF's DCT stream.
TEST_F(ImageUsesProgramTest, PrintingAJpegImageEmbedsItsFileBytes) {
  const std::string jpeg = work_ / "pic.jpg", pdf = work_ / "card.pdf";
  const RunResult run =
      Run("  create image \"src\"\n"
          "  set the rect of image \"src\" to 0,0,24,16\n"
          "  repeat 384 times\n"
          "    put numToByte(0) & numToByte(200) & numToByte(100) & numToByte(50) after tData\n"
          "  end repeat\n"
          "  set the imagedata of image \"src\" to tData\n"
          "  export image \"src\" to file \"" +
          jpeg +
          "\" as jpeg\n"
          "  delete image \"src\"\n"
          "  create image \"photo\"\n"
          "  set the text of image \"photo\" to url (\"binfile:" +
          jpeg +
          "\")\n"
          "  put the paintcompression of image \"photo\" && the width of image \"photo\" into msg\n"
          "  open printing to pdf \"" +
          pdf +
          "\"\n"
          "  print this card\n"
          "  close printing\n"
          "  put \"printed\" && the result into msg\n");
  ExpectLines(run, "jpeg 24\nprinted \n");
  const std::string bytes = FileText(jpeg), document = FileText(pdf);
  ASSERT_GT(bytes.size(), 100u);
  EXPECT_NE(document.find("/DCTDecode"), std::string::npos);
  EXPECT_NE(document.find(bytes), std::string::npos);
}

// As an object the selectedImage is the image being painted on: its properties read and set
// through it, and while nothing is painted on it names no object.
TEST_F(ImageUsesProgramTest, TheSelectedImageAsAnObjectIsTheImagePaintedOn) {
  const RunResult run =
      Run("  tryIt \"get the name of the selectedImage\"\n"
          "  create image \"pic\"\n"
          "  set the rect of image \"pic\" to 0,0,40,40\n"
          "  choose select tool\n"
          "  drag from 5,5 to 20,20\n"
          "  put \"same\" && (the long id of the selectedImage is the long id of image \"pic\") "
          "into msg\n"
          "  set the name of the selectedImage to \"drawn\"\n"
          "  put \"renamed\" && the short name of image 1 && the width of selectedImage into msg\n"
          "  choose pencil tool\n"
          "  click at 30,30\n"
          "  tryIt \"get the name of the selectedImage\"\n");
  ExpectLines(run, "92\nsame true\nrenamed drawn 40\n92\n");
}

}  // namespace
