// The clipboard as a stack's own script uses it in a real installer (packed by the packaging
// tool, run with "-u", no display): the clipboard function, the clipboard data by key, the full
// data with its raw forms, and the raw data under "lock clipboard".
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ClipboardProgramTest : public StackScriptProgramTest {};

TEST_F(ClipboardProgramTest, ClipboardDataTakesOneKindAtATime) {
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
  EXPECT_EQ(run.exit_code, 0) << run.output;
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

TEST_F(ClipboardProgramTest, RawDataNeedsTheLockAndShowsEveryRepresentation) {
  RunResult run = Run(
      "  set the fullclipboarddata[\"text\"] to \"hi\"\n"
      "  tryIt \"get the rawclipboarddata[\" & quote & \"CF_TEXT\" & quote & \"]\"\n"
      "  lock clipboard\n"
      "  put \"rawkeys:\" && replaceText(the keys of the rawclipboarddata, return, \",\") into msg\n"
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
