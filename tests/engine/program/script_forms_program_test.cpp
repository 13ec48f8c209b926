// The forms every script writer uses, run by a stack's own script in a real installer (packed
// by the packaging tool, run with "-u"): commands ended by "else" on one line, counts of the
// chunks of functions written with "the", marked cards, files and folders, the result of a
// URL handler, a failed decryption, the "h" of format, errors that reach the user as their
// numbers alone, quoted words that spell keywords, words counted into an array, and a run that
// ends on its own with a field holding the text cursor placed before or after its text.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

class ScriptFormsProgramTest : public StackScriptProgramTest {
 protected:
  static bool Reported(const RunResult &run) {
    return run.output.find(": Script ") != std::string::npos;
  }
};

TEST_F(ScriptFormsProgramTest, ACommandOnASingleLineIfEndsBeforeElse) {
  // Each command reads its parameters up to the "else" as it would up to the line end.
  RunResult run = Run(
      "  put 1 into x\n"
      "  if x < 2 then put 1 else put 2\n"
      "  if x > 2 then put 3 else put 4\n"
      "  if x < 2 then put 5 into msg else put 6 into msg\n"
      "  if x > 2 then beep else put 7\n"
      "  if x < 2 then beep else put 8\n"
      "  put 9\n"
      "  if x > 2 then wait 0 else put 10\n"
      "  put \"b\" & return & \"a\" into y\n"
      "  if x < 2 then sort lines of y else put 11\n"
      "  put y\n"
      "  if x > 2 then go card 1 else put 12\n"
      "  if x > 2 then put 13 else get 14\n"
      "  put it\n");
  ExpectLines(run, "1\n4\n5\n7\n9\n10\na\nb\n12\n14\n");
  EXPECT_FALSE(Reported(run)) << run.output;
}

TEST_F(ScriptFormsProgramTest, WordsCountedIntoAnArray) {
  // The words are those of the text when the loop began; keys match caselessly and keep the
  // spelling first stored.
  RunResult run = Run(
      "  put \"the cat The dog THE end\" & return & tab & \"cat\" into t\n"
      "  repeat for each word w in t\n"
      "    add 1 to a[w]\n"
      "    put \" x\" after t\n"
      "  end repeat\n"
      "  put the keys of a into k\n"
      "  sort lines of k\n"
      "  repeat for each line l in k\n"
      "    put l & \"=\" & a[l]\n"
      "  end repeat\n"
      "  put w\n");
  ExpectLines(run, "cat=2\ndog=1\nend=1\nthe=3\ncat\n");
  EXPECT_FALSE(Reported(run)) << run.output;
}

TEST_F(ScriptFormsProgramTest, TheNumberOfChunksOfAFunctionWrittenWithThe) {
  RunResult run = Run(
      "  put \"date:\" && the number of lines of the date\n"
      "  put \"version:\" && the number of words of the version\n"
      "  get 12345\n"
      "  put \"chars:\" && the number of chars of it\n"
      "  put \"frontScripts:\" && the number of lines of the frontScripts\n"
      "  put \"bytes:\" && the number of chars of the result\n"
      "  create card\n"
      "  create card\n"
      "  put \"marked:\" && the number of marked cards\n"
      "  mark card 1\n"
      "  mark card 3\n"
      "  put \"marked:\" && the number of marked cards && \"of\" && the number of cards\n"
      "  unmark card 1\n"
      "  put \"marked:\" && the number of marked cards of this stack\n"
      "  put \"marks:\" && the marked of card 1 && the marked of card 3\n");
  ExpectLines(run,
              "date: 1\n"
              "version: 1\n"
              "chars: 5\n"
              "frontScripts: 0\n"
              "bytes: 0\n"
              "marked: 0\n"
              "marked: 2 of 3\n"
              "marked: 1\n"
              "marks: false true\n");
  EXPECT_FALSE(Reported(run)) << run.output;
}

TEST_F(ScriptFormsProgramTest, ParseErrorsAreReportedWithTheirNumbers) {
  // A property's own parse failing after "the" is reported with the property's code.
  RunResult run = Run(
      "  put \"opened\"\n",
      "on never\n"
      "  put the textFont of\n"
      "end never\n");
  EXPECT_NE(run.output.find(": Script parse error at line 7, column "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" in stack \"Main\": error 294\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("thrown"), std::string::npos) << run.output;
}

TEST_F(ScriptFormsProgramTest, AQuotedWordIsAValueWhereAKeywordCouldStand) {
  RunResult run = Run(
      "  put \"a\" into x\n"
      "  put \"secure\" && x\n"
      "  put \"httponly\"\n"
      "  put \"unicode\" && \"text\" into y\n"
      "  put y\n"
      "  put \"binary\"\n"
      "  put \"new\" && \"header\"\n"
      "  put \"cookie\"\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "secure a\nhttponly\nunicode text\nbinary\nnew header\ncookie\n");
  EXPECT_FALSE(Reported(run)) << run.output;
}

TEST_F(ScriptFormsProgramTest, ARunEndsWithItsScriptsWhileAFieldBlinksItsCursor) {
  PackScriptOnlyStack(work_,
                      "script \"Main\"\n"
                      "on openStack\n"
                      "  create field \"Note\"\n"
                      "  put \"typed\" into field \"Note\"\n"
                      "  put \"none:\" && the selectedField & \".\"\n"
                      "  select after text of field \"Note\"\n"
                      "  put \"focused:\" && the selectedField && the selectedChunk\n"
                      "  select before text of field \"Note\"\n"
                      "  put \"before:\" && the selectedChunk\n"
                      "end openStack\n");
  RunResult run = RunProgram({"timeout", "60", work_ / "setup", "-u"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "none: .\n"
              "focused: field 1 char 6 to 5 of field 1\n"
              "before: char 1 to 0 of field 1\n");
}

TEST_F(ScriptFormsProgramTest, FilesFoldersAndTheHeapSpace) {
  RunResult run = Run(
      "  put specialFolderPath(\"temporary\") & \"/forms-open.txt\" into f\n"
      "  open file f for write\n"
      "  write \"x\" to file f\n"
      "  delete file f\n"
      "  put \"delete:\" && the result & \"|\" & (there is a file f)\n"
      "  write \"y\" to file f\n"
      "  put \"write:\" && the result\n"
      "  close file f\n"
      "  put \"close:\" && the result\n"
      "  create folder \"/proc/no-such/folder\"\n"
      "  put \"folder:\" && the result\n"
      "  put \"heap:\" && the heapSpace\n");
  ExpectLines(run,
              "delete: |false\n"
              "write: file is not open for write\n"
              "close: file is not open\n"
              "folder: can't create that directory\n"
              "heap: 1000000\n");
}

TEST_F(ScriptFormsProgramTest, AUrlHandlersReturnReachesTheCallersResult) {
  RunResult run = Run(
      "  put url \"http://example.test/a\" into v\n"
      "  put \"put:\" && v & \"|\" & the result\n"
      "  get url \"http://example.test/b\"\n"
      "  put \"get:\" && it & \"|\" & the result\n"
      "  put url \"http://example.test/none\" into v\n"
      "  put \"none:\" && v & \"|\" & the result\n"
      "  post \"d\" to url \"http://example.test/p\"\n"
      "  put \"post:\" && it & \"|\" & the result\n",
      "on getURL pUrl\n"
      "  if pUrl ends with \"none\" then exit getURL\n"
      "  return \"ret\" && last char of pUrl with urlResult \"data\" && last char of pUrl\n"
      "end getURL\n"
      "on postURL pData, pUrl\n"
      "  return \"posted\" with urlResult \"reply\" && pData\n"
      "end postURL\n");
  ExpectLines(run,
              "put: data a|ret a\n"
              "get: data b|ret b\n"
              "none: |\n"
              "post: reply d|posted\n");
}

TEST_F(ScriptFormsProgramTest, AFailedDecryptionEmptiesIt) {
  RunResult run = Run(
      "  encrypt \"hello\" using \"aes-256-cbc\" with password \"pw\"\n"
      "  put it into tCipher\n"
      "  decrypt tCipher using \"aes-256-cbc\" with password \"pw\"\n"
      "  put \"right:\" && it\n"
      "  decrypt tCipher using \"aes-256-cbc\" with password \"wrong\"\n"
      "  put \"wrong:[\" & it & \"]\" && (the result is not empty)\n"
      "  get \"stale\"\n"
      "  decrypt \"xyz\" using \"aes-256-cbc\" with password \"pw\"\n"
      "  put \"short:[\" & it & \"]\" && (the result is not empty)\n");
  ExpectLines(run,
              "right: hello\n"
              "wrong:[] true\n"
              "short:[] true\n");
}

TEST_F(ScriptFormsProgramTest, FormatTakesHOnlyForIntegerConversions) {
  std::string expected;
  std::string body = PutEachBracketed({{"format(\"%he\", 1.5)", "1.500000e+00"},
                                       {"format(\"%hE\", 1.5)", "1.500000E+00"},
                                       {"format(\"%hf\", 1.5)", "1.500000"},
                                       {"format(\"%hg\", 1.5)", "1.5"},
                                       {"format(\"%hc\", 65)", "A"},
                                       {"format(\"%hd\", 70000)", "4464"},
                                       {"format(\"%hx\", -1)", "ffff"},
                                       {"format(\"%5.1hf|\", 2)", "  2.0|"}},
                                      &expected);
  RunResult run = Run(body);
  ExpectLines(run, expected);
}

TEST_F(ScriptFormsProgramTest, FormatRoundsTheArgumentsOfIntegerConversions) {
  std::string expected;
  std::string body = PutEachBracketed({{"format(\"%d\", 2.7)", "3"},
                                       {"format(\"%i\", -2.5)", "-3"},
                                       {"format(\"%X\", 254.5)", "FF"},
                                       {"format(\"%d\", 2^40)", "-2147483648"},
                                       {"format(\"%*d|\", 2.5, 1)", "  1|"}},
                                      &expected);
  RunResult run = Run(body);
  ExpectLines(run, expected);
}

TEST_F(ScriptFormsProgramTest, FailuresReachTheUserAsTheirNumbersAlone) {
  // The repeat forms that cannot start a header, a chunk word that names no part, and a text
  // chunk with an ordinal that picks nothing in text fail with their codes; nothing else
  // reaches the standard error stream.
  RunResult run = Run(
      "  put \"abc\" into f\n"
      "  tryIt \"repeat times\" & return & \"end repeat\"\n"
      "  tryIt \"repeat each\" & return & \"end repeat\"\n"
      "  tryIt \"repeat step\" & return & \"end repeat\"\n"
      "  tryIt \"put alias f\"\n"
      "  try\n"
      "    put next char of f\n"
      "  catch e\n"
      "    put \"next:\" && item 1 of line 1 of e\n"
      "  end try\n"
      "  try\n"
      "    put the recent word of f\n"
      "  catch e\n"
      "    put \"recent:\" && item 1 of line 1 of e\n"
      "  end try\n"
      "  set the script of card 1 to \"on x\" & return & \"repeat times\" & return & "
      "\"end repeat\" & return & \"end x\"\n"
      "  put \"script:\" && item 1 of line 1 of the result\n");
  ExpectLines(run,
              "161\n161\n161\n94\n"
              "next: 810\n"
              "recent: 810\n");
  // A script set to text that does not compile is reported with the code the result holds.
  ExpectLines(run, "in card id 1002: error 320 \"times\"\nscript: 320\n");
  EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
}

}  // namespace
