// The stacks the mode makes and copies, in a real installer: a script-only auxiliary stack the
// capsule carries and a copy of it made by clone are each a stack of their own, with the
// script, name and cards they should have.
#include "tests/engine/program/stack_script_fixture.h"

namespace {

TEST(StackFactoryProgramTest, AnAuxiliaryStackAndItsCopyAreStacksOfTheirOwn) {
  TemporaryFolder work;
  WriteWholeFile(work / "helper.txt", Bytes("script \"Helper\"\n"
                                            "function helperAnswer\n"
                                            "  return \"answered by\" && the short name of me\n"
                                            "end helperAnswer\n"));
  WriteWholeFile(work / "stack.txt",
                 Bytes("script \"Main\"\n"
                       "on openStack\n"
                       "  put \"aux:\" && (there is a stack \"Helper\") into msg\n"
                       "  start using stack \"Helper\"\n"
                       "  put helperAnswer() into msg\n"
                       "  clone stack \"Helper\"\n"
                       "  put \"copy:\" && (there is a stack \"Copy of Helper\") && the number of "
                       "cards of stack \"Copy of Helper\" && (the script of stack \"Copy of "
                       "Helper\" is the script of stack \"Helper\") && (the long id of stack "
                       "\"Copy of Helper\" is not the long id of stack \"Helper\") into msg\n"
                       "end openStack\n"));
  mkdir((work / "product").c_str(), 0755);
  WriteWholeFile(work / "product/a.txt", Bytes("a\n"));
  RunResult packaged = RunProgram({QD_PACKAGE_TOOL, "--engine", QD_ENGINE_PROGRAM,
                                   "--payload-folder", work / "product", "--output",
                                   work / "setup", "--stack", work / "stack.txt", "--auxiliary",
                                   work / "helper.txt"});
  ASSERT_EQ(packaged.exit_code, 0) << packaged.output;
  RunResult run = RunProgram({work / "setup", "-u"});
  EXPECT_NE(run.output.find("aux: true\nanswered by Helper\ncopy: true 1 true true\n"),
            std::string::npos)
      << run.output;
}

}  // namespace
