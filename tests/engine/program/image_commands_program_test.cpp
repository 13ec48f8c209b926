// Import, export and the interface commands of images, menus and paint settings in a real
// installer run with "-u": exports into data and files with their error codes, object
// snapshots, palettes, widgets from arrays, doMenu, reset paint and the secure-mode checks.
#include <sys/stat.h>

#include <string>

#include "tests/engine/program/stack_script_fixture.h"
#include "tests/engine/stack/hypercard_writer.h"

namespace {

// The tests share the base fixture's Run, work_ and ExpectLines. In the scripts, tryIt runs a
// statement given as text and prints the error's number, or "no error:" and the statement, so a
// bare number among the expected lines is a statement that failed as intended.
class ImageCommandsProgramTest : public StackScriptProgramTest {};

// A 2×2 image of four colours named "pic".
const char kFourColors[] =
    "  create image \"pic\"\n"
    "  set the rect of image \"pic\" to 0,0,2,2\n"
    "  put numToByte(255) & numToByte(255) & numToByte(0) & numToByte(0) into tRed\n"
    "  put numToByte(255) & numToByte(0) & numToByte(255) & numToByte(0) into tGreen\n"
    "  put numToByte(255) & numToByte(0) & numToByte(0) & numToByte(255) into tBlue\n"
    "  put numToByte(255) & numToByte(255) & numToByte(255) & numToByte(255) into tWhite\n"
    "  set the imagedata of image \"pic\" to tRed & tGreen & tBlue & tWhite\n";

// The handler that counts the distinct 4-byte pixels of raw data.
const char kCountPixels[] =
    "function distinctPixels pData\n"
    "  repeat with i = 0 to the number of bytes of pData div 4 - 1\n"
    "    put 1 into tSeen[\"p\" & base64Encode(byte 4 * i + 1 to 4 * i + 4 of pData)]\n"
    "  end repeat\n"
    "  return the number of lines of the keys of tSeen\n"
    "end distinctPixels\n";

// The raw export is 2 × 2 pixels of 4 bytes, 16 in all, and distinctPixels walks it with i from 0
// to 16 div 4 - 1 = 3, using each pixel's base64 text as an array key. Equal pixels fall on the
// same key, so the number of keys is the number of colours left after the palette was applied.
TEST_F(ImageCommandsProgramTest, ExportsIntoDataWithPalettesAndErrors) {
  // A palette of 2 colours reduces four colours to two, while 0 colours and "optimized" leave all
  // four and 300 is refused with 706. The image "empty" has equal left and right edges, so it has
  // no width: its export replaces "kept" with nothing and sets no result. A button fails as an
  // image with 192, yet exports to an array without an error and leaves the array empty. Importing
  // a widget gives 873 both for an array with an unusable "$kind" and for an empty one.
  const RunResult run = Run(
      std::string(kFourColors) +
          "  export image \"pic\" to tPng as png\n"
          "  put \"png:\" && (byte 2 to 4 of tPng) into msg\n"
          "  export image \"pic\" to tRaw as raw argb\n"
          "  put \"raw:\" && the number of bytes of tRaw && distinctPixels(tRaw) into msg\n"
          "  export image \"pic\" to tTwo as raw argb with 2 color palette\n"
          "  put \"two:\" && distinctPixels(tTwo) into msg\n"
          "  export image \"pic\" to tZero as raw argb with 0 color palette\n"
          "  put \"zero:\" && distinctPixels(tZero) into msg\n"
          "  export image \"pic\" to tNone as raw argb with optimized palette\n"
          "  put \"none:\" && distinctPixels(tNone) into msg\n"
          "  tryIt \"export image\" && quote & \"pic\" & quote && \"to tBad as gif with 300 color "
          "palette\"\n"
          // The default image is the last image of the card.
          "  export paint to tLast as raw argb\n"
          "  put \"last:\" && (tLast is tRaw) into msg\n"
          "  create image \"empty\"\n"
          "  set the rect of image \"empty\" to 10,10,10,20\n"
          "  put \"kept\" into tEmpty\n"
          "  export image \"empty\" to tEmpty as png\n"
          "  put \"empty:[\" & tEmpty & \"]\" && the result into msg\n"
          "  create button \"B\"\n"
          "  tryIt \"export button\" && quote & \"B\" & quote && \"to tNotImage as png\"\n"
          "  export button \"B\" to array tWidget\n"
          "  put \"widget:\" && the number of lines of the keys of tWidget && "
          "(tWidget is empty) into msg\n"
          "  put \"x\" into tArray[\"$kind\"]\n"
          "  tryIt \"import widget from array tArray\"\n"
          "  put empty into tArray\n"
          "  tryIt \"import widget from array tArray\"\n"
          "  export snapshot from image \"pic\" to tShot as raw argb\n"
          "  put \"shot:\" && the number of bytes of tShot && (tShot is tRaw) into msg\n",
      kCountPixels);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // "empty:[] " keeps the space that && puts before an empty result. "last: true" and "shot: 16
  // true" compare complete pixel data with the first raw export, not just its length.
  ExpectLines(run,
              "png: PNG\n"
              "raw: 16 4\n"
              "two: 2\n"
              "zero: 4\n"
              "none: 4\n"
              "706\n"
              "last: true\n"
              "empty:[] \n"
              "192\n"
              "widget: 0 true\n"
              "873\n"
              "873\n"
              "shot: 16 true\n");
}

TEST_F(ImageCommandsProgramTest, ExportToAFileReplacesItOnlyWhenWritten) {
  const std::string out = work_ / "out.png";
  // The target already exists with other content, so reading "PNG" from bytes 2 to 4 afterwards
  // proves that the export replaced it.
  WriteWholeFile(out, Bytes("old"));
  // Exporting into a folder that does not exist gives 189 and does not create the folder. The
  // paint export writes two files, the picture and its mask; the mask is recognised by the first
  // line of a binary PBM file, "P4".
  const RunResult run =
      Run(std::string(kFourColors) + "  export image \"pic\" to file \"" + out +
          "\" as png\n"
          "  put \"written:\" && (byte 2 to 4 of url \"binfile:" +
          out +
          "\") into msg\n"
          "  tryIt \"export image\" && quote & \"pic\" & quote && \"to file\" && quote & \"" +
          std::string(work_ / "missing/x.png") +
          "\" & quote && \"as png\"\n"
          "  put \"missing:\" && there is a folder \"" +
          std::string(work_ / "missing") +
          "\" into msg\n"
          "  export image \"pic\" to file \"" +
          std::string(work_ / "p.ppm") + "\" with mask \"" + std::string(work_ / "p.pbm") +
          "\" as paint\n"
          "  put \"mask:\" && (line 1 of url \"binfile:" +
          std::string(work_ / "p.pbm") + "\") into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "written: PNG\n189\nmissing: false\nmask: P4\n");
  // The test looks for the files itself, so their existence does not rest on what the script
  // reports.
  for (const char *name : {"out.png", "p.ppm", "p.pbm"}) {
    struct stat info;
    EXPECT_EQ(stat((work_ / name).c_str(), &info), 0) << name;
  }
}

TEST_F(ImageCommandsProgramTest, ImportsPicturesClipsAndStacksWithTheirCodes) {
  const std::string png = std::string(QD_TEST_DATA_DIR) + "/engine/image/data/gamma0.png";
  const std::string wav = work_ / "tone.wav";
  // A WAVE file of 4 silent 8-bit mono frames at 8000 Hz.
  std::string wave = "RIFF";
  // RIFF stores numbers with the lowest byte first: 8000 is 0x1F40 and becomes 40 1F 00 00.
  auto le32 = [](uint32_t v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
  };
  // The first size counts everything after itself: 4 bytes of "WAVE", 8 + 16 of the format chunk,
  // 8 of the data header and 4 of samples, 40 in all. The strings with embedded zero bytes are
  // given their length, since they would otherwise end at the first zero. In unsigned 8-bit sound
  // 0x80 is the middle value, hence silence.
  wave += le32(36 + 4) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) +
          le32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + le32(4) +
          std::string(4, '\x80');
  WriteWholeFile(wav, Bytes(wave));
  // This one file serves as both a bad picture and a bad stack. Both imports give 263, the code
  // for content that cannot be used, as opposed to 262 for a file that is not there.
  WriteWholeFile(work_ / "not-a-stack", Bytes("plain text, not a stack"));
  // The permissions are cut down to "network" near the end because everything before needs the
  // disk. From then on statements that touch files give 679 and screen snapshots give 685, even
  // for the picture that was imported at the start. "images: 1" is taken after two failed imports
  // and shows that they left no image behind; the snapshot then makes the second. The same WAVE
  // file serves as audio and video clip, and each clip takes the file's name.
  const RunResult run = Run(
      "  import paint from file \"" + png +
      "\"\n"
      "  put \"paint:\" && the short name of last image && (it is the long id of last image) "
      "into msg\n"
      "  tryIt \"import paint from file\" && quote & \"" +
      std::string(work_ / "none.png") +
      "\" & quote\n"
      "  tryIt \"import paint from file\" && quote & \"" +
      std::string(work_ / "not-a-stack") +
      "\" & quote\n"
      "  put \"images:\" && the number of images into msg\n"
      "  import audioClip from file \"" +
      wav +
      "\"\n"
      "  put \"audio:\" && (there is an audioClip \"tone.wav\") && the short name of audioClip 1 "
      "&& the number of audioClips && the number of audioClips of this card into msg\n"
      "  import videoClip from file \"" +
      wav +
      "\"\n"
      "  put \"video:\" && (there is a videoClip \"tone.wav\") && the number of videoClips into "
      "msg\n"
      "  tryIt \"import audioClip from file\" && quote & \"" +
      std::string(work_ / "no.wav") +
      "\" & quote\n"
      "  tryIt \"import stack from file\" && quote & \"" +
      std::string(work_ / "not-a-stack") +
      "\" & quote\n"
      "  tryIt \"import eps from file\" && quote & \"" +
      std::string(work_ / "no.eps") +
      "\" & quote\n"
      "  import snapshot from image 1\n"
      "  put \"snapshot:\" && the number of images && (the width of last image is the width of "
      "image 1) into msg\n"
      "  set the securityPermissions to \"network\"\n"
      "  tryIt \"import paint from file\" && quote & \"" +
      png +
      "\" & quote\n"
      "  tryIt \"import snapshot\"\n"
      "  tryIt \"export snapshot to tShot\"\n"
      "  tryIt \"export image 1 to file\" && quote & \"" +
      std::string(work_ / "s.png") +
      "\" & quote\n"
      "  tryIt \"prepare image file\" && quote & \"" +
      png + "\" & quote\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "paint: gamma0.png true\n"
              "262\n"
              "263\n"
              "images: 1\n"
              "audio: true tone.wav 1 1\n"
              "video: true 1\n"
              "262\n"
              "263\n"
              "262\n"
              "snapshot: 2 true\n"
              "679\n"
              "685\n"
              "685\n"
              "679\n"
              "679\n");
}

TEST_F(ImageCommandsProgramTest, AHyperCardStackImportsAndOpens) {
  hc::Card card;
  card.id = 3000;
  // The stack is written bare, with no MacBinary wrapper, list or page block, and its single card
  // is still found.
  const hc::Bytes bytes = hc::Join({hc::Stak(2, 512, 342), hc::CardBlock(card), hc::Tail()});
  // The stack's name occurs nowhere in the bytes passed above, so finding a stack "Old Stack"
  // depends on the name of the file.
  const std::string path = work_ / "Old Stack";
  WriteWholeFile(path, bytes);
  const RunResult run = Run("  import stack from file \"" + path +
                            "\"\n"
                            "  put \"imported:\" && (there is a stack \"Old Stack\") && the "
                            "number of cards of stack \"Old Stack\" into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "imported: true 1\n");
}

TEST_F(ImageCommandsProgramTest, RotateFlipAndCropImages) {
  const std::string file = work_ / "row.png";
  // Each image is a row of a red, a green and a blue pixel. Three different colours are needed: a
  // row that reads the same both ways could not tell -90 from 90 or show a flip. Full turns of 720
  // and -360 change nothing; -90 and 270 give the same column, 1 wide and 3 high, and 90 gives it
  // reversed. "shown" takes its picture from a file, so rotate and crop refuse it with 514 and
  // 136, but flip works. The flip is compared through snapshots: one differs from the start, two
  // restore it.
  const RunResult run =
      Run("  repeat for each item tName in \"a,b,c,d,e\"\n"
          "    create image tName\n"
          "    set the rect of image tName to 0,0,3,1\n"
          "    set the imagedata of image tName to numToByte(255) & numToByte(255) & numToByte(0) "
          "& numToByte(0) & numToByte(255) & numToByte(0) & numToByte(255) & numToByte(0) & "
          "numToByte(255) & numToByte(0) & numToByte(0) & numToByte(255)\n"
          "  end repeat\n"
          "  put the imagedata of image \"a\" into tFirst\n"
          "  rotate image \"a\" by 720\n"
          "  rotate image \"b\" by -360\n"
          "  put \"none:\" && (the imagedata of image \"a\" is tFirst) && (the imagedata of image "
          "\"b\" is tFirst) && the width of image \"a\" into msg\n"
          "  rotate image \"c\" by -90\n"
          "  rotate image \"d\" by 270\n"
          "  rotate image \"e\" by 90\n"
          "  put \"quarter:\" && the width of image \"c\" && the height of image \"c\" && "
          "(the imagedata of image \"c\" is the imagedata of image \"d\") && (the imagedata of "
          "image \"c\" is the imagedata of image \"e\") into msg\n"
          "  export image \"a\" to file \"" +
          file +
          "\" as png\n"
          "  create image \"shown\"\n"
          "  set the filename of image \"shown\" to \"" +
          file +
          "\"\n"
          "  export snapshot from image \"shown\" to tBefore as raw argb\n"
          "  flip image \"shown\" horizontal\n"
          "  export snapshot from image \"shown\" to tOnce as raw argb\n"
          "  flip image \"shown\" horizontal\n"
          "  export snapshot from image \"shown\" to tTwice as raw argb\n"
          "  put \"flip:\" && (tOnce is tBefore) && (tTwice is tBefore) into msg\n"
          "  tryIt \"rotate image\" && quote & \"shown\" & quote && \"by 90\"\n"
          "  tryIt \"crop image\" && quote & \"shown\" & quote && \"to 0,0,1,1\"\n"
          "  crop image \"b\" to 0,0,2,1\n"
          "  put \"crop:\" && the width of image \"b\" && the height of image \"b\" into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // "crop: 2 1" starts from image "b", which still measures 3 by 1 after its full turn.
  ExpectLines(run,
              "none: true true 3\n"
              "quarter: 1 3 true false\n"
              "flip: false true\n"
              "514\n"
              "136\n"
              "crop: 2 1\n");
}

TEST_F(ImageCommandsProgramTest, DomenuResetPaintAndTheColormap) {
  // The menu names are matched without regard to case: "NEXT" goes from card 1 to 2 and "nExT" on
  // to 3. An unknown item raises no error; it reports itself in the result and the card stays 3,
  // from where "prev" leads to 2. Seven paint settings are moved off their defaults before "reset
  // paint", so their values afterwards come from the reset; the spray, eraser and brushcolor are
  // just read.
  const RunResult run =
      Run("  create card \"Two\"\n"
          "  create card \"Three\"\n"
          "  go to card 1\n"
          "  doMenu \"NEXT\"\n"
          "  put \"next:\" && the number of this card && the result into msg\n"
          "  doMenu \"nExT\"\n"
          "  put \"again:\" && the number of this card into msg\n"
          "  doMenu \"Fly Away\"\n"
          "  put \"unknown:\" && the result && the number of this card into msg\n"
          "  doMenu \"prev\"\n"
          "  put \"prev:\" && the number of this card into msg\n"
          "  set the linesize to 7\n"
          "  set the polysides to 9\n"
          "  set the gridsize to 3\n"
          "  set the multispace to 5\n"
          "  set the brush to 3\n"
          "  set the centered to true\n"
          "  set the pencolor to red\n"
          "  reset paint\n"
          "  put \"reset:\" && the linesize && the polysides && the gridsize && the multispace && "
          "the brush && the spray && the eraser && the centered && the pencolor && the brushcolor "
          "into msg\n"
          "  lock colormap\n"
          "  unlock colormap\n"
          "  put \"colormap: done\" into msg\n"
          "  tryIt \"crop to 0,0,1,1\"\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // "colormap: done" has no value to compare: reaching it shows that both colormap commands were
  // accepted. The last line shows that a crop naming no image is accepted too.
  ExpectLines(run,
              "next: 2 \n"
              "again: 3\n"
              "unknown: doMenu \"Fly Away\" not implemented 3\n"
              "prev: 2\n"
              "reset: 1 4 8 1 8 34 2 false 0,0,0 255,255,255\n"
              "colormap: done\n"
              "no error: crop to 0,0,1,1\n");
}

}  // namespace
