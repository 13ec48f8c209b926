// The fixture of tests that run a stack's own script in a real installer: the packaging tool
// packs a script-only stack whose openStack handler is the test's body, and the engine program
// runs it with "-u". Each line the script puts into the message box is one line of the output.
// The handler "tryIt" runs a statement with "do" and puts "no error:" and the statement, or
// the first error code of a statement that fails.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/installer/installer_fixture.h"

// Packs the text as a script-only stack, with a product of one file, into the installer
// work/setup.
inline void PackScriptOnlyStack(const TemporaryFolder &work, const std::string &stack) {
  WriteWholeFile(work / "stack.txt", Bytes(stack));
  mkdir((work / "product").c_str(), 0755);
  WriteWholeFile(work / "product/a.txt", Bytes("a\n"));
  RunResult packaged =
      RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM, "--payload-folder",
                  work / "product", "--output", work / "setup", "--stack", work / "stack.txt"});
  EXPECT_EQ(packaged.exit_code, 0) << packaged.output;
}

// Packs the stack in the folder and runs the installer with "-u".
inline RunResult RunStackScript(const TemporaryFolder &work, const std::string &body,
                                const std::string &handlers = "") {
  const std::string stack =
      "script \"Main\"\n"
      "on openStack\n" +
      body + "\nend openStack\n" + handlers +
      "on tryIt pStatement\n"
      "  try\n"
      "    do pStatement\n"
      "    put \"no error:\" && pStatement into msg\n"
      "  catch tError\n"
      "    put item 1 of line 1 of tError into msg\n"
      "  end try\n"
      "end tryIt\n";
  PackScriptOnlyStack(work, stack);
  return RunProgram({work / "setup", "-u"});
}

// Packs a binary stack with the two scripts (stack and card) into work/setup and runs it on
// the display, with a time limit.
inline RunResult RunBinaryStackOnDisplay(const TemporaryFolder &work, const std::string &stack,
                                         const std::string &card) {
  WriteWholeFile(work / "stack.script", Bytes(stack));
  WriteWholeFile(work / "card.script", Bytes(card));
  WriteWholeFile(work / "stack.desc",
                 Bytes("stack \"Main\" stack.script\ncard \"One\" card.script\n"));
  RunResult built = RunProgram({QD_STACK_TOOL, work / "stack.desc", work / "Main.qd"});
  EXPECT_EQ(built.exit_code, 0) << built.output;
  mkdir((work / "product").c_str(), 0755);
  WriteWholeFile(work / "product/a.txt", Bytes("a\n"));
  RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                   "--payload-folder", work / "product", "--output", work / "setup",
                                   "--binary-stack", "--stack", work / "Main.qd"});
  EXPECT_EQ(packaged.exit_code, 0) << packaged.output;
  return RunProgram({"timeout", "60", work / "setup"});
}

class StackScriptProgramTest : public testing::Test {
 protected:
  RunResult Run(const std::string &body, const std::string &handlers = "") {
    return RunStackScript(work_, body, handlers);
  }

  static void ExpectLines(const RunResult &run, const std::string &lines) {
    EXPECT_NE(run.output.find(lines), std::string::npos) << run.output;
  }

  // A table of expressions and the texts they give: the body that puts each between brackets,
  // and the lines it prints.
  struct ValueCase {
    const char *expression;
    const char *text;
  };
  static std::string PutEachBracketed(const std::vector<ValueCase> &cases, std::string *r_lines) {
    std::string body;
    for (const ValueCase &c : cases) {
      body += std::string("  put \"[\" & ") + c.expression + " & \"]\"\n";
      *r_lines += std::string("[") + c.text + "]\n";
    }
    return body;
  }

  TemporaryFolder work_;
};
