// The clipboard as a stack's own script uses it in a real installer (packed by the packaging
// tool, run with "-u", no display): the clipboard function, the clipboard data by key, the full
// data with its raw forms, the raw data under "lock clipboard", and copy, cut and paste of
// text ranges of fields and buttons.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Adds nothing to the fixture but a name for the group. A test hands one whole script body to Run
// and compares the lines it puts into msg, so the statements of a test share one clipboard and
// each depends on what the ones before it left there.
class ClipboardProgramTest : public StackScriptProgramTest {};

// Setting one key of the clipboarddata replaces what was there: text gives way to files, files to
// private data, and the clipboard function names the kind now held. Read without a key, the
// clipboarddata gives the text, and "TEXT" finds the same entry as "text".
TEST_F(ClipboardProgramTest, ClipboardDataTakesOneKindAtATime) {
  // One text set here is listed by the clipboarddata under five keys, the forms it can be
  // converted to, while the fullclipboarddata lists just the text. The absent image must be read
  // before the result in its line, because that read gives empty and leaves the reason in the
  // result.
  RunResult run = Run(
      "  put \"kind:\" && the clipboard into msg\n"
      "  set the clipboarddata[\"text\"] to \"hello\"\n"
      "  put \"kind:\" && the clipboard && the clipboarddata && the clipboarddata[\"TEXT\"] "
      "into msg\n"
      "  put \"keys:\" && replaceText(the keys of the clipboarddata, return, \",\") "
      "&& (\"rtf\" is among the keys of the clipboarddata) "
      "&& (\"image\" is not among the keys of the clipboarddata) into msg\n"
      "  put \"full:\" && replaceText(the keys of the fullclipboarddata, return, \",\") into msg\n"
      "  put \"image:\" && the length of the clipboarddata[\"image\"] && the result into msg\n"
      "  set the clipboarddata[\"files\"] to \"/a\" & return & \"/b\"\n"
      "  put \"files:\" && the clipboard && replaceText(the clipboarddata[\"text\"], "
      "return, \",\") into msg\n"
      "  set the clipboarddata[\"private\"] to \"secret\"\n"
      "  put \"private:\" && the clipboard && the clipboarddata[\"private\"] into msg\n"
      "  set the clipboarddata to empty\n"
      "  put \"cleared:\" && the clipboard into msg\n"
      "  put \"drag:\" & the dragSource & the dragDestination & \":\" into msg");
  // EXPECT does not end the test, so the lines are still compared after a bad exit code.
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The text of a files clipboard is its list of paths, joined with a comma here to stay on one
  // line. Outside a drag both drag properties are empty, so the two colons of the last line touch.
  ExpectLines(run,
              "kind: empty\n"
              "kind: text hello hello\n"
              "keys: text,unicode,styles,rtf,html true true\n"
              "full: text\n"
              "image: 0 format not available\n"
              "files: files /a,/b\n"
              "private: private secret\n"
              "cleared: empty\n"
              "drag::\n");
}

TEST_F(ClipboardProgramTest, CopyCutAndPasteTakeTextRangesOfFieldsAndButtons) {
  // Selecting after the text puts the insertion point at the field's end, so the paste goes into
  // the text: " two three" becomes " two threeone" and the number of fields stays 1. Word 1 is
  // then "two", which still has the bold set at the start.
  RunResult run = Run(
      "  create field \"Note\"\n"
      "  put \"one two three\" into field \"Note\"\n"
      "  set the textStyle of word 2 of field \"Note\" to \"bold\"\n"
      "  copy word 2 of field \"Note\"\n"
      "  put \"copied:\" && the clipboard && the clipboarddata[\"text\"] && "
      "(\"<b>two</b>\" is in the clipboarddata[\"html\"]) && \"[\" & field \"Note\" & \"]\" "
      "into msg\n"
      "  cut word 1 of field \"Note\"\n"
      "  put \"cut:\" && the clipboarddata[\"text\"] && \"[\" & field \"Note\" & \"]\" into msg\n"
      "  select after text of field \"Note\"\n"
      "  paste\n"
      "  put \"pasted:\" && \"[\" & field \"Note\" & \"]\" && the number of fields && "
      "the textStyle of word 1 of field \"Note\" into msg\n"
      "  create button \"B\"\n"
      "  set the text of button \"B\" to \"alpha\" & return & \"beta\"\n"
      "  copy line 2 of button \"B\"\n"
      "  put \"button:\" && the clipboarddata[\"text\"] into msg\n"
      "  cut line 1 of button \"B\"\n"
      "  put \"button cut:\" && the clipboarddata[\"text\"] && "
      "replaceText(the text of button \"B\", return, \"/\") into msg\n"
      "  tryIt \"copy word 1 of card 1\"\n"
      "  tryIt \"copy word 1 of field 1 and field 1\"\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Cutting a range takes just its own characters, never the delimiter beside it: the space after
  // "one" stays, and so does the return after "alpha", shown as "/". The two numbers come from the
  // last two tryIt lines: 641 for a text range of a card, 640 for a text range joined with a whole
  // field.
  ExpectLines(run,
              "copied: text two true [one two three]\n"
              "cut: one [ two three]\n"
              "pasted: [ two threeone] 1 bold\n"
              "button: beta\n"
              "button cut: alpha /beta\n"
              "641\n"
              "640\n");
}

// "copy" and "cut" without an operand take the field's text selection before any object.
TEST_F(ClipboardProgramTest, CopyAndCutWithoutOperandTakeTheFieldsTextSelection) {
  // The word is selected anew before the cut, so "three" is taken and not the copied "two". The
  // number of fields is put last to show that the cut removed text and left the field itself on
  // the card.
  RunResult run =
      Run("  create field \"Note\"\n"
          "  put \"one two three\" into field \"Note\"\n"
          "  set the textStyle of word 2 of field \"Note\" to \"italic\"\n"
          "  select word 2 of field \"Note\"\n"
          "  tryIt \"copy\"\n"
          "  put \"copied:\" && the clipboarddata[\"text\"] && "
          "(\"<i>two</i>\" is in the clipboarddata[\"html\"]) && field \"Note\" into msg\n"
          "  select word 3 of field \"Note\"\n"
          "  tryIt \"cut\"\n"
          "  put \"cut:\" && the clipboarddata[\"text\"] && \"[\" & field \"Note\" & \"]\" "
          "&& the number of fields into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "no error: copy\n"
              "copied: two true one two three\n"
              "no error: cut\n"
              "cut: three [one two ] 1\n");
}

// Copying or cutting one image control by name offers its picture beside the objects, so other
// programs get it; two controls go as objects alone.
TEST_F(ClipboardProgramTest, OneImageCopiedByNameGoesAsItsPictureToo) {
  // The clipboard is emptied before each command, so the keys listed come from that command alone.
  // The raw keys can be read just while the clipboard is locked, and each round unlocks it again
  // for the next. The cut stands last because the two copies still need image 1.
  RunResult run = Run(
      "  put "
      "base64Decode(\"iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB"
      "0gX7h/C5SAAAAABJRU5ErkJggg==\") into tPng\n"
      "  create image \"I\"\n"
      "  set the text of image \"I\" to tPng\n"
      "  create button \"B\"\n"
      "  repeat for each item tCommand in \"copy image 1,copy image 1 and button 1,cut image 1\"\n"
      "    set the clipboarddata to empty\n"
      "    do tCommand\n"
      "    lock clipboard\n"
      "    put tCommand & \":\" && replaceText(the keys of the rawclipboarddata, return, \",\") && "
      "the number of images into msg\n"
      "    unlock clipboard\n"
      "  end repeat\n"
      "  put \"picture:\" && (the fullclipboarddata[\"png\"] is tPng) into msg\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The number after the keys counts the images left: 1 after either copy, 0 after the cut. The
  // last line reads the picture the cut left behind, byte for byte the PNG the image was given.
  ExpectLines(run,
              "copy image 1: com.harlix.quaverline.objects/1,PNG,CF_DIBV5 1\n"
              "copy image 1 and button 1: com.harlix.quaverline.objects/1 1\n"
              "cut image 1: com.harlix.quaverline.objects/1,PNG,CF_DIBV5 0\n"
              "picture: true\n");
}

TEST_F(ClipboardProgramTest, RawDataNeedsTheLockAndShowsEveryRepresentation) {
  // The second unlock has no lock to match; it raises no error, and the lock after it still works.
  // Data set under a raw key of the script's own outlasts the unlock. Setting the whole
  // fullclipboarddata from an array stores its entries together, and the refused "unicode" key
  // afterwards leaves them in place.
  RunResult run = Run(
      "  set the fullclipboarddata[\"text\"] to \"hi\"\n"
      "  tryIt \"get the rawclipboarddata[\" & quote & \"CF_TEXT\" & quote & \"]\"\n"
      "  lock clipboard\n"
      "  put \"rawkeys:\" && replaceText(the keys of the rawclipboarddata, return, \",\") into "
      "msg\n"
      "  put \"raw:\" && the length of the rawclipboarddata[\"CF_UNICODETEXT\"] "
      "&& the rawclipboarddata[\"CF_TEXT\"] into msg\n"
      "  tryIt \"get the rawclipboarddata[\" & quote & \"cf_text\" & quote & \"]\"\n"
      "  set the rawclipboarddata[\"x-custom\"] to \"mine\"\n"
      "  unlock clipboard\n"
      "  unlock clipboard\n"
      "  lock clipboard\n"
      "  put \"custom:\" && the rawclipboarddata[\"x-custom\"] into msg\n"
      "  unlock clipboard\n"
      "  set the fullclipboarddata[\"html\"] to \"<b>x</b>\"\n"
      "  put \"html:\" && the clipboard && the fullclipboarddata[\"html\"] into msg\n"
      "  put \"plain\" into tData[\"text\"]\n"
      "  put \"blob\" into tData[\"objects\"]\n"
      "  set the fullclipboarddata to tData\n"
      "  put \"whole:\" && the fullclipboarddata[\"objects\"] && the fullclipboarddata[\"text\"] "
      "into msg\n"
      "  tryIt \"set the fullclipboarddata[\" & quote & \"unicode\" & quote & \"] to 1\"\n"
      "  put \"after:\" && the clipboard into msg");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // Reading raw data without the lock gives 876. Raw keys must match in case, so "cf_text" gives
  // 874. "hi" takes 4 bytes as UTF-16, with no terminator counted. With objects and text both
  // present, the clipboard function answers objects.
  ExpectLines(run,
              "876\n"
              "rawkeys: CF_UNICODETEXT,CF_TEXT,CF_LOCALE\n"
              "raw: 4 hi\n"
              "874\n"
              "custom: mine\n"
              "html: text <html><body><!--StartFragment --><b>x</b><!--EndFragment --></body>"
              "</html>\n"
              "whole: blob plain\n"
              "874\n"
              "after: objects\n");
}

}  // namespace
