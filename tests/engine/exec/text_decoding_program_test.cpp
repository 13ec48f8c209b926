// Text decoding through the real program: stacks packed by the packaging tool and run with -u
// decode UTF-8 with textDecode, are themselves UTF-8 text without a byte-order mark, save and
// read back script-only stacks, and read folders as file URLs.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

// Bytes from and to hexadecimal text, for scripts that show what they decode.
const char kHexHandlers[] =
    "function bytesOf pHex\n"
    // The counter is tested before it is stepped: the last pair starts one before the end.
    "  repeat with i = 1 to the number of chars of pHex - 1 step 2\n"
    "    put numToByte(baseConvert(char i to i + 1 of pHex, 16, 10)) after tBytes\n"
    "  end repeat\n"
    "  return tBytes\n"
    "end bytesOf\n"
    "function hexOf pBytes\n"
    "  repeat with i = 1 to the number of bytes of pBytes\n"
    "    put format(\"%02X\", byteToNum(byte i of pBytes)) after tHex\n"
    "  end repeat\n"
    "  return tHex\n"
    "end hexOf\n";

class TextDecodingProgramTest : public StackScriptProgramTest {};

// Each maximal ill-formed subpart of UTF-8 becomes one U+FFFD (EFBFBD once encoded again).
TEST_F(TextDecodingProgramTest, TextDecodeReplacesEachIllFormedSubpart) {
  struct Case {
    const char *bytes, *chars, *encoded;
  } cases[] = {
      {"C0AF", "2", "EFBFBDEFBFBD"},                  // an overlong "/"
      {"EDA080", "3", "EFBFBDEFBFBDEFBFBD"},          // an encoded surrogate
      {"F4908080", "4", "EFBFBDEFBFBDEFBFBDEFBFBD"},  // past U+10FFFF
      {"61E4B862", "3", "61EFBFBD62"},                // a cut sequence, the byte after kept
      {"80", "1", "EFBFBD"},                          // a stray continuation byte
      {"F09F9880", "1", "F09F9880"},                  // one character past U+FFFF
      {"636166C3A9", "4", "636166C3A9"},
  };
  std::string body, expected;
  for (const Case &c : cases) {
    body += "  put textDecode(bytesOf(\"" + std::string(c.bytes) +
            "\"), \"UTF-8\") into tText\n"
            "  put \"" +
            c.bytes +
            " \" & the number of chars of tText && "
            "hexOf(textEncode(tText, \"UTF-8\")) into msg\n";
    expected += std::string(c.bytes) + " " + c.chars + " " + c.encoded + "\n";
  }
  RunResult run = Run(body, kHexHandlers);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, expected);
}

// The stack file is UTF-8 without a mark, native text only where its bytes are not UTF-8; a
// script-only stack the engine saves reads back the same.
TEST_F(TextDecodingProgramTest, ScriptOnlyStacksAreUtf8) {
  RunResult run =
      Run("  put \"utf8 \" & the number of chars of \"caf\xC3\xA9\" && charToNum(char 4 of "
          "\"caf\xC3\xA9\") into msg\n"
          "  put \"native \" & the number of chars of \"caf\xE9\" && charToNum(char 4 of "
          "\"caf\xE9\") into msg\n"
          "  put \"/tmp/qd-saved-\" & the processID & \".txt\" into tPath\n"
          "  create script only stack \"Saved\"\n"
          "  set the script of stack \"Saved\" to \"on tell\" & return & \"put \" & quote & "
          "\"caf\xC3\xA9\" & quote & \" into msg\" & return & \"end tell\"\n"
          "  set the fileName of stack \"Saved\" to tPath\n"
          "  save stack \"Saved\"\n"
          "  put \"saved \" & the result && hexOf(byte 1 to 3 of url (\"binfile:\" & tPath)) "
          "into msg\n"
          "  delete stack \"Saved\"\n"
          "  put \"read \" & the number of chars of word 2 of line 2 of the script of stack tPath "
          "into msg\n"
          "  delete file tPath\n",
          kHexHandlers);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run, "utf8 4 233\nnative 4 233\nsaved  EFBBBF\nread 6\n");
}

// A folder read as a file URL fails as a missing file does.
TEST_F(TextDecodingProgramTest, AFolderReadAsAFileUrlFails) {
  RunResult run =
      Run("  repeat for each item tScheme in \"file,binfile\"\n"
          "    put url (tScheme & \":/tmp\") into tRead\n"
          "    put the result into tFolder\n"
          "    put url (tScheme & \":/tmp/qd-missing-\" & the processID) into tRead\n"
          "    put tScheme & \" [\" & tFolder & \"] [\" & the result & \"]\" into msg\n"
          "  end repeat\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
  ExpectLines(run,
              "file [can't open file] [can't open file]\n"
              "binfile [can't open file] [can't open file]\n");
}

}  // namespace
