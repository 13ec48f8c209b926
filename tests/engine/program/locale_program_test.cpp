// Number text stays in the C locale whatever the environment's locale is, on a display too
// (where GTK starts): an installer made by the packaging tool runs in a window on a private
// Xvfb under a German locale, whose decimal separator is a comma.
#include <locale.h>

#include "tests/engine/program/stack_script_fixture.h"
#include "tests/support/xvfb.h"

namespace {

TEST(LocaleProgramTest, NumbersKeepTheirPointUnderALocaleWithADecimalComma) {
  // The tests' build makes a private de_DE locale under LOCPATH.
  locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  if (german == nullptr) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  freelocale(german);
  if (!QdTestXvfb::Start()) GTEST_SKIP() << "no X server could start";
  TemporaryFolder work;
  const std::string out = work / "out.txt";
  const std::string reals = work / "reals.bin";
  // Reals read from a binary file become text through the C library's formatting.
  PackScriptOnlyStack(work,
                      "script \"Main\"\n"
                      "on startUp\n"
                      "  open file \"" +
                          reals +
                          "\" for binary write\n"
                          "  write \"1.5,-2\" to file \"" +
                          reals +
                          "\" as real8\n"
                          "  close file \"" +
                          reals +
                          "\"\n"
                          "  open file \"" +
                          reals +
                          "\" for binary read\n"
                          "  read from file \"" +
                          reals +
                          "\" at 1 for 2 real8\n"
                          "  put it into tRead\n"
                          "  close file \"" +
                          reals +
                          "\"\n"
                          "  put 1.5 + 1 & \"|\" & format(\"%f\", 1.5) & \"|\" & (\"2.25\" * 2) & "
                          "\"|\" & tRead into url \"file:" +
                          out +
                          "\"\n"
                          "  quit\n"
                          "end startUp\n");
  RunResult run = RunProgram({"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_NUMERIC",
                              "LANG=de_DE.UTF-8", "timeout", "60", work / "setup"});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(out, &bytes)) << run.output;
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "2.5|1.500000|4.5|1.500000,-2.000000");
}

}  // namespace
